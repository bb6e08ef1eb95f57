/*
 * Pins down how markup becomes styled runs through ParseRichText and what text StripRichText
 * leaves to show. The cases go from valid nested tags to broken ones, which must come through as
 * literal text, and end with generated strings. The tests call the two functions directly and
 * share no state.
 */
#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(RichTextTest, WellFormedTagsStyleTheirRuns) {
    auto runs = ParseRichText("Go <b>now</b>, <color=#FF0000>red <i>and <size=20>small</size></i></color>!");
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0], (TextRun{"Go "}));
    EXPECT_EQ(runs[1], (TextRun{"now", true}));
    EXPECT_EQ(runs[2], (TextRun{", "}));
    EXPECT_EQ(runs[3], (TextRun{"red ", false, false, Color{1, 0, 0, 1}}));
    EXPECT_EQ(runs[4], (TextRun{"and ", false, true, Color{1, 0, 0, 1}}));
    // Nested tags add up: this run has the colour and italics of the tags around it plus its own
    // size of 20.
    EXPECT_EQ(runs[5], (TextRun{"small", false, true, Color{1, 0, 0, 1}, 20.0f}));
    EXPECT_EQ(runs[6], (TextRun{"!"}));
    EXPECT_EQ(*ParseRichText("<color=yellow>y</color>")[0].color, (Color{1, 1, 0, 1}));
    EXPECT_NEAR(ParseRichText("<color=#00000080>a</color>")[0].color->a, 128 / 255.0f, 1e-6);
}

TEST(RichTextTest, MalformedMarkupShowsAsPlainText) {
    struct Case { const char* markup; const char* shown; };
    // In the crossed case the closing b arrives while i is the innermost open tag, so it stays as
    // text; the closing i then pairs, which leaves b unclosed.
    const Case cases[] = {
        {"<b>open", "<b>open"},                                  // never closed
        {"close</b>", "close</b>"},                              // never opened
        {"<b><i>x</b></i>", "<b>x</b>"},                         // crossed: only <i> pairs
        {"<color=#12>c</color>", "<color=#12>c</color>"},        // bad colour
        {"<color=nope>c</color>", "<color=nope>c</color>"},
        {"<size=abc>s</size>", "<size=abc>s</size>"},
        {"<size=-3>s</size>", "<size=-3>s</size>"},
        {"<u>under</u>", "<u>under</u>"},                        // unknown tag
        {"a < b > c", "a < b > c"},
        {"<b", "<b"},
        {"<>", "<>"},
        {"<b=1>x</b>", "<b=1>x</b>"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StripRichText(c.markup), c.shown) << c.markup;
    // Inside a valid pair the stray text keeps the pair's style.
    auto runs = ParseRichText("<b>a</i>b</b>");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].text, "a</i>b");
}

TEST(RichTextTest, SurvivesArbitraryBytes) {
    std::string s;
    uint32_t seed = 7;
    for (int n = 0; n < 2000; ++n) {
        seed = seed * 1664525u + 1013904223u;
        const char alphabet[] = "<>/=#bicolorsize0123456789abcdef \n";
        // The fixed seed repeats the same string in every run, and each prefix of it is parsed on
        // the way. The 1 taken from sizeof keeps the terminating null out of the alphabet.
        s.push_back(alphabet[(seed >> 16) % (sizeof(alphabet) - 1)]);
        std::string stripped = StripRichText(s);
        EXPECT_LE(stripped.size(), s.size());
    }
}

}  // namespace
}  // namespace sky
