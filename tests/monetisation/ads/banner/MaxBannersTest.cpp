/*
 * Checks banners served by MAX: their look, a hide that crosses a load, and the revenue event's
 * dependence on Firebase. SetUp starts everything and then hands banners over to MAX, so each
 * ShowBanner call in the tests goes to that network.
 */
#include "ads/AdsFixture.h"

namespace vantora::test {
namespace {

using sky::max::BannerPosition;

class MaxBannersTest : public AdsTest {
protected:
    void SetUp() override {
        AddLibrary();
        v->initVantora(true, sky::admob::AdPosition::Top, BannerPosition::TopCenter, false);
        StartReady();
        v->isBannerAdmob = false;
    }
    // Returns a copy of the first simple banner, or nothing when none exists; big banners are
    // skipped.
    std::optional<sky::sdk::BannerAdView> Banner() {
        for (auto& b : core->banners())
            if (b.format == AdFormat::Banner) return b;
        return std::nullopt;
    }
};

TEST_F(MaxBannersTest, AdaptiveExtraOrBlackBackground) {
    v->ShowBanner(sky::admob::AdSize::Banner(), sky::admob::AdPosition::Top, BannerPosition::TopCenter, false);
    Seconds(2);
    auto adaptive = Banner();
    ASSERT_TRUE(adaptive && adaptive->visible());
    EXPECT_EQ(adaptive->extras.at("adaptive_banner"), "true");
    EXPECT_FALSE(adaptive->background.has_value());
    EXPECT_TRUE(v->bannerBeingShown);

    v->ShowBanner(sky::admob::AdSize::Banner(), sky::admob::AdPosition::Top, BannerPosition::TopRight, true);
    // Read without stepping a frame: the override replaces the banner's settings during the call.
    // The empty extras below show that the earlier adaptive setting is not carried over.
    auto custom = Banner();
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->background, (sky::Color{0, 0, 0, 1}));
    EXPECT_TRUE(custom->extras.empty());
    EXPECT_EQ(custom->position, static_cast<int>(BannerPosition::TopRight));
}

TEST_F(MaxBannersTest, LoadAfterHideDestroysTheBannerAgain) {
    v->ShowBanner(sky::admob::AdSize::Banner(), sky::admob::AdPosition::Top, BannerPosition::TopCenter, false);
    v->hideBanner();
    // MAX keeps loading its unit; a load notice that finds the hide request hides it again.
    maxSandbox().Banner.OnAdLoadedEvent.Raise("max-banner", sky::max::AdInfo{});
    EXPECT_FALSE(v->bannerHideCallSent);
    EXPECT_FALSE(v->bannerBeingShown);
    EXPECT_FALSE(Banner().has_value());
}

TEST_F(MaxBannersTest, RevenueOnlyOnceFirebaseIsReady) {
    world->System<FirebaseManager>()._FirebaseOkToUse = false;
    v->ShowBanner(sky::admob::AdSize::Banner(), sky::admob::AdPosition::Top, BannerPosition::TopCenter, false);
    Seconds(2);
    EXPECT_EQ(Events("ad_impression"), 0u);
    EXPECT_FALSE(Logged("OnAdRevenuePaidEventBanner done"));
    world->System<FirebaseManager>()._FirebaseOkToUse = true;
    v->showBigBanner(sky::admob::AdPosition::BottomRight, sky::max::AdViewPosition::BottomRight);
    Seconds(2);
    // One, not two: the impression that came while Firebase was not ready is dropped, not kept for
    // later.
    EXPECT_EQ(Events("ad_impression"), 1u);
    EXPECT_EQ(Events("BigBannerShown"), 1u);
    EXPECT_TRUE(v->BigbannerBeingShown);
}

}  // namespace
}  // namespace vantora::test
