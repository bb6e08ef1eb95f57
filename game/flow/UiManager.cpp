/*
 * Runs the HUD for one play of a level. LevelComplete and LevelFailed report the outcome, m_result
 * lets just the first of them through, and the accepted one logs, fades the controls, holds the
 * time scale and brings up its panel, for a win sometimes by way of the rating dialog. NextLevel,
 * Restart, Home and a granted skip then leave through Loading. Coins and the current level are
 * kept in GameData, while EarnedCash remembers the last reward so that it can be added once more
 * after an ad. Ads are reached through a facade that is fetched at each use and may be null.
 */
#include "game/flow/UiManager.h"

#include "game/flow/GameData.h"
#include "game/flow/Loading.h"
#include "game/flow/Toast.h"
#include "game/flow/detail/FlowSupport.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/facade/AddsCalling.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"
#include "platform/core/Console.h"

#include <climits>
#include <string>

namespace skyline {

namespace {

// Coins only ever grow; a balance near the integer limit stays at the limit.
int AddCoins(int balance, int amount) {
    // Added in 64 bits, because a signed int overflow would be undefined before it could be
    // tested. A balance of 2,147,483,000 plus 1,000 makes 2,147,484,000, which is over the limit
    // and comes back as 2,147,483,647.
    long long sum = static_cast<long long>(balance) + amount;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace

UiManager* UiManager::Instance() { return instance.Get(); }

void UiManager::Awake() { instance.Claim(this); }

int UiManager::FollowingLevel(int current, sky::World& world) {
    // Level 8 still steps on to 9. From 9 upwards the draw excludes its upper bound and gives 0 to
    // 8, so level 9 is not followed by itself.
    if (current <= 8) return current + 1;
    return world.random.Range(0, 9);
}

void UiManager::SetTimeScale(float scale) { world().time.timeScale = scale; }

void UiManager::LogLevelEvent(const char* prefix) {
    // The number joined to the prefix is a constant 0, so the event reads "LevelComplete_Mode0" on
    // every level; the level itself travels in the "LevelNo" parameter.
    if (auto* ads = detail::Facade())
        ads->ParameterizedLog(std::string(prefix) + std::to_string(0), "LevelNo", std::to_string(GameData::CurrentActivity()));
}

void UiManager::LoadGamePlay(const char* scene) {
    if (Loading* loading = Loading::Instance()) loading->LoadScene(scene);
}

void UiManager::ButtonClickSound() {
    if (Source && BtnSound.asset) Source->PlayOneShot(BtnSound);
}

void UiManager::Focus(bool Status) {
    float target = Status ? 0.0f : 1.0f;
    // Game time on purpose: while a panel holds the game the controls barely fade.
    if (Controls) {
        // The running fade is killed first, or two tweens would write the same alpha. The new one
        // starts from the alpha reached so far, so a fade turned round at 0.5 carries on from 0.5
        // without a jump.
        m_controlsFade.Kill();
        m_controlsFade = detail::FadeGroup(*Controls, target, 1, /*realtime=*/false);
    }
    if (HudGroup) {
        m_hudFade.Kill();
        m_hudFade = detail::FadeGroup(*HudGroup, target, 1, /*realtime=*/false);
    }
}

void UiManager::SetObjective(std::string Msg) {
    // AcceptObjective is the counterpart: it closes the panel, hides the banner and puts the scale
    // back to 1.
    SetTimeScale(detail::kHeldTimeScale);
    if (ObjectiveText) detail::TypeText(*ObjectiveText, Msg, 2.5f, sky::ScrambleMode::Uppercase);
    if (ObjectivePanel) ObjectivePanel->SetActive(true);
    if (auto* ads = detail::Facade()) ads->ShowBigBanner();
}

void UiManager::AcceptObjective() {
    if (ObjectivePanel) ObjectivePanel->SetActive(false);
    if (auto* ads = detail::Facade()) ads->HideBigBanner();
    SetTimeScale(1);
}

void UiManager::SetInstruction(std::string Msg) {
    if (InstructionText) detail::TypeText(*InstructionText, Msg, 2.5f, sky::ScrambleMode::Uppercase);
    // Showing the panel is a step of its own because a button can call it too, and then the panel
    // reopens with whatever text the label still holds.
    OnInstructionPanel();
}

void UiManager::OnInstructionPanel() {
    if (InstructionPanel) InstructionPanel->SetActive(true);
    if (InstructionBtn) InstructionBtn->interactable = false;
    // Each message gets its full four seconds: the clock of an earlier one, still running,
    // would hide this one early.
    if (m_instructionRoutine) StopRoutine(m_instructionRoutine);
    m_instructionRoutine = StartRoutine(InstructionRoutine());
}

sky::Routine UiManager::InstructionRoutine() {
    co_await sky::WaitForSeconds{4};
    if (InstructionBtn) InstructionBtn->interactable = true;
    if (InstructionPanel) InstructionPanel->SetActive(false);
    // The routine is over, so its handle is cleared; otherwise the next OnInstructionPanel would
    // try to stop a clock that has already run out.
    m_instructionRoutine = {};
}

bool UiManager::TakeResult(const char* result, const char* call) {
    // Null means no result yet. Only the pointer is stored, so callers must pass text that
    // outlives the HUD, as the string literals here do. Nothing in this class sets it back to
    // null.
    if (!m_result) {
        m_result = result;
        return true;
    }
    // A LevelFailed that comes after a win on level 3 logs "UiManager: level 3 is already
    // completed, LevelFailed ignored".
    world().console().Log("UiManager: level " + std::to_string(GameData::CurrentActivity()) + " is already " + m_result + ", " +
                          call + " ignored");
    return false;
}

void UiManager::LevelComplete(int LevelReward) {
    // This check has to stay ahead of the coin lines: a second report for the same play would
    // otherwise pay the reward again.
    if (!TakeResult("completed", "LevelComplete")) return;
    LogLevelEvent("LevelComplete_Mode");
    Focus(true);
    // Kept for DoubleEarnedReward, which runs later from an ad callback and has no other record of
    // the reward.
    EarnedCash = LevelReward;
    GameData::SetPlayerCoins(AddCoins(GameData::PlayerCoins(), LevelReward));
    if (TotalCoins) TotalCoins->text = std::to_string(GameData::PlayerCoins());
    if (EarnedCoins) EarnedCoins->text = std::to_string(LevelReward);
    SetTimeScale(detail::kHeldTimeScale);

    auto* review = vantora::GooglePlayReviewManager::Instance();
    auto* lib = vantora::Vantora::Instance();
    const int level = GameData::CurrentActivity();
    // The dialog needs both services, in-app review enabled, the configured level and a stored
    // review value of 0. With UserReviewLevelNo at 3, finishing level 3 with value 0 opens it,
    // while level 4, or level 3 with another value, goes straight to the panel.
    if (review && lib && review->EnableInAppReview && lib->UserReviewLevelNo == level && lib->getUserReviewValue() == 0) {
        // The rating dialog shows the result panel when it closes.
        lib->ShowRateUsDialog(level);
        // Leaving here keeps the result panel from opening together with the dialog.
        return;
    }
    ShowLevelComplete();
}

void UiManager::CloseHeldPanels() {
    // A result can arrive while another held panel is up (a real-time countdown running out
    // during a pause): the result panel replaces it instead of being drawn over it.
    if (PausePanel) PausePanel->SetActive(false);
    if (ObjectivePanel) ObjectivePanel->SetActive(false);
}

void UiManager::ShowLevelComplete() {
    if (auto* ads = detail::Facade()) ads->ShowBigBanner();
    CloseHeldPanels();
    if (LevelCompletePanel) LevelCompletePanel->SetActive(true);
}

void UiManager::LevelFailed() {
    if (!TakeResult("failed", "LevelFailed")) return;
    Focus(true);
    LogLevelEvent("LevelFailed_Mode");
    SetTimeScale(detail::kHeldTimeScale);
    // The panel is put up before the ads are requested, so it appears even when there is no
    // facade.
    CloseHeldPanels();
    if (LevelFailPanel) LevelFailPanel->SetActive(true);
    if (auto* ads = detail::Facade()) {
        ads->ShowBigBanner();
        ads->ShowInterestitial();
    }
}

void UiManager::Pause() {
    ButtonClickSound();
    // The fade runs on game time, and at a scale of 0.0001 its one second would take 10,000 real
    // seconds, so the controls stay practically as they are during the pause.
    Focus(true);
    SetTimeScale(detail::kHeldTimeScale);
    if (PausePanel) PausePanel->SetActive(true);
    if (auto* ads = detail::Facade()) {
        ads->ShowBigBanner();
        ads->ShowInterestitial();
    }
}

void UiManager::Resume() {
    // With the scale back at 1, the fade started by Focus takes one real second to bring the
    // controls back.
    SetTimeScale(1);
    Focus(false);
    if (PausePanel) PausePanel->SetActive(false);
    ButtonClickSound();
    if (auto* ads = detail::Facade()) ads->HideBigBanner();
}

void UiManager::NextLevel() {
    ButtonClickSound();
    // The new level is stored before the load, since the scene name is the same for every level.
    // Restart loads that same scene but leaves the stored level alone, and so replays it.
    GameData::SetCurrentActivity(FollowingLevel(GameData::CurrentActivity(), world()));
    if (auto* ads = detail::Facade()) ads->HideBigBanner();
    LoadGamePlay("GamePlay");
}

void UiManager::Restart() {
    LogLevelEvent("LevelRestarted_Mode");
    ButtonClickSound();
    if (auto* ads = detail::Facade()) ads->HideBigBanner();
    LoadGamePlay("GamePlay");
}

void UiManager::Home() {
    // The time scale belongs to the world, not to this HUD, and a pause or result panel leaves it
    // at the held value; it is put back before going to the menu.
    SetTimeScale(1);
    ButtonClickSound();
    if (auto* ads = detail::Facade()) ads->HideBigBanner();
    LoadGamePlay("MainMenu");
}

void UiManager::SkipLevel() {
    ButtonClickSound();
    // The ad may answer after this HUD is gone. The callbacks therefore capture a Ref and look it
    // up when they run, and a late answer does nothing instead of using a dead pointer.
    sky::Ref<UiManager> self(this);
    if (auto* ads = detail::Facade())
        ads->ShowRewardedVideoAd(
            [self] {
                if (UiManager* hud = self.Get()) hud->LevelSkipped();
            },
            [self] {
                if (UiManager* hud = self.Get()) Toast::Show(hud->world(), Toast::kNoVideo);
            });
}

void UiManager::LevelSkipped() {
    // Holding the game keeps the skipped level from playing on at full speed until the load
    // replaces it. A skip takes no result and pays no coins.
    SetTimeScale(detail::kHeldTimeScale);
    GameData::SetCurrentActivity(FollowingLevel(GameData::CurrentActivity(), world()));
    LoadGamePlay("GamePlay");
}

void UiManager::WatchVideotoDoubleReward() {
    sky::Ref<UiManager> self(this);
    // One handler serves both of the callbacks that bring no reward. Without a facade none of them
    // runs, and the offer stays as it was.
    auto avoid = [self] {
        if (UiManager* hud = self.Get()) hud->AvoidDoubleReward();
    };
    if (auto* ads = detail::Facade())
        ads->ShowRewardedInterstiatial(
            [self] {
                if (UiManager* hud = self.Get()) hud->DoubleEarnedReward();
            },
            avoid, avoid);
}

void UiManager::WatchVideotoDoubleRewardWithBtn() {
    sky::Ref<UiManager> self(this);
    if (auto* ads = detail::Facade())
        ads->ShowRewardedVideoAd(
            [self] {
                if (UiManager* hud = self.Get()) hud->DoubleEarnedReward();
            },
            [self] {
                if (UiManager* hud = self.Get()) hud->AvoidDoubleReward();
            });
}

void UiManager::DoubleEarnedReward() {
    // LevelComplete has already paid the reward once, so adding it once more doubles it. With
    // 1,000 coins and a reward of 500 the balance went to 1,500 then and goes to 2,000 now, while
    // the label types "1000$". The label's sum is made in 64 bits so that a large reward cannot
    // overflow.
    GameData::SetPlayerCoins(AddCoins(GameData::PlayerCoins(), EarnedCash));
    if (EarnedCoins) detail::TypeText(*EarnedCoins, std::to_string(2LL * EarnedCash) + "$", 0.5f, sky::ScrambleMode::Numerals);
    if (TotalCoins) TotalCoins->text = std::to_string(GameData::PlayerCoins());
    if (DoubleRewardButton) DoubleRewardButton->SetActive(false);
}

void UiManager::AvoidDoubleReward() {
    if (auto* ads = detail::Facade()) ads->ShowInterestitial();
    // Coins are untouched and the button is left showing, so the player can still take the offer.
    if (DoubleRewardButton) DoubleRewardButton->SetActive(true);
}

void UiManager::RateUs() { ButtonClickSound(); }

void UiManager::Reflect(sky::TypeBuilder<UiManager>& t) {
    // Members are found by these strings, not by their C++ names, so renaming a member should
    // leave its string as it is.
    t.Field("Source", &UiManager::Source)
        .Field("BtnSound", &UiManager::BtnSound)
        .Field("TotalCoins", &UiManager::TotalCoins)
        .Field("EarnedCoins", &UiManager::EarnedCoins)
        .Field("LevelCompletePanel", &UiManager::LevelCompletePanel)
        .Field("LevelFailPanel", &UiManager::LevelFailPanel)
        .Field("PausePanel", &UiManager::PausePanel)
        .Field("ObjectiveText", &UiManager::ObjectiveText)
        .Field("ObjectivePanel", &UiManager::ObjectivePanel)
        .Field("InstructionText", &UiManager::InstructionText)
        .Field("InstructionBtn", &UiManager::InstructionBtn)
        .Field("InstructionPanel", &UiManager::InstructionPanel)
        .Field("Controls", &UiManager::Controls)
        .Field("HudGroup", &UiManager::HudGroup)
        .Field("ActionButton", &UiManager::ActionButton)
        .Field("EarnedCash", &UiManager::EarnedCash)
        .Field("DoubleRewardButton", &UiManager::DoubleRewardButton)
        .Op("SetObjective", &UiManager::SetObjective)
        .Op("SetInstruction", &UiManager::SetInstruction)
        .Op("LevelComplete", &UiManager::LevelComplete)
        .Op("LevelFailed", &UiManager::LevelFailed)
        .Op("Focus", &UiManager::Focus)
        .Op("ShowLevelComplete", &UiManager::ShowLevelComplete)
        .Op("Pause", &UiManager::Pause)
        .Op("Resume", &UiManager::Resume)
        .Op("NextLevel", &UiManager::NextLevel)
        .Op("SkipLevel", &UiManager::SkipLevel)
        .Op("Restart", &UiManager::Restart)
        .Op("Home", &UiManager::Home)
        .Op("AcceptObjective", &UiManager::AcceptObjective)
        .Op("OnInstructionPanel", &UiManager::OnInstructionPanel)
        .Op("RateUs", &UiManager::RateUs)
        .Op("WatchVideotoDoubleReward", &UiManager::WatchVideotoDoubleReward)
        .Op("WatchVideotoDoubleRewardWithBtn", &UiManager::WatchVideotoDoubleRewardWithBtn)
        .Op("AvoidDoubleReward", &UiManager::AvoidDoubleReward)
        .Op("ButtonClickSound", &UiManager::ButtonClickSound)
        .Op("LevelSkipped", &UiManager::LevelSkipped)
        .Op("DoubleEarnedReward", &UiManager::DoubleEarnedReward);
}

}  // namespace skyline
