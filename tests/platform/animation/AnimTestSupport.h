#pragma once
// Shared set-up of the animation tests: a world reading the fixture content, and a probe
// component that receives animation events and root motion.
#include "platform/animation/AnimationModule.h"
#include "platform/animation/Animator.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sky::test {

class AnimProbe : public Component {
public:
    std::vector<std::string> calls;
    float level = -1;
    bool takeRootMotion = false;
    int rootMotionCalls = 0;
    Vector3 rootMotionSeen{0};

    bool destroyOnHit = false;
    Ref<GameObject> destroyOtherOnHit;
    void HitEvent() {
        calls.push_back("HitEvent");
        if (destroyOnHit) world().DestroyImmediate(gameObject());
        if (GameObject* other = destroyOtherOnHit.Get()) world().DestroyImmediate(*other);
    }
    void Whoosh() { calls.push_back("Whoosh"); }
    void Footstep(int foot) { calls.push_back("Footstep" + std::to_string(foot)); }
    bool OnAnimatorMove() override {
        ++rootMotionCalls;
        if (auto* a = GetComponent<Animator>()) rootMotionSeen += a->deltaPosition();
        return takeRootMotion;
    }
    static void Reflect(TypeBuilder<AnimProbe>& t) {
        t.Field("level", &AnimProbe::level)
            .Op("HitEvent", &AnimProbe::HitEvent)
            .Op("Whoosh", &AnimProbe::Whoosh)
            .Op("Footstep", &AnimProbe::Footstep);
    }
};

// Sets an int parameter when its state is entered (like the game's exit-value behaviour).
struct SetIntOnEnter : StateMachineBehaviour {
    std::string parameter;
    int value = 0;
    int entered = 0;
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
        ++entered;
        a.SetInteger(parameter, value);
    }
    static void Reflect(RecordBuilder<SetIntOnEnter>& r) {
        r.Field("parameter", &SetIntOnEnter::parameter).Field("value", &SetIntOnEnter::value);
    }
};

inline void RegisterAnimationTestTypes() {
    RegisterAnimationModule(Registry::Get());
    RegisterAnimationModule(Registry::Get());  // twice on purpose: must be harmless
    Registry::Get().Register<AnimProbe>("AnimProbe");
    RegisterStateBehaviour<SetIntOnEnter>("SetIntOnEnter");
}

inline WorldOptions FixtureOptions() {
    WorldOptions o;
    o.contentRoot = SKYLINE_TEST_DIR "/fixtures";
    return o;
}

class AnimatorFixture : public ::testing::Test {
protected:
    void SetUp() override { RegisterAnimationTestTypes(); }

    // An object with an AnimProbe then an Animator playing `controller`.
    Animator& Make(const std::string& controller = "animation/controllers/Hero.json") {
        GameObject& go = world.CreateGameObject("Hero");
        probe = go.AddComponent<AnimProbe>();
        Animator* a = go.AddComponent<Animator>();
        std::string error;
        auto ctl = world.assets().Load<RuntimeAnimatorController>(controller, &error);
        EXPECT_TRUE(ctl) << error;
        a->SetRuntimeAnimatorController(ctl);
        return *a;
    }
    // Steps the animator alone, `n` times by `dt`.
    static void StepN(Animator& a, int n, float dt) {
        for (int i = 0; i < n; ++i) a.Step(dt);
    }

    World world{FixtureOptions()};
    AnimProbe* probe = nullptr;
};

}  // namespace sky::test
