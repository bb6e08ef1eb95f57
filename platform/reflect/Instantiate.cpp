// World::Instantiate lives with the loader: a copy is a serialise-then-build round trip, so
// copies and template instances follow exactly the same rules as scene files.
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/SceneLoader.h"
#include "platform/reflect/detail/Staging.h"

#include <charconv>

namespace sky {

namespace {

// A copy joins its parent's scene even when another scene is active. Without a parent it goes to
// the active scene, and one is created if there is none, so the caller always gets a scene.
Scene& TargetScene(World& world, Transform* parent) {
    if (parent) return parent->gameObject().scene();
    if (Scene* active = world.scenes().GetActiveScene()) return *active;
    return world.scenes().CreateScene("Untitled");
}

// World pose to the root's local values under `parent` (the parent is live, so its world
// transform is valid now, before the copy joins it).
void PlaceRoot(GameObject& root, Transform* parent, const Vector3& position, const Quaternion& rotation) {
    // Without a parent, local and world values are the same. Scale is left as built in both cases.
    Transform& t = root.transform();
    if (!parent) {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
        return;
    }
    // For an unrotated, unscaled parent at (10, 0, 0), the world position (12, 0, 0) becomes the
    // local position (2, 0, 0).
    t.SetLocalPosition(parent->InverseTransformPoint(position));
    // Solves parent * local = world for local: if both are turned 90 degrees about the same axis,
    // local is the identity. Normalising removes the rounding error of the product.
    t.SetLocalRotation(glm::normalize(glm::inverse(parent->rotation()) * rotation));
}

// position and rotation are passed together or both null; only position is tested before both are
// dereferenced.
GameObject* Copy(World& world, const GameObject& original, Transform* parent, const Vector3* position,
                 const Quaternion* rotation) {
    if (!original.IsAlive()) {
        world.console().Error("Instantiate: the original '" + original.name() + "' was destroyed");
        return nullptr;
    }
    // Filled by Serialize and read by the resolver below through indices, so it must keep its
    // order and outlive the build.
    std::vector<const GameObject*> external;
    nlohmann::json doc = detail::CloneSupport::Serialize(original, external);
    const std::string file = "copy of '" + original.name() + "'";
    // Accepts only "/#" followed by a decimal index into `external`: "/#0" is the first entry.
    // "/#", "/#-1", "/#3x" and an index past the end all give null.
    auto resolveExternal = [&external](std::string_view path) -> GameObject* {
        if (path.size() < 3 || path.substr(0, 2) != "/#") return nullptr;
        size_t index = 0;
        auto [end, ec] = std::from_chars(path.data() + 2, path.data() + path.size(), index);
        if (ec != std::errc() || end != path.data() + path.size() || index >= external.size()) return nullptr;
        // Still the same live object: Ref-less pointers are only valid within this call.
        return const_cast<GameObject*>(external[index]);
    };
    // Any standard exception from here on, be it from choosing the scene, building, placing or
    // activating, becomes a console error and a null result, so callers must check the pointer.
    try {
        Scene& scene = TargetScene(world, parent);
        StagedObjects staged = detail::BuildObjectInto(world, scene, doc, file, resolveExternal);
        // The pose is set while the copy is still staged, so it is in place before activation.
        // Without one, the root keeps the local values from the document.
        if (position) PlaceRoot(*detail::StagedRoot(staged), parent, *position, *rotation);
        return staged.Activate(scene, parent);
    } catch (const std::exception& e) {
        world.console().Error(std::string("Instantiate failed: ") + e.what());
        return nullptr;
    }
}

// Takes the same steps as Copy, but the document comes from the template's path and no resolver
// for outside objects is passed.
GameObject* FromTemplate(World& world, const Template& tmpl, Transform* parent, const Vector3* position,
                         const Quaternion* rotation) {
    if (tmpl.path.empty()) {
        world.console().Error("Instantiate: the template is empty");
        return nullptr;
    }
    try {
        // Holding the shared_ptr keeps the document alive for the whole build.
        std::shared_ptr<const nlohmann::json> doc = detail::LoadTemplateDocument(world, tmpl.path);
        Scene& scene = TargetScene(world, parent);
        StagedObjects staged = detail::BuildObjectInto(world, scene, *doc, tmpl.path);
        if (position) PlaceRoot(*detail::StagedRoot(staged), parent, *position, *rotation);
        return staged.Activate(scene, parent);
    } catch (const std::exception& e) {
        world.console().Error(std::string("Instantiate failed: ") + e.what());
        return nullptr;
    }
}

}  // namespace

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    return Copy(*this, original, parent, nullptr, nullptr);
}

// The addresses of the reference parameters are used only during the call, so temporaries are fine
// as arguments.
GameObject* World::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
    return Copy(*this, original, parent, &position, &rotation);
}

GameObject* World::Instantiate(const Template& tmpl, Transform* parent) {
    return FromTemplate(*this, tmpl, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
    return FromTemplate(*this, tmpl, parent, &position, &rotation);
}

}  // namespace sky
