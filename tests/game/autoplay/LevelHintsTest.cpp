/*
 * Checks the reader of autoplay hints by writing small JSON texts to temporary files and loading
 * them. One test compares the fields read from a valid file; the other passes broken texts through
 * ErrorOf and looks for the expected words in the message. The second argument of LoadHints is the
 * name that errors show, not the path that is opened.
 */
#include "game/autoplay/LevelHints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace skyline::autoplay {
namespace {

// Returns the message of the error, or an empty string if the text loads. Only std::runtime_error
// is caught; another exception type would escape and leave the file behind.
std::string ErrorOf(const std::string& text) {
    const auto file = std::filesystem::temp_directory_path() / ("hints-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // LoadHints opens the file.
    std::ofstream(file) << text;
    try {
        LoadHints(file, "autoplay/Levels.json");
    } catch (const std::runtime_error& e) {
        std::filesystem::remove(file);
        return e.what();
    }
    std::filesystem::remove(file);
    return "";
}

TEST(LevelHintsTest, ReadsStepsWithTheirTargetsAndTuning) {
    const auto file = std::filesystem::temp_directory_path() / "hints-good.json";
    std::ofstream(file) << R"({"levels":[{"level":3,"steps":[{"do":"walk","to":"A/B","radius":2},{"do":"action"},
        {"do":"swing","to":"C","seconds":0.1,"offset":[1,2,3]}]}]})";
    Hints h = LoadHints(file, "x");
    std::filesystem::remove(file);
    ASSERT_NE(h.Find(3), nullptr);
    EXPECT_EQ(h.Find(4), nullptr);
    const auto& steps = h.Find(3)->steps;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].move, Move::Walk);
    EXPECT_EQ(steps[0].to, "A/B");
    EXPECT_FLOAT_EQ(steps[0].radius, 2);
    EXPECT_EQ(steps[1].move, Move::Action);
    EXPECT_FLOAT_EQ(steps[2].seconds, 0.1f);
    EXPECT_FLOAT_EQ(steps[2].offset.z, 3);
}

TEST(LevelHintsTest, BadHintsNameTheFileAndTheJsonPath) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"{", "autoplay/Levels.json: not JSON"},
             Case{R"({"level":[]})", "autoplay/Levels.json: /level: unknown key"},
             Case{R"({"levels":[{"steps":[]}]})", "autoplay/Levels.json: /levels/0: missing \"level\""},
             Case{R"({"levels":[{"level":1,"steps":[{"do":"fly","to":"A"}]}]})", "/levels/0/steps/0/do: unknown move 'fly'"},
             Case{R"({"levels":[{"level":1,"steps":[{"do":"climb"}]}]})", "/levels/0/steps/0: the move 'climb' needs \"to\""},
             Case{R"({"levels":[{"level":1,"steps":[{"do":"walk","to":"A","radius":0}]}]})", "/levels/0/steps/0/radius: must be above 0"},
             Case{R"({"levels":[{"level":1,"steps":[]},{"level":1,"steps":[]}]})", "/levels/1/level: level 1 is listed twice"},
         }) {
        SCOPED_TRACE(c.text);
        // Finds the expected words anywhere in the message, so most cases leave out the file name.
        // A text that loads without error gives an empty string and fails here.
        EXPECT_NE(ErrorOf(c.text).find(c.error), std::string::npos) << ErrorOf(c.text);
    }
}

}  // namespace
}  // namespace skyline::autoplay
