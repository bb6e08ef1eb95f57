/*
 * Checks which links OpenURL passes to the installed opener and what it logs when it refuses one.
 * A recording opener stands in for the real thing, so the tests see accepted links without
 * launching anything. The table pairs each link with the expected answer, and the return value and
 * the log must agree on it.
 */
#include "platform/core/Application.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct RecordingOpener : LinkOpener {
    std::vector<std::string> opened;
    void Open(const std::string& url) override { opened.push_back(url); }
};

TEST(ApplicationOpenURL, OnlyHttpLinksWithAHostAreHandedOn) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.x", true},
        {"http://example.com", true},
        {"HTTPS://Example.com:8443/a#b", true},
        {"https://[::1]:80/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user:pw@example.com/", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--flag", false},
        {"https://example.com:port/", false},
        {"-https://example.com", false},
        {"", false},
    };
    World world;
    RecordingOpener opener;
    world.application.linkOpener = &opener;
    for (const Case& c : cases) {
        // Cleared for each row, so a refusal logged for an earlier link cannot satisfy this one.
        world.console().Clear();
        EXPECT_EQ(world.application.OpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(world.console().Contains("Application.OpenURL: refused"), !c.opens) << c.url;
    }
    // Equals the number of rows marked true, so a new accepted link must raise it.
    EXPECT_EQ(opener.opened.size(), 4u);
    EXPECT_FALSE(world.console().Contains("\n")) << "control characters are escaped in the log";

    // The link itself is acceptable here, so the failure can only come from the absent opener.
    world.application.linkOpener = nullptr;
    EXPECT_FALSE(world.application.OpenURL("https://example.com"));
    EXPECT_TRUE(world.console().Contains("no link opener"));
}

TEST(Application, SystemMemorySizeIsPlausible) { EXPECT_GT(Application::systemMemorySize(), 64); }

}  // namespace
}  // namespace sky
