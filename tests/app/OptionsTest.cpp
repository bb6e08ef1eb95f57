/*
 * Hands argument lists to ParseOptions and checks what comes back: either a filled set of options,
 * or no options and an error text. The first two tests cover accepted command lines, from an empty
 * one to one that gives many options at once, along with some pairs that may or may not be
 * combined. The last test is a table of refused command lines, each with a piece of text its error
 * must contain. No window or scene is started, so a failure here points at the parsing alone.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

namespace sky::app {
namespace {

TEST(Options, DefaultsRunTheSplashSceneInAWindow) {
    ParsedOptions p = ParseOptions({});
    // ASSERT rather than EXPECT, because the lines below dereference p.options and must not run
    // when parsing failed.
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_FALSE(p.options->headless);
    EXPECT_FALSE(p.options->control);
    EXPECT_EQ(p.options->scene, "Splash");
    EXPECT_FLOAT_EQ(p.options->dt, 1.0f / 60.0f);
    EXPECT_FALSE(p.options->seed);
}

TEST(Options, ReadsEveryOptionInBothForms) {
    // Mixes "--name value" with "--name=value". The arguments arrive already split, so the space
    // in "Main Menu" needs no quoting. The content folder has to exist, since a missing one is
    // refused.
    ParsedOptions p = ParseOptions({"--headless", "--seed", "42", "--scene=Main Menu", "--frames", "120", "--dt=0.02",
                                    "--settings", "/tmp/s.db", "--content", SKYLINE_TEST_DIR "/fixtures/content"});
    ASSERT_TRUE(p.options) << p.error;
    const AppOptions& o = *p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.scene, "Main Menu");
    EXPECT_EQ(o.frames, 120);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.settingsPath, "/tmp/s.db");
    EXPECT_TRUE(o.contentRoot.is_absolute());

    p = ParseOptions({"--control", "--seconds", "2.5"});
    EXPECT_FALSE(p.options) << "--control drives its own frames";
    p = ParseOptions({"--control"});
    ASSERT_TRUE(p.options);
    EXPECT_FALSE(p.options->headless) << "the console can drive the window";
    p = ParseOptions({"--control", "--headless"});
    ASSERT_TRUE(p.options);
    EXPECT_TRUE(p.options->headless);
    p = ParseOptions({"--screenshot", "/tmp/a.png", "--screenshot-at", "3"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->screenshotAt, 3.0);
    p = ParseOptions({"--control", "--window", "1024x768"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->windowWidth, 1024);
    EXPECT_EQ(p.options->windowHeight, 768);
}

TEST(Options, RefusesWrongCommandLinesWithAClearText) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Several rows sit just outside a rule: a step of 0 or 2 is refused while 0.02 passes above,
    // and "12abc" must fail although it starts with digits.
    const Case cases[] = {
        {{"--fly"}, "unknown option '--fly'"},
        {{"Splash"}, "unexpected argument 'Splash'"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-3"}, "--seed takes a whole number"},
        {{"--seed", "12abc"}, "--seed takes a whole number"},
        {{"--frames", "1.5"}, "--frames takes a whole number"},
        {{"--seconds", "-1"}, "--seconds takes a number"},
        {{"--seconds", "nan"}, "--seconds takes a number"},
        {{"--dt", "0"}, "--dt takes a frame step"},
        {{"--dt", "2"}, "--dt takes a frame step"},
        {{"--scene", "../etc/passwd"}, "--scene takes a scene name"},
        {{"--scene", "a/b"}, "--scene takes a scene name"},
        {{"--content", "/no/such/dir"}, "no such directory"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--frames", "10", "--seconds", "1"}, "cannot be combined"},
        {{"--headless", "--screenshot", "a.png"}, "need the window"},
        {{"--screenshot-at", "2"}, "needs --screenshot"},
        {{"--control", "--screenshot", "a.png"}, "use the \"screenshot\" request"},
        {{"--window", "1024"}, "--window takes a size"},
        {{"--window", "10x10"}, "--window takes a size"},
        {{"--window", "1920x-1"}, "--window takes a size"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = ParseOptions(c.args);
        // Names the row by its first argument, so each row needs at least one.
        EXPECT_FALSE(p.options) << c.args[0];
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << "got: " << p.error;
    }
}

}  // namespace
}  // namespace sky::app
