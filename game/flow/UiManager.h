#pragma once
// The gameplay HUD: objective and instruction panels, pause, the level-complete and
// level-failed panels with the coin display, reward doubling and level skip through rewarded
// ads, and the ways out of a level (next, restart, skip, home). Panels that stop play hold the
// game at time scale 0.0001; the typed texts run on real time meanwhile. Also owns the shared
// context action button that trigger volumes offer.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

#include <string>

namespace skyline {

class UiManager : public sky::Component {
public:
    static UiManager* Instance();

    sky::Ref<sky::AudioSource> Source;
    sky::AssetRef<sky::AudioClip> BtnSound;
    sky::Ref<sky::Text> TotalCoins;
    sky::Ref<sky::Text> EarnedCoins;
    sky::Ref<sky::GameObject> LevelCompletePanel;
    sky::Ref<sky::GameObject> LevelFailPanel;
    sky::Ref<sky::GameObject> PausePanel;
    sky::Ref<sky::Text> ObjectiveText;
    sky::Ref<sky::GameObject> ObjectivePanel;
    sky::Ref<sky::Text> InstructionText;
    // Not interactable while the instruction panel shows.
    sky::Ref<sky::Button> InstructionBtn;
    sky::Ref<sky::GameObject> InstructionPanel;
    // The on-screen controls and the rest of the HUD, faded while a panel is up.
    sky::Ref<sky::CanvasGroup> Controls;
    sky::Ref<sky::CanvasGroup> HudGroup;
    // The context action button (bound by ButtonAssignEvent).
    sky::Ref<sky::Button> ActionButton;
    // Reward of the level just completed.
    int EarnedCash = 0;
    sky::Ref<sky::GameObject> DoubleRewardButton;

    // Called by missions and other modules.
    void SetObjective(std::string Msg);
    void SetInstruction(std::string Msg);
    // A level has one result: after the first LevelComplete or LevelFailed, later ones are
    // ignored with a console line (the HUD lives as long as one play of the level).
    void LevelComplete(int LevelReward);
    void LevelFailed();
    // true fades the controls and HUD out, false back in, over 1 s of game time.
    void Focus(bool Status);
    // Banner, then the level-complete panel (also the rating dialog's close). A result panel
    // replaces a pause or objective panel that is still up.
    void ShowLevelComplete();

    // Bound to buttons.
    void Pause();
    void Resume();
    void NextLevel();
    void SkipLevel();
    void Restart();
    void Home();
    void AcceptObjective();
    void OnInstructionPanel();
    void RateUs();
    void WatchVideotoDoubleReward();
    void WatchVideotoDoubleRewardWithBtn();
    void AvoidDoubleReward();
    void ButtonClickSound();

    // Rewarded-ad results.
    void LevelSkipped();
    void DoubleEarnedReward();

    void Awake() override;
    static void Reflect(sky::TypeBuilder<UiManager>& t);

    // The level after `current`: the next one up to index 8, after that a random one of 0..8
    // drawn from the world's random source (9 itself is never drawn).
    static int FollowingLevel(int current, sky::World& world);

private:
    sky::Routine InstructionRoutine();
    void LogLevelEvent(const char* prefix);
    void SetTimeScale(float scale);
    void LoadGamePlay(const char* scene);
    void CloseHeldPanels();
    // True, and the result taken, when no result has been shown yet.
    bool TakeResult(const char* result, const char* call);
    const char* m_result = nullptr;
    sky::Tween m_controlsFade, m_hudFade;
    sky::RoutineHandle m_instructionRoutine;
    static inline sky::SceneSingleton<UiManager> instance;
};

}  // namespace skyline
