// The example session of docs/control-console.md, replayed against the shipped content with
// the command line the page gives, so the page shows what the program answers.
#include "app/App.h"

#include "SessionMatch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sky::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

TEST(ConsoleSessionTest, DocumentedExampleSessionAnswersAsDocumented) {
    std::ifstream doc(SKYLINE_DOCS_DIR "/control-console.md");
    ASSERT_TRUE(doc) << "docs/control-console.md is missing";
    const auto [requests, expected, command] = ReadDocumentedSession(doc);
    ASSERT_FALSE(expected.empty()) << "no ```session block in docs/control-console.md";
    ASSERT_FALSE(command.empty()) << "no ./build/app/skyline command above the session";

    // The page starts from a settings file that does not exist yet; this run gets its own.
    const fs::path settings = fs::temp_directory_path() / ("skyline-console-" + std::to_string(::getpid()) + ".db");
    fs::remove(settings);
    std::vector<std::string> args = command;
    auto named = std::find(args.begin(), args.end(), "--settings");
    ASSERT_TRUE(named != args.end() && named + 1 != args.end()) << "the page's command names its settings file";
    *(named + 1) = settings.string();

    std::istringstream in(requests);
    std::ostringstream out, err;
    const int code = app::RunSkyline(args, in, out, err);
    fs::remove(settings);
    EXPECT_EQ(code, 0) << err.str();

    std::vector<json> answers;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) answers.push_back(json::parse(line));
    ASSERT_EQ(answers.size(), expected.size()) << out.str();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(AnswerMatches(expected[i], answers[i])) << "answer " << i + 1 << "\n  documented: " << expected[i].dump()
                                                            << "\n  actual:     " << answers[i].dump();
}

}  // namespace
}  // namespace sky::test
