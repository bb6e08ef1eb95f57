/*
 * Plays the game by running frames and pressing widgets, waiting on visible state between steps.
 * Player supplies the waits, scene checks, presses and report lines; RunAutoplay chains them in a
 * fixed order and returns at the first step that fails. Each wait has a limit in unscaled time, so
 * a screen that never comes ends in a reported failure as long as the frames advance that clock.
 */
#include "game/flow/Autoplay.h"

#include "game/flow/ActivityManager.h"
#include "game/flow/GameData.h"
#include "game/flow/Loading.h"
#include "game/flow/UiManager.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Selectable.h"

#include <ostream>
#include <string>

namespace skyline {

namespace {

// Holds references only, so the world, the frame callback and the stream must outlive it;
// RunAutoplay's own arguments do.
class Player {
public:
    Player(sky::World& world, const std::function<void()>& frame, std::ostream& out)
        : m_world(world), m_frame(frame), m_out(out) {}

    // Runs frames until `done` holds, for at most `seconds` of real time.
    template <class F> bool Until(F&& done, double seconds) {
        const double end = m_world.time.unscaledTime + seconds;
        while (!done()) {
            // Checked after the condition, so a last frame that passes the limit but makes the
            // condition true still counts as success. A quit request ends the wait early.
            if (m_world.time.unscaledTime > end || m_world.application.quitRequested) return false;
            m_frame();
        }
        return true;
    }
    void Wait(double seconds) {
        const double end = m_world.time.unscaledTime + seconds;
        // The extra second keeps the limit behind the target: Wait(0.5) begun at 10 ends at 10.5,
        // while the limit is 11.5. Only a quit request cuts it short.
        Until([&] { return m_world.time.unscaledTime >= end; }, seconds + 1);
    }
    bool InScene(const char* name) const {
        sky::Scene* s = m_world.scenes().GetActiveScene();
        return s && s->name() == name;
    }
    // The scene is active and the loading screen has gone.
    bool Arrived(const char* scene) const {
        if (!InScene(scene)) return false;
        Loading* loading = Loading::Instance();
        // A missing loading screen or panel counts as gone, so a scene without one can still be
        // reached.
        return !loading || !loading->LoadingPanel || !loading->LoadingPanel->activeSelf();
    }
    // Presses the widget at `path` as a tap would; false when it is not there or not live.
    bool Press(const std::string& path) {
        sky::GameObject* go = m_world.Find(path);
        sky::Selectable* widget = go ? go->GetComponent<sky::Selectable>() : nullptr;
        if (!widget || !widget->IsInteractable()) return false;
        // Starts false, so a press that does not run to its end is reported as not pressed.
        bool pressed = false;
        m_world.Guard(widget, "autoplay press", [&] { pressed = widget->Press(); });
        return pressed;
    }
    // std::endl flushes each line, so the steps reached so far can be read even if the run dies
    // later.
    void Say(const std::string& line) { m_out << "autoplay: " << line << std::endl; }
    int Fail(const std::string& step) {
        Say("FAILED at " + step);
        return 1;
    }

    sky::World& m_world;
    const std::function<void()>& m_frame;
    std::ostream& m_out;
};

// Looks at the whole hierarchy, so a panel that is on under a switched-off parent does not count
// as shown.
bool PanelShown(const sky::Ref<sky::GameObject>& panel) { return panel && panel->activeInHierarchy(); }

}  // namespace

int RunAutoplay(sky::World& world, const std::function<void()>& frame, std::ostream& out) {
    Player p(world, frame, out);
    if (!p.InScene("Splash")) return p.Fail("splash (the first scene is not \"Splash\")");
    p.Say("splash");

    if (!p.Until([&] { return p.Arrived("MainMenu"); }, 60)) return p.Fail("main menu (never arrived)");
    p.Say("main menu, coins " + std::to_string(GameData::PlayerCoins()));
    p.Wait(0.5);
    // Widgets are found by their path in the scene, so renaming or moving one there makes its step
    // fail.
    if (!p.Press("MenuCanvas/Play")) return p.Fail("main menu (play button)");

    if (!p.Until([&] { return p.Arrived("LevelSelection"); }, 30)) return p.Fail("level selection (never arrived)");
    p.Say("level selection, unlocked up to " + std::to_string(GameData::UnlockedLevels()));
    if (!p.Press("SelectionCanvas/Levels/Level1")) return p.Fail("level selection (level 1 button)");

    auto objectiveUp = [&] {
        UiManager* hud = UiManager::Instance();
        return p.Arrived("GamePlay") && hud && PanelShown(hud->ObjectivePanel);
    };
    if (!p.Until(objectiveUp, 30)) return p.Fail("level 0 (objective never shown)");
    p.Wait(2.6);  // the objective finishes typing
    p.Say("level " + std::to_string(GameData::CurrentActivity()) + " objective: " + UiManager::Instance()->ObjectiveText->displayedText());
    if (!p.Press("HUD/HudCanvas/ObjectivePanel/Accept")) return p.Fail("level 0 (accept button)");
    p.Say("objective accepted, playing");

    // Walk forward: level 0's goal lies straight ahead of its start, and its trigger volume
    // completes the mission.
    auto& input = world.System<sky::InputSystem>();
    input.SetAxis("Vertical", 1, sky::InputSource::Script);
    // Taken before the walk, so the difference printed later is what came in during it: 100 before
    // and 350 after reads as 250 earned.
    const int coinsBefore = GameData::PlayerCoins();
    bool completed = p.Until([&] {
        UiManager* hud = UiManager::Instance();
        return hud && PanelShown(hud->LevelCompletePanel);
    }, 30);
    // Released before the outcome is checked, so a walk that timed out does not leave the axis
    // held.
    input.SetAxis("Vertical", 0, sky::InputSource::Script);
    if (!completed) return p.Fail("level 0 (never completed)");
    p.Say("level complete, earned " + std::to_string(GameData::PlayerCoins() - coinsBefore) + ", total " +
          std::to_string(GameData::PlayerCoins()));
    p.Wait(0.5);
    if (!p.Press("HUD/HudCanvas/LevelCompletePanel/Next")) return p.Fail("result panel (next button)");

    const int next = GameData::CurrentActivity();
    // Both levels use the scene name GamePlay, so the name alone cannot tell them apart; the
    // objective panel is what this wait turns on.
    if (!p.Until([&] { return p.Arrived("GamePlay") && objectiveUp(); }, 30)) return p.Fail("next level (never started)");
    ActivityManager* missions = ActivityManager::Instance();
    // The panel alone is not enough: CurrentActivity stays empty when no table row matches the
    // level, and that counts as a failure.
    if (!missions || !missions->CurrentActivity) return p.Fail("next level (no mission running)");
    p.Say("next level " + std::to_string(next) + " started");
    p.Say("done");
    return 0;
}

}  // namespace skyline
