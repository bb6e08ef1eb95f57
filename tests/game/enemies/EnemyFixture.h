#pragma once
// A world with every module the enemies need, a flat static ground and helpers to place a
// stand-in hero (tagged "Player", with PlayerHealthManager) and plain boxes.
#include "game/enemies/EnemiesModule.h"
#include "game/flow/FlowModule.h"
#include "game/player/PlayerHealthManager.h"
#include "game/player/PlayerModule.h"
#include "platform/animation/AnimationModule.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputModule.h"
#include "platform/navigation/NavigationModule.h"
#include "platform/packages/PackagesModule.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderModule.h"
#include "platform/tween/TweenModule.h"
#include "platform/ui/UiModule.h"

#include <gtest/gtest.h>

namespace skyline::test {

inline sky::WorldOptions EnemyWorldOptions() {
    static const bool registered = [] {
        auto& r = sky::Registry::Get();
        sky::RegisterPhysicsModule(r);
        sky::RegisterNavigationModule(r);
        sky::RegisterAnimationModule(r);
        sky::RegisterAudioModule(r);
        sky::RegisterInputModule(r);
        sky::RegisterTweenModule(r);
        sky::RegisterRenderModule(r);
        sky::RegisterUiModule(r);
        sky::RegisterPackagesModule(r);
        RegisterPlayerModule(r);
        RegisterFlowModule(r);
        RegisterEnemiesModule(r);
        return true;
    }();
    (void)registered;
    sky::WorldOptions o;
    o.contentRoot = SKYLINE_CONTENT_DIR;
    return o;
}

struct EnemyFixture : ::testing::Test {
    sky::World world{EnemyWorldOptions()};

    sky::GameObject& Box(const char* name, sky::Vector3 at, sky::Vector3 size) {
        sky::GameObject& g = world.CreateGameObject(name);
        g.transform().SetPosition(at);
        g.AddComponent<sky::BoxCollider>()->SetSize(size);
        return g;
    }

    // A kinematic capsule tagged "Player" standing at `at`, with the hero's health.
    sky::GameObject& Hero(sky::Vector3 at) {
        sky::GameObject& g = world.CreateGameObject("Hero");
        g.SetTag("Player");
        g.transform().SetPosition(at);
        auto* body = g.AddComponent<sky::Rigidbody>();
        body->isKinematic = true;
        auto* capsule = g.AddComponent<sky::CapsuleCollider>();
        capsule->center = {0, 0.9f, 0};
        capsule->height = 1.8f;
        capsule->radius = 0.3f;
        g.AddComponent<PlayerHealthManager>();
        return g;
    }

    void Frames(int n) { world.Step(n); }
    void Seconds(float s) { world.Run(s); }
};

}  // namespace skyline::test
