/*
 * Keeps one accessor function for each kind of ad manager and runs it on every request, so the
 * core reaches the managers without depending on their classes. The setters replace an accessor,
 * the getters call it, and the result may be null, which callers must check.
 */
#include "monetisation/core/AdManagers.h"

namespace vantora {

namespace {
struct Slots {
    std::function<InterstitialAds*()> inter;
    std::function<RewardedAds*()> rewarded;
    std::function<AdmobBannerAds*()> admobBanners;
    std::function<MaxBannerAds*()> maxBanners;
    std::function<OpenAds*()> admobOpen;
    std::function<OpenAds*()> maxOpen;
};
Slots& slots() {
    // A function-local static is built on first use, so an accessor can be installed even during
    // static initialisation.
    static Slots s;
    return s;
}
// A slot that was never filled holds an empty function, and calling that would throw, so it yields
// null instead.
template <class T> T* Call(const std::function<T*()>& f) { return f ? f() : nullptr; }
}  // namespace

InterstitialAds* AdManagers::Interstitials() { return Call(slots().inter); }
RewardedAds* AdManagers::Rewarded() { return Call(slots().rewarded); }
AdmobBannerAds* AdManagers::AdmobBanners() { return Call(slots().admobBanners); }
MaxBannerAds* AdManagers::MaxBanners() { return Call(slots().maxBanners); }
OpenAds* AdManagers::AdmobOpenAds() { return Call(slots().admobOpen); }
OpenAds* AdManagers::MaxOpenAds() { return Call(slots().maxOpen); }

void AdManagers::SetInterstitials(std::function<InterstitialAds*()> f) { slots().inter = std::move(f); }
void AdManagers::SetRewarded(std::function<RewardedAds*()> f) { slots().rewarded = std::move(f); }
void AdManagers::SetAdmobBanners(std::function<AdmobBannerAds*()> f) { slots().admobBanners = std::move(f); }
void AdManagers::SetMaxBanners(std::function<MaxBannerAds*()> f) { slots().maxBanners = std::move(f); }
void AdManagers::SetAdmobOpenAds(std::function<OpenAds*()> f) { slots().admobOpen = std::move(f); }
void AdManagers::SetMaxOpenAds(std::function<OpenAds*()> f) { slots().maxOpen = std::move(f); }
void AdManagers::Reset() { slots() = Slots{}; }

}  // namespace vantora
