/*
 * Gives the flow components their shared text and alpha tweens, player lookup and placement, and
 * templates that outlive a scene. The tweens reach their label or group through a Ref and are
 * linked to it, so a step whose target is gone writes nothing. MovePlayerTo builds on
 * FindPlayerManager, and both work with registered names instead of the hero module's types.
 */
#include "game/flow/detail/FlowSupport.h"

#include "monetisation/facade/AddsCalling.h"
#include "platform/core/Assets.h"
#include "platform/core/SceneEvent.h"
#include "platform/core/Transform.h"
#include "platform/packages/OrbitCameraRig.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace skyline::detail {

vantora::AddsCalling* Facade() { return vantora::AddsCalling::Instance(); }

std::string PlainNumber(float value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so the string's end is taken from res.ptr.
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
}

sky::Tween TypeText(sky::Text& label, const std::string& message, float seconds, sky::ScrambleMode scramble) {
    sky::World& world = label.world();
    sky::KillTweens(label, false, &world);
    label.supportRichText = true;
    sky::Ref<sky::Text> target(label);
    sky::World* w = &world;
    // Capped just below 1 so that scaling it to an index stays in range: 0.99999 times 26
    // truncates to 25, where a full 1 would give 26.
    auto random = [w] { return std::min(w->random.value(), 0.99999f); };
    // What is tweened is the progress from 0 to 1, and each step rebuilds the text from it. Being
    // linear, a 2.5 s message stands at 0.4 after one second; SetUpdate(true) keeps it typing
    // while a panel holds the game.
    return sky::DOTweenTo(
               [] { return 0.0f; },
               [target, message, scramble, random](float p) {
                   if (sky::Text* t = target.Get()) t->text = sky::TypedText(message, p, true, scramble, {}, random);
               },
               1.0f, seconds, &world)
        .SetEase(sky::Ease::Linear)
        .SetUpdate(true)
        .SetLink(label);
}

sky::Tween FadeGroup(sky::CanvasGroup& group, float end, float seconds, bool realtime) {
    sky::Ref<sky::CanvasGroup> target(group);
    return sky::DOTweenTo([target] { return target ? target->alpha : 0.0f; },
                          [target](float a) {
                              if (sky::CanvasGroup* g = target.Get()) g->alpha = a;
                          },
                          end, seconds, &group.world())
        .SetUpdate(realtime)
        .SetLink(group);
}

sky::Component* FindPlayerManager(sky::World& world) {
    const sky::TypeInfo* type = sky::Registry::Get().Find("PlayerManager");
    if (!type) return nullptr;
    for (const auto& scene : world.scenes().scenes())
        for (const auto& go : scene->objects()) {
            // Dead or inactive objects are passed over, so a switched-off hero is not returned.
            // The first match in scene order wins, and IsA lets derived types match too.
            if (!go->IsAlive() || !go->activeInHierarchy()) continue;
            for (const auto& c : go->components())
                if (c->IsAlive() && c->Type() && c->Type()->IsA(*type)) return c.get();
        }
    return nullptr;
}

bool MovePlayerTo(sky::World& world, sky::Transform& target) {
    sky::Component* manager = FindPlayerManager(world);
    if (!manager) return false;
    // The player has to be moved before the loop below, which recognises its camera rig by the
    // followed body standing within 0.5 of the target.
    if (!sky::CallOperation(*manager, {}, "SetPosition", sky::OpArg(sky::Ref<sky::Object>(&target)))) return false;
    // A player put down facing the way to go sees that way: the orbit camera swings round
    // behind the new heading at once instead of looking wherever it looked before.
    // (The rig that follows the body just placed; at a level's start its camera may not be
    // switched on yet.)
    const sky::Vector3 ahead = target.forward();
    for (sky::OrbitCameraRig* rig : world.FindObjectsOfType<sky::OrbitCameraRig>(true)) {
        const sky::Transform* follows = rig->follow.Get();
        if (!follows || sky::Vec::Distance(follows->position(), target.position()) > 0.5f) continue;
        // Yaw is measured from +z towards +x: facing (0, 0, 1) gives 0 degrees and (1, 0, 0) gives
        // 90. A target facing straight up or down has no heading, so the rig keeps its yaw and is
        // just snapped.
        if (ahead.x * ahead.x + ahead.z * ahead.z > 1e-6f) rig->yaw = std::atan2(ahead.x, ahead.z) * sky::Mathf::Rad2Deg;
        rig->SnapToTarget();
    }
    return true;
}

sky::GameObject* PlaceSurvivingTemplate(sky::World& world, const char* path) {
    if (!std::filesystem::exists(world.assets().root() / path)) return nullptr;
    sky::Template t;
    t.path = path;
    sky::GameObject* placed = world.Instantiate(t);
    if (placed) world.DontDestroyOnLoad(*placed);
    return placed;
}

}  // namespace skyline::detail
