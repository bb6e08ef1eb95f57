/*
 * Translates between slash-separated name paths and live objects. FindObject picks the scenes to
 * search and FindInScene walks each one depth first, while PathOf climbs the parents to build the
 * text. Siblings may share a name, so looking up the result of PathOf can return a different
 * object with the same path.
 */
#include "platform/control/ObjectPath.h"

#include "platform/core/World.h"

namespace sky::control {

Scene* FindLoadedScene(World& world, std::string_view name) {
    for (const auto& s : world.scenes().scenes())
        if (s->name() == name) return s.get();
    return nullptr;
}

GameObject* FindInScene(const Scene& scene, std::string_view path) {
    if (path.empty()) return nullptr;
    // Duplicate names are legal, so every branch that matches a prefix is searched.
    auto search = [](auto& self, const std::vector<Transform*>& level, std::string_view rest) -> GameObject* {
        size_t slash = rest.find('/');
        std::string_view head = rest.substr(0, slash);
        // An empty segment matches nothing, so "/A", "A//B" and "A/" all give nullptr.
        if (head.empty()) return nullptr;
        for (Transform* t : level) {
            GameObject& go = t->gameObject();
            if (!go.IsAlive() || go.name() != head) continue;
            if (slash == std::string_view::npos) return &go;
            // With two roots named "A" where only the second has a child "B", "A/B" fails under
            // the first and the loop goes on to the second.
            if (GameObject* found = self(self, t->children(), rest.substr(slash + 1))) return found;
        }
        return nullptr;
    };
    std::vector<Transform*> roots;
    for (GameObject* go : scene.GetRootGameObjects()) roots.push_back(&go->transform());
    return search(search, roots, path);
}

GameObject* FindObject(World& world, std::string_view path, const Scene* scene) {
    if (scene) return FindInScene(*scene, path);
    for (const auto& s : world.scenes().scenes())
        if (GameObject* go = FindInScene(*s, path)) return go;
    return nullptr;
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

}  // namespace sky::control
