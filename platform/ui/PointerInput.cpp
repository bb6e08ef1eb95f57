/*
 * Sends made-up pointer events through the screen's dispatch and reports who took them. The taker
 * is read from the UI system straight after the dispatch, so the outcome belongs to that event.
 */
#include "platform/ui/PointerInput.h"

#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace sky {

namespace {
std::string PathOf(const GameObject& go) {
    std::string path = go.name();
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}
}  // namespace

PointerOutcome InjectPointer(World& world, PointerEvent::Kind kind, Vector2 screen, int pointerId) {
    PointerOutcome out;
    out.taken = world.System<Screen>().DispatchPointer({kind, pointerId, screen});
    // An event nobody took leaves target, path and layer at their empty defaults.
    if (const UiSystem* ui = world.FindSystem<UiSystem>(); ui && out.taken) {
        const UiSystem::PointerTaker& taker = ui->lastPointerTaker();
        out.layer = taker.layer != nullptr;
        out.target = taker.object;
        // The handlers have already run and may have destroyed the object; the path then stays
        // empty.
        if (GameObject* go = out.target.Get()) out.targetPath = PathOf(*go);
    }
    return out;
}

PointerOutcome Tap(World& world, Vector2 screen) {
    PointerOutcome press = InjectPointer(world, PointerEvent::Kind::Down, screen, kTapPointerId);
    InjectPointer(world, PointerEvent::Kind::Up, screen, kTapPointerId);
    return press;
}

}  // namespace sky
