#pragma once
// A named node of a scene: a Transform, components, an active switch, a tag and a layer.
// GameObjects are created through World (CreateGameObject, Instantiate) and owned by their
// scene; never delete one yourself: call World::Destroy or DestroyImmediate.
#include "platform/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Component;
class Transform;
class Scene;
class World;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    // Physics layer, 0 to 31.
    int layer() const { return m_layer; }
    void SetLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Runs Awake (first activation), OnEnable/OnDisable on the subtree as its state changes;
    // deactivation stops the subtree's routines.
    void SetActive(bool active);

    Transform& transform() const { return *m_transform; }
    Scene& scene() const { return *m_scene; }
    // False while the object is being built from a file and not yet part of its scene.
    bool isLive() const { return m_live; }
    World& world() const { return *m_world; }

    // Components in the order they were added; the Transform is always first.
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Adds a component of a registered type by its registered name; nullptr when unknown.
    Component* AddComponent(std::string_view typeName);
    template <class T> T* AddComponent();

    // First component of type T (or derived) on this object.
    template <class T> T* GetComponent() const;
    // This object first, then children depth first; inactive objects skipped unless asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors.
    template <class T> T* GetComponentInParent() const;
    Component* GetComponent(std::string_view typeName) const;

private:
    friend class World;
    friend class Scene;
    friend class Transform;
    GameObject(World& world, Scene& scene, std::string name);
    Component* Attach(std::unique_ptr<Component> c, const struct TypeInfo* type);
    void RefreshActiveInHierarchy(bool parentActive);
    template <class T, class F> void VisitChildren(bool includeInactive, F&& f) const;

    World* m_world;
    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_live = false;  // in its scene's list; lifecycle callbacks run only when live
    bool m_removing = false;  // being destroyed: callbacks delivered or under way
    bool m_released = false;  // references cleared; deleted at the next sweep of its scene
    bool m_moving = false;    // scratch mark while moving a subtree between scene lists
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace sky

#include "platform/core/ComponentCast.h"
#include "platform/core/Transform.h"  // the lookups that walk the hierarchy are defined there
#include "platform/core/TypeOf.h"

namespace sky {

template <class T> T* GameObject::AddComponent() {
    return static_cast<T*>(Attach(std::make_unique<T>(), TypeOf<T>()));
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : m_components)
        if (auto* t = ComponentCast<T>(c.get()); t && t->IsAlive()) return t;
    return nullptr;
}

}  // namespace sky
