// The shipped missions against the checks a level designer runs, and the checks against
// broken wiring; then the timed levels won with time left.
#include "game/autoplay/MissionCheck.h"

#include "FlowFixture.h"
#include "game/city/CityLayout.h"
#include "game/enemies/AIController.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyHealthManager.h"
#include "game/flow/ActivityManager.h"
#include "game/flow/CountDown.h"
#include "game/flow/DelayTriggerEvents.h"
#include "game/flow/GameData.h"
#include "game/flow/TriggerEvents.h"
#include "game/flow/UiManager.h"
#include "game/player/PlayerManager.h"
#include "platform/packages/HudNavigation.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

namespace skyline::test {
namespace {

class ShippedMissionsTest : public FlowTest {
protected:
    ShippedMissionsTest() : FlowTest(SKYLINE_CONTENT_DIR) { AddFacade(); }

    // GamePlay with `level` started and its objective up, as the level selection leaves it.
    void LoadLevel(int level) {
        GameData::SetCurrentActivity(level);
        ASSERT_NE(world->scenes().LoadSceneNow("GamePlay"), nullptr);
        for (int i = 0; i < 600 && !(missions() && missions()->CurrentActivity); ++i) Frames(1);
        ASSERT_TRUE(missions() && missions()->CurrentActivity) << "level " << level << " never started";
    }
    // Every mission switched on once, so the city places all of their objects.
    void SwitchOnEveryMission() {
        for (int level = 0; level < 10; ++level) {
            GameData::SetCurrentActivity(level);
            missions()->Start_Activity();
        }
        Frames(1);
    }
    ActivityManager* missions() { return ActivityManager::Instance(); }
    Activity& Mission(int level) { return *missions()->Activites[size_t(level)].activity; }
    template <class T> T* In(int level, const std::string& name) {
        for (T* c : Mission(level).gameObject().GetComponentsInChildren<T>(true))
            if (c->gameObject().name() == name) return c;
        return nullptr;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }
};

TEST_F(ShippedMissionsTest, EveryLevelIsWiredAndSaysOnlyWhatItHolds) {
    LoadLevel(0);
    SwitchOnEveryMission();
    const auto wiring = autoplay::CheckMissionWiring(*world);
    EXPECT_TRUE(wiring.empty()) << Joined(wiring);
    const auto words = autoplay::CheckObjectives(*world);
    EXPECT_TRUE(words.empty()) << Joined(words);

    // Each kind of fault, put into the shipped content, is named with its mission.
    In<CountDown>(8, "CountDown")->CountDown_Text = nullptr;
    AIController* thug = In<AIController>(4, "Thug2");
    ASSERT_NE(thug, nullptr);
    thug->OnDead = sky::SceneEvent{};
    In<TriggerEvents>(0, "Contact")->transform().SetPosition({0, 30, 66});  // inside the clock tower
    Mission(3).Level_Failed.AddPersistentListener({sky::Ref<sky::Object>(&missions()->gameObject()), "ActivityManager", "FinishHim", {}});
    Mission(0).LevelObjective = "Steal the <b>car</b> of the gunmen.";
    In<TriggerEvents>(2, "Den")->gameObject().SetActive(false);
    In<DelayTriggerEvents>(2, "Script")->Delay_Event = sky::SceneEvent{};  // the talk no longer opens the hideout
    const auto broken = autoplay::CheckMissionWiring(*world);
    EXPECT_TRUE(Has(broken, "Mission8 (level 8): the countdown on CountDown has no label")) << Joined(broken);
    EXPECT_TRUE(Has(broken, "Mission4 (level 4): the enemy counter Thugs expects 3 enemies but only 2 report")) << Joined(broken);
    EXPECT_TRUE(Has(broken, "Mission0 (level 0): the goal Contact at (0.0, 30.0, 66.0) is not on the navigation mesh")) << Joined(broken);
    EXPECT_TRUE(Has(broken, "Mission3 (level 3): Mission3 Activity.Level_Failed calls 'FinishHim' on ActivityManager")) << Joined(broken);
    EXPECT_TRUE(Has(broken, "Mission2 (level 2): the goal Den starts switched off and nothing in the mission switches it on")) << Joined(broken);
    const auto lies = autoplay::CheckObjectives(*world);
    EXPECT_TRUE(Has(lies, "Mission0 (level 0): the objective mentions \"car\"")) << Joined(lies);
    EXPECT_TRUE(Has(lies, "Mission0 (level 0): the objective mentions \"gunmen\"")) << Joined(lies);
}

// The HUD points where a player looks: above an enemy's head (and the mark goes when he dies),
// and above a goal rather than at the disc on the ground.
TEST_F(ShippedMissionsTest, NavigationMarkersSitAboveHeadsAndGoals) {
    LoadLevel(9);
    SwitchOnEveryMission();
    int enemies = 0, goals = 0;
    for (sky::HudNavigationElement* mark : missions()->gameObject().GetComponentsInChildren<sky::HudNavigationElement>(true)) {
        const sky::Transform& at = mark->transform();
        const sky::Transform* owner = at.parent() ? at.parent() : &at;
        SCOPED_TRACE(owner->gameObject().name());
        EXPECT_GE(at.position().y - owner->position().y, 1.8f) << "the marker is at the feet";
        if (auto* ai = owner->gameObject().GetComponent<AIController>()) {
            ++enemies;
            EXPECT_EQ(ai->Hud.Get(), &at.gameObject()) << "a dead enemy keeps his marker";
        }
        if (owner->gameObject().GetComponent<TriggerEvents>()) ++goals;
    }
    EXPECT_GT(enemies, 10);
    EXPECT_GT(goals, 8);
}

// The car the controller scene parks for the hero stands where the city parks its cars: on the
// road, beside a kerb, not out on the plaza.
TEST_F(ShippedMissionsTest, TheControllersParkedCarStandsAtAKerb) {
    LoadLevel(3);
    std::ifstream file(std::string(SKYLINE_CONTENT_DIR) + "/city/Downtown.json");
    std::string error;
    const auto layout = city::ParseLayout(nlohmann::json::parse(file), "city/Downtown.json", [](const std::string&) { return true; }, error);
    ASSERT_TRUE(layout) << error;
    sky::GameObject* car = world->Find("ParkedCar");
    ASSERT_NE(car, nullptr);
    const sky::Vector3 at = car->transform().position();
    const sky::Vector2 ground{at.x, at.z};
    // (A negative margin: that far inside the asphalt.)
    EXPECT_TRUE(layout->OnRoad(ground, -0.9f)) << "not on the road: (" << at.x << ", " << at.z << ")";
    EXPECT_FALSE(layout->OnRoad(ground, -2.2f)) << "out in the lane rather than beside the kerb";
}

// A timed level won at its goal with time left stays won: its countdown stops, running it out
// fails nothing, and the level reports one result.
TEST_F(ShippedMissionsTest, ATimedLevelWonWithTimeLeftStaysWonForTheWholeCountdown) {
    for (int level : {8, 9}) {
        SCOPED_TRACE(level);
        LoadLevel(level);
        UiManager* hud = UiManager::Instance();
        ASSERT_NE(hud, nullptr);
        hud->AcceptObjective();
        CountDown* clock = In<CountDown>(level, "CountDown");
        ASSERT_NE(clock, nullptr);
        RealSeconds(2);
        ASSERT_TRUE(clock->IsCountDown);
        missions()->CurrentActivityComplete();  // the goal reached
        RealSeconds(clock->CountDown_Time + 2);
        EXPECT_FALSE(clock->IsCountDown) << "a won level stops its countdown";
        EXPECT_TRUE(hud->LevelCompletePanel->activeSelf());
        EXPECT_FALSE(hud->LevelFailPanel->activeSelf());
        // Running the clock out or dying after the win changes nothing either.
        missions()->CurrentActivityFailed();
        EXPECT_FALSE(hud->LevelFailPanel->activeSelf());
    }
    EXPECT_EQ(LevelEvents("LevelComplete_Mode0"), (std::vector<std::string>{"8", "9"}));
    EXPECT_TRUE(LevelEvents("LevelFailed_Mode0").empty());
}

TEST_F(ShippedMissionsTest, TheSniperAcrossTheGapStepsOutOnlyOnceTheRoofIsClear) {
    // A sniper firing across the gap into the roof's brawl, where the hero is held by a
    // brawler and two gunmen, is fire he cannot answer: the sniper waits until the three are down.
    LoadLevel(7);
    UiManager::Instance()->AcceptObjective();
    Frames(2);
    EnemyAI* sniper = nullptr;
    for (EnemyAI* ai : Mission(7).gameObject().GetComponentsInChildren<EnemyAI>(true)) sniper = ai;
    ASSERT_NE(sniper, nullptr);
    std::vector<AIController*> roof;
    for (const char* name : {"Gunman1", "Gunman2", "Guard"}) {
        roof.push_back(In<AIController>(7, name));
        ASSERT_NE(roof.back(), nullptr) << name;
    }
    for (AIController* enemy : roof) {
        EXPECT_FALSE(sniper->gameObject().activeInHierarchy()) << "the sniper is out before the roof is clear";
        EXPECT_FALSE(sniper->IsDeadTarget());
        enemy->ReceiveDamage(enemy->health + 1, {});
        Frames(2);
        ASSERT_TRUE(enemy->IsDeadTarget());
    }
    EXPECT_TRUE(sniper->gameObject().activeInHierarchy());
    EXPECT_FALSE(UiManager::Instance()->LevelCompletePanel->activeSelf()) << "the sniper is still to be shot";
    auto* health = sniper->gameObject().GetComponent<EnemyHealthManager>();
    ASSERT_NE(health, nullptr);
    while (!health->isDead) health->TakeDamage(10);
    RealSeconds(2);
    EXPECT_TRUE(UiManager::Instance()->LevelCompletePanel->activeSelf());
}

}  // namespace
}  // namespace skyline::test
