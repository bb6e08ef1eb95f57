/*
 * Checks when an interstitial may be shown, who is called back after it closes and how the next
 * one is loaded. A request passes a UTC time gate, then needs a loaded ad; the close records the
 * time, runs the stored callback and starts another load. The networks differ: AdMob's notices
 * arrive on the next frame and its failed loads wait for a query, while MAX reports at once and
 * retries by itself with growing delays. The last fixture changes network between the managers'
 * start and the start of the ads.
 */
#include "ads/AdsFixture.h"

#include <chrono>

namespace vantora::test {
namespace {

class Interstitials : public AdsTest {
protected:
    void SetUp() override {
        AddLibrary([](Vantora& lib) { lib.areIntertitialsAdmob = true; });
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
        StartReady();
        Seconds(2);  // the first interstitial has loaded
    }
};

TEST_F(Interstitials, TimeGateNeedsStrictlyMoreThanAdTimerInter) {
    v->adTimerInter = 30;
    // Exactly 30 s is refused; one millisecond more, 30.001 s, passes.
    v->lastAdShownTime = clock->Now() - std::chrono::seconds(30);
    EXPECT_FALSE(v->ShowInterestitial(nullptr));
    EXPECT_TRUE(Logged("Cannot Show Ads because of time."));
    clock->AdvanceSeconds(0.001);
    EXPECT_TRUE(v->ShowInterestitial(nullptr));
    EXPECT_TRUE(core->fullScreen().has_value());
    EXPECT_TRUE(v->pauseOpenAds);
}

TEST_F(Interstitials, RefusedCallbackRunsOnTheNextFrameAfterTheShownAdCloses) {
    v->lastAdShownTime = clock->Now();
    int calls = 0;
    // The refusal still stores the callback. The later show passes nullptr and does not replace
    // it, so it runs when that ad closes.
    EXPECT_FALSE(v->ShowInterestitial([&] { ++calls; }));  // refused for time
    clock->AdvanceSeconds(1);
    ASSERT_TRUE(v->ShowInterestitial(nullptr));
    Frames();
    EXPECT_TRUE(v->AdShowingAtTheMoment);
    EXPECT_EQ(Events("SDK_InterestitialShown"), 1u);
    int loadsBefore = core->counters().loads;

    // Separates the time of the show from the time of the close, so the comparison in the wrapper
    // can hold only if the close itself recorded the time.
    clock->AdvanceSeconds(5);
    bool closedSeenFirst = false;
    // The capture takes the stored callback before the assignment replaces it, so the wrapper can
    // look at the state first and then run the original.
    inter->InterAdClosedCallBack = [&, kept = inter->InterAdClosedCallBack] {
        // By now the close has recorded the time and started the next load.
        closedSeenFirst = !v->AdShowingAtTheMoment && v->lastAdShownTime == clock->Now();
        kept();
    };
    core->CloseFullScreen();  // AdMob raises its events on the main thread: the next frame
    EXPECT_EQ(calls, 0);
    Frames();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(closedSeenFirst);
    // Cleared after running, so a later close cannot call it a second time.
    EXPECT_TRUE(inter->InterAdClosedCallBack == nullptr);
    Seconds(2);
    EXPECT_GT(core->counters().loads, loadsBefore) << "a close loads the next interstitial";
    EXPECT_TRUE(inter->isInterestitialReadyToShow());
}

TEST_F(Interstitials, FailedAdmobLoadIsRetriedOnlyByTheNextQuery) {
    SetFill(AdNetwork::AdMob, AdFormat::Interstitial, LoadOutcome::NoFill);
    // Drops the interstitial that SetUp loaded; otherwise the manager would still have one to
    // show.
    inter->AdmobInterestitialAd.reset();
    inter->loadInterestitials();
    Seconds(2);
    EXPECT_TRUE(Logged("AdmobInterHandleFailedToReceiveAd event received with message: No fill."));
    EXPECT_EQ(Events("SDK_InterFailtoLoad"), 1u);
    int loads = core->counters().loads;
    Seconds(5);
    EXPECT_EQ(core->counters().loads, loads) << "no automatic retry on AdMob";
    // The query answers false and also starts a load, which is the one extra request counted
    // below; it fails too, as the fill is still NoFill.
    EXPECT_FALSE(inter->isInterestitialReadyToShow());
    Seconds(2);
    EXPECT_EQ(core->counters().loads, loads + 1);
}

TEST_F(Interstitials, NothingReadyRefusesAndLoads) {
    inter->AdmobInterestitialAd.reset();
    // Gets past the time gate, so the refusal comes from the missing ad.
    clock->AdvanceSeconds(1);
    EXPECT_FALSE(v->ShowInterestitial(nullptr));
    EXPECT_TRUE(Logged("Inter Ad Failed to Show."));
    EXPECT_EQ(Events("SDK_InterShowRequested"), 1u);
}

// Leaves out StartReady, so a test can set the fill before the first load.
class MaxInterstitials : public AdsTest {
protected:
    void SetUp() override {
        AddLibrary([](Vantora& lib) { lib.areIntertitialsAdmob = false; });
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    }
};

TEST_F(MaxInterstitials, RetriesBackOffOnGameTimeUpTo64Seconds) {
    SetFill(AdNetwork::Max, AdFormat::Interstitial, LoadOutcome::NoFill);
    StartReady();  // the start-up load fails at once: first retry scheduled
    std::vector<double> delays{inter->retryDelay};
    for (int i = 0; i < 6; ++i) {
        // Long enough for the pending retry to fire and fail, but too short for the one after it,
        // so each pass adds one failure. The delay doubles from 2 to 64 and then stays there: the
        // seventh failure would otherwise give 128.
        Seconds(static_cast<float>(inter->retryDelay) + 1.5f);
        delays.push_back(inter->retryDelay);
    }
    EXPECT_EQ(delays, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
    EXPECT_TRUE(Logged("InterHandleFailedToReceiveAd event received with message: No Fill"));

    // A success in between does not shorten later delays; game time drives the retry.
    Behaviour(AdNetwork::Max).format(AdFormat::Interstitial).next = {LoadOutcome::Fill};
    Apply(AdNetwork::Max);
    // Drops the pending retry, so the load below is the only one under way.
    inter->CancelInvoke();
    inter->loadInterestitials();
    Seconds(1.5f);
    EXPECT_TRUE(inter->isInterestitialReadyToShow());
    // One failure at the start and six in the loop; the successful load does not reset the count.
    EXPECT_EQ(inter->retryAttempt, 7);
}

TEST_F(MaxInterstitials, HiddenNoticeCallsTheCallbackAtOnceAndRevenueIsLogged) {
    StartReady();
    Seconds(2);
    clock->AdvanceSeconds(1);
    int calls = 0;
    ASSERT_TRUE(v->ShowInterestitial([&] { ++calls; }));
    EXPECT_EQ(Events("ad_impression"), 1u);
    EXPECT_TRUE(Logged("OnAdRevenuePaidEvent done"));
    core->CloseFullScreen();
    // Checked without stepping a frame, unlike the AdMob case above.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(maxSandbox().loadRequests(AdFormat::Interstitial), 2) << "the close loads the next one";
}

// A remote switch after the manager started: the network that serves interstitials after the
// fetch reloads, calls back and records the impression, each once.
class InterstitialsSwitchedLater : public AdsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        bool admobAtStart = GetParam();
        AddLibrary([admobAtStart](Vantora& lib) { lib.areIntertitialsAdmob = admobAtStart; });
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
        // Must come after the managers have started and before the ads do, to leave the manager
        // set up for one network while the other serves.
        v->areIntertitialsAdmob = !admobAtStart;  // the remote values arrive after the manager started
        StartReady();
        Seconds(2);
    }
};

TEST_P(InterstitialsSwitchedLater, TheServingNetworksNoticesReachTheManagerOnce) {
    // The parameter names the network at the start; SetUp switched away from it, so true means MAX
    // serves now.
    bool maxNow = GetParam();
    clock->AdvanceSeconds(1);
    int calls = 0;
    ASSERT_TRUE(v->ShowInterestitial([&] { ++calls; }));
    EXPECT_EQ(core->fullScreen()->network, maxNow ? AdNetwork::Max : AdNetwork::AdMob);
    // AdMob's notices need a frame to arrive, so both directions get the same frames here and
    // after the close.
    Frames(2);
    EXPECT_TRUE(v->AdShowingAtTheMoment);
    core->CloseFullScreen();
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(v->AdShowingAtTheMoment);
    EXPECT_EQ(Events("SDK_InterestitialShown"), 1u);
    EXPECT_EQ(Events("ad_impression"), maxNow ? 1u : 0u);
    Seconds(2);
    EXPECT_TRUE(inter->isInterestitialReadyToShow()) << "the close loaded the next interstitial";
}

INSTANTIATE_TEST_SUITE_P(BothDirections, InterstitialsSwitchedLater, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AdmobToMax" : "MaxToAdmob"); });

}  // namespace
}  // namespace vantora::test
