/*
 * Exercises the car controller, the HUD markers and the traffic system in worlds that have physics
 * and the vehicle packages registered. The car tests drop a car on flat ground, let it settle and
 * then feed it manual input while the world runs. The HUD tests compare marker lists from one
 * layout to the next, and the traffic test calls Manage directly to spawn and remove a car around
 * a player.
 */
#include "platform/packages/HudNavigation.h"
#include "platform/packages/PackagesModule.h"
#include "platform/packages/TrafficSystem.h"
#include "platform/packages/VehicleController.h"
#include "platform/packages/VehiclePackages.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

// Used to initialise each world, so all three modules are registered before the world is
// constructed.
WorldOptions Options() {
    RegisterPhysicsModule(Registry::Get());
    RegisterPackagesModule(Registry::Get());
    RegisterVehiclePackages(Registry::Get());
    return WorldOptions{};
}

struct VehicleTest : ::testing::Test {
    World world{Options()};
    GameObject* car = nullptr;
    VehicleController* drive = nullptr;
    Rigidbody* body = nullptr;
    void SetUp() override {
        GameObject& ground = world.CreateGameObject("Ground");
        // The slab is 1 m thick and centred at -0.5, so its top is at y = 0 and heights can be
        // read as heights above ground.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>()->SetSize({400, 1, 400});
        car = &world.CreateGameObject("Car");
        // The car is kept inactive while it is put together, so that the body, box and wheels are
        // all set up by the time it goes live.
        car->SetActive(false);
        car->transform().SetPosition({0, 1, 0});
        body = car->AddComponent<Rigidbody>();
        body->mass = 1200;
        auto* box = car->AddComponent<BoxCollider>();
        // The box reaches from 0.2 to 1.0 above the car's origin, which leaves room below it for
        // the wheels.
        box->center = {0, 0.6f, 0};
        box->size = {1.8f, 0.8f, 4.2f};
        drive = car->AddComponent<VehicleController>();
        // One wheel per corner, with the second field true only for the two front wheels at z =
        // 1.4.
        for (Vector3 w : {Vector3(-0.8f, 0.4f, 1.4f), Vector3(0.8f, 0.4f, 1.4f), Vector3(-0.8f, 0.4f, -1.4f), Vector3(0.8f, 0.4f, -1.4f)})
            drive->wheels.push_back({w, w.z > 0, {}});
        car->SetActive(true);
        world.Run(1.0f);  // settle on the suspension
    }
};

TEST_F(VehicleTest, RestsOnItsWheelsThenDrivesBrakesAndSteers) {
    EXPECT_EQ(drive->wheelsOnGround(), 4);
    // Lying on its box, the car would have its origin at about y = -0.2, so a height above 0.05
    // can only come from the wheels holding it up.
    EXPECT_GT(car->transform().position().y, 0.05f) << "held up by the suspension, not lying on its box";
    drive->SetManualInput(1, 0, false);
    world.Run(3.0f);
    const float speed = drive->forwardSpeed();
    EXPECT_GT(speed, 3.0f);
    EXPECT_GT(car->transform().position().z, 3.0f);
    EXPECT_NEAR(car->transform().position().x, 0, 0.5f);

    // Half drive keeps the car rolling, since steering needs forward motion to move it sideways.
    drive->SetManualInput(0.5f, 1, false);
    world.Run(2.0f);
    EXPECT_GT(car->transform().position().x, 1.0f) << "positive steering turns right (+x)";

    // No drive and the third argument set: the car must come to a near stop, not merely coast.
    drive->SetManualInput(0, 0, true);
    world.Run(4.0f);
    EXPECT_LT(std::fabs(drive->forwardSpeed()), 0.5f);
}

TEST(HudNavigationTest, MarksTargetsWithTheirDistanceAndPinsHiddenOnesToTheBorder) {
    World world{Options()};
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    Transform& player = world.CreateGameObject("Player").transform();
    // With the player at z = 2, the targets at 42 and -30 are 40 m and 32 m away. The far one is
    // 498 m away, beyond its own limit of 100, and gets no marker.
    player.SetPosition({0, 0, 2});
    world.CreateGameObject("Ahead").AddComponent<HudNavigationElement>()->transform().SetPosition({0, 0, 42});
    world.CreateGameObject("Behind").AddComponent<HudNavigationElement>()->transform().SetPosition({0, 0, -30});
    auto* far = world.CreateGameObject("Far").AddComponent<HudNavigationElement>();
    far->transform().SetPosition({0, 0, 500});
    far->maxDistance = 100;
    auto* hud = world.CreateGameObject("Hud").AddComponent<HudNavigationSystem>();
    hud->Refresh(1920, 1080);
    EXPECT_TRUE(hud->markers().empty()) << "no tracked player yet";
    hud->PlayerController.Reset(&player);
    hud->Refresh(1920, 1080);
    ASSERT_EQ(hud->markers().size(), 2u);
    const auto& ahead = hud->markers()[0];
    EXPECT_TRUE(ahead.onScreen);
    EXPECT_EQ(ahead.text, "40 m");
    // Straight ahead means the middle of a screen 1920 pixels wide.
    EXPECT_NEAR(ahead.screen.x, 960, 1);
    const auto& behind = hud->markers()[1];
    EXPECT_FALSE(behind.onScreen);
    EXPECT_EQ(behind.text, "32 m");
    EXPECT_NEAR(behind.screen.y, 40, 1) << "pinned to the bottom border";
    // Elements keep the system's list themselves: disabled ones and those on inactive objects
    // drop out, and come back in the same order.
    HudNavigationElement* aheadElement = ahead.element.Get();
    GameObject& behindObject = behind.element->gameObject();
    aheadElement->SetEnabled(false);
    hud->Refresh(1920, 1080);
    ASSERT_EQ(hud->markers().size(), 1u);
    EXPECT_EQ(hud->markers()[0].text, "32 m");
    aheadElement->SetEnabled(true);
    // Switches off the whole object this time, where the step before disabled only the component;
    // both have to remove the marker.
    behindObject.SetActive(false);
    hud->Refresh(1920, 1080);
    ASSERT_EQ(hud->markers().size(), 1u);
    EXPECT_EQ(hud->markers()[0].text, "40 m");
    behindObject.SetActive(true);
    hud->Refresh(1920, 1080);
    ASSERT_EQ(hud->markers().size(), 2u);
    EXPECT_EQ(hud->markers()[1].text, "32 m");
}

TEST(HudNavigationTest, AFrameLeavesTheMarkersItWouldDrawWhetherOrNotItIsDrawn) {
    World world{Options()};
    // At full scale canvas units and pixels are equal and mixing them up would go unseen. Here a
    // margin of 40 units would be 20 pixels.
    world.System<Screen>().SetSize(960, 540);  // the canvas at half its reference scale
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    Transform& player = world.CreateGameObject("Player").transform();
    world.CreateGameObject("Behind").AddComponent<HudNavigationElement>()->transform().SetPosition({0, 0, -30});
    GameObject& canvas = world.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto* hud = world.CreateGameObject("Hud", &canvas.transform()).AddComponent<HudNavigationSystem>();
    hud->PlayerController.Reset(&player);
    world.Frame(1.0f / 60);  // headless: laid out, not drawn
    ASSERT_EQ(hud->markers().size(), 1u);
    // A copy, so that it still holds the position from before the draw.
    const Vector2 undrawn = hud->markers()[0].screen;
    world.System<UiSystem>().lastDrawCommands();  // draws the frame
    ASSERT_EQ(hud->markers().size(), 1u);
    EXPECT_EQ(hud->markers()[0].screen, undrawn) << "the border margin is in canvas units either way";
}

TEST(TrafficTest, SpawnsAroundThePlayerDrivesTheLaneAndRemovesFarCars) {
    // The car is loaded from a template file, so this world also needs the content root.
    World world{[] { auto o = Options(); o.contentRoot = SKYLINE_CONTENT_DIR; return o; }()};
    auto* lane = world.CreateGameObject("Lane").AddComponent<TrafficLane>();
    // Four points running along +z, so progress along the lane shows as a growing z.
    for (float z : {40.0f, 60.0f, 80.0f, 100.0f}) {
        Transform& p = world.CreateGameObject("Point").transform();
        p.SetPosition({0, 0, z});
        lane->points.emplace_back(&p);
    }
    lane->loop = false;
    Transform& player = world.CreateGameObject("Player").transform();
    auto* traffic = world.CreateGameObject("Traffic").AddComponent<TrafficSystem>();
    traffic->carTemplates.push_back(Template{"templates/player/TrafficCar.json"});
    // A limit of one makes the expected count exact.
    traffic->maxCars = 1;
    traffic->Manage();
    EXPECT_TRUE(traffic->cars().empty()) << "no player transform: no traffic";
    traffic->player.Reset(&player);
    traffic->Manage();
    ASSERT_EQ(traffic->cars().size(), 1u);
    TrafficCar* car = traffic->cars()[0].Get();
    // Saved before the world runs, because the same car's transform is compared with it
    // afterwards.
    const float z0 = car->transform().position().z;
    EXPECT_GE(Vec::Distance(car->transform().position(), player.position()), traffic->spawnDistance);
    world.Run(1.0f);
    EXPECT_GT(car->transform().position().z, z0 + 4) << "drives along the lane";
    // The lane starts at z = 40, so the car is now at least 540 m from the player. The raw car
    // pointer must not be used after this, as the car is about to be destroyed.
    player.SetPosition({0, 0, -500});
    traffic->Manage();
    // The checks come after a further step, so the removal need not be finished when Manage
    // returns.
    world.Step(1);
    EXPECT_TRUE(traffic->cars().empty());
    EXPECT_EQ(world.Find("TrafficCar"), nullptr);
}

}  // namespace
}  // namespace sky
