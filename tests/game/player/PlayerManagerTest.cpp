/*
 * Checks how PlayerManager swaps control between the hero on foot and the car. Each rig is three
 * plain objects, since the tests only look at which are active and where they stand. A switch
 * hides both rigs, waits, then shows the chosen one and points the HUD at it. Entering goes
 * through SwitchToCar on an action point, leaving through ExitCar, and the tests step time between
 * the stages to see the hidden phase and the result.
 */
#include "HeroFixture.h"

#include "game/player/PlayerManager.h"
#include "game/player/SwitchToCar.h"
#include "platform/packages/HudNavigation.h"
#include "platform/packages/TrafficSystem.h"
#include "platform/render/CarFigure.h"

namespace skyline::test {
namespace {

using namespace sky;

struct SwitchTest : ::testing::Test {
    World world{HeroWorldOptions()};
    GameObject* heroBody = nullptr;
    GameObject* car = nullptr;
    // Filled rig by rig in the order controller, controls, camera: 0 to 2 belong to the hero, 3 to
    // 5 to the car. Active relies on this order.
    std::vector<GameObject*> rigObjects;
    PlayerManager* manager = nullptr;
    HudNavigationSystem* hud = nullptr;
    TrafficSystem* traffic = nullptr;

    void SetUp() override {
        hud = world.CreateGameObject("Hud").AddComponent<HudNavigationSystem>();
        traffic = world.CreateGameObject("Traffic").AddComponent<TrafficSystem>();
        GameObject& m = world.CreateGameObject("PlayerManager");
        // Kept inactive while its fields are filled, so the rigs, the parked-car template and the
        // HUD are in place when the manager wakes.
        m.SetActive(false);
        manager = m.AddComponent<PlayerManager>();
        for (const char* rig : {"Hero", "Car"}) {
            PlayerData d;
            // The field is chosen by letter: a part without a first letter is the controller, and
            // a second letter o tells Controls from Camera. A new part name needs its own case
            // there, and the 3 in Active must grow with it.
            for (const char* part : {"", "Controls", "Camera"}) {
                GameObject& g = world.CreateGameObject(std::string(rig) + part);
                rigObjects.push_back(&g);
                (part[0] ? (part[1] == 'o' ? d.PlayerControls : d.Camera) : d.PlayerController).Reset(&g);
            }
            manager->Players.push_back(d);
        }
        // Index 0 is the hero and 1 the car, the same numbers that SwitchPlayer and Active take.
        heroBody = manager->Players[0].PlayerController.Get();
        car = manager->Players[1].PlayerController.Get();
        manager->DummyCar.path = "templates/player/ParkedCar.json";
        manager->HudSystem.Reset(hud);
        m.SetActive(true);
    }
    // True when all three parts of the rig are on. False means at least one is off, so a fully
    // hidden rig is checked with NoneActive.
    bool Active(int rig) {
        for (int i = 0; i < 3; ++i)
            if (!rigObjects[static_cast<size_t>(rig * 3 + i)]->activeSelf()) return false;
        return true;
    }
    bool NoneActive() {
        for (GameObject* g : rigObjects)
            if (g->activeSelf()) return false;
        return true;
    }
};

// The checks at 0.2 s and 0.3 s lie on either side of the 0.25 s delay.
TEST_F(SwitchTest, BeginsOnFoot025SecondsAfterCreation) {
    EXPECT_TRUE(NoneActive());
    EXPECT_EQ(manager->CurrentPlayer.Get(), &heroBody->transform()) << "known at once, before the rig shows";
    world.Run(0.2f);
    EXPECT_TRUE(NoneActive());
    world.Run(0.1f);
    EXPECT_TRUE(Active(0));
    EXPECT_FALSE(Active(1));
    EXPECT_EQ(hud->PlayerController.Get(), &heroBody->transform());
    // SetUp never gives the traffic system to the manager, so this also checks that the manager
    // finds it in the world.
    EXPECT_EQ(traffic->player.Get(), &heroBody->transform());
    EXPECT_EQ(PlayerManager::Instance(), manager);
}

TEST_F(SwitchTest, EnteringACarParkedAtHeightZeroPlacesTheCarAtOne) {
    // Lets the opening switch to the hero finish, so that its delay does not mix with the one
    // under test.
    world.Run(0.3f);
    GameObject& parked = world.CreateGameObject("ParkedCar");
    parked.transform().SetPositionAndRotation({10, 0, 5}, Quat::Euler(0, 90, 0));
    GameObject& point = world.CreateGameObject("CarActionPoint");
    auto* entry = point.AddComponent<SwitchToCar>();
    entry->TargetPosition.Reset(&parked.transform());
    entry->SwitchPlayer();
    // At 0.8 s the switch is in its hidden phase, with neither rig showing; by 1.2 s in total the
    // car is up.
    world.Run(0.8f);
    EXPECT_FALSE(parked.activeSelf()) << "the parked model is gone";
    EXPECT_TRUE(NoneActive());
    world.Run(0.4f);
    EXPECT_TRUE(Active(1));
    EXPECT_EQ(manager->CurrentPlayer.Get(), &car->transform());
    // Only the height is changed: the parked car stood at (10, 0, 5) turned by 90 degrees, and the
    // driven car keeps that x and heading but has y = 1.
    EXPECT_NEAR(car->transform().position().y, 1, 1e-4f);
    EXPECT_NEAR(car->transform().position().x, 10, 1e-4f);
    EXPECT_NEAR(car->transform().eulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(world.Find("CarActionPoint"), nullptr) << "the action point is used once";
    EXPECT_EQ(hud->PlayerController.Get(), &car->transform());
}

TEST_F(SwitchTest, LeavingTheCarLeavesAParkedCarWhereItStood) {
    world.Run(0.3f);
    manager->SwitchPlayer(1);
    world.Run(0.3f);
    const Vector3 P{-20, 0.4f, 33};
    const Quaternion R = Quat::Euler(0, 200, 0);
    car->transform().SetPositionAndRotation(P, R);
    // A mission start while driving teleports the car.
    GameObject& start = world.CreateGameObject("Start");
    start.transform().SetPosition({1, 2, 3});
    // SetPosition moves whichever rig is being played, here the car and not the hero.
    manager->SetPosition(&start.transform());
    EXPECT_NEAR(car->transform().position().z, 3, 1e-4f);
    // Back to the chosen pose, since ExitCar takes the place of both the parked car and the hero
    // from where the car stands now.
    car->transform().SetPositionAndRotation(P, R);

    manager->ExitCar();
    world.Run(1.2f);
    EXPECT_TRUE(Active(0));
    EXPECT_FALSE(Active(1));
    GameObject* dummy = world.Find("ParkedCar");
    ASSERT_NE(dummy, nullptr);
    // The distance includes height, so the 0.4 must survive: leaving does not lift the car to 1 as
    // entering one at height zero does.
    EXPECT_LT(Vec::Distance(dummy->transform().position(), P), 1e-4f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_GT(std::fabs(glm::dot(dummy->transform().rotation(), R)), 0.9999f);
    EXPECT_LT(Vec::Distance(heroBody->transform().position(), P), 1e-4f);
    EXPECT_GT(std::fabs(glm::dot(heroBody->transform().rotation(), R)), 0.9999f);
}

// The player walks up to a car, drives it and leaves it: the drivable rig wears the parked car's
// paint, and the car left behind is drawn with the same figure and paint (it was a blue car
// turning red boxes before).
TEST_F(SwitchTest, TheCarDrivenAndTheCarLeftWearTheParkedCarsPaint) {
    auto* rigFigure = car->AddComponent<CarFigure>();
    // Starts in a different colour from the parked car, so green on the rig later can only have
    // come from the switch.
    rigFigure->paintColor = Color{0.1f, 0.32f, 0.78f, 1};
    // Changed after the manager has woken, which works as long as it happens before ExitCar
    // creates the parked car.
    manager->DummyCar.path = "templates/player/ExitedCar.json";
    world.Run(0.3f);
    GameObject& parked = world.CreateGameObject("Parked");
    const Color green{0.2f, 0.7f, 0.3f, 1};
    parked.AddComponent<CarFigure>()->paintColor = green;
    GameObject& point = world.CreateGameObject("CarActionPoint");
    auto* entry = point.AddComponent<SwitchToCar>();
    entry->TargetPosition.Reset(&parked.transform());
    entry->SwitchPlayer();
    world.Run(1.2f);
    ASSERT_TRUE(Active(1));
    EXPECT_EQ(rigFigure->paintColor, green);

    manager->ExitCar();
    world.Run(1.2f);
    ASSERT_TRUE(Active(0));
    GameObject* left = world.Find("ExitedCar");
    ASSERT_NE(left, nullptr);
    // Searches the children too, so the template may carry the figure below its root.
    const CarFigure* leftFigure = left->GetComponentInChildren<CarFigure>();
    ASSERT_NE(leftFigure, nullptr) << "the car left behind is drawn as a car";
    EXPECT_EQ(leftFigure->paintColor, green);
}

}  // namespace
}  // namespace skyline::test
