/*
 * Checks the naming and size rules for analytics events, and the sandbox that stores accepted
 * events in a database. The rules are called directly on a table of cases, while the sandbox tests
 * log through a ServicesWorld and read the events back. The database sits beside the settings file
 * in the test's folder, so two worlds opened on one settings path share their events and session
 * count.
 */
#include "SdkFixture.h"

#include "platform/sdk/sandbox/AnalyticsSandbox.h"

namespace sky::sdk::test {
namespace {

TEST(AnalyticsRules, NamesParametersAndValues) {
    struct Case { std::string name; std::vector<Parameter> params; bool ok; };
    std::vector<Parameter> tooMany;
    // Twenty-six parameters that are each fine on their own, p0 to p25, so only their number can
    // get the event refused.
    for (int i = 0; i < 26; ++i) tooMany.push_back({"p" + std::to_string(i), int64_t{i}});
    const std::vector<Case> cases = {
        {"LevelStarted_Mode0", {{"LevelNo", std::string("3")}}, true},
        {std::string(40, 'a'), {}, true},
        {std::string(41, 'a'), {}, false},
        {"", {}, false},
        {"1st", {}, false},
        {"has space", {}, false},
        {"firebase_x", {}, false},
        {"google_x", {}, false},
        {"ga_x", {}, false},
        {"ok", {{"ga_p", int64_t{1}}}, false},
        {"ok", {{"v", std::string(100, 'x')}}, true},
        {"ok", {{"v", std::string(101, 'x')}}, false},
        {"ok", tooMany, false},
    };
    // CheckEvent gives back an empty result for an event it accepts, so emptiness is what is
    // compared with ok.
    for (const auto& c : cases) EXPECT_EQ(CheckEvent(c.name, c.params).empty(), c.ok) << c.name;
}

TEST(AnalyticsSandbox, RecordsAcceptedEventsAndRefusesOthersWithOneLine) {
    TempDir dir("analytics");
    {
        ServicesWorld w(dir.File("settings.db"));
        auto* a = w.services->analyticsSandbox();
        EXPECT_EQ(a->path(), dir.File("analytics.db"));
        // This value would close a string literal and drop the table if it were pasted into a
        // statement. Reading it back unchanged below shows it is kept as data.
        a->LogEvent("LevelComplete_Mode0", "LevelNo", std::string_view("x'); DROP TABLE events; --"));
        a->LogEvent("bad name");
        a->LogEvent("ad_impression", std::vector<Parameter>{{"value", 0.5}, {"currency", std::string("USD")}});
        EXPECT_TRUE(w.world->console().Contains("Analytics: event \"bad name\" rejected: event name \"bad name\" may hold only"));
        auto all = a->Events();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(std::get<std::string>(all[0].parameters[0].value), "x'); DROP TABLE events; --");
        EXPECT_DOUBLE_EQ(std::get<double>(all[1].parameters[0].value), 0.5);
        EXPECT_EQ(a->Events(std::string("ad_impression")).size(), 1u);
        EXPECT_EQ(a->session(), 1);
    }
    ServicesWorld again(dir.File("settings.db"));
    // The first world is gone by now, so this one is a second run on the same files: the session
    // moves from 1 to 2, and the count is still the two accepted events.
    EXPECT_EQ(again.services->analyticsSandbox()->session(), 2);
    EXPECT_EQ(again.services->analyticsSandbox()->Count(), 2u);
}

TEST(AnalyticsSandbox, AFileThatIsNotADatabaseIsMovedAside) {
    TempDir dir("analytics-corrupt");
    dir.Write("analytics.db", "this is not sqlite, just text that happens to be here");
    ServicesWorld w(dir.File("settings.db"));
    auto* a = w.services->analyticsSandbox();
    a->LogEvent("Fine");
    EXPECT_EQ(a->Count(), 1u);
    EXPECT_TRUE(w.world->console().Contains("moved aside to"));
    bool aside = false;
    // The end of the new name is not fixed, so the folder is searched for the prefix; rfind from
    // position 0 matches only at the start of a name.
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        aside = aside || e.path().filename().string().rfind("analytics.db.corrupt-", 0) == 0;
    EXPECT_TRUE(aside);
}

}  // namespace
}  // namespace sky::sdk::test
