/*
 * Turns the game's short ad requests into full Vantora calls, filling in banner size, position and
 * callbacks. Each request looks the hub up again through Hub(), so no pointer is kept between
 * calls. The two banner kinds are coupled: showing the big one first hides the small one, and
 * DoubleBannerAds decides whether a small one returns beside it.
 */
#include "monetisation/facade/AddsCalling.h"

#include "monetisation/core/Vantora.h"

namespace vantora {

using sky::admob::AdPosition;
using sky::admob::AdSize;
using sky::max::AdViewPosition;
using sky::max::BannerPosition;

AddsCalling* AddsCalling::Instance() { return instance.Get(); }

void AddsCalling::Awake() { instance.Claim(this); }

namespace {
// Without a Vantora the facade's calls are dropped, like the ads of a scene without the library.
Vantora* Hub() { return Vantora::Instance(); }
}  // namespace

void AddsCalling::ShowBanner() {
    if (Vantora* v = Hub()) v->ShowBanner(AdSize::Banner(), AdPosition::Top, BannerPosition::TopCenter, false);
}

void AddsCalling::HideBanner() {
    if (Vantora* v = Hub()) v->hideBanner();
}

void AddsCalling::ShowBigBanner() {
    Vantora* v = Hub();
    if (!v) return;
    // Clears the top-centre banner; with DoubleBannerAds on, a small one is then requested at the
    // top right, above the big one at the bottom right.
    HideBanner();
    if (v->DoubleBannerAds) v->ShowBanner(AdSize::Banner(), AdPosition::TopRight, BannerPosition::TopRight, false);
    v->showBigBanner(AdPosition::BottomRight, AdViewPosition::BottomRight);
}

void AddsCalling::HideBigBanner() {
    Vantora* v = Hub();
    if (!v) return;
    // With DoubleBannerAds on, ShowBigBanner also requested a small banner, so both go; otherwise
    // the small one is left alone and not brought back.
    if (v->DoubleBannerAds) HideBanner();
    v->hideBigBanner();
}

void AddsCalling::ShowInterestitial() {
    if (Vantora* v = Hub()) v->ShowInterestitial(nullptr);
}

void AddsCalling::ShowRewardedVideoAd(std::function<void()> RewardedComplete, std::function<void()> RewardedFailed) {
    // Without a hub neither callback runs, so callers must not wait for one.
    if (Vantora* v = Hub()) v->showRewardedVideoAds(std::move(RewardedComplete), "", std::move(RewardedFailed));
}

// Served by the ordinary rewarded video; the unnamed second callback is dropped.
void AddsCalling::ShowRewardedInterstiatial(std::function<void()> RewardedComplete, std::function<void()>,
                                            std::function<void()> RewardedFailed) {
    ShowRewardedVideoAd(std::move(RewardedComplete), std::move(RewardedFailed));
}

void AddsCalling::Log(const std::string& msg) {
    if (Vantora* v = Hub()) v->log(msg);
}

void AddsCalling::ParameterizedLog(const std::string& EventName, const std::string& ParameterName,
                                   const std::string& ParameterValue) {
    if (Vantora* v = Hub()) v->logParameterizedEvent(EventName, ParameterName, ParameterValue);
}

void AddsCalling::Reflect(sky::TypeBuilder<AddsCalling>& t) {
    t.Op("ShowBanner", &AddsCalling::ShowBanner)
        .Op("HideBanner", &AddsCalling::HideBanner)
        .Op("ShowBigBanner", &AddsCalling::ShowBigBanner)
        .Op("HideBigBanner", &AddsCalling::HideBigBanner)
        .Op("ShowInterestitial", &AddsCalling::ShowInterestitial)
        .Op("Log", &AddsCalling::Log);
}

}  // namespace vantora
