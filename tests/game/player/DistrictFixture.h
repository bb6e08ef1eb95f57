/*
 * Loads the TestDistrict scene into a new world for each test, steps it until the hero rig is
 * active, then keeps pointers to the hero's components for the test body. Time moves only through
 * the runner, so Frames and Seconds count steps of 1/60 s. The component pointers stay null until
 * SetUp has found an active hero; when one of its assertions fails, the test body does not run.
 */
#pragma once
// The shipped test district with every module of the game registered: the hero is the real
// template, on the real rig, driven through the input system as the player drives it.
#include "app/HeadlessRunner.h"
#include "app/Modules.h"
#include "game/player/PlayerManager.h"
#include "game/player/SwingController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/control/ObjectPath.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace skyline::test {

struct DistrictFixture : ::testing::Test {
    std::unique_ptr<sky::World> world;
    std::unique_ptr<sky::app::HeadlessRunner> runner;
    sky::GameObject* hero = nullptr;
    ThirdPersonCharacter* character = nullptr;
    ThirdPersonUserControl* control = nullptr;
    SwingController* swing = nullptr;
    sky::Rigidbody* body = nullptr;

    void SetUp() override {
        sky::app::RegisterModules(sky::Registry::Get());
        sky::WorldOptions o;
        o.contentRoot = SKYLINE_CONTENT_DIR;
        world = std::make_unique<sky::World>(o);
        // Holds the world by reference, which is why TearDown resets the runner first.
        runner = std::make_unique<sky::app::HeadlessRunner>(*world, 1.0f / 60.0f);
        ASSERT_NE(world->scenes().LoadSceneNow("TestDistrict"), nullptr);
        // Gives the rig up to 300 frames, 5 s of game time, and looks the hero up again after each
        // one.
        for (int i = 0; i < 300 && !(hero && hero->activeInHierarchy()); ++i) {
            runner->Frame();
            hero = sky::control::FindObject(*world, "Hero");
        }
        ASSERT_TRUE(hero && hero->activeInHierarchy()) << "the hero rig did not switch on";
        character = hero->GetComponent<ThirdPersonCharacter>();
        control = hero->GetComponent<ThirdPersonUserControl>();
        swing = hero->GetComponent<SwingController>();
        body = hero->GetComponent<sky::Rigidbody>();
        Seconds(0.5f);
    }
    void TearDown() override {
        runner.reset();
        world.reset();
    }

    sky::InputSystem& input() { return world->System<sky::InputSystem>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runner->Frame();
    }
    // Adding 0.5 rounds to the nearest frame, so a product a hair below a whole number loses none:
    // 0.5 s gives 30.5, cut to 30.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    void Axis(const char* name, float v) { input().SetAxis(name, v, sky::InputSource::Script); }
    // Puts the hero at `at` facing +z, at rest, as a mission teleport does.
    void Place(sky::Vector3 at) {
        // Exists only to hand SetPosition a transform; its untouched rotation supplies the facing.
        sky::GameObject& target = world->CreateGameObject("PlaceTarget");
        target.transform().SetPosition(at);
        PlayerManager::Instance()->SetPosition(&target.transform());
        world->DestroyImmediate(target);
    }
    sky::Vector3 HorizontalVelocity() {
        sky::Vector3 v = body->velocity();
        v.y = 0;
        return v;
    }
};

}  // namespace skyline::test
