/*
 * Checks how Remote Config text turns into typed values, and how the sandbox fetches, caches and
 * activates published values. Most sandbox tests write a JSON file, point a setting at it, and go
 * through FetchAndActivate before reading values. The fetch cache and the activated values live in
 * the settings database, so a test that reopens the same path sees what the earlier run left. Time
 * comes from the manual clock of ServicesWorld, which makes cache ages exact.
 */
#include "SdkFixture.h"

#include "platform/sdk/sandbox/RemoteConfigSandbox.h"

namespace sky::sdk::test {
namespace {

using namespace std::chrono_literals;

TEST(RemoteConfigConversions, FollowTheServiceRules) {
    // An empty optional means the text must be refused for that type, not read as false or zero.
    struct Case { const char* text; std::optional<bool> b; std::optional<int64_t> l; std::optional<double> d; };
    // The last row is one more than the largest int64_t: it has no long value, but as a power of
    // two it is exact as a double.
    const Case cases[] = {
        {"true", true, std::nullopt, std::nullopt}, {"YES", true, std::nullopt, std::nullopt},
        {"", false, std::nullopt, std::nullopt},    {"off", false, std::nullopt, std::nullopt},
        {"1", true, 1, 1.0},                        {"0", false, 0, 0.0},
        {"12.5", std::nullopt, std::nullopt, 12.5}, {"-7", std::nullopt, -7, -7.0},
        {"0x10", std::nullopt, std::nullopt, std::nullopt}, {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt, 9223372036854775808.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToBoolean(c.text), c.b) << c.text;
        EXPECT_EQ(ToLong(c.text), c.l) << c.text;
        EXPECT_EQ(ToDouble(c.text), c.d) << c.text;
    }
}

// Returns the fetch's task so a caller can check how it ended. Activation follows at once without
// waiting for that task, which relies on ServicesWorld having set the services to answer inline.
Task<Unit> FetchAndActivate(ServicesWorld& w, RemoteConfig& rc) {
    auto fetch = rc.FetchAsync(12h);
    rc.ActivateAsync();
    w.world->Step(1);
    return fetch;
}

TEST(RemoteConfigSandbox, ValuesFallBackFromRemoteToDefaultToStatic) {
    TempDir dir("rc-values");
    dir.Write("remote.json", R"({"flag": "on", "count": 12, "ratio": 0.25, "bad": "soon"})");
    ServicesWorld w;
    // The setting names the file that stands for the published values, so it has to be in place
    // before the fetch.
    w.world->settings().SetString("sandbox.remoteconfig.file", dir.File("remote.json"));
    auto rc = w.services->remoteConfig();
    ConfigDefaults d;
    d.Set("bad", int32_t{3});
    d.Set("only_default", "text");
    rc->SetDefaultsAsync(d);
    EXPECT_TRUE(FetchAndActivate(w, *rc).IsCompletedSuccessfully());
    EXPECT_TRUE(rc->GetBoolean("flag"));
    EXPECT_EQ(rc->GetLong("count"), 12);
    EXPECT_DOUBLE_EQ(rc->GetDouble("ratio"), 0.25);
    EXPECT_EQ(rc->GetString("only_default"), "text");
    EXPECT_EQ(rc->GetValue("missing").source, ValueSource::Static);
    EXPECT_EQ(rc->GetLong("missing"), 0);
    // The remote value "soon" is no whole number, so the default 3 answers instead. The value is
    // read twice so that the count below can show the error is logged once and not on each read.
    EXPECT_EQ(rc->GetLong("bad"), 3);
    EXPECT_EQ(rc->GetLong("bad"), 3);
    size_t errors = 0;
    for (const auto& l : w.world->console().Lines()) errors += l.text.find("'bad' is not a whole number") != std::string::npos;
    EXPECT_EQ(errors, 1u);
}

TEST(RemoteConfigSandbox, PublishedFileThatIsNotJsonFailsTheFetchAndKeepsTheOldValues) {
    TempDir dir("rc-bad");
    dir.Write("remote.json", R"({"count": 5})");
    ServicesWorld w;
    w.world->settings().SetString("sandbox.remoteconfig.file", dir.File("remote.json"));
    auto* rc = w.services->remoteConfigSandbox();
    // Puts count 5 in force first, so that the failed fetches below have an old value to keep.
    FetchAndActivate(w, *rc);
    // Not JSON at all, and a value nested so deep that turning it into text took the stack.
    for (const std::string& bad : {std::string("{ not json"),
                                   "{\"deep\":" + std::string(100000, '[') + std::string(100000, ']') + "}"}) {
        dir.Write("remote.json", bad);
        // The clock stands still here, so the last good fetch is still fresh under the 12 hour
        // limit; without this the changed file would not be read.
        rc->ClearFetchCache();
        auto fetch = FetchAndActivate(w, *rc);
        EXPECT_TRUE(fetch.IsFaulted());
        EXPECT_NE(fetch.Exception().find("is not JSON"), std::string::npos) << fetch.Exception();
        EXPECT_EQ(rc->GetLong("count"), 5);
    }
    EXPECT_TRUE(w.world->console().Contains("Remote Config: published values file"));
}

TEST(RemoteConfigSandbox, FetchCacheSurvivesARestartAndExpiresAfterTwelveHours) {
    TempDir dir("rc-cache");
    dir.Write("remote.json", R"({"count": 1})");
    // One call is one run of the program on the same settings file. Each run has a new clock, so
    // the shift counts from the clock's start and does not add to earlier shifts. The pair is
    // count before and after fetching.
    auto run = [&](int64_t clockShiftHours, const char* published) {
        dir.Write("remote.json", published);
        ServicesWorld w(dir.File("settings.db"));
        w.clock->Advance(std::chrono::hours(clockShiftHours));
        w.world->settings().SetString("sandbox.remoteconfig.file", dir.File("remote.json"));
        auto rc = w.services->remoteConfig();
        int64_t before = rc->GetLong("count");  // activated values persist too
        FetchAndActivate(w, *rc);
        return std::make_pair(before, rc->GetLong("count"));
    };
    // The first run fetches at hour 0. At hour 11 the cache is still good, so 2 is not seen. At
    // hour 13 it is too old, so 3 is read and the cache now dates from hour 13.
    EXPECT_EQ(run(0, R"({"count": 1})"), std::make_pair(int64_t{0}, int64_t{1}));
    EXPECT_EQ(run(11, R"({"count": 2})"), std::make_pair(int64_t{1}, int64_t{1}));
    EXPECT_EQ(run(13, R"({"count": 3})"), std::make_pair(int64_t{1}, int64_t{3}));
    // A clock behind the last fetch (set back, or a run driven by requests ran ahead) serves the cache.
    EXPECT_EQ(run(12, R"({"count": 4})"), std::make_pair(int64_t{3}, int64_t{3}));
}

TEST(RemoteConfigSandbox, ForcedOutcomes) {
    ServicesWorld w;
    auto* rc = w.services->remoteConfigSandbox();
    rc->SetFetchOutcome("cancel");
    // The tasks are checked without stepping the world, since inline services have finished them
    // by the time they are returned.
    EXPECT_TRUE(rc->FetchAsync(12h).IsCanceled());
    rc->SetFetchOutcome("fail");
    EXPECT_TRUE(rc->FetchAsync(12h).IsFaulted());
    rc->SetActivateOutcome("fail");
    EXPECT_TRUE(rc->ActivateAsync().IsFaulted());
    // A word that is not a known outcome throws instead of being ignored.
    EXPECT_THROW(rc->SetFetchOutcome("maybe"), std::invalid_argument);
}

}  // namespace
}  // namespace sky::sdk::test
