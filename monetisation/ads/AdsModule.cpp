/*
 * Makes the ad managers available in two ways: as component types the registry knows by string
 * name, and as accessors that hand the library core an interface pointer rather than the concrete
 * class.
 */
#include "monetisation/ads/AdsModule.h"

#include "monetisation/ads/appopen/AdmobOpenAds.h"
#include "monetisation/ads/appopen/MaxOpenAds.h"
#include "monetisation/ads/banner/AdmobBanners.h"
#include "monetisation/ads/banner/MaxBanners.h"
#include "monetisation/ads/interstitial/InterestitialsManager.h"
#include "monetisation/ads/rewarded/RVManager.h"
#include "monetisation/core/AdManagers.h"
#include "platform/reflect/Registry.h"

namespace vantora {

void RegisterAdsModule(sky::Registry& registry) {
    registry.Register<InterestitialsManager>("InterestitialsManager");
    // This type only gets a name; no accessor is installed for it below.
    registry.Register<RVInterestitialManager>("RVInterestitialManager");
    registry.Register<RVManager>("RVManager");
    registry.Register<AdmobBanners>("AdmobBanners");
    registry.Register<MaxBanners>("MaxBanners");
    registry.Register<AdmobOpenAds>("AdmobOpenAds");
    registry.Register<MaxOpenAds>("MaxOpenAds");
    // Installed on every call: tests may have replaced them with doubles since.
    AdManagers::SetInterstitials([]() -> InterstitialAds* { return InterestitialsManager::Instance(); });
    // No pointer is captured, so the accessor gives whatever Instance() returns at the time of the
    // call, not at registration.
    AdManagers::SetRewarded([]() -> RewardedAds* { return RVManager::Instance(); });
    AdManagers::SetAdmobBanners([]() -> AdmobBannerAds* { return AdmobBanners::Instance(); });
    AdManagers::SetMaxBanners([]() -> MaxBannerAds* { return MaxBanners::Instance(); });
    AdManagers::SetAdmobOpenAds([]() -> OpenAds* { return AdmobOpenAds::Instance(); });
    AdManagers::SetMaxOpenAds([]() -> OpenAds* { return MaxOpenAds::Instance(); });
}

}  // namespace vantora
