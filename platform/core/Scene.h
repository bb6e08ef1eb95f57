#pragma once
// A loaded scene: the objects created from one scene file (or made at run time into it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sky {

class GameObject;
class World;

class Scene {
public:
    const std::string& name() const { return m_name; }
    // Load order handle; unique per world, never reused.
    int handle() const { return m_handle; }
    bool isLoaded() const { return m_loaded; }
    // Root objects in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    // Every object of the scene, parents before children, in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_objects; }
    // Path from a root: "Canvas/Coins". nullptr when none matches.
    GameObject* Find(std::string_view path) const;

private:
    friend class World;
    friend class GameObject;
    friend class SceneManager;
    Scene(World& world, std::string name, int handle) : m_world(&world), m_name(std::move(name)), m_handle(handle) {}
    World* m_world;
    std::string m_name;
    int m_handle;
    bool m_loaded = false;
    bool m_needsSweep = false;  // holds released objects awaiting deletion
    std::vector<std::unique_ptr<GameObject>> m_objects;
};

}  // namespace sky
