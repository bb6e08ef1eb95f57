// The mission manager and the parts missions are wired from.
#include "FlowFixture.h"

#include "game/flow/ActivityManager.h"
#include "game/flow/ButtonAssignEvent.h"
#include "game/flow/CountDown.h"
#include "game/flow/DelayTriggerEvents.h"
#include "game/flow/ObjectSwitch.h"
#include "game/flow/EnemyManager.h"
#include "game/flow/GameData.h"
#include "game/flow/TriggerEvents.h"
#include "game/flow/UiManager.h"
#include "game/player/PlayerManager.h"
#include "platform/packages/OrbitCameraRig.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"

#include <cmath>

namespace skyline::test {
namespace {

class MissionsTest : public FlowTest {
protected:
    // A HUD with an objective panel and an action button, a player, and ten missions.
    void BuildLevel(int missions = 10) {
        // The panels and the button start switched off, so a later activeSelf check proves that
        // the code under test switched them on.
        hud = &Make<UiManager>("Hud", [this](UiManager& u) {
            u.ObjectivePanel = &world->CreateGameObject("Objective");
            u.ObjectivePanel->SetActive(false);
            u.ObjectiveText = world->CreateGameObject("ObjectiveText").AddComponent<sky::Text>();
            u.LevelCompletePanel = &world->CreateGameObject("Complete");
            u.LevelCompletePanel->SetActive(false);
            u.LevelFailPanel = &world->CreateGameObject("Failed");
            u.LevelFailPanel->SetActive(false);
            u.ActionButton = world->CreateGameObject("Action").AddComponent<sky::Button>();
            u.ActionButton->gameObject().SetActive(false);
        });
        player = &world->CreateGameObject("Player");
        // The hero module's manager: missions reach it only through its registered name.
        Make<PlayerManager>("Players", [this](PlayerManager& p) { p.CurrentPlayer = &player->transform(); });
        // The mission's index is built into its start position, reward and objective text, so a
        // wrong pick shows up in the numbers: mission 4 starts the player at x = 4 and pays 104.
        manager = &Make<ActivityManager>("Missions", [&](ActivityManager& m) {
            for (int i = 0; i < missions; ++i) {
                auto& start = world->CreateGameObject("Start" + std::to_string(i));
                start.transform().SetPosition({float(i), 0, 0});
                auto& a = Make<Activity>("Mission" + std::to_string(i), [&](Activity& act) {
                    act.RewardCash = 100 + i;
                    act.LevelObjective = "Objective " + std::to_string(i);
                    act.PlayerStartPosition = &start.transform();
                });
                // The row carries the level number next to the mission. With ten missions the rows
                // run from 0 to 9, and a stored level outside that range has no match.
                m.Activites.push_back({i, &a});
            }
        });
    }
    UiManager* hud = nullptr;
    sky::GameObject* player = nullptr;
    ActivityManager* manager = nullptr;
};

TEST_F(MissionsTest, StartSwitchesOnTheStoredLevelsMissionAndLogsIt) {
    AddFacade();
    GameData::SetCurrentActivity(4);
    BuildLevel();
    for (auto& row : manager->Activites) EXPECT_FALSE(row.activity->gameObject().activeSelf()) << "hidden when created";
    manager->InIt();
    // Checks the whole list, so a second mission left running would fail as well as a missing one.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(manager->Activites[size_t(i)].activity->gameObject().activeSelf(), i == 4);
    EXPECT_EQ(manager->CurrentActivity.Get(), manager->Activites[4].activity.Get());
    // The player was created without a position, so x = 4 can only come from the start point of
    // mission 4.
    EXPECT_EQ(player->transform().position().x, 4);
    EXPECT_TRUE(hud->ObjectivePanel->activeSelf());
    // The hold is a tiny scale and not zero, so game time still creeps forward while the objective
    // is shown.
    EXPECT_FLOAT_EQ(world->time.timeScale, 0.0001f);
    EXPECT_EQ(LevelEvents("LevelStarted_Mode0"), std::vector<std::string>{"4"});
}

// The start's heading is where the player looks when the objective goes: the orbit camera is
// swung round behind it, not left looking wherever it looked before the teleport.
TEST_F(MissionsTest, StartTurnsTheCameraBehindTheStartHeading) {
    GameData::SetCurrentActivity(2);
    BuildLevel(3);
    auto& cam = world->CreateGameObject("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<sky::Camera>();
    auto* rig = cam.AddComponent<sky::OrbitCameraRig>();
    rig->follow = &player->transform();
    // Yaw starts at 0, well away from the expected heading, so the check cannot pass unless InIt
    // turns the rig.
    rig->yaw = 0;
    manager->Activites[2].activity->PlayerStartPosition->SetRotation(sky::Quat::Euler(0, -90, 0));
    manager->InIt();
    // Adding 360 before the remainder makes equal headings compare equal: a yaw of -90 gives 270,
    // and a yaw of 270 gives 630, which also reduces to 270.
    EXPECT_NEAR(std::fmod(rig->yaw + 360.0f, 360.0f), 270.0f, 0.5f);
    // A level camera facing west would have x = -1. The bound of -0.8 leaves room for the rig to
    // tilt the view up or down.
    const sky::Vector3 look = cam.transform().forward();
    EXPECT_LT(look.x, -0.8f) << "the camera looks west, along the start";
}

TEST_F(MissionsTest, UnlockRuleOpensTheNextLevelOnlyFromTheHighest) {
    struct Case { int level, unlocked, after; };
    // Playing the highest unlocked level moves the mark up by one (4 and 4 give 5), while
    // replaying an earlier one leaves it alone (3 and 5 stay 5). The 9 and 9 case gives 10, so the
    // rule does not stop at the last of ten levels.
    for (Case c : {Case{4, 4, 5}, Case{3, 5, 5}, Case{9, 9, 10}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.level);
        GameData::SetCurrentActivity(c.level);
        GameData::SetUnlockedLevels(c.unlocked);
        // This manager has no mission rows, which shows that the unlock rule works from the two
        // stored numbers alone.
        manager = &Make<ActivityManager>("Missions");
        manager->UnlockNextLevel();
        EXPECT_EQ(GameData::UnlockedLevels(), c.after);
    }
}

TEST_F(MissionsTest, CompletingPaysTheRewardAndUnlocksOnce) {
    GameData::SetCurrentActivity(4);
    GameData::SetUnlockedLevels(4);
    BuildLevel();
    manager->InIt();
    // Level 4 is both current and highest, so this one call unlocks level 5 and adds 100 + 4 coins
    // to a balance of zero.
    manager->CurrentActivityComplete();
    EXPECT_EQ(GameData::UnlockedLevels(), 5);
    EXPECT_EQ(GameData::PlayerCoins(), 104);
    EXPECT_TRUE(hud->LevelCompletePanel->activeSelf());
    // The first result has to stick. A repeated win must not pay again, and a later failure must
    // not replace the win, whether it comes through the manager or straight from the mission as in
    // the third call.
    manager->CurrentActivityComplete();
    manager->CurrentActivityFailed();
    manager->CurrentActivity->LevelFailed();
    EXPECT_EQ(GameData::UnlockedLevels(), 5) << "already past level 4";
    EXPECT_EQ(GameData::PlayerCoins(), 104) << "one play pays once";
    EXPECT_FALSE(hud->LevelFailPanel->activeSelf()) << "a won level never fails afterwards";
    EXPECT_EQ(manager->CurrentActivity->result(), Activity::Result::Completed);
    // Refused calls leave a console message naming the mission, its result and the ignored call,
    // so the exact wording is part of what this test fixes.
    EXPECT_TRUE(world->console().Contains("Activity Mission4: already completed, LevelComplete ignored"));
    EXPECT_TRUE(world->console().Contains("Activity Mission4: already completed, LevelFailed ignored"));
}

TEST_F(MissionsTest, ALevelWithoutAMissionStartsNothingAndEndsNothing) {
    AddFacade();
    // BuildLevel makes rows 0 to 9, so level 12 finds no mission and CurrentActivity stays empty.
    GameData::SetCurrentActivity(12);
    BuildLevel();
    manager->InIt();
    EXPECT_FALSE(manager->CurrentActivity);
    EXPECT_FALSE(hud->ObjectivePanel->activeSelf());
    // With no current mission both calls must do nothing: no reward, no unlock and no end panel.
    manager->CurrentActivityComplete();
    manager->CurrentActivityFailed();
    EXPECT_EQ(GameData::PlayerCoins(), 0);
    EXPECT_EQ(GameData::UnlockedLevels(), 0);
    EXPECT_FALSE(hud->LevelCompletePanel->activeSelf());
    EXPECT_FALSE(hud->LevelFailPanel->activeSelf());
    // The start event is logged from the stored level number, so it is sent even when no mission
    // matches.
    EXPECT_EQ(LevelEvents("LevelStarted_Mode0"), std::vector<std::string>{"12"});
}

TEST_F(MissionsTest, FailingShowsTheFailedPanel) {
    BuildLevel();
    manager->InIt();
    // InIt has already slowed the clock for the objective, so the time scale check below shows
    // that the hold is still on once the level has failed.
    manager->CurrentActivityFailed();
    EXPECT_TRUE(hud->LevelFailPanel->activeSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 0.0001f);
}

TEST_F(MissionsTest, ManagerCreationRestoresTheTimeScale) {
    // Sets the clock as a held level would leave it. Creating the manager is enough to put it back
    // to 1; InIt is not called here.
    world->time.timeScale = 0.0001f;
    Make<ActivityManager>("Missions");
    EXPECT_FLOAT_EQ(world->time.timeScale, 1);
}

// A trigger volume with a context action, and colliders that enter it.
class TriggerTest : public MissionsTest {
protected:
    // Puts the trigger and its button action on the same object. The listener keeps a reference to
    // the caller's counter, so that counter must live as long as the button can still be pressed.
    TriggerEvents& Volume(const std::string& name, int& clicks) {
        auto& go = world->CreateGameObject(name);
        auto* t = go.AddComponent<TriggerEvents>();
        auto* action = go.AddComponent<ButtonAssignEvent>();
        action->Button_OnClick.AddListener([&clicks] { ++clicks; });
        return *t;
    }
    // The tag is what a trigger compares with its Tags list. The collider is handed straight to
    // the handlers, so these tests do not depend on a physics step.
    sky::Collider& Body(const std::string& tag) {
        auto& go = world->CreateGameObject("Body " + tag);
        go.SetTag(tag);
        return *go.AddComponent<sky::BoxCollider>();
    }
};

TEST_F(TriggerTest, TheLatestVolumeOwnsTheActionButtonAndLeavingHidesIt) {
    BuildLevel(1);
    int first = 0, second = 0;
    TriggerEvents& a = Volume("A", first);
    TriggerEvents& b = Volume("B", second);
    sky::Collider& hero = Body("Player");
    // The player enters A and then B without leaving A, as with overlapping volumes. B's action
    // must replace A's, not join it, so the press below counts once for B and not at all for A.
    a.OnTriggerEnter(hero);
    EXPECT_TRUE(hud->ActionButton->gameObject().activeSelf());
    b.OnTriggerEnter(hero);
    hud->ActionButton->onClick.Invoke();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(hud->ActionButton->gameObject().activeSelf()) << "pressing hides the button";
    // Entering again brings back the button that the press has hidden, which gives the exit
    // something to hide.
    a.OnTriggerEnter(hero);
    a.OnTriggerExit(hero);
    EXPECT_FALSE(hud->ActionButton->gameObject().activeSelf());
}

TEST_F(TriggerTest, TagsFilterWhatEntersAndLeaves) {
    BuildLevel(1);
    // Tags is left at its default here, which lets Player through and keeps Enemy out.
    auto& t = Add<TriggerEvents>("Goal");
    int enters = 0, exits = 0;
    t.Enter_Event.AddListener([&] { ++enters; });
    t.Exit_Event.AddListener([&] { ++exits; });
    sky::Collider& enemy = Body("Enemy");
    sky::Collider& hero = Body("Player");
    t.OnTriggerEnter(enemy);
    t.OnTriggerExit(enemy);
    // Neither counter can go below zero, so a sum of 0 means that both are 0.
    EXPECT_EQ(enters + exits, 0);
    t.OnTriggerEnter(hero);
    t.OnTriggerExit(hero);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // An empty list blocks everything; it does not mean "no filter". The count therefore stays at
    // 1.
    t.Tags.clear();
    t.OnTriggerEnter(hero);
    EXPECT_EQ(enters, 1) << "no tags match nothing";
    // One matching entry is enough, and it need not be the first.
    t.Tags = {"Enemy", "Player"};
    t.OnTriggerEnter(hero);
    EXPECT_EQ(enters, 2);
}

// A mission in stages: the second goal is switched off in the scene until the first is reached,
// through the same scene-event wiring a level file uses.
TEST_F(TriggerTest, ALaterStageWaitsSwitchedOffUntilTheEarlierGoalSwitchesItOn) {
    BuildLevel(1);
    auto& stages = Add<ObjectSwitch>("Stages");
    auto& first = Add<TriggerEvents>("First");
    sky::GameObject& secondObject = world->CreateGameObject("Second");
    auto* second = secondObject.AddComponent<TriggerEvents>();
    secondObject.SetActive(false);
    int finished = 0;
    second->Enter_Event.AddListener([&] { ++finished; });
    // The listener names its method as the text "SwitchOn", so renaming that method means changing
    // the wiring too. Its argument is the second goal's transform, through which the switch
    // reaches the object to turn on.
    first.Enter_Event.AddPersistentListener({&stages, "", "SwitchOn", sky::Ref<sky::Object>(&secondObject.transform())});
    sky::Collider& hero = Body("Player");
    EXPECT_FALSE(secondObject.activeInHierarchy());
    first.OnTriggerEnter(hero);
    EXPECT_TRUE(secondObject.activeInHierarchy());
    second->OnTriggerEnter(hero);
    EXPECT_EQ(finished, 1);

    // Switching off again hides it; an empty target is no call at all.
    stages.SwitchOff(&secondObject.transform());
    EXPECT_FALSE(secondObject.activeSelf());
    // Nothing is asserted after these two calls; the test passes if they return normally.
    stages.SwitchOn(nullptr);
    stages.SwitchOff(nullptr);
}

TEST_F(FlowTest, DelayedEventsOverlapAndCountGameTime) {
    auto& d = Add<DelayTriggerEvents>("Delay");
    int fired = 0;
    d.Delay_Event.AddListener([&] { ++fired; });
    // Both delays run side by side; the second call does not restart the first. After 1.1 s only
    // the 1 s delay is over, and the other has 0.9 s left.
    d.TriggerEvent(1);
    d.TriggerEvent(2);
    RealSeconds(1.1f);
    EXPECT_EQ(fired, 1);
    world->time.timeScale = 0.0001f;
    // Two real seconds at this scale add only 0.0002 s of game time. Back at full speed, one more
    // second covers the remaining 0.9 s.
    RealSeconds(2);
    EXPECT_EQ(fired, 1) << "game time barely moves while held";
    world->time.timeScale = 1;
    RealSeconds(1);
    EXPECT_EQ(fired, 2);
}

class CountDownTest : public FlowTest {
protected:
    // Builds a countdown with its label, slider and events connected. The counters belong to the
    // fixture and add up over restarts, so a countdown that is run twice shows two starts.
    CountDown& MakeCountDown(float seconds, float startDelay, bool unscaled) {
        return Make<CountDown>("CountDown", [&](CountDown& c) {
            c.CountDown_Time = seconds;
            c.StarDelay = startDelay;
            c.IsUnScaledTime = unscaled;
            c.CountDown_Text = world->CreateGameObject("Label").AddComponent<sky::Text>();
            c.Filler = world->CreateGameObject("Filler").AddComponent<sky::Slider>();
            c.Timer_Start.AddListener([this] { ++starts; });
            c.Timer_Complete.AddListener([this] { ++completes; });
        });
    }
    int starts = 0, completes = 0;
};

TEST_F(CountDownTest, ShowsWholeSecondsAndCompletesOnce) {
    CountDown& c = MakeCountDown(10, 0, false);
    // Two frames are enough to start the count and take a little off 10. The label drops the
    // fraction, so a value just under 10 already reads 9.
    Frames(2);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(c.CountDown_Text->text, "9");
    EXPECT_FLOAT_EQ(c.Filler->maxValue, 10);
    // About half a second is left, which shows as 0 although the count is not finished. Completion
    // follows the timer, not the label.
    RealSeconds(9.5f);
    EXPECT_EQ(c.CountDown_Text->text, "0");
    EXPECT_EQ(completes, 0);
    RealSeconds(1);
    EXPECT_EQ(completes, 1);
    // Running on past the end must neither fire the event again nor take the label below 0.
    RealSeconds(1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(c.CountDown_Text->text, "0");
    EXPECT_FALSE(c.IsCountDown);
}

TEST_F(CountDownTest, GameTimeStartDelayWaitsOutAHoldButTheCountRunsThroughAPause) {
    world->time.timeScale = 0.0001f;
    CountDown& c = MakeCountDown(5, 3, false);
    // Four real seconds at this scale are only 0.0004 s of game time, far short of the 3 s start
    // delay.
    RealSeconds(4);
    EXPECT_EQ(starts, 0) << "the start delay counts game time";
    world->time.timeScale = 1;
    RealSeconds(3.1f);
    ASSERT_EQ(starts, 1);
    // The clock is held again just after the start. The 5 s count still finishes within 5.1 real
    // seconds, even though IsUnScaledTime is false.
    world->time.timeScale = 0.0001f;
    RealSeconds(5.1f);
    EXPECT_EQ(completes, 1) << "counting is real time";
    (void)c;
}

TEST_F(CountDownTest, StopFiresStopAndReactivationRestarts) {
    CountDown& c = MakeCountDown(5, 0, true);
    int stops = 0;
    c.Stop_Timer.AddListener([&] { ++stops; });
    RealSeconds(2);
    c.Stop_CountDown();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(c.IsCountDown);
    // Switching the object off and on refills Timer to 5 at once, before a frame has run. The
    // start event comes with the next frame, hence the Frames(1) before the second start is
    // checked.
    c.gameObject().SetActive(false);
    c.gameObject().SetActive(true);
    EXPECT_FLOAT_EQ(c.Timer, 5);
    Frames(1);
    EXPECT_EQ(starts, 2);
}

TEST_F(FlowTest, EnemyCounterFiresOnTheExactCountOnly) {
    auto& e = Make<EnemyManager>("Enemies", [this](EnemyManager& m) {
        for (int i = 0; i < 3; ++i) m.Enemies.emplace_back(&world->CreateGameObject("Enemy"));
    });
    int fired = 0;
    e.AllEnemiesDead.AddListener([&] { ++fired; });
    // TotalEnemies is read after one frame, by which time it matches the three listed enemies.
    Frames(1);
    EXPECT_EQ(e.TotalEnemies, 3);
    e.OnEnemyDead();
    e.OnEnemyDead();
    EXPECT_EQ(fired, 0);
    e.OnEnemyDead();
    EXPECT_EQ(fired, 1);
    // A fourth report goes past the total. The event belongs to the moment the count equals 3, so
    // it does not fire again.
    e.OnEnemyDead();
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace skyline::test
