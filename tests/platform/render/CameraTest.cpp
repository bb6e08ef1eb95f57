/*
 * Checks how a Camera maps between world, viewport and screen, and which camera counts as the main
 * one. The fixture places a tagged camera at (1, 2, -10) in a fresh world for each test, looking
 * along +Z until a test turns it. Expected pixel values rest on a 1920 by 1080 screen unless a
 * test resizes it.
 */
#include "platform/render/Camera.h"

#include "TestWorld.h"
#include "platform/render/Screen.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct CameraFixture : ::testing::Test {
    test::RenderWorld w;
    Camera* cam = nullptr;
    void SetUp() override {
        GameObject& go = w.Object("Cam", {1, 2, -10});
        go.SetTag("MainCamera");
        cam = go.AddComponent<Camera>();
    }
};

TEST_F(CameraFixture, WorldScreenRoundTripsForPerspectiveAndOrthographic) {
    cam->transform().SetRotation(Quat::Euler(20, 35, 0));
    const Vector3 points[] = {{0, 0, 0}, {3, -1, 4}, {-2, 5, 20}, {1, 2, 200}};
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (Vector3 p : points) {
            Vector3 s = cam->WorldToScreenPoint(p);
            // Points behind the camera or no farther than the near plane are left out of the round
            // trip.
            if (s.z <= cam->nearClipPlane) continue;
            Vector3 back = cam->ScreenToWorldPoint(s);
            // The tolerance grows with depth, as rounding errors do: 0.001 up to depth 1, 0.1 at
            // depth 100.
            EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f * std::max(1.0f, s.z)) << "ortho " << ortho;
        }
    }
}

TEST_F(CameraFixture, ScreenConventionsMatchTheLeftHandedFrame) {
    // Looking along +Z from (1, 2, -10): +X is to the right, +Y up, depth is distance ahead.
    Vector3 centre = cam->WorldToScreenPoint({1, 2, 0});
    EXPECT_NEAR(centre.x, 960, 1e-2);
    EXPECT_NEAR(centre.y, 540, 1e-2);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    EXPECT_GT(cam->WorldToScreenPoint({2, 2, 0}).x, 960);
    EXPECT_GT(cam->WorldToScreenPoint({1, 3, 0}).y, 540);
    // Half the vertical field of view maps to the top edge.
    float top = 2 + 10 * std::tan(glm::radians(cam->fieldOfView * 0.5f));
    // At distance 10 the top edge lies 10 * tan(half the angle) above the camera's height of 2; a
    // 60 degree field would put it near 7.77.
    EXPECT_NEAR(cam->WorldToViewportPoint({1, top, 0}).y, 1.0f, 1e-4);

    Ray ray = cam->ScreenPointToRay({960, 540, 0});
    EXPECT_NEAR(glm::distance(ray.direction, Vector3(0, 0, 1)), 0, 1e-5);
    Ray corner = cam->ScreenPointToRay({1920, 1080, 0});
    // The origin terms cancel, leaving 10 / direction.z: the point where the ray has advanced 10
    // units in depth.
    Vector3 hit = corner.GetPoint((10 - corner.origin.z + -10) / corner.direction.z + (corner.origin.z + 10) / corner.direction.z);
    EXPECT_NEAR(cam->WorldToScreenPoint(hit).x, 1920, 0.05);
}

TEST_F(CameraFixture, ViewportRectAndScreenSizeAffectProjection) {
    w.world.System<Screen>().SetSize(1080, 1920);  // portrait
    EXPECT_NEAR(cam->aspect(), 1080.0f / 1920.0f, 1e-6);
    cam->rect = {0.5f, 0, 0.5f, 1};
    Vector3 s = cam->WorldToScreenPoint({1, 2, 0});
    // The rect covers the right half of 1080 pixels: it starts at 540, is 540 wide, and so has its
    // centre at 810.
    EXPECT_NEAR(s.x, 540 + 270, 1e-2);
}

TEST_F(CameraFixture, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::Main(w.world), cam);
    GameObject& other = w.Object("Other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.world), cam);
    // Deactivating the object is enough; the camera component itself stays enabled.
    cam->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(w.world), nullptr);  // untagged cameras never become main
}

}  // namespace
}  // namespace sky
