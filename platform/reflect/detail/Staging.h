#pragma once
// Building blocks of scene loading and cloning shared by the loader, Instantiate and the scene
// manager: building straight into the scene the objects will live in, and cloning's reference
// table for objects outside the copied subtree.
#include "platform/reflect/LoadContext.h"
#include "platform/reflect/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {
class Scene;
class World;
}  // namespace sky

namespace sky::detail {

// Builds every object of a scene document into `scene` (not yet live); throws LoadError.
StagedObjects BuildSceneInto(World& world, Scene& scene, const nlohmann::json& doc, const std::string& file);

// Builds one object document (a template file, or a serialised object) into `scene`.
// `external` resolves paths the document itself cannot ("/#3" for cloning); may be empty.
StagedObjects BuildObjectInto(World& world, Scene& scene, const nlohmann::json& doc, const std::string& file,
                              std::function<GameObject*(std::string_view)> external = {});

// The root of the staged objects (before activation), for placing it.
GameObject* StagedRoot(const StagedObjects& staged);
// Every root of the staged objects, in file order.
std::vector<GameObject*> StagedRoots(const StagedObjects& staged);

// Checks a template path as fields and instances name it: under templates/, inside the content
// root, an existing file. Returns the absolute file, or empty with `error` set.
std::filesystem::path ResolveTemplatePath(World& world, const std::string& path, std::string& error);

// The parsed document of a template file, cached in the world's assets (so instancing a bullet
// template every shot reads the file once; single scene loads release unused ones).
// Throws LoadError naming the template when it is refused, missing or not JSON.
std::shared_ptr<const nlohmann::json> LoadTemplateDocument(World& world, const std::string& path);

struct CloneSupport {
    // Serialises `object` with references outside it recorded in `external`.
    static nlohmann::json Serialize(const GameObject& object, std::vector<const GameObject*>& external);
};

}  // namespace sky::detail
