/*
 * Makes the Animator component known to the registry and answers the "anim" console request, which
 * finds one animator by object path and reports its layers, parameters and settings as JSON. The
 * request only reads the animator, so asking does not bind a newly assigned controller.
 */
#include "platform/animation/AnimationModule.h"

#include "platform/animation/Animator.h"
#include "platform/control/ControlConsole.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

namespace sky {

namespace {

// Each check throws before `answer` is touched, so a refused request leaves no half-filled reply.
void AnimRequest(World& world, const nlohmann::json& request, nlohmann::json& answer) {
    if (!request.contains("path") || !request["path"].is_string())
        throw ControlError("'path' (the object path of an animator, as a string) is required");
    std::string path = request["path"].get<std::string>();
    GameObject* go = world.Find(path);
    if (!go) throw ControlError("no active object at '" + path + "'");
    Animator* a = go->GetComponent<Animator>();
    if (!a) throw ControlError("object '" + path + "' has no Animator");
    nlohmann::json layers = nlohmann::json::array();
    // An animator without a bound controller has no layers, so the reply carries an empty array
    // and a null controller.
    for (int i = 0; i < a->layerCount(); ++i) {
        AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(i);
        nlohmann::json l = {{"name", a->GetLayerName(i)},
                            {"state", s.name},
                            {"tag", s.tag},
                            {"normalizedTime", s.normalizedTime},
                            {"length", s.length},
                            {"weight", a->GetLayerWeight(i)},
                            {"inTransition", a->IsInTransition(i)}};
        // "next" is present only during a transition; a client must test "inTransition" or the key
        // itself before reading it.
        if (a->IsInTransition(i)) {
            AnimatorStateInfo n = a->GetNextAnimatorStateInfo(i);
            l["next"] = {{"state", n.name}, {"normalizedTime", n.normalizedTime}};
        }
        layers.push_back(std::move(l));
    }
    const RuntimeAnimatorController* ctl = a->runtimeAnimatorController();
    answer["controller"] = ctl ? nlohmann::json(ctl->path) : nlohmann::json(nullptr);
    answer["layers"] = std::move(layers);
    answer["parameters"] = a->DescribeParameters();
    answer["speed"] = a->speed;
    answer["applyRootMotion"] = a->applyRootMotion;
}

}  // namespace

void RegisterAnimationModule(Registry& registry) {
    registry.Register<Animator>("Animator");
    ControlConsole::AddGlobalHandler("anim", AnimRequest);
}

}  // namespace sky
