// Seeded fuzzing of everything the game reads from outside: every JSON file under content/
// (scenes, templates, controllers, clips, materials, found at run time, so new content is
// covered as it lands), the published remote values, and control-console lines built from the
// requests the console has registered. A crash, a sanitizer report or one input that takes more
// than 5 s fails the run; the input is printed for reproduction.
//
// SKYLINE_FUZZ_SECONDS (default 60) is the whole budget, shared by the tests below;
// SKYLINE_FUZZ_SEED changes the sequence. The same seed gives the same inputs.
#include "Mutator.h"

#include "app/Modules.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/control/ControlConsole.h"
#include "platform/core/JsonInput.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Material.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/Services.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace sky::fuzz {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// atof gives 0 for text it cannot read, so an unset variable, "abc", "0" and "-5" all end in the
// default of 60, while "2.5" gives 2.5 seconds.
double BudgetSeconds() {
    const char* v = std::getenv("SKYLINE_FUZZ_SECONDS");
    double s = v ? std::atof(v) : 0;
    return s > 0 ? s : 60;
}

// Only an unset variable gives the default. Text without a leading number is read as 0, which is
// then used as the seed.
uint64_t Seed() {
    const char* v = std::getenv("SKYLINE_FUZZ_SEED");
    return v ? std::strtoull(v, nullptr, 10) : 20261225;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kHang = std::chrono::seconds(20);  // sanitized code runs several times slower
#else
constexpr auto kHang = std::chrono::seconds(5);
#endif

// The input under test, for the hang watchdog and the crash handler.
char g_current[4096];
// Clock ticks at the latest Describe call. Atomic because the test thread writes it while the
// watchdog thread reads it.
std::atomic<int64_t> g_beat{0};

// Call this before each input: it records the text to print and restarts the hang limit. The text
// goes into a fixed buffer so that the crash handler has no memory to allocate. Anything past 4095
// characters is cut, which is why callers pass at most 3000 characters of the input after their
// own prefix.
void Describe(const std::string& what) {
    std::snprintf(g_current, sizeof g_current, "%s", what.c_str());
    g_beat = Clock::now().time_since_epoch().count();
}

// Uses write() and no stdio, because a signal handler may only call functions that are
// async-signal-safe; printf could block on a lock held by the code that crashed.
void OnCrash(int sig) {
    const char head[] = "\nfuzz: crashed on input: ";
    ssize_t ignored = write(2, head, sizeof head - 1);
    ignored = write(2, g_current, strnlen(g_current, sizeof g_current));
    ignored = write(2, "\n", 1);
    (void)ignored;
    // Puts the default action back and raises the signal again, so the process still dies from the
    // original signal and the run counts as failed. Returning with this handler installed would
    // repeat the faulting instruction and land here again.
    signal(sig, SIG_DFL);
    raise(sig);
}

// Aborts the process when one input runs longer than kHang.
class Watchdog {
public:
    // Create it on the thread that runs the inputs, since an alternate signal stack belongs to the
    // thread that sets it.
    Watchdog() {
        // Its own stack, so a stack overflow still gets the input printed.
        static char altStack[1 << 16];
        stack_t ss{};
        ss.ss_sp = altStack;
        ss.ss_size = sizeof altStack;
        sigaltstack(&ss, nullptr);
        struct sigaction sa {};
        sa.sa_handler = OnCrash;
        sa.sa_flags = SA_ONSTACK;
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE}) sigaction(sig, &sa, nullptr);
        // The beat must be fresh before the thread starts. Its initial 0, or a value left by an
        // earlier test, could look like a hang at the first check.
        g_beat = Clock::now().time_since_epoch().count();
        m_thread = std::thread([this] {
            // Looks every 100 ms, so a hang is noticed about a tenth of a second after the limit
            // at the earliest wake-up past it.
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                auto since = Clock::now() - Clock::time_point(Clock::duration(g_beat.load()));
                if (since > kHang) {
                    std::fprintf(stderr, "\nfuzz: one input ran longer than %lld s: %s\n",
                                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kHang).count()), g_current);
                    // A stuck test thread cannot be stopped from here, so the whole process ends.
                    // SIGABRT is not among the handled signals, so the input is not printed a
                    // second time.
                    std::abort();
                }
            }
        });
    }
    // The thread must be joined, as destroying a running std::thread terminates the program. This
    // can wait for the rest of one 100 ms sleep.
    ~Watchdog() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A test's part of the whole run, counted from construction. The shares 0.6, 0.1 and 0.3 add up to
// 1, so the default 60 s become 36, 6 and 18 s. left() is asked between inputs, so the last input
// may run past the end.
struct Budget {
    explicit Budget(double share) : end(Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(BudgetSeconds() * share * 1000))) {}
    bool left() const { return Clock::now() < end; }
    Clock::time_point end;
};

class FuzzTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. LineMaker later looks up component types in
    // this same registry.
    static void SetUpTestSuite() { app::RegisterModules(Registry::Get()); }
    static std::vector<fs::path> ContentJson(const fs::path& root) {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(fs::relative(e.path(), root));
        // Directory order is unspecified, and files are chosen by index. Sorting lets the same
        // seed pick the same file.
        std::sort(out.begin(), out.end());
        return out;
    }
    static WorldOptions Options(const fs::path& root) {
        WorldOptions o;
        o.contentRoot = root;
        o.echoConsole = false;
        return o;
    }
};

// Loads `rel` (a content path) the ways the game may read it, then lets a few frames run.
void LoadEveryWay(World& world, const fs::path& rel) {
    const std::string path = rel.generic_string();
    // Scenes are loaded by bare name, so "scenes/Splash.json" becomes "Splash". Frames run only
    // when the load succeeded.
    if (path.rfind("scenes/", 0) == 0) {
        if (world.scenes().LoadSceneNow(rel.stem().string())) world.Step(3);
        return;
    }
    // The file is offered as each asset type, whatever it really holds, so each loader also meets
    // files of the wrong kind. Results and errors are ignored, because a refusal is a good outcome
    // here.
    std::string error;
    world.assets().Load<AnimationClip>(path, &error);
    world.assets().Load<RuntimeAnimatorController>(path, &error);
    world.assets().Load<Material>(path, &error);
    world.assets().Load<PhysicMaterial>(path, &error);
    Template t;
    t.path = path;
    if (world.Instantiate(t)) world.Step(2);
    // Takes the unloading path as well, after whatever the loads above left behind.
    world.assets().UnloadUnused();
}

// Works on a temporary copy, so the shipped content stays untouched. Each round damages one file,
// loads it in a new World and puts the file back, so damage never adds up across rounds.
TEST_F(FuzzTest, ContentFilesNeverCrashTheGame) {
    const fs::path shipped = SKYLINE_CONTENT_DIR;
    const fs::path root = fs::temp_directory_path() / ("skyline-fuzz-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::copy(shipped, root, fs::copy_options::recursive);
    const std::vector<fs::path> files = ContentJson(root);
    ASSERT_FALSE(files.empty());
    std::vector<json> originals;
    std::vector<std::string> texts;
    for (const fs::path& f : files) {
        std::ifstream in(root / f, std::ios::binary);
        texts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A shipped file that is not valid JSON throws here and fails the test before any fuzzing.
        // The raw text is kept too, so that restoring a file gives back its exact bytes.
        originals.push_back(json::parse(texts.back()));
    }

    Watchdog watchdog;
    // Started after the copying and parsing, which therefore cost none of the fuzzing time.
    Budget budget(0.6);
    const uint64_t seed = Seed();
    size_t iterations = 0, loaded = 0;
    auto start = Clock::now();
    for (uint64_t i = 0; budget.left(); ++i, ++iterations) {
        // Each iteration has its own generator, so iteration i does not depend on the ones before
        // it. With seed 2, iteration 5 starts from 2 * 1000003 + 5 = 2000011; the large factor
        // keeps the ranges of neighbouring seeds apart.
        Mutator m(seed * 1000003 + i);
        const size_t index = static_cast<size_t>(m.Below(static_cast<int>(files.size())));
        const std::string text = m.Mutate(originals[index]);
        Describe("seed " + std::to_string(seed) + " iteration " + std::to_string(i) + ", " + files[index].string() +
                 " mutated (" + std::to_string(text.size()) + " bytes): " + text.substr(0, 3000));
        { std::ofstream(root / files[index], std::ios::binary | std::ios::trunc) << text; }
        {
            // The inner scope destroys the World before the file is restored, so its teardown also
            // counts as part of the described input.
            World world(Options(root));
            // Lines written while the World was built are left out of the comparison. After that
            // any new console line, even a harmless one, means the file is not counted as loaded.
            size_t before = world.console().Lines().size();
            LoadEveryWay(world, files[index]);
            loaded += world.console().Lines().size() == before;
        }
        { std::ofstream(root / files[index], std::ios::binary | std::ios::trunc) << texts[index]; }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("[ fuzz ] content: %zu mutated files in %.1f s over %zu shipped files, %zu loaded without a complaint\n",
                iterations, seconds, files.size(), loaded);
    // Not reached after a crash or a hang, so the copy then stays on disk with the mutated file in
    // it.
    fs::remove_all(root);
}

TEST_F(FuzzTest, PublishedRemoteValuesNeverCrashTheLibrary) {
    const fs::path dir = fs::temp_directory_path() / ("skyline-fuzz-remote-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "remote-config.json";
    // One value of each kind, so that mutation starts from a boolean, a number, a string, an array
    // and an object.
    const json seedValues = {{"AdsEnabled", true}, {"interstitialTime", 30}, {"bannerPosition", "top"},
                             {"levels", json::array({1, 2, 3})}, {"config", {{"rate", 0.5}}}};
    Watchdog watchdog;
    Budget budget(0.1);
    size_t iterations = 0;
    for (uint64_t i = 0; budget.left(); ++i, ++iterations) {
        Mutator m(Seed() * 7919 + i);
        const std::string text = m.Mutate(seedValues);
        Describe("remote values iteration " + std::to_string(i) + ": " + text.substr(0, 3000));
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
        World world(Options(SKYLINE_CONTENT_DIR));
        // Set before the services are first asked for, so the file is known by the time of the
        // fetch.
        world.settings().SetString("sandbox.remoteconfig.file", file.string());
        // Fetched and activated the way the library does at start-up, then read as every kind.
        auto remote = sdk::Services::Of(world).remoteConfig();
        auto fetch = remote->FetchAsync(std::chrono::seconds(0));
        // The result arrives while frames run. After 200 frames the test goes on regardless,
        // because mutated input may fail to fetch and only a crash or hang matters.
        for (int f = 0; f < 200 && !fetch.IsCompleted(); ++f) world.Step(1);
        auto activate = remote->ActivateAsync();
        for (int f = 0; f < 200 && !activate.IsCompleted(); ++f) world.Step(1);
        // Each key is read as all four kinds, so most reads ask for a kind the value does not
        // have. "a" and "x" are not in the seed values and normally test a missing key.
        for (const std::string key : {"AdsEnabled", "interstitialTime", "bannerPosition", "levels", "config", "a", "x"}) {
            remote->GetBoolean(key);
            remote->GetLong(key);
            remote->GetDouble(key);
            remote->GetString(key);
        }
    }
    std::printf("[ fuzz ] remote values: %zu mutated files\n", iterations);
    fs::remove_all(dir);
}

// Requests built from what the console registers and what the loaded scene holds, so every
// handler (including ones added later by other modules) sees plausible and broken input.
class LineMaker {
public:
    // Keeps references only, so the world, console and mutator must outlive it.
    LineMaker(World& world, ControlConsole& console, Mutator& m) : m_world(world), m_console(console), m_m(m) {}

    std::string Next() {
        // m_objects starts out null, which counts as empty, so the first call always fills the
        // lists before an operation is picked. Later refreshes follow objects that came or went;
        // between them a path may be stale, which is useful input too.
        if (m_objects.empty() || m_m.Chance(5)) Refresh();
        json r = json::object();
        const std::string op = m_m.Pick(m_ops);
        r["op"] = op;
        if (op == "get" || op == "set" || op == "call") Target(r, op);
        else if (op == "step") r["frames"] = m_m.Below(4);
        else if (op == "run") r["seconds"] = m_m.Below(5) / 100.0;
        else if (op == "load") {
            // Mostly a scene that exists, so that loads succeed often, and otherwise an odd value.
            r["scene"] = m_m.Chance(80) ? json(m_m.Pick(m_scenes)) : m_m.Interesting();
            if (m_m.Chance(50)) r["mode"] = m_m.Chance(50) ? "additive" : "single";
        } else if (op == "settings" && m_m.Chance(70)) {
            json set = json::object();
            // Makes one to three picks; a key picked twice keeps its last value.
            for (int n = 1 + m_m.Below(3); n > 0; --n)
                set[m_m.Pick(std::vector<std::string>{"Coins", "Activity", "UnlockedLevels", "Audio", "x"})] = m_m.Random(2);
            r["set"] = set;
        }
        // Fields other requests use, with values of every kind: later handlers get them too.
        static const std::vector<std::string> fields = {"name", "value", "key", "action", "x", "y", "scene", "path",
                                                        "timeScale", "dt", "frames", "seconds", "mode", "component",
                                                        "origin", "direction", "maxDistance", "radius", "center",
                                                        "layerMask", "from", "to", "target", "state", "layer",
                                                        "parameter", "button", "event", "limit", "network", "fail"};
        // Adds up to three fields and may overwrite the fitting ones set above, such as "path" or
        // "frames".
        for (int n = m_m.Chance(60) ? 1 + m_m.Below(3) : 0; n > 0; --n) r[m_m.Pick(fields)] = m_m.Random();
        if (m_m.Chance(30)) r["id"] = m_m.Random();
        // Keep time-consuming requests short: a long run is not a hang.
        for (const char* f : {"frames"})
            if (r.contains(f) && r[f].is_number() && std::abs(r[f].get<double>()) > 4) r[f] = 4;
        // Compares the magnitude, so both 500 and -500 become 0.1. Values that are not numbers
        // stay as they are.
        for (const char* f : {"seconds"})
            if (r.contains(f) && r[f].is_number() && std::abs(r[f].get<double>()) > 0.1) r[f] = 0.1;
        // A tiny step would turn a short time into many frames: 0.1 s is 10 steps of 0.01 but 1000
        // steps of 0.0001. Zero and negative steps are raised as well.
        if (r.contains("dt") && r["dt"].is_number() && r["dt"].get<double>() < 0.01) r["dt"] = 0.01;
        if (m_m.Chance(10)) r = m_m.Chance(50) ? m_m.Random() : m_m.Twist(r);
        // Indent -1 keeps the request on one line, and the replace handler swaps invalid UTF-8 for
        // a substitute character where dump would otherwise throw. The remaining cases send
        // mutated text instead.
        return m_m.Chance(90) ? r.dump(-1, ' ', false, json::error_handler_t::replace) : m_m.Mutate(r);
    }

private:
    void Refresh() {
        m_ops = m_console.ops();
        // Asks the console itself for the objects, so the paths are written the way its requests
        // expect them.
        m_objects = m_console.Handle({{"op", "tree"}}).value("objects", json::array());
        if (m_scenes.empty())
            for (const auto& e : fs::directory_iterator(m_world.assets().root() / "scenes")) m_scenes.push_back(e.path().stem().string());
    }
    // Fills in an object, one of its components and a member that suits the operation. An early
    // return leaves the request incomplete, and it is still sent that way.
    void Target(json& r, const std::string& op) {
        if (m_objects.empty()) return;
        const json& o = m_objects[static_cast<size_t>(m_m.Below(static_cast<int>(m_objects.size())))];
        r["path"] = o.value("path", "");
        auto comps = o.value("components", json::array());
        if (comps.empty()) return;
        std::string type = comps[static_cast<size_t>(m_m.Below(static_cast<int>(comps.size())))];
        r["component"] = type;
        const TypeInfo* info = Registry::Get().Find(type);
        std::vector<std::string> fields, opsOf;
        // Walks up the base types, so inherited members can be picked too. For an unregistered
        // type info is null, the loop does not run and both lists stay empty.
        for (const TypeInfo* t = info; t; t = t->base) {
            for (const auto& f : t->fields) fields.push_back(f.name);
            for (const auto& f : t->operations) opsOf.push_back(f.name);
        }
        if (op == "call") {
            if (opsOf.empty()) return;
            r["method"] = m_m.Pick(opsOf);
            if (m_m.Chance(70)) r["arg"] = m_m.Random();
            return;
        }
        if (fields.empty()) return;
        r["field"] = m_m.Pick(fields);
        if (op == "set") {
            // Reads the present value first and twists it, so the new one stays close to what the
            // field accepts and gets further than a random value would. When the read is refused,
            // a random value has to do.
            json now = m_console.Handle({{"op", "get"}, {"path", r["path"]}, {"component", type}, {"field", r["field"]}});
            r["value"] = now.value("ok", false) ? m_m.Twist(now["value"]) : m_m.Random();
        }
    }
    World& m_world;
    ControlConsole& m_console;
    Mutator& m_m;
    std::vector<std::string> m_ops, m_scenes;
    json m_objects;
};

// Each session loads one scene and sends up to 150 lines to the same world, so effects build up.
// Reproducing a late line may therefore need the lines before it.
TEST_F(FuzzTest, ConsoleLinesNeverCrashTheGame) {
    const fs::path root = SKYLINE_CONTENT_DIR;
    std::vector<std::string> scenes;
    for (const auto& e : fs::directory_iterator(root / "scenes")) scenes.push_back(e.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    Watchdog watchdog;
    Budget budget(0.3);
    size_t lines = 0, sessions = 0, refused = 0;
    for (uint64_t s = 0; budget.left(); ++s, ++sessions) {
        Mutator m(Seed() * 31 + s);
        World world(Options(root));
        const std::string scene = m.Pick(scenes);
        Describe("console session " + std::to_string(s) + " loading " + scene);
        // A scene that does not load still counts as a session, and the next round has a new seed,
        // so the loop moves on.
        if (!world.scenes().LoadSceneNow(scene)) continue;
        // Declared after the world, and the maker after both, so they are destroyed in reverse
        // order and no reference outlives its object.
        ControlConsole console(world);
        LineMaker maker(world, console, m);
        for (int n = 0; n < 150 && budget.left(); ++n, ++lines) {
            std::string line = maker.Next();
            // Renewed for each line, so the hang limit applies to a single request and not to the
            // session.
            Describe("console session " + std::to_string(s) + " (scene " + scene + ") line " + std::to_string(n) + ": " +
                     line.substr(0, 3000));
            std::string answer = console.HandleLine(line);
            json a = json::parse(answer);  // every answer is one line of valid JSON...
            ASSERT_TRUE(a.contains("ok")) << line << " -> " << answer;  // ...with "ok"
            // Adds 1 for a refused request. Refusals are expected and only counted, but an "ok"
            // that is not a boolean throws and fails the test.
            refused += !a["ok"].get<bool>();
        }
    }
    std::printf("[ fuzz ] console: %zu lines in %zu sessions, %zu refused\n", lines, sessions, refused);
}

}  // namespace
}  // namespace sky::fuzz
