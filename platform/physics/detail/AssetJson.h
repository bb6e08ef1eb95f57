#pragma once
// What the physics asset kinds share: reading one JSON file, and reading an asset field once
// the physics loaders are in place. Each kind keeps its own FromJson.
#include "platform/physics/PhysicMaterial.h"
#include "platform/core/JsonInput.h"
#include "platform/reflect/LoadContext.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace sky::detail {

// Parses `file` and hands the document to `fromJson(doc, error)`. On failure returns null with
// `error` prefixed by the file's path, so the asset store can pass it on as it stands.
template <class T, class FromJson>
std::shared_ptr<T> LoadJsonAsset(const std::filesystem::path& file, std::string& error, FromJson&& fromJson) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nlohmann::json doc;
    try {
        doc = ParseJsonInput(text, kContentJsonLimits);
    } catch (const JsonInputError& e) {
        error = file.string() + ": " + (e.pointer.empty() ? "" : e.pointer + ": ") + e.what();
        return nullptr;
    }
    std::shared_ptr<T> asset = fromJson(doc, error);
    if (!asset) error = file.string() + ": " + error;
    return asset;
}

// A scene may name a physics asset before anything has installed the loaders for its World.
template <class T> void ReadPhysicsAssetRef(AssetRef<T>& a, const nlohmann::json& j, LoadContext& c) {
    a.asset.reset();
    a.path.clear();
    if (j.is_null()) return;
    InstallPhysicsAssetLoaders(c.assets());
    auto loaded = codec::ReadAsset(j, c, a.path, [&c](std::string_view p, std::string& err) {
        return std::static_pointer_cast<void>(c.assets().template Load<T>(p, &err));
    });
    a.asset = std::static_pointer_cast<T>(loaded);
}

}  // namespace sky::detail
