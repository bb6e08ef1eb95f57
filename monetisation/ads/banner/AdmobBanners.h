#pragma once
// The standard banner (adaptive full-width strip unless overridden) and the big banner
// (medium rectangle) through AdMob banner views at the caller's positions. Keeps Vantora's
// banner flags, which the app-open ads use to hide and restore visible banners. Every show
// request replaces the view with a fresh one; a load notice that finds a hide request pending
// hides the banner again.
//
// A scene singleton that must live as long as Vantora. Main thread; notices are handed to the
// main thread first.
#include "monetisation/ads/detail/AdManager.h"
#include "monetisation/ads/detail/NoticeSubscriptions.h"
#include "monetisation/core/AdManagers.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/ads/AdMob.h"

#include <functional>
#include <memory>
#include <vector>

namespace vantora {

class AdmobBanners : public detail::ManagerSingleton<AdmobBanners, detail::AdManager>, public AdmobBannerAds {
public:
    // Instance(): see ManagerSingleton.

    std::shared_ptr<sky::admob::BannerView> SimplebannerView;
    std::shared_ptr<sky::admob::BannerView> BigBannerView;
    std::shared_ptr<sky::admob::AdRequest> SimpleBannerRequest;
    std::shared_ptr<sky::admob::AdRequest> BigBannerRequest;
    // CurrentSimpleBannerSize, CurrentSimpleBannerPosition, CurrentBigBannerPosition: see AdmobBannerAds.
    bool isCurrentoverRideFirebaseSize = false;

    void ShowBanner(sky::admob::AdSize adSize, sky::admob::AdPosition bannerPosition, bool overRideFirebaseSize) override;
    void hideBanner() override;
    void showBigBanner(sky::admob::AdPosition bigBannerPosition) override;
    void hideBigBanner() override;

    // Notices of the standard banner and of the big banner.
    void SimpleHandleOnAdLoaded();
    void SimpleHandleOnAdFailedToLoad(const sky::admob::LoadAdError& error);
    void SimpleHandleOnAdOpened();
    void SimpleHandleOnAdClosed();
    void onBannerAdPaid(const sky::admob::AdValue& value);
    void BigHandleOnAdLoaded();
    void BigHandleOnAdFailedToLoad(const sky::admob::LoadAdError& error);
    void BigHandleOnAdOpened();
    void BigHandleOnAdClosed();
    void onBigBannerAdPaid(const sky::admob::AdValue& value);

    void OnDestroy() override;
    static void Reflect(sky::TypeBuilder<AdmobBanners>& t);

private:
    // One view's handlers: the standard banner's or the big banner's.
    struct ViewHandlers {
        void (AdmobBanners::*loaded)();
        void (AdmobBanners::*loadFailed)(const sky::admob::LoadAdError&);
        void (AdmobBanners::*opened)();
        void (AdmobBanners::*closed)();
        void (AdmobBanners::*paid)(const sky::admob::AdValue&);
    };
    void Subscribe(detail::NoticeSubscriptions& subs, sky::admob::BannerView& view, const ViewHandlers& h);
    // Unsubscribes and destroys a held view (the field keeps it); false when none is held.
    static bool DropView(std::shared_ptr<sky::admob::BannerView>& view, detail::NoticeSubscriptions& subs);
    void LoadFailed(const char* line, const sky::admob::LoadAdError& error, const char* event);
    void Paid(const char* line, const sky::admob::AdValue& value);

    // After the views: a subscription goes before the view it listens to.
    detail::NoticeSubscriptions m_simpleSubs{m_hop}, m_bigSubs{m_hop};
};

}  // namespace vantora
