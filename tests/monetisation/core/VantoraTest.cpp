/*
 * Drives a Vantora object inside a simulated world. The fixture adds the object, frames run its
 * start code, and each test then calls it directly and reads the outcome from its public fields,
 * the console lines or the ordered list `ads.calls`. Time moves in two separate ways: `clock`
 * feeds the interstitial gate, while `world->Run` advances game time for the open-ad pause. Tests
 * that compare routed ad calls run `initVantora` first and clear the list afterwards.
 */
#include "VantoraFixture.h"
#include "platform/sdk/QualityControl.h"

#include <thread>

namespace vantora::test {
namespace {

using namespace std::chrono_literals;

class VantoraCore : public VantoraTest {};

TEST_F(VantoraCore, StartValuesOverrideSceneValuesUntilRemoteValuesArrive) {
    // Consent waits, so nothing after the start values runs.
    services->consentSandbox()->SetBehaviour({"wait", true, "", ""});
    // Each switch gets the opposite of the value expected below, so the assertions pass only if
    // the start code overwrites what the scene had set.
    Vantora& v = AddVantora([](Vantora& v) {
        v.DoubleBannerAds = true;
        v.isOpenAdsAdmob = true;
        v.ShowMultipleOpenAds = true;
        v.isTestModeEnabled = false;
        v.EnableNoInternetCheck = false;
    });
    Frames(2);
    EXPECT_FALSE(v.DoubleBannerAds);
    EXPECT_FALSE(v.isOpenAdsAdmob);
    EXPECT_FALSE(v.ShowMultipleOpenAds);
    EXPECT_TRUE(v.isTestModeEnabled);
    EXPECT_TRUE(v.EnableNoInternetCheck);
    EXPECT_EQ(v.currentActiveSceneName, "Splash");
    EXPECT_EQ(world->application.sleepTimeout, sky::Application::NeverSleep);
    // The pending form shows that the consent step was reached and is holding; Firebase must not
    // be initialised before it is answered.
    EXPECT_TRUE(services->consentSandbox()->formPending());
    EXPECT_FALSE(firebase().initializeCalled());
}

TEST_F(VantoraCore, LoggingSwitchedOffPrintsItsLineOnce) {
    Vantora& v = AddVantora();
    world->console().Clear();
    v.log("first");
    v.log("second");
    EXPECT_EQ(Count("Vantora: All Logs are Disabled"), 1u);
    EXPECT_FALSE(world->console().Contains("first"));
    v.EnableLogs = true;
    v.log("third");
    EXPECT_TRUE(Logged("Vantora: third"));
    // Still one: the notice is not printed again after logging was switched on.
    EXPECT_EQ(Count("Vantora: All Logs are Disabled"), 1u);
}

TEST_F(VantoraCore, InterstitialTimeGateNeedsStrictlyMoreThanTheTimer) {
    Vantora& v = AddVantora([](Vantora& v) { v.EnableLogs = true; });
    Frames();
    v.adTimerInter = 30;
    v.lastAdShownTime = clock->Now();
    // Exactly 30 s after the last ad the gate is still closed, because 30 is not more than 30; one
    // millisecond later, at 30.001 s, it opens.
    clock->Advance(30s);
    EXPECT_FALSE(v.canShowInterBecauseOfTimeCheck());
    EXPECT_TRUE(Logged("Vantora: LastAdShow Time: 30/30"));
    clock->Advance(1ms);
    EXPECT_TRUE(v.canShowInterBecauseOfTimeCheck());
}

TEST_F(VantoraCore, OpenAdPauseLiftsFifteenGameSecondsAfterTheLastClose) {
    Vantora& v = AddVantora();
    Frames();
    v.pauseOpenAdsTemporarily();
    v.enableOpenAdsWhichWereTemporarilyPaused();
    world->Run(10.0f);
    v.enableOpenAdsWhichWereTemporarilyPaused();
    world->Run(10.0f);  // 20 s after the first close, 10 after the second
    EXPECT_TRUE(v.isOpenAdsPaused());
    // The second close restarts the wait, so the pause ends at 10 + 15 = 25 s. It still holds at
    // 20 s, where a wait counted from the first close would have ended at 15 s, and is gone at
    // 25.5 s.
    world->Run(5.5f);
    EXPECT_FALSE(v.isOpenAdsPaused());
}

TEST_F(VantoraCore, OpenAdPauseCountsGameTime) {
    Vantora& v = AddVantora();
    Frames();
    v.pauseOpenAdsTemporarily();
    v.enableOpenAdsWhichWereTemporarilyPaused();
    // At this scale the 20 s run adds only about 0.002 s of game time, far short of the 15 s wait.
    world->time.timeScale = 0.0001f;
    world->Run(20.0f);
    EXPECT_TRUE(v.isOpenAdsPaused());
}

TEST_F(VantoraCore, FocusGainWhilePausedLogsThePauseEvenBeforeTheSdks) {
    Vantora& v = AddVantora([](Vantora& v) { v.EnableLogs = true; });
    Frames();
    v.pauseOpenAds = true;
    world->SetApplicationFocus(false);
    world->SetApplicationFocus(true);
    EXPECT_TRUE(Logged("Vantora: Cannot Show Open Ads because they are Temporarily Disabled."));
    v.pauseOpenAds = false;
    // Set by hand, because `initVantora` was not called; with the pause gone too, the next focus
    // gain reaches the open-ad check.
    v.AdsSDKInitialized = true;
    world->SetApplicationFocus(false);
    EXPECT_TRUE(Logged("Vantora: The App is in Bckground"));
    world->SetApplicationFocus(true);
    // One entry only: the earlier focus gain, made during the pause, asked for no ad.
    EXPECT_EQ(ads.calls, std::vector<std::string>{"admobOpen.check"});
}

TEST_F(VantoraCore, RequestsBeforeInitAreRefused) {
    Vantora& v = AddVantora();
    Frames();
    bool called = false;
    EXPECT_FALSE(v.ShowInterestitial([&] { called = true; }));
    // All callbacks in this test set the same flag, so a refused request that ran any of them
    // would be noticed.
    v.showRewardedVideoAds([&] { called = true; }, "x", [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(ads.calls.empty());
}

TEST_F(VantoraCore, RoutesEachAdKindToItsNetwork) {
    Vantora& v = AddVantora();
    Frames();
    v.initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    ads.calls.clear();
    v.ShowBanner(sky::admob::AdSize::Banner(), sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    // The same banner request now goes to the other network, and the big banner call after it
    // follows this switch as well.
    v.isBannerAdmob = false;
    v.ShowBanner(sky::admob::AdSize::Banner(), sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    v.hideBigBanner();
    EXPECT_TRUE(v.ShowInterestitial(nullptr));
    v.showRewardedVideoAds(nullptr, "", nullptr);
    v.showRewardedVideoAds(nullptr, "Reward", nullptr);
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"admob.banner:Top", "max.banner:TopCenter", "max.hideBig", "inter.show",
                                                   "rv.show:<none>", "rv.show:Reward"}));
}

TEST_F(VantoraCore, OfflineRequestsAreDroppedAfterTheNetworkCheck) {
    Vantora& v = AddVantora();
    auto& dialog = world->CreateGameObject("NoInternet");
    dialog.SetActive(false);
    v.NoInternetDialog = &dialog;
    Frames();
    v.initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    // The network is cut only after initialisation, so the refusals below come from the check made
    // at each request and not from a missing init.
    services->reachabilitySandbox()->SetOverride(false);
    ads.calls.clear();
    bool called = false;
    EXPECT_FALSE(v.ShowInterestitial(nullptr));
    v.showRewardedVideoAds([&] { called = true; }, "", [&] { called = true; });
    v.ShowBanner(sky::admob::AdSize::Banner(), sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    v.showBigBanner(sky::admob::AdPosition::BottomRight, sky::max::AdViewPosition::BottomRight);
    // The big banner request is the one that does not stop at the network check; the simple
    // banner, interstitial and rewarded requests leave no entry.
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"admob.big:BottomRight"}));
    EXPECT_FALSE(called);
    EXPECT_TRUE(dialog.activeSelf());
}

TEST_F(VantoraCore, SecondInitRepeatsItsFirstPartOnly) {
    Vantora& v = AddVantora([](Vantora& v) { v.EnableLogs = true; });
    Frames();
    v.initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    EXPECT_TRUE(v.SDKInitCallSent);
    EXPECT_TRUE(Logged("Vantora: App Update is Disabled."));
    // Lets the second call in, while `SDKInitCallSent` stays true. That call takes over the
    // consent value and banner positions and prints the version, but does not reach the update
    // step again.
    v.initCallSent = false;
    world->console().Clear();
    v.initVantora(false, sky::admob::AdPosition::Bottom, sky::max::BannerPosition::BottomCenter, false);
    EXPECT_FALSE(v._Consent);
    EXPECT_EQ(admobBanners.CurrentSimpleBannerPosition, sky::admob::AdPosition::Bottom);
    EXPECT_EQ(maxBanners.CurrentSimpleBannerPosition, sky::max::BannerPosition::BottomCenter);
    EXPECT_TRUE(Logged("SDK VERSION: Vantoras_1_5"));
    EXPECT_FALSE(Logged("Vantora: App Update is Disabled."));
}

TEST_F(VantoraCore, QualityControlStartsOnlyWhenEnabled) {
    Vantora& v = AddVantora();
    Frames();
    // The counter is static and may already hold starts from other tests, so only the difference
    // is compared.
    int before = sky::sdk::QualityControl::startCalls();
    v.EnableQualityControl = true;
    v.initAdsSDKs();
    EXPECT_EQ(sky::sdk::QualityControl::startCalls(), before + 1);
    EXPECT_TRUE(Logged("QualityControl: create"));
}


}  // namespace
}  // namespace vantora::test
