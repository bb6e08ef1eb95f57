#include "platform/reflect/LoadContext.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <algorithm>

namespace sky {

namespace {

const GameObject* ObjectOf(const Object* target) {
    if (!target) return nullptr;
    if (auto* go = dynamic_cast<const GameObject*>(target)) return go;
    if (auto* c = dynamic_cast<const Component*>(target)) return &c->gameObject();
    return nullptr;
}

// Names from `from` (exclusive) down to `go`; `from` null means from the scene root.
std::string PathBelow(const GameObject& go, const Transform* from) {
    std::vector<const std::string*> names;
    for (const Transform* t = &go.transform(); t && t != from; t = t->parent()) names.push_back(&t->gameObject().name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return path;
}

}  // namespace

LoadContext::LoadContext(World& world, std::string file, std::function<GameObject*(std::string_view)> resolve)
    : JsonReader(std::move(file)), m_world(world), m_resolve(std::move(resolve)) {}

Assets& LoadContext::assets() const { return m_world.assets(); }

void LoadContext::DeferReference(std::string path, std::function<std::string(GameObject&)> assign) {
    m_pending.push_back({std::move(path), jsonPath(), std::move(assign)});
}

void LoadContext::ResolveReferences() {
    // Taken out first: an assignment may defer further references (none do today, but a
    // re-entrant push_back must not invalidate the loop).
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (auto& p : pending) {
        GameObject* go = m_resolve ? m_resolve(p.path) : nullptr;
        if (!go) throw LoadError(file(), p.jsonPath, "unresolved reference '" + p.path + "': no object at that path");
        std::string error = p.assign(*go);
        if (!error.empty()) throw LoadError(file(), p.jsonPath, "reference '" + p.path + "': " + error);
    }
}

std::string SaveContext::PathOf(const Object* target) const {
    const GameObject* go = ObjectOf(target);
    if (!go) return {};
    if (!m_root) return PathBelow(*go, nullptr);
    if (go == m_root) return ".";
    if (go->transform().IsChildOf(m_root->transform())) return PathBelow(*go, &m_root->transform());
    if (m_external) {
        auto it = std::find(m_external->begin(), m_external->end(), go);
        size_t index = static_cast<size_t>(it - m_external->begin());
        if (it == m_external->end()) m_external->push_back(go);
        return "/#" + std::to_string(index);
    }
    // Outside the subtree: a scene path marked absolute, which no file-local lookup resolves.
    return "/" + PathBelow(*go, nullptr);
}

}  // namespace sky
