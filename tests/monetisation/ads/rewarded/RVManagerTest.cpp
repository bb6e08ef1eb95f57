#include "ads/AdsFixture.h"

namespace vantora::test {
namespace {

// A reward pays the video that earned it, at most once, and never a later one: video 1 is
// watched to its end and closed, video 2 starts `nextAfter` real seconds later and is closed
// early. With the reward after the close (3 s late), video 2 may already be on screen when
// video 1's reward arrives.
struct RewardCase {
    bool admob;
    sky::sdk::RewardOrder order;
    float nextAfter;
};

class Rewarded : public AdsTest, public ::testing::WithParamInterface<RewardCase> {
protected:
    void SetUp() override {
        bool admob = GetParam().admob;
        AddLibrary([admob](Vantora& lib) { lib.areRewardedAdmob = admob; });
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
        StartReady();
        Seconds(2);
        auto d = core->display();
        d.rewardOrder = GetParam().order;
        d.rewardDelaySeconds = 3;
        d.autoClose = false;
        core->SetDisplay(d);
    }
    // Shows a video, lets it play `playSeconds`, closes it, and waits `after` seconds.
    void Watch(int& paid, float playSeconds, float after) {
        v->showRewardedVideoAds([&paid] { ++paid; }, "", nullptr);
        ASSERT_TRUE(core->fullScreen().has_value());
        Seconds(playSeconds);
        core->CloseFullScreen();
        Seconds(after);
    }
};

TEST_P(Rewarded, PaysTheWatchedVideoOnceAndNeverTheSkippedOne) {
    int first = 0, second = 0;
    Watch(first, 11, GetParam().nextAfter);
    Watch(second, 1, 6);  // closed early: no reward from the network, none from an earlier video
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(core->counters().rewards, 1);
    EXPECT_FALSE(rv->rewardedVideoAdisCompleted);
}

INSTANTIATE_TEST_SUITE_P(
    NetworkOrderAndNextVideo, Rewarded,
    ::testing::ValuesIn([] {
        std::vector<RewardCase> cases;
        for (bool admob : {true, false})
            for (auto order : {sky::sdk::RewardOrder::BeforeClose, sky::sdk::RewardOrder::AfterClose})
                for (float nextAfter : {1.25f, 4.5f}) cases.push_back({admob, order, nextAfter});
        return cases;
    }()),
    [](const auto& info) {
        return std::string(info.param.admob ? "AdMob" : "Max") + sky::sdk::RewardOrderName(info.param.order) +
               (info.param.nextAfter < 1.5f ? "NextSoon" : "NextLater");
    });

// A remote switch after the manager started: the network that serves rewarded videos after
// the fetch pays, once.
class RewardedSwitchedLater : public AdsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        bool admobAtStart = GetParam();
        AddLibrary([admobAtStart](Vantora& lib) { lib.areRewardedAdmob = admobAtStart; });
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
        v->areRewardedAdmob = !admobAtStart;  // the remote values arrive after the manager started
        StartReady();
        Seconds(2);
    }
};

TEST_P(RewardedSwitchedLater, TheServingNetworkPaysOnce) {
    bool maxNow = GetParam();
    int paid = 0;
    v->showRewardedVideoAds([&] { ++paid; }, "", nullptr);
    ASSERT_TRUE(core->fullScreen().has_value());
    EXPECT_EQ(core->fullScreen()->network, maxNow ? AdNetwork::Max : AdNetwork::AdMob);
    Seconds(12);  // watched to the end; the sandbox closes it itself headless
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Events("ad_impression"), maxNow ? 1u : 0u);
    EXPECT_FALSE(v->AdShowingAtTheMoment);
    Seconds(2);
    EXPECT_TRUE(v->isRewardedVideoAvailable()) << "the close loaded the next video";
}

INSTANTIATE_TEST_SUITE_P(BothDirections, RewardedSwitchedLater, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AdmobToMax" : "MaxToAdmob"); });

class RewardedAdmob : public AdsTest {
protected:
    void SetUp() override {
        AddLibrary();
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
        StartReady();
        Seconds(2);
    }
};

TEST_F(RewardedAdmob, CompletionReachesTheCallerOnTheFrameAfterTheClose) {
    int paid = 0;
    v->showRewardedVideoAds([&] { ++paid; }, "DoubleCoins", nullptr);
    EXPECT_EQ(Events("DoubleCoins"), 1u);
    Seconds(11);  // watched to the end; the sandbox closes it itself headless
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(v->pauseOpenAds);
}

TEST_F(RewardedAdmob, SkippedVideoLogsAndKeepsTheCallbackUntilTheNextShow) {
    auto d = core->display();
    d.autoClose = false;
    core->SetDisplay(d);
    int paid = 0;
    v->showRewardedVideoAds([&] { ++paid; }, "", nullptr);
    Seconds(1);
    core->CloseFullScreen();
    Frames(2);
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(Logged("Rewarded Video Ad is not completed or callback is Null."));
    EXPECT_TRUE(rv->rewardedVideoAdCallbackAction != nullptr);
}

TEST_F(RewardedAdmob, NoVideoReadyCallsTheFailureAtOnceAndLoads) {
    rv->rewardedVideoAd.reset();
    int failed = 0, paid = 0;
    int loads = core->counters().loads;
    v->showRewardedVideoAds([&] { ++paid; }, "", [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Events("SDK_RewardedVideoShowRequested"), 1u);
    Seconds(2);
    EXPECT_EQ(core->counters().loads, loads + 1);
    EXPECT_EQ(paid, 0);
}

TEST_F(RewardedAdmob, NotInitialisedCallsNeither) {
    v->AdsSDKInitialized = false;
    int calls = 0;
    v->showRewardedVideoAds([&] { ++calls; }, "", [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Logged("SDK is not Initialized. Make sure you have called init function."));
}

class RewardedMax : public AdsTest {
protected:
    void SetUp() override {
        AddLibrary([](Vantora& lib) { lib.areRewardedAdmob = false; });
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    }
};

TEST_F(RewardedMax, AvailabilityQueryAlwaysAsksForALoad) {
    StartReady();
    Seconds(2);
    int before = maxSandbox().loadRequests(AdFormat::Rewarded);
    EXPECT_TRUE(v->isRewardedVideoAvailable());
    EXPECT_EQ(maxSandbox().loadRequests(AdFormat::Rewarded), before + 1);
}

TEST_F(RewardedMax, RetriesBackOffLikeInterstitials) {
    SetFill(AdNetwork::Max, AdFormat::Rewarded, LoadOutcome::NetworkError);
    StartReady();
    std::vector<double> delays{rv->retryDelay};
    for (int i = 0; i < 6; ++i) {
        Seconds(static_cast<float>(rv->retryDelay) + 1.5f);
        delays.push_back(rv->retryDelay);
    }
    EXPECT_EQ(delays, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
}

}  // namespace
}  // namespace vantora::test
