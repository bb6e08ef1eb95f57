#include "app/App.h"

#include "app/ControlledWindow.h"
#include "app/HeadlessRunner.h"
#include "app/LinkOpeners.h"
#include "app/Modules.h"
#include "app/Options.h"
#include "game/autoplay/Autoplay.h"
#include "game/flow/GameData.h"
#include "platform/sdk/Services.h"
#include "platform/control/ControlConsole.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Window.h"
#include "platform/sdk/Services.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>

namespace sky::app {

namespace {

std::atomic<bool> g_stopRequested{false};
extern "C" void OnStopSignal(int) { g_stopRequested.store(true); }

// Ctrl-C or a polite kill ends an endless headless run like a quit, with the settings intact.
class StopSignals {
public:
    StopSignals() {
        g_stopRequested.store(false);
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &m_int);
        sigaction(SIGTERM, &sa, &m_term);
    }
    ~StopSignals() {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
    }

private:
    struct sigaction m_int {}, m_term {};
};

std::string SettingsPath(const AppOptions& o) {
    if (!o.settingsPath.empty()) return o.settingsPath;
    if (const char* env = std::getenv("SKYLINE_SETTINGS"); env && *env) return env;
    return Settings::DefaultPath();
}

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

namespace {

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.options) {
        err << "skyline: " << parsed.error << " (see skyline --help)\n";
        return 2;
    }
    const AppOptions& o = *parsed.options;
    if (o.help) {
        out << UsageText();
        return 0;
    }

    const bool windowed = !o.headless;
    RegisterModules(Registry::Get());

    WorldOptions wo;
    wo.contentRoot = o.contentRoot;
    wo.settingsPath = SettingsPath(o);
    wo.seed = o.seed ? *o.seed : ClockSeed();
    // A window world opens the audio device and draws; a headless one keeps the same state.
    wo.headless = !windowed;
    wo.echoConsole = true;
    if (wo.settingsPath != ":memory:") {
        std::error_code ec;
        std::filesystem::path parent = std::filesystem::path(wo.settingsPath).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }

    std::unique_ptr<World> world;
    try {
        world = std::make_unique<World>(wo);
    } catch (const std::exception& e) {
        err << "skyline: cannot start: " << e.what() << "\n";
        return 1;
    }
    DesktopLinkOpener desktopLinks;
    RecordingLinkOpener headlessLinks;
    world->application.linkOpener = windowed ? static_cast<LinkOpener*>(&desktopLinks) : &headlessLinks;
    if (!o.seed) world->console().Log("Skyline: random seed " + std::to_string(wo.seed) + " (repeat with --seed)");

    HeadlessRunner runner(*world, o.dt);
    // The bot's run must repeat exactly for a seed: the sandboxed services then answer on the
    // calling thread instead of their worker, so no notice lands on a frame of its own choosing.
    if (o.autoplay) sky::sdk::Services::Of(*world).SetDefaultThreading(sky::sdk::Threading::Inline);

    // Runs driven by requests get a library UTC clock that moves with the runner's (so it is
    // installed once the runner drives time): the same requests give the same answers, and the
    // console's "clock" request moves it on.
    if (o.control || o.autoplay) sdk::Services::Of(*world).UseRunnerClock();

    std::filesystem::path sceneFile = world->assets().root() / "scenes" / (o.scene + ".json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sceneFile, ec)) {
        err << "skyline: no scene '" << o.scene << "': " << sceneFile.string() << " does not exist\n";
        return 1;
    }
    if (!world->scenes().LoadSceneNow(o.scene, LoadSceneMode::Single)) {
        err << "skyline: the scene '" << o.scene << "' could not be loaded (the console error above says why)\n";
        return 1;
    }

    WindowOptions window;
    window.width = o.windowWidth;
    window.height = o.windowHeight;
    if (windowed && o.control) return RunControlledWindow(*world, runner, window, in, out, err);
    if (windowed) {
        window.screenshotPath = o.screenshotPath;
        window.screenshotAt = o.screenshotAt.value_or(1.0);
        return RunWindowed(*world, window);
    }

    if (o.autoplay) {
        skyline::autoplay::Options play;
        play.level = o.level;
        if (const char* trace = std::getenv("SKYLINE_AUTOPLAY_TRACE")) play.traceEvery = std::atof(trace);
        // One level alone starts from a save in which that level is open, as a player who
        // had won the ones before it.
        if (o.level && skyline::GameData::UnlockedLevels() < *o.level) skyline::GameData::SetUnlockedLevels(*o.level);
        return skyline::autoplay::Run(*world, [&runner] { runner.Frame(); }, out, play);
    } else if (o.control) {
        ControlConsole console(*world);
        runner.Attach(console);
        console.Serve(in, out);
    } else if (o.frames || o.seconds) {
        int64_t frames = o.frames ? *o.frames : static_cast<int64_t>(std::ceil(*o.seconds / o.dt - 1e-4));
        runner.RunFrames(frames);
    } else {
        StopSignals signals;
        runner.RunUntilQuit(/*paced=*/true, &g_stopRequested);
    }
    return world->application.quitRequested ? world->application.quitCode : 0;
}

}  // namespace

int RunSkyline(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Callbacks guard themselves; this catches what escapes the engine itself, so the player
    // gets a message and an exit status rather than an abort.
    try {
        return Run(args, in, out, err);
    } catch (const std::exception& e) {
        err << "skyline: stopped by an unexpected error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace sky::app
