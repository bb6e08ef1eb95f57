#pragma once
// State of reading one scene or template file (or one console value): the file name, the JSON
// path of the value being read, and the references still to resolve once every object exists.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Assets;
class GameObject;
class Object;
class World;

// A load failure, naming the file and the JSON path (RFC 6901 pointer, "/objects/2/name").
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string jsonPath, std::string message)
        : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message),
          m_file(std::move(file)), m_jsonPath(std::move(jsonPath)), m_message(std::move(message)) {}
    const std::string& file() const { return m_file; }
    const std::string& jsonPath() const { return m_jsonPath; }
    const std::string& message() const { return m_message; }

private:
    std::string m_file, m_jsonPath, m_message;
};

class LoadContext {
public:
    // resolve: finds the object at a path of the file being read ("Canvas/Coins", "." for the
    // template root); nullptr when none.
    LoadContext(World& world, std::string file, std::function<GameObject*(std::string_view)> resolve);

    World& world() const { return m_world; }
    Assets& assets() const;
    const std::string& file() const { return m_file; }
    std::string jsonPath() const;

    // Enters a key or index of the JSON path for the lifetime of the returned scope.
    class Scope {
    public:
        Scope(LoadContext& c, std::string key) : m_c(c) { m_c.m_path.push_back(std::move(key)); }
        Scope(LoadContext& c, size_t index) : Scope(c, std::to_string(index)) {}
        ~Scope() { m_c.m_path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& m_c;
    };
    Scope Enter(std::string key) { return Scope(*this, std::move(key)); }
    Scope Enter(size_t index) { return Scope(*this, index); }

    // Throws LoadError at the current JSON path.
    [[noreturn]] void Fail(const std::string& message) const;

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
    std::string m_file;
    std::function<GameObject*(std::string_view)> m_resolve;
    std::vector<std::string> m_path;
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
