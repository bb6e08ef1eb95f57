#pragma once
// Reading one scene or template file (or one console value): a JsonReader (file name and JSON
// path of the value being read) with the World it builds into and the references still to
// resolve once every object exists.
#include "platform/reflect/JsonReader.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Assets;
class GameObject;
class Object;
class World;

class LoadContext : public JsonReader {
public:
    // resolve: finds the object at a path of the file being read ("Canvas/Coins", "." for the
    // template root); nullptr when none.
    LoadContext(World& world, std::string file, std::function<GameObject*(std::string_view)> resolve);

    World& world() const { return m_world; }
    Assets& assets() const;

    // Records a reference to resolve later. `assign` gets the object found at `path` and
    // returns an error text when that object does not fit (wrong component), or "" when done.
    void DeferReference(std::string path, std::function<std::string(GameObject&)> assign);
    // Resolves every recorded reference; throws LoadError at the path of the first bad one.
    void ResolveReferences();

    // Name of the component the current value belongs to, when reading scene events
    // (used only in error texts).
    std::string currentComponent;

private:
    struct Pending {
        std::string path;
        std::string jsonPath;
        std::function<std::string(GameObject&)> assign;
    };
    World& m_world;
    std::function<GameObject*(std::string_view)> m_resolve;
    std::vector<Pending> m_pending;
};

// Writes references as object paths when turning field values back into JSON.
namespace detail {
struct CloneSupport;
}

class SaveContext {
public:
    SaveContext() = default;
    // relativeTo: paths are written from this object's root when set (cloning a subtree).
    explicit SaveContext(const GameObject* relativeTo) : m_root(relativeTo) {}
    // The path of an object or of a component's object, or "" for none.
    std::string PathOf(const Object* target) const;

private:
    friend struct detail::CloneSupport;
    const GameObject* m_root = nullptr;
    // Cloning only: objects outside the subtree are written as "/#<index>" into this table, so
    // the copy can point at the very same objects rather than at whatever shares their names.
    std::vector<const GameObject*>* m_external = nullptr;
};

}  // namespace sky
