/*
 * Builds a small world in code, without loading a scene, so a test controls what surrounds the
 * hero. HeroWorldOptions registers the modules and names the content root before the world is
 * constructed. A derived fixture then calls BuildHero, or a builder of its own, from SetUp; until
 * that happens the component pointers are null. Tests write input through the helpers, step time
 * with Frames or Seconds, and read the result from the cached components.
 */
#pragma once
// A world with every module the hero needs, a flat static ground, and a hero built the way the
// "Controller" scene builds it (rigid body, capsule, animator playing the hero's controller and
// the hero's components), plus helpers to drive input and time.
#include "game/enemies/EnemiesModule.h"
#include "game/flow/FlowModule.h"
#include "game/player/CombatSystem.h"
#include "game/player/HitCollider.h"
#include "game/player/PlayerHealthManager.h"
#include "game/player/PlayerModule.h"
#include "game/player/SwingController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/animation/AnimationModule.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputSystem.h"
#include "platform/packages/PackagesModule.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderModule.h"
#include "platform/tween/TweenModule.h"
#include "platform/ui/UiModule.h"

#include <gtest/gtest.h>

namespace skyline::test {

inline sky::WorldOptions HeroWorldOptions() {
    // A function-local static runs its initialiser once per process, so the modules are registered
    // on the first call and later worlds reuse the same registry.
    static const bool registered = [] {
        auto& r = sky::Registry::Get();
        sky::RegisterPhysicsModule(r);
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

struct HeroFixture : ::testing::Test {
    // The initialiser calls HeroWorldOptions, so registration is complete before the World
    // constructor starts. Moving the registration into SetUp would be too late, since members are
    // built before SetUp runs.
    sky::World world{HeroWorldOptions()};
    sky::GameObject* hero = nullptr;
    sky::Rigidbody* body = nullptr;
    sky::CapsuleCollider* capsule = nullptr;
    sky::Animator* animator = nullptr;
    ThirdPersonCharacter* character = nullptr;
    ThirdPersonUserControl* control = nullptr;
    PlayerHealthManager* health = nullptr;
    CombatSystem* combat = nullptr;
    SwingController* swing = nullptr;

    sky::InputSystem& input() { return world.System<sky::InputSystem>(); }
    sky::PhysicsWorld& physics() { return world.System<sky::PhysicsWorld>(); }

    // `at` is the centre of the box, not its base: the ground, one unit high and centred at y =
    // -0.5, has its top at 0. A trigger box is reported by physics queries and overlaps but does
    // not block bodies.
    sky::GameObject& Box(const char* name, sky::Vector3 at, sky::Vector3 size, bool trigger = false) {
        sky::GameObject& g = world.CreateGameObject(name);
        g.transform().SetPosition(at);
        auto* box = g.AddComponent<sky::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return g;
    }

    // Builds the hero standing at `at` on a 200 x 200 ground whose top is at y = 0. Components
    // are added while the object is inactive so that fields set here are in place at Awake.
    void BuildHero(sky::Vector3 at = {0, 0, 0}, bool withSwing = true) {
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        hero = &world.CreateGameObject("Hero");
        hero->SetActive(false);
        hero->SetTag("Player");
        hero->transform().SetPosition(at);
        body = hero->AddComponent<sky::Rigidbody>();
        body->mass = 70;
        capsule = hero->AddComponent<sky::CapsuleCollider>();
        // Half of the 1.8 height, so the capsule spans y = 0 to 1.8 above the hero's origin. The
        // origin is therefore at the feet, and a hero placed at y = 0 stands on the ground. Change
        // centre and height together.
        capsule->center = {0, 0.9f, 0};
        capsule->height = 1.8f;
        capsule->radius = 0.3f;
        animator = hero->AddComponent<sky::Animator>();
        sky::EnsureAnimationAssets(world);
        // Both the path and the loaded asset are filled in by hand, because this animator is made
        // in code.
        animator->controllerAsset.path = "animation/hero/Hero.json";
        animator->controllerAsset.asset = world.assets().Load<sky::RuntimeAnimatorController>("animation/hero/Hero.json");
        // A non-fatal check: a missing controller is reported, and the rest of the hero is still
        // built.
        EXPECT_TRUE(animator->controllerAsset.asset);
        health = hero->AddComponent<PlayerHealthManager>();
        combat = hero->AddComponent<CombatSystem>();
        // With withSwing false, `swing` stays null, so such a test must not use it.
        if (withSwing) swing = hero->AddComponent<SwingController>();
        character = hero->AddComponent<ThirdPersonCharacter>();
        control = hero->AddComponent<ThirdPersonUserControl>();
        // A fist volume so the combat system has something to arm.
        sky::GameObject& fist = world.CreateGameObject("Fist", &hero->transform());
        fist.transform().SetLocalPosition({0.3f, 1.3f, 0.5f});
        fist.AddComponent<sky::CapsuleCollider>()->radius = 0.2f;
        // Wired while the hero is still inactive, so the combat system has its fist volume when it
        // wakes.
        combat->m_HitCollider.Reset(fist.AddComponent<HitCollider>());
        hero->SetActive(true);
    }

    // Steps the world directly; there is no runner in this fixture.
    void Frames(int n) { world.Step(n); }
    void Seconds(float s) { world.Run(s); }
    void Axis(const char* name, float v) { input().SetAxis(name, v, sky::InputSource::Script); }
    void Tap(sky::KeyCode k) { input().TapKey(k); }
    // The key stays down across frames until Release is called for it with the same source,
    // whereas Tap needs no matching call.
    void Hold(sky::KeyCode k) { input().PressKey(k, sky::InputSource::Script); }
    void Release(sky::KeyCode k) { input().ReleaseKey(k, sky::InputSource::Script); }
    // Name of the state playing on animator layer 0. It needs the animator that BuildHero adds.
    std::string State() { return animator->GetCurrentAnimatorStateInfo(0).name; }
};

}  // namespace skyline::test
