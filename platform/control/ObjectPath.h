#pragma once
// Object paths of the control console (internal to platform/control): the chain of object
// names from a scene root, "Root/Child/Grandchild". Inactive objects are found too; objects
// already marked for destruction are not.
#include <string>
#include <string_view>

namespace sky {
class GameObject;
class Scene;
class World;
}  // namespace sky

namespace sky::control {

// The loaded scene of that name (the first, in load order), or nullptr.
Scene* FindLoadedScene(World& world, std::string_view name);
// The first object at `path` in `scene`, or nullptr.
GameObject* FindInScene(const Scene& scene, std::string_view path);
// The first object at `path`, in `scene` when given, else through the loaded scenes in load
// order. nullptr when none matches.
GameObject* FindObject(World& world, std::string_view path, const Scene* scene = nullptr);
// The path of an object from its scene root.
std::string PathOf(const GameObject& object);

}  // namespace sky::control
