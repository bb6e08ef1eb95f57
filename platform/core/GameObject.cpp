/*
 * Builds and tears down a scene node, and carries changes of its active state to the subtree and
 * the World. An activity change first settles the flags of the whole subtree and only then lets
 * the World react, component by component. Components enter through one attach step, which informs
 * the World only once the object is live.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Console.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

namespace sky {

GameObject::GameObject(World& world, Scene& scene, std::string name) : m_world(&world), m_scene(&scene), m_name(std::move(name)) {
    // Made directly instead of through Attach, so it sits at index 0 before any other component
    // can be added; the destructor relies on that position.
    auto t = std::make_unique<Transform>();
    t->m_gameObject = this;
    t->m_type = TypeOf<Transform>();
    // The Transform is engine data: it takes no part in the lifecycle.
    t->m_hooks = 0;
    t->m_contactNotices = 0;
    t->m_awoken = t->m_started = true;
    m_transform = t.get();
    m_components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components before the Transform, newest first, the reverse of how they were added.
    while (m_components.size() > 1) m_components.pop_back();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        LogWarning("GameObject.SetLayer: layer " + std::to_string(layer) + " for '" + m_name + "' is outside 0..31; kept " +
                   std::to_string(m_layer));
        return;
    }
    if (layer == m_layer) return;
    m_layer = layer;
    if (m_transform && m_transform->m_subtreeWatch) m_transform->ReportChange();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Outside the live state only the wish is stored. A later refresh reads m_activeSelf, and
    // would compute false for such an object anyway.
    if (!m_live || m_removing) return;
    Transform* p = m_transform->parent();
    RefreshActiveInHierarchy(p ? p->gameObject().m_activeInHierarchy : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    // All flags first, so every callback sees the final shape of the hierarchy.
    std::vector<Ref<GameObject>> changed;
    // Explicit stack instead of recursion. Each entry carries its parent's new state, so a child
    // with m_activeSelf true under a parent that just became inactive also gets false.
    std::vector<std::pair<GameObject*, bool>> stack{{this, parentActive}};
    while (!stack.empty()) {
        auto [go, pa] = stack.back();
        stack.pop_back();
        bool now = go->m_live && !go->m_removing && go->m_activeSelf && pa;
        if (now != go->m_activeInHierarchy) {
            // Runs at most once per refresh, before the first flag flips.
            if (changed.empty()) m_world->NoteHierarchyChange();
            go->m_activeInHierarchy = now;
            changed.emplace_back(go);
        }
        // Children go on in reverse so that they pop in their own order. They are visited even if
        // this object's state did not change.
        const auto& children = go->m_transform->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(&(*it)->gameObject(), now);
    }
    for (auto& r : changed) {
        GameObject* go = r.Get();
        if (!go) continue;
        // A snapshot of references, because the World calls below may change m_components or end a
        // component; a reference that yields null is skipped.
        std::vector<Ref<Component>> comps;
        comps.reserve(go->m_components.size());
        for (auto& c : go->m_components) comps.emplace_back(c.get());
        if (!go->m_activeInHierarchy)
            for (auto& c : comps)
                if (Component* comp = c.Get()) m_world->StopRoutines(*comp);
        for (auto& c : comps)
            if (Component* comp = c.Get()) m_world->RefreshComponentState(*comp);
    }
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    raw->m_gameObject = this;
    raw->m_type = type;
    // Ownership moves into the list while raw keeps pointing at the same component. Back pointer
    // and type are set earlier, so OnComponentAttached sees them filled in.
    m_components.push_back(std::move(c));
    if (m_live) {
        m_world->NoteHierarchyChange();
        m_world->OnComponentAttached(*raw);
    }
    return raw;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type || !type->create) {
        LogError("AddComponent: '" + std::string(typeName) + "' on '" + m_name + "' is not a registered component type" +
                 (type ? " that can be created" : ""));
        return nullptr;
    }
    return Attach(type->create(), type);
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type) return nullptr;
    // Components no longer alive can still be in the list and are passed over. The type's own
    // isInstance test decides when there is one, otherwise the recorded type's IsA.
    for (const auto& c : m_components)
        if (c->IsAlive() && (type->isInstance ? type->isInstance(*c) : c->Type() && c->Type()->IsA(*type))) return c.get();
    return nullptr;
}

}  // namespace sky
