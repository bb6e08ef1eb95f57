/*
 * Follows the remote values along their chain: consent, Firebase start, fetch, activation, copying
 * into the Vantora fields, and finally the start of one open-ad manager, marked by its
 * `CallFromFirebase_StartOpenAdFuntionality` flag. A test prepares the sandboxes, adds a Vantora
 * and runs enough frames for the chain to finish or stop at the chosen failure. Later tests move
 * the callbacks to service threads, where frames and the worker have to take turns. The last one
 * runs the chain twice over one settings file.
 */
#include "VantoraFixture.h"

#include "monetisation/remote/SetFirebaseDefaults.h"

#include <fstream>
#include <thread>

namespace vantora::test {
namespace {

using namespace std::chrono_literals;

// Returns a fresh, empty directory. The process id keeps test processes running at the same time
// apart, and an old directory is removed first because leftover settings would change the session
// count and the cached values.
std::string TempDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("vantora-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

class RemoteValues : public VantoraTest {
protected:
    // `configure` runs after the two switches are set, so a test can undo them, as the one without
    // remote values does. Six frames are enough for the whole chain when callbacks do not use a
    // service thread.
    Vantora& Run(std::function<void(Vantora&)> configure = nullptr, int frames = 6) {
        Vantora& v = AddVantora([&](Vantora& v) {
            v.EnableLogs = true;
            v.GetValuesFromFirebase = true;
            if (configure) configure(v);
        });
        Frames(frames);
        return v;
    }
};

TEST_F(RemoteValues, WithoutPublishedValuesTheRegisteredDefaultsApply) {
    Vantora& v = Run();
    EXPECT_TRUE(v.isOpenAdsAdmob);
    EXPECT_TRUE(v.EnableForceUpdate);
    // The start code sets this switch and the test mode to true, so finding them false proves that
    // the registered defaults were applied over the start values.
    EXPECT_FALSE(v.EnableNoInternetCheck);
    EXPECT_FLOAT_EQ(v.maxWaitToShowOpenAd, 7.0f);
    EXPECT_EQ(v.UserReviewLevelNo, 2);
    EXPECT_FALSE(v.isTestModeEnabled);
    // `isOpenAdsAdmob` decides which manager is started. It is true by default here, so only the
    // AdMob one gets the signal.
    EXPECT_TRUE(admobOpen.CallFromFirebase_StartOpenAdFuntionality.load());
    EXPECT_FALSE(maxOpen.CallFromFirebase_StartOpenAdFuntionality.load());
    EXPECT_TRUE(world->console().Contains("Vantora: FirebaseFetchData:Complete: EnableLogs:True TestMode:False MoreBanner: False"));
    EXPECT_TRUE(world->console().Contains(" maxWaitToShowOpenAd:7 EnableReview:False UserReviewLevelNo:2 "));
}

TEST_F(RemoteValues, TestModeReplacesTheFiveAdmobIdsOnly) {
    // The second value is unrelated to the ids: it sends the start signal to the MAX manager,
    // checked at the end.
    services->remoteConfigSandbox()->Publish(nlohmann::json{{"SDKTestMode", true}, {"SDKisOpenAdsAdmob", false}});
    Vantora& v = Run([](Vantora& v) {
        // All five ids get the same marker, so one that was not replaced would stand out. The MAX
        // id has its own marker and must survive.
        v.AdmobBannerID = v.AdmobBigBannerID = v.AdmobOpenAdID = v.AdmobInterID = v.AdmobRVideoID = "mine";
        v.ApplovoinInterestitialUnitID = "max-inter";
    });
    EXPECT_EQ(v.AdmobBannerID, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(v.AdmobBigBannerID, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(v.AdmobOpenAdID, "ca-app-pub-3940256099942544/3419835294");
    EXPECT_EQ(v.AdmobInterID, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(v.AdmobRVideoID, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(v.ApplovoinInterestitialUnitID, "max-inter");
    EXPECT_TRUE(maxOpen.CallFromFirebase_StartOpenAdFuntionality.load());
}

TEST_F(RemoteValues, TimerAppliedLateOpensTheGateAtOnce) {
    services->remoteConfigSandbox()->Publish(nlohmann::json{{"SDK_adTimerInter", 30}});
    Vantora& v = AddVantora([](Vantora& v) { v.GetValuesFromFirebase = true; });
    Frames();                 // start: lastAdShownTime = now
    clock->Advance(10s);      // the values arrive 10 s later
    Frames(6);
    ASSERT_EQ(v.adTimerInter, 30);
    // The 40 s are the 10 s waited plus the 30 s of the timer itself, so the gate is open although
    // no ad has been shown. After a real close only the waited time counts, and 30 is not more
    // than 30.
    EXPECT_TRUE(v.canShowInterBecauseOfTimeCheck());  // 40 s measured
    v.lastAdShownTime = clock->Now();  // an interstitial closes
    clock->Advance(30s);
    EXPECT_FALSE(v.canShowInterBecauseOfTimeCheck());
}

TEST_F(RemoteValues, WrongTypedOrUnreadablePublishedValues) {
    services->remoteConfigSandbox()->Publish(nlohmann::json{{"SDK_adTimerInter", "soon"}, {"SDKisBannerAdmob", "maybe"}});
    Vantora& v = Run();
    // Text that is not a whole number ends up as 0 with a console message. The bad value does not
    // break the chain, as the started open-ad manager shows.
    EXPECT_EQ(v.adTimerInter, 0);
    EXPECT_TRUE(v.isBannerAdmob);
    EXPECT_TRUE(world->console().Contains("value 'soon' of key 'SDK_adTimerInter' is not a whole number"));
    EXPECT_TRUE(admobOpen.CallFromFirebase_StartOpenAdFuntionality.load());
}

TEST_F(RemoteValues, FailedFetchStillAppliesDefaultsAndStartsTheAds) {
    services->remoteConfigSandbox()->SetFetchOutcome("fail");
    Vantora& v = Run();
    // The start value is false, so true here means that activation and copying still took place
    // after the failed fetch and delivered the registered defaults.
    EXPECT_TRUE(v.isOpenAdsAdmob);
    EXPECT_TRUE(admobOpen.CallFromFirebase_StartOpenAdFuntionality.load());
}

TEST_F(RemoteValues, ActivationFailureEndsTheChain) {
    services->remoteConfigSandbox()->SetActivateOutcome("fail");
    Vantora& v = Run();
    EXPECT_FALSE(v.isOpenAdsAdmob);  // still the start value
    EXPECT_FALSE(admobOpen.CallFromFirebase_StartOpenAdFuntionality.load());
    EXPECT_FALSE(maxOpen.CallFromFirebase_StartOpenAdFuntionality.load());
    // Firebase itself counts as usable; only the steps after activation are missing, so the fields
    // keep their start values and neither open-ad manager is signalled.
    EXPECT_TRUE(firebase()._FirebaseOkToUse);
}

TEST_F(RemoteValues, WithoutGetValuesFromFirebaseNoFetchAndNoAds) {
    // Firebase still starts with this switch off, but the fetch is skipped, and with it the signal
    // to the open-ad managers that ends the chain.
    Vantora& v = Run([](Vantora& v) { v.GetValuesFromFirebase = false; });
    EXPECT_TRUE(firebase()._FirebaseOkToUse);
    EXPECT_FALSE(v.isOpenAdsAdmob);
    EXPECT_FALSE(admobOpen.CallFromFirebase_StartOpenAdFuntionality.load() || maxOpen.CallFromFirebase_StartOpenAdFuntionality.load());
}

TEST_F(RemoteValues, GettersBeforeAndAfterReadiness) {
    // The unanswered form keeps Firebase from getting ready, so the first half of the test sees
    // the getters hand back the caller's fallback without logging a read.
    services->consentSandbox()->SetBehaviour({"wait", true, "", ""});
    Vantora& v = AddVantora([](Vantora& v) { v.EnableLogs = true; v.GetValuesFromFirebase = true; });
    Frames();
    world->console().Clear();
    EXPECT_EQ(v.getValueString("Nothing", "given"), "given");
    EXPECT_EQ(v.getRemoteLong("SDK_adTimerInter", 99), 99);
    EXPECT_FALSE(world->console().Contains("Getting Remote Value"));
    services->consentSandbox()->AnswerForm("accept");
    Frames(6);
    EXPECT_EQ(v.getValueString("Nothing", "given"), "");
    // Once ready, the registered default 7 wins over the caller's 99.
    EXPECT_EQ(v.getRemoteLong("SDKmaxWaitToShowOpenAd", 99), 7);
    EXPECT_TRUE(Logged("Vantora: Getting Remote Value for Key: SDKmaxWaitToShowOpenAd Value:7"));
    EXPECT_TRUE(Logged("Vantora: Getting Remote Value for Key: Nothing Value:given"));
}

TEST_F(RemoteValues, SessionRule) {
    firebase().SDKSessionNumberToShowOpenAdFrom = 3;
    firebase().SDKsessionNumber = 3;
    // The limit is inclusive: session 3 of a required 3 may show open ads, session 2 may not.
    EXPECT_TRUE(firebase().shouldShowOpenAdsBasedOnSessionNo());
    firebase().SDKsessionNumber = 2;
    EXPECT_FALSE(firebase().shouldShowOpenAdsBasedOnSessionNo());
}

TEST_F(RemoteValues, RevenueEventOnlyWhenReadyWhateverTheSwitch) {
    // Refused before Firebase is ready. The single event found later shows that this call was not
    // queued and sent afterwards.
    EXPECT_FALSE(firebase().logAdRevenueEvent("AppLovin Exchange", "unit", "INTER", 0.01));
    Vantora& v = Run();
    v.enableFirebaseLogs = false;
    EXPECT_TRUE(firebase().logAdRevenueEvent("AppLovin Exchange", "unit", "INTER", 0.01));
    auto e = services->analyticsSandbox()->Events(std::string("ad_impression"));
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(e[0].parameters.size(), 6u);
    // The parameters are checked by position, so reordering them in the event breaks this test
    // even if the names stay the same.
    EXPECT_EQ(e[0].parameters[4].name, "value");
    EXPECT_DOUBLE_EQ(std::get<double>(e[0].parameters[4].value), 0.01);
    EXPECT_EQ(std::get<std::string>(e[0].parameters[5].value), "USD");
}

TEST_F(RemoteValues, GameDefaultsHookAddsItsKeys) {
    Vantora& v = AddVantora([](Vantora& v) { v.GetValuesFromFirebase = true; });
    // Created before any frame runs, so that the hook can add its keys before the defaults are
    // used.
    world->CreateGameObject("Defaults").AddComponent<SetFirebaseDefaults>();
    Frames(6);
    (void)v;
    EXPECT_TRUE(Logged("customRemote"));
    EXPECT_TRUE(Logged("fetchRemoteValues"));
    auto defaults = services->remoteConfigSandbox()->defaultValues();
    EXPECT_EQ(defaults.at("Var`"), "1");
    EXPECT_EQ(defaults.at("Var3"), "4");
    // An exact total: adding or removing any default means changing this number too.
    EXPECT_EQ(firebase().defaults.size(), 24u);
}

TEST_F(RemoteValues, ConsentOutcomes) {
    struct Case {
        sky::sdk::ConsentSandbox::Behaviour behaviour;
        bool firebaseStarts;
    };
    // A dismissed form holds Firebase back only if the second field is true and neither error text
    // is set. An error at either step lets the start go on, so a consent failure does not block
    // the application.
    const Case cases[] = {
        {{"accept", true, "", ""}, true},
        {{"dismiss", true, "", ""}, false},
        {{"dismiss", false, "", ""}, true},
        {{"dismiss", true, "offline", ""}, true},
        {{"dismiss", true, "", "form broke"}, true},
    };
    for (const auto& c : cases) {
        // Every case needs a fresh set-up. Otherwise Firebase, started by the first case, would
        // still count as initialised in the second, which expects that it is not.
        Build(":memory:");
        services->consentSandbox()->SetBehaviour(c.behaviour);
        AddVantora();
        Frames(2);
        EXPECT_EQ(firebase().initializeCalled(), c.firebaseStarts) << c.behaviour.answer << c.behaviour.updateError;
    }
    EXPECT_TRUE(world->console().Contains("form broke"));
}

// Dependency failure: the notice arrives on the service thread, and only the next frame hands
// over to the open-ad manager and the network check.
TEST_F(RemoteValues, DependencyFailureFromTheServiceThread) {
    services->SetDefaultThreading(sky::sdk::Threading::Worker);
    services->firebaseSandbox()->SetDependencyStatus(sky::sdk::DependencyStatus::UnavailableMissing);
    services->firebaseSandbox()->SetThreading(sky::sdk::Threading::Worker);
    Vantora& v = AddVantora([](Vantora& v) { v.GetValuesFromFirebase = true; v.EnableLogs = true; });
    // Each pass runs a frame for the main-thread work and then drains the worker, because the
    // chain goes back and forth between them. The limit of 200 makes a broken chain fail the check
    // below instead of hanging.
    for (int i = 0; i < 200 && !maxOpen.CallFromFirebase_StartOpenAdFuntionality.load(); ++i) {
        Frames();
        services->worker().Drain();
    }
    // No remote values were applied, so `isOpenAdsAdmob` still has its start value false and the
    // MAX manager is the one signalled.
    EXPECT_TRUE(maxOpen.CallFromFirebase_StartOpenAdFuntionality.load());
    EXPECT_FALSE(v.GetValuesFromFirebase);
    EXPECT_FALSE(firebase()._FirebaseOkToUse);
    EXPECT_TRUE(world->console().Contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_TRUE(Logged("Vantora: Checking Network Aavailability."));
}

TEST_F(RemoteValues, WholeChainOnServiceThreads) {
    services->SetDefaultThreading(sky::sdk::Threading::Worker);
    auto* consent = services->consentSandbox();
    consent->SetThreading(sky::sdk::Threading::Worker);
    services->firebaseSandbox()->SetThreading(sky::sdk::Threading::Worker);
    services->remoteConfigSandbox()->SetThreading(sky::sdk::Threading::Worker);
    AddVantora([](Vantora& v) { v.GetValuesFromFirebase = true; });
    for (int i = 0; i < 300 && !admobOpen.CallFromFirebase_StartOpenAdFuntionality.load(); ++i) {
        Frames();
        services->worker().Drain();
    }
    EXPECT_TRUE(admobOpen.CallFromFirebase_StartOpenAdFuntionality.load());
    // The session is counted once, even though the steps around it ran on another thread.
    EXPECT_EQ(firebase().SDKsessionNumber, 1);
}

class TwoRuns : public ::testing::Test {};

TEST_F(TwoRuns, SessionCountAndFetchCacheSurviveARestart) {
    std::string dir = TempDir("runs");
    std::string settings = dir + "/settings.db";
    auto run = [&](int publishedTimer) {
        // A local fixture gives each run its own world and services, destroyed when the lambda
        // returns, so only the settings file links the runs. The empty `TestBody` is required
        // because GoogleTest declares it pure virtual.
        struct Fixture : VantoraTest {
            explicit Fixture(std::string p) : VantoraTest(std::move(p)) {}
            void TestBody() override {}
        } f(settings);
        f.services->remoteConfigSandbox()->Publish(nlohmann::json{{"SDK_adTimerInter", publishedTimer}});
        Vantora& v = f.AddVantora([](Vantora& v) { v.GetValuesFromFirebase = true; });
        f.Frames(6);
        // The pair holds copies of both numbers, since `f` and the Vantora in its world are gone
        // once the lambda returns.
        return std::make_pair(f.firebase().SDKsessionNumber, v.adTimerInter);
    };
    EXPECT_EQ(run(5), std::make_pair(1, 5));
    // Within 12 hours the cached values stay, although newer ones are published.
    EXPECT_EQ(run(9), std::make_pair(2, 5));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantora::test
