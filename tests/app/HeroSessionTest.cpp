// The hero's console walkthrough of docs/hero.md, replayed headless against the shipped content:
// run, jump, climb, swing, zip, punch, shoot and the car in the test district.
#include "app/App.h"

#include "SessionMatch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sky::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

TEST(HeroSessionTest, WalkthroughInTheTestDistrictAnswersAsDocumented) {
    std::ifstream doc(SKYLINE_DOCS_DIR "/hero.md");
    ASSERT_TRUE(doc) << "docs/hero.md is missing";
    const auto [requests, expected, command] = ReadDocumentedSession(doc);
    ASSERT_FALSE(expected.empty()) << "no ```session block in docs/hero.md";

    const fs::path settings = fs::temp_directory_path() / ("skyline-hero-" + std::to_string(::getpid()) + ".db");
    fs::remove(settings);
    std::istringstream in(requests);
    std::ostringstream out, err;
    // The page's own command line, with a settings file of this run.
    ASSERT_FALSE(command.empty()) << "no ./build/app/skyline command above the session in docs/hero.md";
    std::vector<std::string> args = command;
    args.insert(args.end(), {"--settings", settings.string()});
    const int code = app::RunSkyline(args, in, out, err);
    fs::remove(settings);
    EXPECT_EQ(code, 0) << err.str();

    std::vector<json> answers;
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) answers.push_back(json::parse(line));
    ASSERT_EQ(answers.size(), expected.size()) << out.str();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(AnswerMatches(expected[i], answers[i])) << "answer " << i + 1 << "\n  documented: " << expected[i].dump()
                                                            << "\n  actual:     " << answers[i].dump();
}

}  // namespace
}  // namespace sky::test
