// The library's start-up chain in the real executable, driven through the control console the
// way a scripted check drives it: consent, Firebase, the fetch and activation, the hand-over to
// the app-open manager, and the recorded analytics events read back with "events".
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous real-time limits: the services answer on their own threads, and a loaded two-core
// machine can take many seconds to start them.
constexpr auto kAnswerWait = std::chrono::seconds(60);
constexpr auto kServiceWait = std::chrono::seconds(60);

// One skyline process in control mode: a request per line in, an answer per line out.
class ControlProcess {
public:
    ControlProcess(const std::vector<std::string>& args, const fs::path& errFile) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~ControlProcess() {
        if (m_in >= 0) ::close(m_in);
        if (m_out >= 0) ::close(m_out);
        if (m_pid > 0 && !m_waited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid > 0; }

    // Sends one request and waits (at most kAnswerWait) for its answer; null when none came.
    json Ask(const json& request) {
        std::string line = request.dump() + "\n";
        if (::write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return nullptr;
        auto deadline = Clock::now() + kAnswerWait;
        for (;;) {
            if (size_t nl = m_buffer.find('\n'); nl != std::string::npos) {
                std::string answer = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return json::parse(answer, nullptr, false);
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0) return nullptr;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return nullptr;
            char buf[4096];
            ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) return nullptr;
            m_buffer.append(buf, static_cast<size_t>(n));
        }
    }

    // Ends the session; the exit status (-1 when it did not exit normally).
    int Quit() {
        Ask({{"op", "quit"}});
        ::close(m_in);
        m_in = -1;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_waited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    bool m_waited = false;
    std::string m_buffer;
};

class VantoraStartup : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyline-vantora-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The game's own library template, placed by a scene of its own.
        fs::create_directories(dir / "content" / "templates");
        for (const char* folder : {"vantora", "sdk"})
            fs::copy(fs::path(SKYLINE_CONTENT_DIR) / "templates" / folder, dir / "content" / "templates" / folder,
                     fs::copy_options::recursive);
        fs::copy(fs::path(SKYLINE_TEST_DIR) / "fixtures" / "vantora" / "scenes", dir / "content" / "scenes",
                 fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<ControlProcess> Start(const std::string& scene, const fs::path& content) {
        auto p = std::make_unique<ControlProcess>(
            std::vector<std::string>{SKYLINE_EXE, "--headless", "--control", "--seed", "5", "--scene", scene, "--content",
                                     content.string(), "--settings", (dir / "settings.db").string()},
            dir / "stderr.txt");
        logs.clear();
        return p;
    }

    // Steps frames until `done` holds for the console lines seen so far (at most kServiceWait of
    // real time): the services answer on their own threads, so the frame count is not fixed.
    bool StepUntil(ControlProcess& p, const std::function<bool()>& done) {
        auto deadline = Clock::now() + kServiceWait;
        while (Clock::now() < deadline) {
            json step = p.Ask({{"op", "step"}, {"frames", 10}});
            if (step.is_null() || !step["ok"].get<bool>()) return false;
            json l = p.Ask({{"op", "logs"}});
            for (const auto& line : l["lines"]) logs.push_back(line.get<std::string>());
            if (done()) return true;
        }
        return false;
    }
    // Index of the first console line containing `text` (after `from`), or -1.
    int Line(const std::string& text, int from = -1) const {
        for (size_t i = static_cast<size_t>(from + 1); i < logs.size(); ++i)
            if (logs[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    std::string AllLogs() const {
        std::string s;
        for (const auto& l : logs) s += l + "\n";
        return s;
    }
    // The hand-over to the app-open manager of the chosen network: the start call, or the
    // warning that no such manager is in the scene.
    int HandOver(int from) const {
        int sent = Line("Vantora: Start call sent to AdmobOpenAds to initialise the ad SDKs.", from);
        return sent >= 0 ? sent : Line("no AdmobOpenAds manager is loaded; the ad SDKs are not started", from);
    }

    fs::path dir;
    std::vector<std::string> logs;
};

TEST_F(VantoraStartup, ChainRunsThroughConsentFirebaseAndTheFetchAndEventsAreReadable) {
    auto p = Start("LibraryOnly", dir / "content");
    ASSERT_TRUE(p->started());
    // A first run: the consent form waits for the player, and a remote value is published.
    ASSERT_EQ(p->Ask({{"op", "sandbox"}, {"service", "consent"}, {"answer", "wait"}})["ok"], true);
    ASSERT_EQ(p->Ask({{"op", "sandbox"}, {"service", "remoteconfig"}, {"publish", {{"SDK_adTimerInter", 30}}}})["ok"], true);

    ASSERT_TRUE(StepUntil(*p, [&] { return Line("Consent: form shown, waiting for an answer") >= 0; })) << AllLogs();
    json more = p->Ask({{"op", "step"}, {"frames", 30}});
    ASSERT_EQ(more["ok"], true);
    json more_logs = p->Ask({{"op", "logs"}});
    for (const auto& l : more_logs["lines"]) logs.push_back(l.get<std::string>());
    EXPECT_EQ(Line("User Session No is"), -1) << "Firebase waits for consent:\n" << AllLogs();

    // The form is on screen; the player presses its consent button.
    json ui = p->Ask({{"op", "ui"}});
    ASSERT_EQ(ui["ok"], true) << ui.dump();
    bool shown = false;
    for (const auto& w : ui["widgets"]) shown = shown || (w["path"] == "ConsentForm/ConsentButton/Label" && w["text"] == "Consent");
    EXPECT_TRUE(shown) << ui.dump();
    json answered = p->Ask({{"op", "click"}, {"path", "ConsentForm/ConsentButton"}});
    ASSERT_EQ(answered["ok"], true) << answered.dump();
    ASSERT_TRUE(StepUntil(*p, [&] { return HandOver(-1) >= 0; })) << AllLogs();
    EXPECT_EQ(p->Ask({{"op", "click"}, {"path", "ConsentForm/ConsentButton"}})["ok"], false) << "the form is gone";

    // In order: start, consent, session, Firebase ready, fetch, activation, values, hand-over.
    int start = Line("Vantora: Start Method Called.");
    int consent = Line("Consent: form answered \"accept\", status Obtained", start);
    int session = Line("Vantora: User Session No is 1", consent);
    int ready = Line("Vantora: Firebase is ready", session);
    int fetched = Line("Remote Config: fetched 1 published values", ready);
    int activated = Line("Remote Config: activated 1 fetched values", fetched);
    int applied = Line("Vantora: FirebaseFetchData:Complete: EnableLogs:True TestMode:False", activated);
    int handOver = HandOver(applied);
    for (int at : {start, consent, session, ready, fetched, activated, applied, handOver})
        EXPECT_GE(at, 0) << AllLogs();
    EXPECT_GE(Line("Vantora: Checking Network Aavailability.", handOver), 0) << AllLogs();

    json timer = p->Ask({{"op", "get"}, {"path", "Vantora"}, {"component", "Vantora"}, {"field", "adTimerInter"}});
    EXPECT_EQ(timer["value"], 30) << timer.dump();

    // An event through the library, read back with "events" (all, then by name).
    ASSERT_EQ(p->Ask({{"op", "call"}, {"path", "Vantora"}, {"component", "Vantora"}, {"method", "Analytics_DesignEvent"},
                      {"arg", "boot check"}})["ok"],
              true);
    json events = p->Ask({{"op", "events"}});
    ASSERT_EQ(events["ok"], true) << events.dump();
    EXPECT_EQ(events["session"], 1);
    ASSERT_GE(events["count"].get<int>(), 1) << events.dump();
    EXPECT_EQ(events["events"].back()["name"], "FB_boot_check") << events.dump();
    json byName = p->Ask({{"op", "events"}, {"name", "FB_boot_check"}});
    EXPECT_EQ(byName["count"], 1) << byName.dump();
    EXPECT_EQ(p->Ask({{"op", "events"}, {"name", 7}})["ok"], false);
    EXPECT_EQ(p->Quit(), 0);

    // The next start of the application: consent is remembered, the session count goes on and
    // the 12-hour cache serves the fetch.
    auto again = Start("LibraryOnly", dir / "content");
    ASSERT_TRUE(StepUntil(*again, [&] { return HandOver(-1) >= 0; })) << AllLogs();
    EXPECT_GE(Line("Consent: no form needed, status Obtained"), 0) << AllLogs();
    EXPECT_GE(Line("Vantora: User Session No is 2"), 0) << AllLogs();
    EXPECT_GE(Line("Remote Config: fetch served from the cache"), 0) << AllLogs();
    json both = again->Ask({{"op", "events"}, {"name", "FB_boot_check"}});
    EXPECT_EQ(both["session"], 2);
    ASSERT_EQ(both["count"], 1) << both.dump();
    EXPECT_EQ(both["events"][0]["session"], 1);
    EXPECT_EQ(again->Quit(), 0);
}

// The game's own first scene: the splash hands over to the main menu, whose start sends the
// library's initialisation, which records "SDKInfo".
TEST_F(VantoraStartup, SplashSceneStartsTheLibraryAndTheMainMenuInitialisesIt) {
    fs::path splash = fs::path(SKYLINE_CONTENT_DIR) / "scenes" / "Splash.json";
    std::ifstream f(splash);
    std::stringstream text;
    text << f.rdbuf();
    if (text.str().find("templates/vantora/Vantora.json") == std::string::npos)
        GTEST_SKIP() << "the splash scene does not place the library yet";

    auto p = Start("Splash", SKYLINE_CONTENT_DIR);
    ASSERT_TRUE(p->started());
    ASSERT_TRUE(StepUntil(*p, [&] { return Line("SDK VERSION: Vantoras_1_5") >= 0 && HandOver(-1) >= 0; }))
        << AllLogs();
    ASSERT_TRUE(StepUntil(*p, [&] { return Line("Vantora: FBEvent Loged Parameterized: SDKInfo Version Vantoras_1_5") >= 0; }))
        << AllLogs();
    EXPECT_GE(Line("Vantora: Firebase is ready"), 0);
    json info = p->Ask({{"op", "events"}, {"name", "SDKInfo"}});
    ASSERT_EQ(info["count"], 1) << info.dump();
    EXPECT_EQ(info["events"][0]["params"], (json{{"Version", "Vantoras_1_5"}}));
    EXPECT_EQ(info["events"][0]["session"], 1);
    EXPECT_EQ(p->Quit(), 0);
}

}  // namespace
