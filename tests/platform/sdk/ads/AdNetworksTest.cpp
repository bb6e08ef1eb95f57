/*
 * Drives the AdMob and MAX ad interfaces against the ad sandbox and checks the notices a game
 * would get. A typical test loads an ad, runs the world long enough for the load to finish, then
 * shows, closes or ages the ad. The sandbox decides how loads end and how full-screen ads behave,
 * and a test changes it either directly or through AdsSandboxRequest. World time moves loads and
 * videos along, while the manual clock set on the services decides when ads expire.
 */
#include "platform/control/ControlConsole.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/SdkModule.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/ads/AdNetworks.h"
#include "platform/sdk/ads/AdsConsole.h"
#include "platform/sdk/ads/sandbox/AdMobSandbox.h"
#include "platform/sdk/ads/sandbox/AdSandbox.h"
#include "platform/sdk/ads/sandbox/MaxSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sky::sdk {
namespace {

class AdNetworksTest : public ::testing::Test {
protected:
    // Threading stays at its default here, because one test is about notices on the worker; the
    // others call Inline first.
    AdNetworksTest() {
        services = &Services::Of(world);
        clock = std::make_shared<ManualUtcClock>();
        services->SetClock(clock);
    }
    // Reads each network's behaviour, changes only the threading and writes it back, so the other
    // scripted settings survive. Without it callbacks may arrive on the worker, and the plain
    // variables that most tests capture would be shared between threads.
    void Inline() {
        for (AdNetwork n : {AdNetwork::AdMob, AdNetwork::Max}) {
            auto b = networks().sandbox().behaviour(n);
            b.threading = Threading::Inline;
            networks().sandbox().SetBehaviour(n, b);
        }
    }
    AdNetworks& networks() { return AdNetworks::Of(world); }
    World world;
    // Points into the world declared above it, which therefore has to be built first.
    Services* services = nullptr;
    std::shared_ptr<ManualUtcClock> clock;
};

TEST_F(AdNetworksTest, NoticesLeaveOnTheWorkerUntilTheMainThreadOptionIsSet) {
    auto admob = networks().admob();
    std::atomic<bool> done{false};
    std::thread::id where;
    admob->Initialize([&](admob::InitializationStatus) {
        where = std::this_thread::get_id();
        done = true;
    });
    world.Run(1);
    // Running the world alone does not wait for the worker. Draining it makes sure the notice is
    // in before done is read.
    services->worker().Drain();
    ASSERT_TRUE(done);
    EXPECT_NE(where, std::this_thread::get_id());

    admob->SetRaiseAdEventsOnMainThread(true);
    std::shared_ptr<admob::InterstitialAd> ad;
    // This callback runs inside world.Run on the test's own thread, so ad needs no atomic and no
    // drain.
    admob->LoadInterstitialAd("unit", {}, [&](auto a, auto) {
        where = std::this_thread::get_id();
        ad = a;
    });
    world.Run(1.5f);
    ASSERT_TRUE(ad);
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST_F(AdNetworksTest, AppOpenAdsExpireAfterFourHoursOnTheLibraryClock) {
    Inline();
    auto admob = networks().admob();
    std::shared_ptr<admob::AppOpenAd> ad;
    admob->LoadAppOpenAd("unit", {}, [&](auto a, auto) { ad = a; });
    networks().max()->LoadAppOpenAd("max-unit");
    world.Run(1.5f);
    ASSERT_TRUE(ad);
    // The two advances add up to exactly four hours. One second short of that the ads can still be
    // shown, and at four hours they cannot, so the limit itself already counts as expired.
    clock->Advance(std::chrono::hours(4) - std::chrono::seconds(1));
    EXPECT_TRUE(ad->CanShowAd());
    EXPECT_TRUE(networks().max()->IsAppOpenAdReady("max-unit"));
    clock->Advance(std::chrono::seconds(1));
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_FALSE(networks().max()->IsAppOpenAdReady("max-unit"));
}

TEST_F(AdNetworksTest, LoadErrorsCarryTheNetworksTexts) {
    Inline();
    std::vector<std::string> admobErrors, maxErrors;
    // MAX reports through one event per ad format, whichever unit failed, while AdMob answers
    // through the callback given to each load.
    networks().max()->Interstitial.OnAdLoadFailedEvent.Add([&](std::string, max::ErrorInfo e) { maxErrors.push_back(e.Message); });
    auto b = networks().sandbox().behaviour(AdNetwork::AdMob);
    // Scripted outcomes are used up one per load. The three loads below therefore give no fill,
    // then a network error, and then the normal fill.
    b.format(AdFormat::Interstitial).next = {LoadOutcome::NoFill, LoadOutcome::NetworkError};
    networks().sandbox().SetBehaviour(AdNetwork::AdMob, b);
    auto record = [&](auto, std::optional<admob::LoadAdError> e) { admobErrors.push_back(e ? e->message : "ok"); };
    for (int i = 0; i < 3; ++i) networks().admob()->LoadInterstitialAd("unit", {}, record);
    // The script is used up by now, so this failure comes from the empty unit ID alone.
    networks().admob()->LoadInterstitialAd("", {}, record);
    networks().max()->LoadInterstitial("");
    world.Run(1.5f);
    EXPECT_EQ(admobErrors, (std::vector<std::string>{"No fill.", "Network error.", "ok",
                                                      "Invalid request: the ad unit ID is not valid."}));
    EXPECT_EQ(maxErrors, (std::vector<std::string>{"Invalid ad unit id"}));
}

TEST_F(AdNetworksTest, ConsoleStepsTheSandboxAndRefusesBadRequestsWhole) {
    Inline();
    nlohmann::json answer;
    // "colour" is not a known field, so the whole request is refused; the next check shows that
    // the valid "fill" beside it was not applied.
    EXPECT_THROW(AdsSandboxRequest(world, {{"network", "max"}, {"fill", "nofill"}, {"colour", 1}}, answer), ControlError);
    EXPECT_EQ(networks().sandbox().behaviour(AdNetwork::Max).format(AdFormat::Rewarded).fill, LoadOutcome::Fill);
    EXPECT_THROW(AdsSandboxRequest(world, {{"close", true}}, answer), ControlError) << "nothing on screen";

    // Scripts one failed load, puts the reward after the close, and keeps the ad on screen until a
    // request closes it.
    AdsSandboxRequest(world, {{"network", "max"}, {"format", "rewarded"}, {"next", {"nofill"}}, {"rewardOrder", "afterClose"},
                              {"autoClose", false}},
                      answer);
    EXPECT_EQ(answer["networks"]["max"]["formats"]["rewarded"]["next"][0], "nofill");
    EXPECT_EQ(answer["rewardOrder"], "afterClose");

    auto max = networks().max();
    std::vector<std::string> notices;
    max->Rewarded.OnAdHiddenEvent.Add([&](std::string, max::AdInfo) { notices.push_back("hidden"); });
    max->Rewarded.OnAdReceivedRewardEvent.Add([&](std::string, max::Reward, max::AdInfo) { notices.push_back("reward"); });
    max->Rewarded.OnAdClickedEvent.Add([&](std::string, max::AdInfo) { notices.push_back("click"); });
    max->LoadRewardedAd("rv");
    world.Run(1.5f);
    EXPECT_FALSE(max->IsRewardedAdReady("rv")) << "the scripted no-fill";
    // The single scripted failure was spent on the first load, so this one fills.
    max->LoadRewardedAd("rv");
    world.Run(1.5f);
    ASSERT_TRUE(max->IsRewardedAdReady("rv"));
    max->ShowRewardedAd("rv");
    // Long enough for the reward to be earned and the close control to show. With autoClose off
    // the ad is still up for the click.
    world.Run(11);
    AdsSandboxRequest(world, {{"click", true}}, answer);
    EXPECT_EQ(answer["fullScreen"]["format"], "rewarded");
    EXPECT_EQ(answer["fullScreen"]["closeVisible"], true);
    AdsSandboxRequest(world, {{"close", true}}, answer);
    // Gives the reward time to follow the close. Normal order would not prove the setting, so the
    // whole list is compared, with "hidden" ahead of "reward".
    world.Run(0.5f);
    EXPECT_EQ(notices, (std::vector<std::string>{"click", "hidden", "reward"}));
    EXPECT_TRUE(answer["fullScreen"].is_null());
}

TEST_F(AdNetworksTest, RewardOnlyForAVideoWatchedToTheEnd) {
    Inline();
    auto admob = networks().admob();
    std::shared_ptr<admob::RewardedAd> ad;
    admob->LoadRewardedAd("rv", {}, [&](auto a, auto) { ad = a; });
    world.Run(1.5f);
    ASSERT_TRUE(ad);
    int rewards = 0, closes = 0;
    ad->OnAdFullScreenContentClosed.Add([&] { ++closes; });
    ad->Show([&](admob::Reward) { ++rewards; });
    // An ad that has been shown cannot be shown a second time.
    EXPECT_FALSE(ad->CanShowAd());
    // Two seconds is short of the video's end, so closing now gives the close notice but no
    // reward.
    world.Run(2);
    EXPECT_TRUE(networks().sandbox().CloseFullScreen());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdNetworksTest, BannersSitAtTheirPositionsAndReportPaidMicros) {
    Inline();
    auto view = networks().admob()->CreateBannerView("b", admob::AdSize::MediumRectangle(), admob::AdPosition::BottomRight);
    std::vector<int64_t> paid;
    view->OnAdPaid.Add([&](admob::AdValue v) { paid.push_back(v.value); });
    view->LoadAd({});
    world.Run(1.5f);
    auto banners = networks().sandbox().banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].format, AdFormat::MRec);
    EXPECT_EQ(banners[0].position, static_cast<int>(admob::AdPosition::BottomRight));
    EXPECT_TRUE(banners[0].visible());
    // One load pays once. AdMob gives the value in millionths of the currency unit, so 500 is
    // 0.0005.
    EXPECT_EQ(paid, (std::vector<int64_t>{500}));
    view->Destroy();
    // The view leaves the sandbox as soon as it is destroyed, with no need to run the world.
    EXPECT_TRUE(networks().sandbox().banners().empty());
}

}  // namespace
}  // namespace sky::sdk
