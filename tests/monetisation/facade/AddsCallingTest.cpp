/*
 * Checks how AddsCalling translates the game's ad calls into Vantora calls, seen as entries in
 * `ads.calls`. The fixture class creates both objects, runs frames, initialises Vantora and then
 * empties the list, so a test sees only what its own facade calls caused.
 */
#include "VantoraFixture.h"

#include "monetisation/facade/AddsCalling.h"

namespace vantora::test {
namespace {

class Facade : public VantoraTest {
protected:
    Facade() {
        v = &AddVantora();
        facade = world->CreateGameObject("Ads").AddComponent<AddsCalling>();
        Frames();
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
        ads.calls.clear();
    }
    Vantora* v = nullptr;
    AddsCalling* facade = nullptr;
};

TEST_F(Facade, BigBannerLayoutFollowsDoubleBanners) {
    facade->ShowBigBanner();
    facade->HideBigBanner();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"admob.hideBanner", "admob.big:BottomRight", "admob.hideBig"}));
    ads.calls.clear();
    // With double banners on, showing also places a simple banner at the top right, and hiding has
    // to take down both.
    v->DoubleBannerAds = true;
    facade->ShowBigBanner();
    facade->HideBigBanner();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"admob.hideBanner", "admob.banner:TopRight", "admob.big:BottomRight",
                                                   "admob.hideBanner", "admob.hideBig"}));
}

TEST_F(Facade, RewardedCallsPassNoEventName) {
    bool canceled = false;
    facade->ShowRewardedInterstiatial(nullptr, [&] { canceled = true; }, nullptr);
    facade->ShowRewardedVideoAd(nullptr, nullptr);
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"rv.show:<none>", "rv.show:<none>"}));
    EXPECT_FALSE(canceled);
}

TEST(FacadeAccessor, EmptyInASceneWithoutTheFacade) {
    // There is no fixture here to register the component types, so the test does it before
    // building its world.
    sky::RegisterVantoraModule(sky::Registry::Get());
    sky::World world;
    EXPECT_EQ(AddsCalling::Instance(), nullptr);
    auto* a = world.CreateGameObject("Ads").AddComponent<AddsCalling>();
    EXPECT_EQ(AddsCalling::Instance(), a);
}

}  // namespace
}  // namespace vantora::test
