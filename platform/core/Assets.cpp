/*
 * Maps content paths to files under two roots and keeps one shared copy of each loaded asset. A
 * load resolves the path, looks in the cache, and only then calls the loader registered for the
 * type, so loaders must be registered before the first load of their type. Assets are held
 * type-erased; the type in the cache key makes the cast back in Load valid.
 */
#include "platform/core/Assets.h"

#include <system_error>

namespace sky {

Assets::Assets(std::filesystem::path contentRoot, std::filesystem::path generatedRoot)
    : m_root(contentRoot.empty() ? std::filesystem::path(SKYLINE_DEFAULT_CONTENT_DIR) : std::move(contentRoot)),
      m_generatedRoot(generatedRoot.empty() ? std::filesystem::path(SKYLINE_GENERATED_CONTENT_DIR) : std::move(generatedRoot)) {}

std::filesystem::path Assets::Resolve(std::string_view relative) const {
    // An embedded null character would end the path early once it reaches the system as a C
    // string.
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return {};
    std::filesystem::path p(relative);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return {};
    // Tested before normalising, which would fold "a/../b" into "b" and hide the "..".
    for (const auto& part : p)
        if (part == "..") return {};
    std::filesystem::path inContent = (m_root / p).lexically_normal();
    std::error_code ec;
    if (std::filesystem::exists(inContent, ec)) return inContent;
    std::filesystem::path generated = (m_generatedRoot / p).lexically_normal();
    if (std::filesystem::exists(generated, ec)) return generated;
    return inContent;
}

std::string Assets::ContentPathOf(const std::filesystem::path& file) const {
    for (const std::filesystem::path* root : {&m_root, &m_generatedRoot}) {
        std::filesystem::path rel = file.lexically_normal().lexically_relative(root->lexically_normal());
        // A relative path that starts with ".." lies outside this root, and an empty one means the
        // two paths cannot be related, so the next root is tried.
        if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    }
    return {};
}

std::shared_ptr<void> Assets::LoadErased(std::type_index type, std::string_view path, std::string* error) {
    auto fail = [&](std::string message) -> std::shared_ptr<void> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    std::filesystem::path file = Resolve(path);
    if (file.empty()) return fail("asset path '" + std::string(path) + "' is refused: it must be relative to the content folder and stay inside it");
    // One cache entry per file however the path was spelled ("a/./b.json" and "a/b.json").
    std::string key = std::filesystem::path(path).lexically_normal().generic_string();
    // A hit returns before the file is looked at, so a cached asset is still served after its file
    // has gone.
    if (auto it = m_cache.find({type, key}); it != m_cache.end()) return it->second;

    auto loader = m_loaders.find(type);
    if (loader == m_loaders.end()) return fail("no loader is registered for the asset type of '" + key + "'");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail("asset '" + key + "' does not exist");
    std::string why;
    std::shared_ptr<void> asset = loader->second(file, why);
    // Failures are not cached, so the next request for the same path runs the loader again.
    if (!asset) return fail("asset '" + key + "': " + (why.empty() ? std::string("the loader rejected it") : why));
    m_cache.emplace(std::make_pair(type, key), asset);
    return asset;
}

size_t Assets::UnloadUnused() {
    size_t dropped = 0;
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // A count of 1 is the cache's own reference. An asset held by another cached asset goes in
        // the same pass only if its holder was erased earlier in the map order.
        if (it->second.use_count() == 1) {
            it = m_cache.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace sky
