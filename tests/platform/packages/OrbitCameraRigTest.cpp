/*
 * Drives a camera rig around a hero and checks its orbit, its reaction to obstacles and the lens
 * value it hands to the camera. The fixture points the rig at the hero and replaces the obstacle
 * query with one that returns a value the test can change between frames. Input and settings are
 * written to the rig's fields and take effect when the world advances or on SnapToTarget.
 */
#include "platform/packages/OrbitCameraRig.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/PackagesModule.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct RigFixture : ::testing::Test {
    // The lambda registers the component types before the world is constructed, which SetUp would
    // be too late to do.
    World world{[] { RegisterPackagesModule(Registry::Get()); return WorldOptions{}; }()};
    Transform* hero = nullptr;
    OrbitCameraRig* rig = nullptr;
    std::optional<float> wall;  // distance to an obstacle behind the hero, if any
    void SetUp() override {
        hero = &world.CreateGameObject("Hero").transform();
        GameObject& cam = world.CreateGameObject("Cam");
        cam.AddComponent<Camera>();
        rig = cam.AddComponent<OrbitCameraRig>();
        rig->follow.Reset(hero);
        // A level pitch puts the camera straight behind the hero, so the expected offset is simply
        // 5 along -z.
        rig->pitch = 0;
        rig->obstruction = [this](const Vector3&, const Vector3&, float) { return wall; };
    }
};

TEST_F(RigFixture, OrbitsBehindTheTargetAndLooksAtIt) {
    rig->SnapToTarget();
    Vector3 centre = hero->position() + rig->targetOffset;
    EXPECT_NEAR(glm::distance(rig->transform().position(), centre - Vector3(0, 0, 5)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(rig->transform().forward(), Vector3(0, 0, 1)), 0, 1e-4);
    // Half a second of full right input at 180 deg/s: a quarter turn, now looking along +X.
    rig->horizontalInput = 1;
    world.Step(30, 1.0f / 60);
    EXPECT_NEAR(rig->yaw, 90, 0.5);
    EXPECT_NEAR(glm::distance(rig->transform().forward(), Vector3(1, 0, 0)), 0, 0.02);
    rig->horizontalInput = 0;
    // Negative input raises the pitch, and this much would overshoot within the ten steps, so the
    // result must be exactly the limit.
    rig->verticalInput = -100;  // pitch is limited
    world.Step(10);
    EXPECT_FLOAT_EQ(rig->pitch, rig->maxPitch);
}

TEST_F(RigFixture, PullsInAtOnceWhenBlockedAndEasesBackOut) {
    rig->SnapToTarget();
    wall = 2.0f;
    world.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(rig->currentDistance(), 2.0f);
    wall = 0.1f;  // never closer than minDistance
    world.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(rig->currentDistance(), rig->minDistance);
    wall.reset();
    // One frame of 0.1 s must end part of the way out, while the two seconds below must reach the
    // full distance.
    world.Frame(0.1f);
    EXPECT_GT(rig->currentDistance(), rig->minDistance);
    EXPECT_LT(rig->currentDistance(), 5.0f);
    world.Run(2.0f);
    EXPECT_FLOAT_EQ(rig->currentDistance(), 5.0f);
}

TEST_F(RigFixture, LensFieldOfViewDrivesTheCamera) {
    rig->fieldOfView = 75;
    world.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(rig->GetComponent<Camera>()->fieldOfView, 75);
}

}  // namespace
}  // namespace sky
