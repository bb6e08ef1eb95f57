/*
 * Plays the level HUD through its calls for results, pause, objective, instruction, reward and
 * navigation, and reads back panels, labels, stored progress and time scale. MakeHud builds a
 * UiManager on bare objects, while GameData and the world are shared by the HUDs of one test, so a
 * second HUD sees the coins and level left by the first but has no result yet. A panel that holds
 * the game drops the time scale to 0.0001, so waits are given in real seconds to separate effects
 * on real time from those on game time.
 */
#include "game/flow/UiManager.h"

#include "FlowFixture.h"
#include "game/flow/GameData.h"
#include "game/flow/Loading.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"

#include <set>

namespace skyline::test {
namespace {

class UiManagerTest : public FlowTest {
protected:
    // Panels start hidden, so a test that finds one active knows a call opened it. A second call
    // in the same test makes another set of objects with the same names, so check panels through
    // the returned HUD, not by name.
    UiManager& MakeHud() {
        return Make<UiManager>("Hud", [this](UiManager& u) {
            auto panel = [this](const char* name) {
                auto* go = &world->CreateGameObject(name);
                go->SetActive(false);
                return go;
            };
            auto label = [this](const char* name) { return world->CreateGameObject(name).AddComponent<sky::Text>(); };
            u.LevelCompletePanel = panel("Complete");
            u.LevelFailPanel = panel("Failed");
            u.PausePanel = panel("Pause");
            u.ObjectivePanel = panel("Objective");
            u.InstructionPanel = panel("Instruction");
            // Left active, unlike the panels, so that the doubling test can see it being hidden.
            u.DoubleRewardButton = &world->CreateGameObject("Double");
            u.TotalCoins = label("Total");
            u.EarnedCoins = label("Earned");
            u.ObjectiveText = label("ObjectiveText");
            u.InstructionText = label("InstructionText");
            u.InstructionBtn = world->CreateGameObject("InstructionBtn").AddComponent<sky::Button>();
            u.Controls = world->CreateGameObject("Controls").AddComponent<sky::CanvasGroup>();
            u.HudGroup = world->CreateGameObject("HudGroup").AddComponent<sky::CanvasGroup>();
        });
    }
};

// The reward is paid on completion, 1000 + 200 = 1200, and doubling adds the same 200 once more
// for 1400. The button then goes away, so the player has no second press.
TEST_F(UiManagerTest, CompletionPaysShowsAndHoldsThenDoublingPaysOnceMore) {
    AddFacade();
    GameData::SetCurrentActivity(3);
    GameData::SetPlayerCoins(1000);
    UiManager& hud = MakeHud();
    hud.LevelComplete(200);
    EXPECT_EQ(LevelEvents("LevelComplete_Mode0"), std::vector<std::string>{"3"});
    EXPECT_EQ(hud.TotalCoins->text, "1200");
    EXPECT_EQ(hud.EarnedCoins->text, "200");
    EXPECT_TRUE(hud.LevelCompletePanel->activeSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 0.0001f);

    hud.DoubleEarnedReward();
    EXPECT_EQ(GameData::PlayerCoins(), 1400);
    EXPECT_EQ(hud.TotalCoins->text, "1400");
    EXPECT_FALSE(hud.DoubleRewardButton->activeSelf());
    // At a scale of 0.0001 this wait moves game time by only 0.00006 s, so typing that ran on game
    // time would hardly have begun.
    RealSeconds(0.6f);
    EXPECT_EQ(hud.EarnedCoins->text, "400$") << "typed on real time while the game is held";
}

TEST_F(UiManagerTest, ObjectiveHoldsTheGameUntilAccepted) {
    UiManager& hud = MakeHud();
    hud.SetObjective("Reach the <b>roof</b>");
    EXPECT_TRUE(hud.ObjectivePanel->activeSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 0.0001f);
    // The game is still held, so just 0.00026 s of game time pass. The text must be whole by then,
    // with its markup tags intact.
    RealSeconds(2.6f);
    EXPECT_EQ(hud.ObjectiveText->text, "Reach the <b>roof</b>");
    hud.AcceptObjective();
    EXPECT_FALSE(hud.ObjectivePanel->activeSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 1);
}

// Levels are indexes from 0: up to 8 the next one is simply one higher, and from 9 on it is drawn
// at random.
TEST_F(UiManagerTest, FollowingLevelClimbsToNineThenDrawsFromZeroToEight) {
    EXPECT_EQ(UiManager::FollowingLevel(0, *world), 1);
    EXPECT_EQ(UiManager::FollowingLevel(8, *world), 9);
    std::set<int> drawn;
    // With even draws, the chance that 500 of them miss a given one of the nine values is
    // (8/9)^500, far below one in a billion, so the exact set can be compared without chance
    // failures. A drawn 9 would also break the match.
    for (int i = 0; i < 500; ++i) drawn.insert(UiManager::FollowingLevel(9, *world));
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // A stored level beyond 9 draws from the same range instead of climbing to 15.
    EXPECT_LE(UiManager::FollowingLevel(14, *world), 8);
}

TEST_F(UiManagerTest, NextAndRestartStoreTheRightLevelAndReload) {
    AddFacade();
    Loading& loading = Make<Loading>("Loading");
    UiManager& hud = MakeHud();
    // Level 8 is the last one with a fixed successor. Starting from 9 would draw at random and
    // leave no single value to expect.
    GameData::SetCurrentActivity(8);
    hud.NextLevel();
    EXPECT_EQ(GameData::CurrentActivity(), 9);
    hud.Restart();
    EXPECT_EQ(GameData::CurrentActivity(), 9);
    // Restart keeps the stored level, so its event carries the 9 that NextLevel stored, not the 8
    // the test began with.
    EXPECT_EQ(LevelEvents("LevelRestarted_Mode0"), std::vector<std::string>{"9"});
    RealSeconds(1.1f);
    ASSERT_TRUE(loading.currentLoad());
    EXPECT_EQ(loading.currentLoad()->sceneName, "GamePlay");
}

TEST_F(UiManagerTest, HomeRestoresTimeAndLoadsTheMenu) {
    Loading& loading = Make<Loading>("Loading");
    UiManager& hud = MakeHud();
    hud.LevelFailed();
    EXPECT_TRUE(hud.LevelFailPanel->activeSelf());
    hud.Home();
    // Checked before any wait: the time scale is restored by the call itself, not by the scene
    // load that follows.
    EXPECT_FLOAT_EQ(world->time.timeScale, 1);
    RealSeconds(1.1f);
    ASSERT_TRUE(loading.currentLoad());
    EXPECT_EQ(loading.currentLoad()->sceneName, "MainMenu");
}

TEST_F(UiManagerTest, SkippedLevelMovesOnWithoutUnlockingOrPaying) {
    UiManager& hud = MakeHud();
    GameData::SetCurrentActivity(2);
    GameData::SetUnlockedLevels(2);
    hud.SkipLevel();  // no facade: nothing happens
    EXPECT_EQ(GameData::CurrentActivity(), 2);
    // Called directly, this step needs no facade. It moves the current level from 2 to 3, while
    // the unlocked count stays at 2 and no coins are added to the empty purse.
    hud.LevelSkipped();
    EXPECT_EQ(GameData::CurrentActivity(), 3);
    EXPECT_EQ(GameData::UnlockedLevels(), 2);
    EXPECT_EQ(GameData::PlayerCoins(), 0);
}

TEST_F(UiManagerTest, PauseFadesTheControlsOnGameTimeSoTheyBarelyMove) {
    UiManager& hud = MakeHud();
    hud.Pause();
    EXPECT_TRUE(hud.PausePanel->activeSelf());
    // 1.5 real seconds are 0.00015 game seconds at the held scale, so the alpha has to stay close
    // to 1. A fade moved to real time would fail here.
    RealSeconds(1.5f);
    EXPECT_GT(hud.Controls->alpha, 0.99f);
    hud.Resume();
    EXPECT_FALSE(hud.PausePanel->activeSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 1);
}


// A countdown runs on real time through a pause, so a result can arrive under the pause panel.
TEST_F(UiManagerTest, AResultPanelReplacesThePauseOrObjectivePanelItArrivesUnder) {
    UiManager& hud = MakeHud();
    hud.Pause();
    hud.LevelFailed();
    EXPECT_TRUE(hud.LevelFailPanel->activeSelf());
    EXPECT_FALSE(hud.PausePanel->activeSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 0.0001f) << "still held: closing the pause panel is not a resume";

    // A fresh HUD is needed because the first one already has its result and would ignore
    // LevelComplete.
    UiManager& next = MakeHud();
    next.SetObjective("Go");
    next.LevelComplete(10);
    EXPECT_TRUE(next.LevelCompletePanel->activeSelf());
    EXPECT_FALSE(next.ObjectivePanel->activeSelf());
}

// Two results for one play: a countdown or a late death must not fail a level that is won,
// nor a second completion pay again.
TEST_F(UiManagerTest, ALevelHasOneResultAndLaterOnesAreIgnoredWithALine) {
    AddFacade();
    GameData::SetCurrentActivity(9);
    UiManager& hud = MakeHud();
    // Only this first call counts: it pays 400 and sends the event. The two calls after it must
    // leave the panels, the coins and both event lists as they are, so a second payment would show
    // as 800.
    hud.LevelComplete(400);
    hud.LevelFailed();
    hud.LevelComplete(400);
    EXPECT_TRUE(hud.LevelCompletePanel->activeSelf());
    EXPECT_FALSE(hud.LevelFailPanel->activeSelf());
    EXPECT_EQ(GameData::PlayerCoins(), 400);
    EXPECT_EQ(LevelEvents("LevelComplete_Mode0"), std::vector<std::string>{"9"});
    EXPECT_TRUE(LevelEvents("LevelFailed_Mode0").empty());
    EXPECT_TRUE(world->console().Contains("UiManager: level 9 is already completed, LevelFailed ignored"));

    // The result belongs to the UiManager, not to GameData: a new HUD accepts LevelFailed although
    // level 9 was completed before. The stored level is still 9, since completing does not move it
    // on, and the 400 coins are those of the first HUD.
    UiManager& failed = MakeHud();
    failed.LevelFailed();
    failed.LevelComplete(400);
    EXPECT_FALSE(failed.LevelCompletePanel->activeSelf());
    EXPECT_EQ(GameData::PlayerCoins(), 400);
    EXPECT_TRUE(world->console().Contains("UiManager: level 9 is already failed, LevelComplete ignored"));
}
TEST_F(UiManagerTest, InstructionLocksItsButtonForFourGameSeconds) {
    UiManager& hud = MakeHud();
    hud.SetInstruction("Press <color=red>E</color>");
    EXPECT_TRUE(hud.InstructionPanel->activeSelf());
    EXPECT_FALSE(hud.InstructionBtn->interactable);
    // Nothing holds the game in this test, so real and game seconds run alike and 4.1 passes the
    // four-second lock.
    RealSeconds(4.1f);
    EXPECT_TRUE(hud.InstructionBtn->interactable);
    EXPECT_FALSE(hud.InstructionPanel->activeSelf());

    // A second message while the first shows keeps the panel for its own four seconds.
    hud.SetInstruction("Run to the plaza");
    RealSeconds(3);
    hud.SetInstruction("The gold marker points to the goal");
    // Now 3 + 2 = 5 s after the first message, past its own end at 4 s. If the first timer still
    // acted, it would already have closed the panel. The second message ends at 3 + 4 = 7 s, and
    // the next wait reaches 7.1 s.
    RealSeconds(2);
    EXPECT_TRUE(hud.InstructionPanel->activeSelf());
    EXPECT_FALSE(hud.InstructionBtn->interactable);
    RealSeconds(2.1f);
    EXPECT_FALSE(hud.InstructionPanel->activeSelf());
    EXPECT_TRUE(hud.InstructionBtn->interactable);
}

TEST_F(UiManagerTest, ReviewLevelShowsTheRatingDialogInsteadOfThePanel) {
    AddFacade();
    auto* lib = vantora::Vantora::Instance();
    ASSERT_NE(lib, nullptr);
    lib->RateUsDialog = &world->CreateGameObject("RateUs");
    lib->RateUsDialog->SetActive(false);
    Make<vantora::GooglePlayReviewManager>("Review", [](auto& r) { r.EnableInAppReview = true; });
    // The dialog is tied to one level number, so the test takes it from the library object instead
    // of repeating a value that may be changed there.
    GameData::SetCurrentActivity(lib->UserReviewLevelNo);
    UiManager& hud = MakeHud();
    hud.LevelComplete(50);
    EXPECT_FALSE(hud.LevelCompletePanel->activeSelf());
    EXPECT_TRUE(lib->RateUsDialog->activeSelf());
    // The completion panel is put off, not dropped: this call opens it after the dialog.
    hud.ShowLevelComplete();
    EXPECT_TRUE(hud.LevelCompletePanel->activeSelf());

    // After rating, the same level played again goes straight to the panel.
    settings().SetInt("userhasreviewed", 1);
    // The first HUD has its result already, so the replay needs a new one. Its panel starts hidden
    // and shows what this completion opened.
    UiManager& again = MakeHud();
    again.LevelComplete(50);
    EXPECT_TRUE(again.LevelCompletePanel->activeSelf());
}

}  // namespace
}  // namespace skyline::test
