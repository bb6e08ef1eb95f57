/*
 * Checks when an app-open ad may appear: at start-up over the splash, on return to the
 * application, and not at all once it is too old. Tests choose a load result or load time first,
 * then call StartAds and step the world, watching the active scene, the full-screen ad and the
 * managers' flags. Loading and splash waits follow the world's time, while the interval between
 * ads and an ad's age follow the manual UTC clock. The first fixture drives the AdMob manager, the
 * second the MAX one.
 */
#include "ads/AdsFixture.h"

#include <chrono>

namespace vantora::test {
namespace {

// Inside this namespace the name hides the library's own OpenAds type, so tests reach the managers
// through admobOpen and maxOpen.
class OpenAds : public AdsTest {
protected:
    void SetUp() override {
        AddLibrary();
        v->maxWaitToShowOpenAd = 7;
        v->ShowMultipleOpenAds = true;
    }
    void OpenAdLoadSeconds(double s) {
        Behaviour(AdNetwork::AdMob).format(AdFormat::AppOpen).loadSeconds = s;
        Apply(AdNetwork::AdMob);
    }
    // Steps frames until `done` or `limit` real seconds; returns the real time reached.
    template <class F> double Until(F done, double limit = 30) {
        // Uses unscaled time, so a test that slows the game down still stops at the limit.
        // Reaching the limit is not reported: the caller has to check the condition itself.
        double end = world->time.unscaledTime + limit;
        while (!done() && world->time.unscaledTime < end) Frames();
        return world->time.unscaledTime;
    }
};

// With a 9 s load against a 7 s limit, the splash is still up at 6.8 s, the switch is logged by
// 7.3 s, the menu is active by 7.8 s, and the ad is in by 10.8 s without being shown.
TEST_F(OpenAds, SplashWaitEndsAtItsLimitAndALateAdIsKept) {
    OpenAdLoadSeconds(9);
    StartAds(true);
    Seconds(6.8f);
    EXPECT_EQ(ActiveScene(), "Splash");
    Seconds(0.5f);
    EXPECT_TRUE(Logged("Scene Switched after Waiting for Ad. 7S"));
    Seconds(0.5f);
    EXPECT_EQ(ActiveScene(), "MainMenu");
    Seconds(3);  // the ad has loaded meanwhile
    EXPECT_FALSE(core->fullScreen().has_value());
    EXPECT_TRUE(admobOpen->IsOpenAdAvailable()) << "held for a return to the application";
}

TEST_F(OpenAds, StartupAdShowsOverTheMenuAfterAFifthOfARealSecond) {
    OpenAdLoadSeconds(3);
    StartAds(true);
    // Almost stops game time. A 0.2 s delay counted in game time would now take 2000 real seconds,
    // far past the limit of Until, so the check below passes only for a real-time delay.
    world->time.timeScale = 0.0001f;
    double loadedAt = Until([&] { return admobOpen->appOpenAd != nullptr; });
    double shownAt = Until([&] { return core->fullScreen().has_value(); });
    // Both moments are noticed only at frame boundaries, hence the tolerance of 2/60 s.
    EXPECT_NEAR(shownAt - loadedAt, 0.2, 2.0 / 60);
    EXPECT_EQ(core->fullScreen()->format, AdFormat::AppOpen);
    EXPECT_EQ(ActiveScene(), "MainMenu") << "the menu loads while the ad waits";
    EXPECT_TRUE(v->OpenAdBG->activeSelf());
}

TEST_F(OpenAds, StartupAdCloseOpensTheInterstitialGate) {
    v->adTimerInter = 30;
    OpenAdLoadSeconds(1);
    StartAds(true);
    Until([&] { return core->fullScreen().has_value(); });
    core->CloseFullScreen();
    Frames(2);
    v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    EXPECT_FALSE(admobOpen->flg_temp);
    // The test adds just 0.01 s, so the gate can open only if lastAdShownTime already lies about
    // 30 s or more in the past.
    clock->AdvanceSeconds(0.01);  // the gate needs strictly more than adTimerInter
    EXPECT_TRUE(v->canShowInterBecauseOfTimeCheck());
    EXPECT_TRUE(v->ShowInterestitial(nullptr));
}

TEST_F(OpenAds, ReturnToTheApplicationNeedsMoreThanThirtySeconds) {
    v->EnableOpenAds = false;
    StartAds(true);
    Seconds(3);
    v->EnableOpenAds = true;
    admobOpen->LoadOpenAds();
    Seconds(2);
    ASSERT_TRUE(admobOpen->IsOpenAdAvailable());
    // Set by hand relative to the clock, so 20 s and later 31 s fall on either side of the limit
    // without waiting.
    v->lastAdShownTime = clock->Now() - std::chrono::seconds(20);
    world->SetApplicationFocus(false);
    world->SetApplicationFocus(true);
    EXPECT_FALSE(admobOpen->flg_showOpenAd);
    EXPECT_TRUE(Logged("Cannot Show Open Ads on State Changed.True : False : True : True"));
    v->lastAdShownTime = clock->Now() - std::chrono::seconds(31);
    world->SetApplicationFocus(false);
    world->SetApplicationFocus(true);
    // The focus change raises the flag at once; the ad itself appears in the frames stepped below.
    EXPECT_TRUE(admobOpen->flg_showOpenAd);
    Seconds(0.5f);
    EXPECT_TRUE(core->fullScreen().has_value());
}

TEST_F(OpenAds, AnAdFourHoursOldIsNotShownAndAReturnLoadsANewOne) {
    v->EnableOpenAds = false;
    StartAds(true);
    Seconds(3);
    admobOpen->LoadOpenAds();
    Seconds(2);
    ASSERT_TRUE(admobOpen->IsOpenAdAvailable());
    // Exactly four hours already counts as expired. The show call then puts nothing on screen and
    // asks for a load instead, which adds one to the counter.
    clock->Advance(std::chrono::hours(4));
    EXPECT_FALSE(admobOpen->IsOpenAdAvailable());
    int loads = core->counters().loads;
    admobOpen->showOpenAds();
    EXPECT_TRUE(admobOpen->flg_LoadOpenAd);
    Seconds(2);
    EXPECT_EQ(core->counters().loads, loads + 1);
    EXPECT_FALSE(core->fullScreen().has_value());
}

TEST_F(OpenAds, VisibleBannerIsHiddenForTheAdAndRestoredAfter) {
    v->EnableOpenAds = false;
    StartAds(true);
    Seconds(3);
    v->ShowBanner(sky::admob::AdSize::Banner(), sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    Seconds(2);
    ASSERT_TRUE(v->bannerBeingShown);
    admobOpen->LoadOpenAds();
    Seconds(2);
    admobOpen->showOpenAds();
    Seconds(0.5f);
    ASSERT_TRUE(core->fullScreen().has_value());
    EXPECT_TRUE(core->banners().empty());
    // Remembers that a banner was up, so the close knows to bring it back; it is cleared once that
    // is done.
    EXPECT_TRUE(v->OpenAdCheck_BannerBeingShown);
    core->CloseFullScreen();
    Seconds(2);
    ASSERT_EQ(core->banners().size(), 1u);
    EXPECT_TRUE(core->banners()[0].visible());
    EXPECT_FALSE(v->OpenAdCheck_BannerBeingShown);
    EXPECT_FALSE(v->OpenAdBG->activeSelf());
}

TEST_F(OpenAds, SessionRuleLeavesTheSplashAtOnce) {
    // High enough to rule out the start-up ad, so the menu arrives within 1.5 s instead of after
    // the 7 s wait.
    world->System<FirebaseManager>().SDKSessionNumberToShowOpenAdFrom = 99;
    StartAds(true);
    Seconds(1.5f);
    EXPECT_EQ(ActiveScene(), "MainMenu");
    EXPECT_FALSE(admobOpen->flg_temp);
}

// Puts interstitials, rewarded videos and banners on MAX too. The first two are switched before
// the managers are added, the banner after the library has started.
class MaxOpenAdsStartup : public AdsTest {
protected:
    void SetUp() override {
        AddLibrary([](Vantora& lib) {
            lib.areIntertitialsAdmob = false;
            lib.areRewardedAdmob = false;
        });
        v->isBannerAdmob = false;
    }
};

TEST_F(MaxOpenAdsStartup, InterstitialsAndVideosLoadTwiceAroundTheStartupAd) {
    StartAds(false);
    Seconds(4);
    EXPECT_EQ(maxSandbox().loadRequests(AdFormat::Interstitial), 2);
    EXPECT_EQ(maxSandbox().loadRequests(AdFormat::Rewarded), 2);
    EXPECT_TRUE(maxOpen->flg_temp);
    EXPECT_EQ(maxSandbox().privacy().userId, "USER_ID");
    // Without a value, as opposed to false: no choice was passed on to MAX.
    EXPECT_FALSE(maxSandbox().privacy().doNotSell.has_value());
    EXPECT_TRUE(Logged("Admob Not Inited for Banners."));
    EXPECT_EQ(core->counters().debuggerOpened, 1) << "test mode opens the mediation debugger";
}

TEST_F(MaxOpenAdsStartup, FailedStartupLoadOpensTheInterstitialGate) {
    SetFill(AdNetwork::Max, AdFormat::AppOpen, LoadOutcome::NoFill);
    StartAds(false);
    // Still in time after StartAds, because no frame has run since.
    v->adTimerInter = 30;
    Seconds(3);
    EXPECT_TRUE(Logged("Setting LAST at onOpenAdFailed"));
    EXPECT_EQ(ActiveScene(), "MainMenu");
    clock->AdvanceSeconds(0.01);
    EXPECT_TRUE(v->canShowInterBecauseOfTimeCheck());
}

}  // namespace
}  // namespace vantora::test
