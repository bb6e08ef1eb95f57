/*
 * Finds objects of one scene by scanning its list in creation order, where an object without a
 * parent is a root.
 */
#include "platform/core/Scene.h"

#include "platform/core/GameObject.h"

namespace sky {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& go : m_objects)
        if (!go->transform().parent() && !go->m_released) roots.push_back(go.get());
    return roots;
}

GameObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // A path made only of slashes matches nothing, while "Canvas/" leaves rest empty and returns
    // the root Canvas.
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (const auto& go : m_objects) {
        if (go->transform().parent() || !go->IsAlive() || go->name() != rootName) continue;
        if (rest.empty()) return go.get();
        // When the rest of the path fails under this root, later roots of the same name are tried.
        if (Transform* t = go->transform().Find(rest); t && t->gameObject().IsAlive()) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace sky
