/*
 * Runs the whole program inside the test process through app::RunSkyline and checks its exit
 * status, its error text and its JSON answers. Each test has a directory of its own for the
 * settings file, which outlasts single runs, so a later Run in the same test sees what an earlier
 * one stored. Run replaces the contents of out and err, so Answers and the text checks see the
 * latest run only.
 */
#include "app/App.h"

#include "DemoCounter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

#include <filesystem>
#include <sstream>

namespace sky::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::string kContent = SKYLINE_TEST_DIR "/fixtures/content";

class AppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterDemoCounter(); }
    void SetUp() override {
        // The process id and test name keep tests running in parallel out of each other's
        // settings.
        dir = fs::temp_directory_path() / ("skyline-app-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program with the fixture content and a settings file of this test.
    int Run(std::vector<std::string> args, const std::string& input = {}) {
        // The common options come first and the test's own follow. The fixed seed keeps random
        // choices from differing between runs.
        std::vector<std::string> all = {"--content", kContent, "--settings", (dir / "settings.db").string(), "--seed", "7"};
        all.insert(all.end(), args.begin(), args.end());
        std::istringstream in(input);
        // Without this the answers of a second run would be appended to those of the first.
        out.str({});
        err.str({});
        return app::RunSkyline(all, in, out, err);
    }
    std::vector<json> Answers() const {
        std::vector<json> answers;
        std::istringstream lines(out.str());
        // Expects one JSON value per line; parse throws on other text, which fails the test.
        for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
        return answers;
    }

    fs::path dir;
    std::ostringstream out, err;
};

// Covers the three statuses: 0 for a normal end or help, 1 for a scene that is missing or does not
// load, 2 for a bad option value.
TEST_F(AppTest, ExitStatusTellsHowTheRunEnded) {
    EXPECT_EQ(Run({"--headless", "--scene", "Empty", "--frames", "5"}), 0) << err.str();
    EXPECT_EQ(Run({"--headless", "--scene", "Empty", "--seconds", "0.5"}), 0) << err.str();
    // No frame or time limit is given, so the run ends only because the scene quits.
    EXPECT_EQ(Run({"--headless", "--scene", "Quitter"}), 0) << "the game quits itself after 6 frames";

    EXPECT_EQ(Run({"--headless", "--scene", "Missing", "--frames", "1"}), 1);
    EXPECT_NE(err.str().find("no scene 'Missing'"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"--headless", "--scene", "Broken", "--frames", "1"}), 1);
    EXPECT_NE(err.str().find("could not be loaded"), std::string::npos) << err.str();

    EXPECT_EQ(Run({"--headless", "--frames", "x"}), 2);
    EXPECT_NE(err.str().find("--frames takes a whole number"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("--headless"), std::string::npos);
}

TEST_F(AppTest, WithoutADisplayTheWindowSuggestsHeadless) {
    // Copied into strings because the pointers from getenv need not survive the unsetenv calls. An
    // empty value is treated as unset when restoring.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Pins SDL to a driver that needs a display; left to choose, it might find one that works
    // without.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    int status = Run({"--scene", "Empty", "--frames", "2"});
    // The environment belongs to the whole process, so it is put back before the check, for the
    // tests that follow.
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    // The window host explains itself on the process's standard error, suggesting --headless.
    EXPECT_EQ(status, 2);
}

TEST_F(AppTest, ControlSessionEndsAtEndOfInputAndKeepsSettings) {
    EXPECT_EQ(Run({"--headless", "--control", "--scene", "Demo"},
                  "{\"op\":\"step\",\"frames\":30}\n{\"op\":\"settings\",\"set\":{\"Coins\":12}}\n"),
              0);
    auto answers = Answers();
    // An ASSERT, so that the indexing below is not reached with too few answers.
    ASSERT_EQ(answers.size(), 2u) << out.str();
    EXPECT_EQ(answers[0]["frame"], 30);

    // A second run (a new process, in effect) reads what the first stored.
    EXPECT_EQ(Run({"--headless", "--control", "--scene", "Demo"}, "{\"op\":\"settings\"}\n"), 0);
    // The whole object is compared, so a stray extra setting would fail too; at(0) throws if no
    // answer came.
    EXPECT_EQ(Answers().at(0)["values"], (json{{"Coins", 12}}));
}

TEST_F(AppTest, FixedStepRunsRepeatExactly) {
    const std::string session = "{\"op\":\"run\",\"seconds\":1}\n{\"op\":\"time\"}\n";
    Run({"--headless", "--control", "--scene", "Demo", "--dt", "0.02"}, session);
    // Copied, as the next Run empties out.
    std::string first = out.str();
    Run({"--headless", "--control", "--scene", "Demo", "--dt", "0.02"}, session);
    EXPECT_EQ(out.str(), first);
    // One second at 0.02 per frame is 50 frames.
    EXPECT_EQ(Answers().at(0)["frame"], 50);
    // A tolerance is used because 50 additions of 0.02 need not make exactly 1.
    EXPECT_NEAR(Answers().at(1)["realtimeSinceStartup"].get<double>(), 1.0, 1e-6) << "real time follows the frame step";
}

}  // namespace
}  // namespace sky::test
