/*
 * Steps the world frame by frame through one play session and reports how it went. Run owns the
 * sequence of scenes and levels, and Session supplies the waiting, tapping and logging it is built
 * from. The world moves on when Session calls the caller's frame function, so each wait is a loop
 * of frames with a time limit. During a level a fresh LevelBot is ticked before each frame and
 * acts through the Session's one Hands, which also taps the menus and panels. A step that runs out
 * of time ends Run with 1, while a level that is not won still gets its row in the table.
 */
#include "game/autoplay/Autoplay.h"

#include "game/autoplay/Hands.h"
#include "game/autoplay/LevelBot.h"
#include "game/autoplay/LevelHints.h"
#include "game/flow/ActivityManager.h"
#include "game/flow/GameData.h"
#include "game/flow/LevelSelection.h"
#include "game/flow/Loading.h"
#include "game/flow/UiManager.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace skyline::autoplay {

namespace {

bool Shown(const sky::Ref<sky::GameObject>& panel) { return panel && panel->activeInHierarchy(); }

struct Row {
    int level = 0;
    std::string result;
    double gameSeconds = 0;
    int coins = 0;
};

class Session {
public:
    Session(sky::World& world, const std::function<void()>& frame, std::ostream& out)
        : m_world(world), m_frame(frame), m_out(out), m_hands(world) {}

    void Frame() { m_frame(); }
    // Frames until `done`, for at most `seconds` of real time.
    template <class F> bool Until(F&& done, double seconds) {
        // Counts on the unscaled clock, which keeps going while the game's time scale is zero.
        // `done` is tested ahead of the limit, so a condition that already holds succeeds without
        // running a frame. A quit request ends the wait as a failure.
        const double end = m_world.time.unscaledTime + seconds;
        while (!done()) {
            if (m_world.time.unscaledTime > end || m_world.application.quitRequested) return false;
            Frame();
        }
        return true;
    }
    void Wait(double seconds) {
        const double end = m_world.time.unscaledTime + seconds;
        // The limit lies a second past the wait so that the condition ends it first: Wait(2.6)
        // stops at 2.6 s, with the limit at 3.6 s. A quit request cuts it short.
        Until([&] { return m_world.time.unscaledTime >= end; }, seconds + 1);
    }
    // Taps `widget` until `happened` (a full-screen ad may be in front of it for a while).
    template <class F> bool TapUntil(const std::function<sky::GameObject*()>& widget, F&& happened, double seconds) {
        // Zero makes the first tap due at once.
        double nextTap = 0;
        return Until(
            [&] {
                if (happened()) return true;
                if (m_world.time.unscaledTime >= nextTap) {
                    // The widget is looked up afresh for each tap, so no pointer is kept across
                    // frames in which a scene may change. A null widget counts as not there yet;
                    // the next try comes half a second later either way.
                    if (sky::GameObject* w = widget()) m_hands.Tap(*w);
                    nextTap = m_world.time.unscaledTime + 0.5;
                }
                return false;
            },
            seconds);
    }
    // True once `scene` is active and the loading panel is down; with no Loading object or panel,
    // the active scene is enough. Its negation therefore turns true as soon as the panel covers a
    // scene, which is how the callers tell that a menu button has worked.
    bool Arrived(const char* scene) const {
        sky::Scene* s = m_world.scenes().GetActiveScene();
        if (!s || s->name() != scene) return false;
        Loading* loading = Loading::Instance();
        return !loading || !loading->LoadingPanel || !loading->LoadingPanel->activeSelf();
    }
    void Say(const std::string& line) { m_out << "autoplay: " << line << std::endl; }

    sky::World& m_world;
    // Kept by reference: the function handed to Run has to outlive the session.
    const std::function<void()>& m_frame;
    std::ostream& m_out;
    Hands m_hands;
};

// Null for a missing panel or child, which TapUntil takes as nothing to tap yet.
sky::GameObject* Child(const sky::Ref<sky::GameObject>& panel, const char* name) {
    if (!panel) return nullptr;
    sky::Transform* t = panel->transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

// The rating dialog's "not now", when it is up.
sky::GameObject* NotNow(sky::World& world) {
    for (sky::Button* b : world.FindObjectsOfType<sky::Button>())
        if (b->gameObject().name() == "NotNowBtn" && b->gameObject().activeInHierarchy()) return &b->gameObject();
    return nullptr;
}

}  // namespace

int Run(sky::World& world, const std::function<void()>& frame, std::ostream& out, const Options& options) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double gameStart = world.time.unscaledTime;
    Session s(world, frame, out);
    // Returns the exit code, so `return fail(...)` leaves Run before the table is printed. The
    // Session's Hands let go of the inputs as it is destroyed.
    auto fail = [&](const std::string& step) {
        s.Say("FAILED at " + step);
        return 1;
    };

    Hints hints;
    try {
        std::filesystem::path file = options.hints.empty() ? world.assets().root() / "autoplay" / "Levels.json" : options.hints;
        hints = LoadHints(file, options.hints.empty() ? "autoplay/Levels.json" : options.hints.string());
    } catch (const std::exception& e) {
        // Unreadable hints end the run here, before a single frame has been played.
        return fail(std::string("the hints: ") + e.what());
    }

    if (!s.Arrived("Splash")) return fail("splash (the first scene is not \"Splash\")");
    s.Say("splash");
    if (!s.Until([&] { return s.Arrived("MainMenu"); }, 60)) return fail("main menu (never arrived)");
    s.Say("main menu, coins " + std::to_string(GameData::PlayerCoins()));
    if (!s.TapUntil([&] { return world.Find("MenuCanvas/Play"); }, [&] { return !s.Arrived("MainMenu"); }, 30))
        return fail("main menu (the play button)");
    if (!s.Until([&] { return s.Arrived("LevelSelection"); }, 30)) return fail("level selection (never arrived)");

    // With no level chosen the loop covers 0 to 9. With level 4 chosen both ends are 4, so it runs
    // once and never looks for the next button.
    const int first = options.level.value_or(0);
    const int last = options.level.value_or(9);
    s.Say("level selection, unlocked up to " + std::to_string(GameData::UnlockedLevels()));
    auto levelButton = [&]() -> sky::GameObject* {
        LevelSelection* sel = world.FindObjectOfType<LevelSelection>();
        // A level past the end of the list gives null, so TapUntil keeps asking until its 30 s are
        // up and the run fails with that level's number.
        if (!sel || first >= int(sel->Levels.size()) || !sel->Levels[size_t(first)]) return nullptr;
        return &sel->Levels[size_t(first)]->gameObject();
    };
    if (!s.TapUntil(levelButton, [&] { return !s.Arrived("LevelSelection"); }, 30))
        return fail("level selection (the button of level " + std::to_string(first) + ")");

    std::vector<Row> rows;
    bool allWon = true;
    for (int level = first; level <= last; ++level) {
        auto objectiveUp = [&] {
            UiManager* hud = UiManager::Instance();
            return s.Arrived("GamePlay") && hud && Shown(hud->ObjectivePanel);
        };
        if (!s.Until(objectiveUp, 60)) return fail("level " + std::to_string(level) + " (its objective never showed)");
        // The hints are picked by `level`, so playing on in a different level would follow the
        // wrong steps.
        if (GameData::CurrentActivity() != level)
            return fail("level " + std::to_string(level) + " (level " + std::to_string(GameData::CurrentActivity()) + " started)");
        s.Wait(2.6);  // let the objective finish typing, as a reader would
        UiManager* hud = UiManager::Instance();
        s.Say("level " + std::to_string(level) + ": " + hud->ObjectiveText->displayedText());
        if (!s.TapUntil([&] { return Child(UiManager::Instance()->ObjectivePanel, "Accept"); },
                        [&] { return !Shown(UiManager::Instance()->ObjectivePanel); }, 30))
            return fail("level " + std::to_string(level) + " (the objective's accept button)");

        // Taken after the objective is accepted, so the row's time and the level's timeout leave
        // out the reading of it. This is the scaled clock, unlike the one the waits use.
        const double started = world.time.time;
        const int coinsBefore = GameData::PlayerCoins();
        const LevelHint* hint = hints.Find(level);
        // A level without hints gets a hint that carries just its number.
        LevelHint none;
        none.level = level;
        LevelBot bot(world, s.m_hands, hint ? *hint : none, world.random);
        bool thinking = true;
        std::string lastStep;
        // Null while neither panel is up, which keeps the level loop going. The win is checked
        // first, so it counts if both panels show.
        auto result = [&]() -> const char* {
            UiManager* h = UiManager::Instance();
            if (!h) return nullptr;
            if (Shown(h->LevelCompletePanel)) return "won";
            if (Shown(h->LevelFailPanel)) return "lost";
            return nullptr;
        };
        double nextDialogTap = 0;
        double nextTrace = world.time.time;
        while (!result()) {
            // Leaving here keeps result() null, so a quit request is also recorded as "timeout".
            if (world.time.time - started > options.levelTimeout || world.application.quitRequested) break;
            if (thinking) {
                // Ticked before the frame so that this frame sees the input. The bot lifts tapped
                // keys at its next tick, which makes a press last one frame.
                thinking = bot.Tick();
                if (bot.CurrentStep() != lastStep) {
                    lastStep = bot.CurrentStep();
                    // The bot reports "done" once its steps have run out; that is no step to
                    // announce.
                    if (lastStep != "done") s.Say("  step " + lastStep);
                }
                // After giving up or finishing its steps the bot is not ticked again, but frames
                // go on until a result panel or the timeout, since the result may come later than
                // the last step.
                if (!thinking && !bot.failure().empty()) s.Say("  gave up: " + bot.failure());
            }
            if (options.traceEvery > 0 && world.time.time >= nextTrace) {
                nextTrace = world.time.time + options.traceEvery;
                s.Say("  " + bot.Report() + " step " + bot.CurrentStep());
            }
            // The rating dialog may come before the result panel; a player says "not now".
            // (Looked for only once the mission is won, twice a second: a search of the whole
            // city is not free.)
            ActivityManager* missions = ActivityManager::Instance();
            const bool won = missions && missions->CurrentActivity && missions->CurrentActivity->result() == Activity::Result::Completed;
            if (won && world.time.unscaledTime >= nextDialogTap) {
                nextDialogTap = world.time.unscaledTime + 0.5;
                if (sky::GameObject* notNow = NotNow(world)) s.m_hands.Tap(*notNow);
            }
            s.Frame();
        }
        // The loop ends as soon as a panel shows, before the bot gets another tick to let go, so a
        // stick or key may still be held.
        s.m_hands.ReleaseAll();
        Row row;
        row.level = level;
        // No frame has run since the loop ended, so this is the answer that ended it, or null when
        // it broke off.
        row.result = result() ? result() : "timeout";
        row.gameSeconds = world.time.time - started;
        row.coins = GameData::PlayerCoins() - coinsBefore;
        rows.push_back(row);
        s.Say("level " + std::to_string(level) + " " + row.result);
        if (row.result != "won") {
            allWon = false;
            // The next level is reached through the win panel, so a level not won ends the run;
            // the rows so far are still printed.
            break;
        }
        if (level < last) {
            s.Wait(0.5);
            if (!s.TapUntil([&] { return Child(UiManager::Instance()->LevelCompletePanel, "Next"); },
                            [&] { return !s.Arrived("GamePlay"); }, 30))
                return fail("level " + std::to_string(level) + " (the next button)");
        }
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Unscaled world time over the whole run, menus included; 600 s of it in 12 s by the steady
    // clock prints as 50x.
    const double game = world.time.unscaledTime - gameStart;
    out << "level  result   game s   coins\n";
    for (const Row& r : rows) {
        char line[80];
        // "timeout" fills the seven-character result column exactly.
        std::snprintf(line, sizeof line, "%5d  %-7s %7.1f  %6d\n", r.level, r.result.c_str(), r.gameSeconds, r.coins);
        out << line;
    }
    char speed[120];
    std::snprintf(speed, sizeof speed, "autoplay: %.1f s of play in %.2f s of real time (%.0fx)\n", game, wall,
                  wall > 0 ? game / wall : 0.0);
    out << speed;
    // One row is needed for each level asked for: 9 - 0 + 1 = 10 for a full run, 1 for a single
    // level.
    const bool complete = allWon && int(rows.size()) == last - first + 1;
    out << (complete ? "autoplay: done, all won\n" : "autoplay: not all levels were won\n");
    out.flush();
    return complete ? 0 : 1;
}

}  // namespace skyline::autoplay
