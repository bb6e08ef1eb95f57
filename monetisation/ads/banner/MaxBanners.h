#pragma once
// The standard banner and the big banner (MREC) through AppLovin MAX at the caller's
// positions: adaptive ("adaptive_banner" extra) unless overridden, else an opaque black
// background. Keeps Vantora's banner flags like AdmobBanners; logs the "ad_impression" revenue
// event of each banner impression once Firebase is ready.
//
// A scene singleton that must live as long as Vantora. Main thread; MAX notices (subscribed at
// start) are handed to the main thread first.
#include "monetisation/ads/detail/AdManager.h"
#include "monetisation/ads/detail/NoticeSubscriptions.h"
#include "monetisation/core/AdManagers.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <functional>
#include <memory>
#include <vector>

namespace vantora {

class MaxBanners : public detail::ManagerSingleton<MaxBanners, detail::AdManager>, public MaxBannerAds {
public:
    // Instance(): see ManagerSingleton.

    // CurrentSimpleBannerPosition, CurrentBigBannerPosition: see MaxBannerAds.
    bool isBannerOverridden = false;

    void ShowBanner(sky::max::BannerPosition bannerPosition, bool overRideFirebaseSize) override;
    void hideBanner() override;
    void showBigBanner(sky::max::AdViewPosition bigBannerPosition) override;
    void hideBigBanner() override;

    // AppLovin MAX notices of the two banner views.
    detail::MaxAdNotice SimpleHandleOnAdLoaded, OnAdRevenuePaidEventBanner, BigHandleOnAdLoaded, OnAdRevenuePaidEventBigBanner;
    detail::MaxErrorNotice SimpleHandleOnAdFailedToLoad, BigHandleOnAdFailedToLoad;

    void Start() override;
    void OnDestroy() override;
    static void Reflect(sky::TypeBuilder<MaxBanners>& t);

private:
    // A revenue notice: the "ad_impression" event and `doneLine`, then `shownEvent`.
    void Revenue(const std::string& adUnitId, const sky::max::AdInfo& info, const char* doneLine, const char* shownEvent);

    detail::NoticeSubscriptions m_notices{m_hop};
};

}  // namespace vantora
