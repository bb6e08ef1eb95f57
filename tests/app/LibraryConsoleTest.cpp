// The library's paths on the shipped game, played through the control console as a studio
// plays them: the library's UTC clock (it moves with the runner's clock and the "clock" request
// moves it on, so one short script crosses the interstitial time gate, the 30 s return gate of
// app-open ads and their 4-hour expiry, with the same answers every time), and the sandbox
// set-up of both networks.
#include "app/App.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sky::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Sets an environment variable for the life of the guard.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

const json kCheckReturn = {{"op", "call"},
                           {"path", "Vantora"},
                           {"component", "AdmobOpenAds"},
                           {"method", "checkForOpenAdsOnStateChanged"},
                           {"arg", true}};
const json kShowInterstitial = {{"op", "call"}, {"path", "Vantora"}, {"component", "AddsCalling"}, {"method", "ShowInterestitial"}};
json RunFor(double seconds) { return {{"op", "run"}, {"seconds", seconds}}; }
json Advance(double seconds) { return {{"op", "clock"}, {"advance", seconds}}; }
const json kLogs = {{"op", "logs"}};

// Each step's requests, then the console lines it must have logged.
struct Step {
    std::vector<json> requests;
    std::vector<std::string> lines;
};

const std::vector<Step>& Script() {
    static const std::vector<Step> script = {
        {{{{"op", "sandbox"}, {"service", "remoteconfig"}, {"publish", {{"SDK_adTimerInter", 60}, {"SDKMultipleOpenAds", true}}}},
          RunFor(14)},
         {"Vantora: Displayed app open ad", "Vantora: Closed app open ad"}},
        // The start-up ad leaves the interstitial gate open; the interstitial then closes it.
        {{kShowInterstitial, RunFor(7)}, {"Vantora: FBEvent Loged: SDK_InterShowRequested", "Vantora: AdmobInterHandleAdClosed event received"}},
        {{kShowInterstitial}, {"Vantora: Cannot Show Ads because of time."}},
        {{Advance(60), kShowInterstitial, RunFor(7)},
         {"Vantora: FBEvent Loged: SDK_InterShowRequested", "Vantora: AdmobInterHandleAdClosed event received"}},
        // Back in the game 18 s after that ad: the return gate wants more than 30 s.
        {{RunFor(16), kCheckReturn}, {"Vantora: Cannot Show Open Ads on State Changed.True : False : True : True"}},
        {{Advance(13), kCheckReturn, RunFor(8)}, {"Vantora: Showing OpenAd on State Changed.", "Vantora: Closed app open ad"}},
        // The reloaded app-open ad is 4 hours old: not shown, loaded again, shown on the next return.
        {{Advance(4 * 3600), kCheckReturn, RunFor(1)}, {"Vantora: Open Ad is not Available at the moment."}},
        {{RunFor(2), kCheckReturn, RunFor(1)}, {"Vantora: Open Ad Show call Started.", "Vantora: Displayed app open ad"}},
    };
    return script;
}

class LibraryConsole : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyline-library-" + std::to_string(::getpid()));
    }
    void TearDown() override { fs::remove_all(dir); }

    // One fresh run of the shipped game through the whole script: every answer, and the lines
    // logged by each step.
    std::vector<json> RunScript(std::vector<std::vector<std::string>>& stepLines) {
        std::vector<json> requests;
        for (const Step& step : Script()) {
            requests.insert(requests.end(), step.requests.begin(), step.requests.end());
            requests.push_back(kLogs);
        }
        std::vector<json> answers = RunRequests(requests);
        stepLines.clear();
        for (const json& a : answers)
            if (a.contains("lines")) stepLines.push_back(a["lines"].get<std::vector<std::string>>());
        return answers;
    }

    // One fresh run of the shipped game, in a process of its own as a studio runs it (nothing
    // carries over but files), with the sandboxes answering on the calling thread and a fixed
    // clock start: the answer to each request.
    std::vector<json> RunRequests(const std::vector<json>& requests) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string input;
        for (const json& r : requests) input += r.dump() + "\n";
        input += R"({"op":"quit"})" "\n";
        { std::ofstream(dir / "requests.txt") << input; }
        std::string command = "SKYLINE_SANDBOX_THREADS=inline SKYLINE_CLOCK_START=2024-01-01T10:00:00Z '" +
                              std::string(SKYLINE_EXE) + "' --headless --control --seed 3 --content '" + SKYLINE_CONTENT_DIR +
                              "' --settings '" + (dir / "settings.db").string() + "' < '" + (dir / "requests.txt").string() +
                              "' > '" + (dir / "answers.txt").string() + "' 2> '" + (dir / "stderr.txt").string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<json> answers;
        std::ifstream lines(dir / "answers.txt");
        for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
        return answers;
    }
    static bool Has(const json& logs, const std::string& text) {
        for (const auto& l : logs["lines"])
            if (l.get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dir;
};

TEST_F(LibraryConsole, CrossesTheAdGatesAndGivesTheSameAnswersTwice) {
    std::vector<std::vector<std::string>> first, second;
    std::vector<json> answers = RunScript(first);
    ASSERT_EQ(first.size(), Script().size());
    for (size_t i = 0; i < Script().size(); ++i) {
        for (const std::string& line : Script()[i].lines) {
            bool logged = std::find(first[i].begin(), first[i].end(), line) != first[i].end();
            EXPECT_TRUE(logged) << "step " << i << " did not log \"" << line << "\"";
        }
    }
    for (const json& a : answers) EXPECT_EQ(a["ok"], true) << a.dump();
    EXPECT_EQ(RunScript(second), answers) << "the same requests must give the same answers";
}

TEST_F(LibraryConsole, ClockRequestReadsMovesAndRefuses) {
    ScopedEnv start("SKYLINE_CLOCK_START", "2024-01-01T10:00:00Z");
    fs::create_directories(dir);
    std::istringstream in(R"({"op":"clock"}
{"op":"step","frames":60}
{"op":"clock","advance":3600}
{"op":"clock","set":"2024-06-01T00:00:00.250Z"}
{"op":"clock","advance":-1}
{"op":"clock","set":"2024-06-01 00:00"}
{"op":"clock","set":"2024-06-01T00:00:00Z","advance":1}
{"op":"clock","speed":2}
{"op":"clock"}
)");
    std::ostringstream out, err;
    ASSERT_EQ(app::RunSkyline({"--headless", "--control", "--seed", "3", "--content", SKYLINE_CONTENT_DIR, "--settings",
                               (dir / "settings.db").string()},
                              in, out, err),
              0)
        << err.str();
    std::vector<json> a;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) a.push_back(json::parse(line));
    ASSERT_EQ(a.size(), 9u);
    EXPECT_EQ(a[0], (json{{"ok", true}, {"now", "2024-01-01T10:00:00.000Z"}, {"sinceStart", 0.0}}));
    EXPECT_EQ(a[2]["now"], "2024-01-01T11:00:01.000Z") << "a second of frames, then an hour";
    EXPECT_EQ(a[3]["now"], "2024-06-01T00:00:00.250Z");
    for (size_t i : {4u, 5u, 6u, 7u}) EXPECT_EQ(a[i]["ok"], false) << a[i].dump();
    EXPECT_EQ(a[8]["now"], "2024-06-01T00:00:00.250Z") << "a refused request changes nothing";
}

// Without Firebase the start-up falls back to MAX app-open ads; the template's sandbox MAX ids
// let them, and MAX's other kinds, load out of the box.
TEST_F(LibraryConsole, FirebaseFailureFallsBackToMaxAdsThatLoad) {
    std::vector<json> a = RunRequests({{{"op", "sandbox"}, {"service", "firebase"}, {"dependencyStatus", "UnavailableOther"}},
                                       RunFor(14),
                                       kLogs});
    ASSERT_EQ(a.size(), 4u);
    const json& logs = a[2];
    EXPECT_TRUE(Has(logs, "Vantora: Start call sent to MaxOpenAds to initialise the ad SDKs.")) << logs.dump();
    EXPECT_TRUE(Has(logs, "Vantora: Displayed app open ad")) << logs.dump();
    EXPECT_FALSE(Has(logs, "Invalid ad unit id")) << logs.dump();
    EXPECT_FALSE(Has(logs, "without an SDK key")) << logs.dump();
}

// The remote configuration moves rewarded videos to MAX after the managers started: a player
// who doubles a level's reward through the video is paid, and the impression is recorded once.
TEST_F(LibraryConsole, RewardDoubledThroughAMaxVideoAfterARemoteSwitch) {
    std::vector<json> a = RunRequests({{{"op", "sandbox"}, {"service", "remoteconfig"}, {"publish", {{"SDKareRewardedAdmob", false}}}},
                                       RunFor(14),
                                       {{"op", "load"}, {"scene", "GamePlay"}},
                                       RunFor(3),
                                       {{"op", "call"}, {"path", "HUD"}, {"component", "UiManager"}, {"method", "LevelComplete"}, {"arg", 200}},
                                       RunFor(1),
                                       {{"op", "click"}, {"path", "HUD/HudCanvas/LevelCompletePanel/DoubleReward"}},
                                       RunFor(13),
                                       {{"op", "settings"}},
                                       {{"op", "events"}, {"name", "ad_impression"}}});
    ASSERT_EQ(a.size(), 11u);
    for (const json& answer : a) ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(a[8]["values"]["Coins"], 400) << "200 earned, 200 more for the video";
    ASSERT_EQ(a[9]["count"], 1) << a[9].dump();
    EXPECT_EQ(a[9]["events"][0]["params"]["ad_format"], "REWARDED");
}

// A refill tapped mid-level when neither network has a video: the player is told so, instead of
// a tap that does nothing.
TEST_F(LibraryConsole, ARefillWithNoVideoReadyTellsThePlayer) {
    std::vector<json> a;
    for (const char* network : {"admob", "max"})
        a.push_back({{"op", "sandbox"}, {"service", "ads"}, {"network", network}, {"format", "rewarded"}, {"fill", "nofill"}});
    for (json r : std::vector<json>{RunFor(14),
                                    {{"op", "load"}, {"scene", "GamePlay"}},
                                    RunFor(3),
                                    {{"op", "call"}, {"path", "Hero"}, {"component", "PlayerHealthManager"}, {"method", "RegenerateHealth"}},
                                    RunFor(0.5),
                                    kLogs})
        a.push_back(std::move(r));
    const std::vector<json> answers = RunRequests(a);
    ASSERT_EQ(answers.size(), a.size() + 1);
    for (const json& answer : answers) ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_TRUE(Has(answers[a.size() - 1], "Toast: No video is available right now.")) << answers[a.size() - 1].dump();
}

// The start-up app-open ad loads while the splash's own loading is under way: either before
// the loading starts its scene load (the loading drops its load) or while that load is pending
// (the library drops its own). The main menu starts once either way.
TEST_F(LibraryConsole, MainMenuLoadsOnceWhenTheStartupAdLoadsDuringTheSplashLoading) {
    for (double loadSeconds : {2.8, 3.45}) {
        SCOPED_TRACE(loadSeconds);
        std::vector<json> a = RunRequests({{{"op", "sandbox"}, {"service", "ads"}, {"format", "appopen"}, {"loadSeconds", loadSeconds}},
                                           RunFor(20),
                                           {{"op", "events"}, {"name", "BannerAdShowRequested"}},
                                           kLogs});
        ASSERT_EQ(a.size(), 5u);
        EXPECT_EQ(a[2]["count"], 1) << "the main menu's start requests the banner once";
        EXPECT_TRUE(Has(a[3], "this load is dropped.")) << a[3].dump();
        EXPECT_TRUE(Has(a[3], "Vantora: Displayed app open ad")) << a[3].dump();
    }
}

}  // namespace
}  // namespace sky::test
