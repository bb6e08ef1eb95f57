#pragma once
// Content files (controllers, clips, sounds, materials, meshes...) loaded once and shared.
//
// Paths are relative to the content root ("animators/Hero.json") and may not leave it: an
// absolute path or one with ".." is refused. Each asset type registers one loader. An asset
// stays cached while anything holds it; UnloadUnused drops the rest (single scene loads call it).
//
// Files the build generates (synthesised sounds) live in a second, generated root in the build
// folder under the same content paths: a path is looked up in the content root first and then
// in the generated root, so the source tree never holds build output.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace sky {

class Assets {
public:
    // An empty `contentRoot` means the build's content folder; an empty `generatedRoot` means
    // the build's generated folder. Neither has to exist.
    explicit Assets(std::filesystem::path contentRoot, std::filesystem::path generatedRoot = {});

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& generatedRoot() const { return m_generatedRoot; }
    // Absolute path of a content-relative path, or empty when it is refused (absolute, "..",
    // empty). The file in the content root when it exists there, else the generated root's when
    // that exists, else the content root's (so "does not exist" names the expected place).
    std::filesystem::path Resolve(std::string_view relative) const;
    // The content path ("audio/sfx/Jump.wav") of a file under either root, or "" for a file
    // outside both.
    std::string ContentPathOf(const std::filesystem::path& file) const;

    // Reads a file and returns the asset, or nullptr with `error` set.
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const std::filesystem::path& file, std::string& error)>;
    template <class T> void RegisterLoader(Loader<T> loader) {
        m_loaders[typeid(T)] = [loader](const std::filesystem::path& f, std::string& e) -> std::shared_ptr<void> {
            return loader(f, e);
        };
    }
    template <class T> bool HasLoader() const { return m_loaders.count(typeid(T)) != 0; }

    // The cached asset or a fresh load; nullptr with `error` set when the path is refused, the
    // file is missing or the loader rejects it.
    template <class T> std::shared_ptr<T> Load(std::string_view path, std::string* error = nullptr) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path, error));
    }
    // Drops cached assets that nothing else holds. Returns how many were dropped.
    size_t UnloadUnused();
    size_t cachedCount() const { return m_cache.size(); }

private:
    std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path, std::string* error);
    std::filesystem::path m_root;
    std::filesystem::path m_generatedRoot;
    std::map<std::type_index, std::function<std::shared_ptr<void>(const std::filesystem::path&, std::string&)>> m_loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> m_cache;
};

// A field that names a content asset of type T; scene loading fills `asset`.
template <class T>
struct AssetRef {
    std::string path;
    std::shared_ptr<T> asset;
    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

// A field that names a template file under content/templates/ ("templates/Bullet.json").
struct Template {
    std::string path;
    explicit operator bool() const { return !path.empty(); }
};

}  // namespace sky
