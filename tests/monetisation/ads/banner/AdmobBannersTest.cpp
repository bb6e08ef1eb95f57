/*
 * Checks AdMob banners from request to display, hiding and failure. SetUp initialises the library
 * but leaves the ads unstarted, so a test can place a request before the SDKs are ready or call
 * StartReady first. Results are read from the sandbox's current views, the analytics events and
 * the library's own flags.
 */
#include "ads/AdsFixture.h"

namespace vantora::test {
namespace {

using sky::admob::AdPosition;
using sky::admob::AdSize;

class Banners : public AdsTest {
protected:
    void SetUp() override {
        AddLibrary();
        v->initVantora(true, AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    }
    // Returns copies taken at the time of the call, so a test has to ask again after each change.
    // Filtering by format keeps simple and big banners apart.
    std::vector<sky::sdk::BannerAdView> Shown(AdFormat f) {
        std::vector<sky::sdk::BannerAdView> out;
        for (auto& b : core->banners())
            if (b.format == f) out.push_back(b);
        return out;
    }
};

TEST_F(Banners, RequestBeforeTheSdksAreReadyIsRemembered) {
    v->ShowBanner(AdSize::Banner(), AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    EXPECT_TRUE(v->bannerCalledBeforeInit);
    EXPECT_TRUE(Shown(AdFormat::Banner).empty());
}

TEST_F(Banners, AdaptiveUnlessOverridden) {
    StartReady();
    // Set before the request, as the adaptive banner takes its width from the screen: 800 here,
    // against the fixed 320 of the override further down.
    core->SetScreenSize(800, 400);
    v->ShowBanner(AdSize::Banner(), AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    Seconds(2);
    auto adaptive = Shown(AdFormat::Banner);
    ASSERT_EQ(adaptive.size(), 1u);
    EXPECT_TRUE(adaptive[0].adaptive);
    EXPECT_EQ(adaptive[0].width, 800);
    EXPECT_EQ(adaptive[0].height, 60);
    EXPECT_TRUE(Logged("Showing Adaptive Banner"));

    v->ShowBanner(AdSize::Banner(), AdPosition::TopRight, sky::max::BannerPosition::TopRight, true);
    Seconds(2);
    auto custom = Shown(AdFormat::Banner);
    ASSERT_EQ(custom.size(), 1u) << "a second request replaces the first view";
    EXPECT_FALSE(custom[0].adaptive);
    EXPECT_EQ(custom[0].width, 320);
    EXPECT_EQ(custom[0].position, static_cast<int>(AdPosition::TopRight));
    EXPECT_TRUE(Logged("Showing Custom Size Banner"));
}

TEST_F(Banners, TwoRequestsInARowLoadOnce) {
    StartReady();
    v->ShowBanner(AdSize::Banner(), AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    // No frame runs between the two calls, so the second arrives while the first is still loading.
    // Both count as requests, yet one load and one shown event result.
    v->ShowBanner(AdSize::Banner(), AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    Seconds(2);
    EXPECT_EQ(Count("BannerHandleAdLoaded event received"), 1u);
    EXPECT_EQ(Events("SDK_SimpleBannerShown"), 1u);
    EXPECT_EQ(Events("SDK_BannerShowRequested"), 2u);
    EXPECT_TRUE(v->bannerBeingShown);
    EXPECT_TRUE(Logged("onBannerAdPaid 0.0002 USD"));
}

TEST_F(Banners, BigBannerAndHiding) {
    StartReady();
    v->showBigBanner(AdPosition::BottomRight, sky::max::AdViewPosition::BottomRight);
    Seconds(2);
    auto mrec = Shown(AdFormat::MRec);
    ASSERT_EQ(mrec.size(), 1u);
    EXPECT_EQ(mrec[0].width, 300);
    EXPECT_TRUE(v->BigbannerBeingShown);
    v->hideBigBanner();
    // No frame is stepped after the hide call, so the view has to be gone at once.
    EXPECT_TRUE(Shown(AdFormat::MRec).empty());
    EXPECT_TRUE(v->bigBannerHideCallSent);
    EXPECT_FALSE(v->BigbannerBeingShown);
}

TEST_F(Banners, LoadFailureIsLoggedAndCounted) {
    StartReady();
    // Changed after StartReady, so the start-up itself runs with the normal behaviour.
    SetFill(AdNetwork::AdMob, AdFormat::Banner, LoadOutcome::NetworkError);
    v->ShowBanner(AdSize::Banner(), AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    Seconds(2);
    EXPECT_TRUE(Logged("BannerHandleFailedToReceiveAd event received with message: Network error."));
    EXPECT_EQ(Events("SDK_BannerFailedtoLoad"), 1u);
    EXPECT_FALSE(v->bannerBeingShown);
}

}  // namespace
}  // namespace vantora::test
