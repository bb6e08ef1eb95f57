#include "monetisation/ads/banner/MaxBanners.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/detail/Text.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/sdk/ads/AdNetworks.h"

namespace vantora {

using sky::sdk::AdNetworks;

MaxBanners* MaxBanners::Instance() { return s_instance.Get(); }

void MaxBanners::Awake() {
    m_hop.Bind(world());
    s_instance.Claim(this);
}

void MaxBanners::log(std::string_view msg) { Vantora::Log(msg); }

void MaxBanners::Start() {
    m_max = AdNetworks::Of(world()).max();
    auto sub = [this](auto& event, auto handler) {
        int id = event.Add(m_hop.Wrap(handler));
        m_subscriptions.push_back([&event, id] { event.Remove(id); });
    };
    using sky::max::AdInfo;
    using sky::max::ErrorInfo;
    sub(m_max->Banner.OnAdLoadedEvent, [this](std::string u, AdInfo i) { SimpleHandleOnAdLoaded(u, i); });
    sub(m_max->Banner.OnAdLoadFailedEvent, [this](std::string u, ErrorInfo e) { SimpleHandleOnAdFailedToLoad(u, e); });
    sub(m_max->Banner.OnAdRevenuePaidEvent, [this](std::string u, AdInfo i) { OnAdRevenuePaidEventBanner(u, i); });
    sub(m_max->MRec.OnAdLoadedEvent, [this](std::string u, AdInfo i) { BigHandleOnAdLoaded(u, i); });
    sub(m_max->MRec.OnAdLoadFailedEvent, [this](std::string u, ErrorInfo e) { BigHandleOnAdFailedToLoad(u, e); });
    sub(m_max->MRec.OnAdRevenuePaidEvent, [this](std::string u, AdInfo i) { OnAdRevenuePaidEventBigBanner(u, i); });
}

void MaxBanners::OnDestroy() {
    m_hop.Unbind();
    for (auto& unsubscribe : m_subscriptions) unsubscribe();
    m_subscriptions.clear();
}

void MaxBanners::ShowBanner(sky::max::BannerPosition bannerPosition, bool overRideFirebaseSize) {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->bannerHideCallSent = false;
    isBannerOverridden = overRideFirebaseSize;
    CurrentSimpleBannerPosition = bannerPosition;
    log(std::string("Banner Size is Adaptive:") + detail::BoolText(v->isBannerAdaptive) +
        " Unless it is Overridden: Override Value is " + detail::BoolText(overRideFirebaseSize));
    if (!v->AdsSDKInitialized) {
        v->bannerCalledBeforeInit = true;
        log("SDK is not Initialized. Make sure you have called init funtion.");
        return;
    }
    auto max = AdNetworks::Of(world()).max();
    const std::string& unit = v->ApplovinBannerUnitID;
    if (!v->isBannerAdaptive || overRideFirebaseSize) {
        log("Showing Custom Size Banner");
        max->CreateBanner(unit, bannerPosition);
        max->SetBannerBackgroundColor(unit, sky::Color{0, 0, 0, 1});
    } else {
        max->CreateBanner(unit, bannerPosition);
        max->SetBannerExtraParameter(unit, "adaptive_banner", "true");
        log("Showing Adaptive Banner");
    }
    max->ShowBanner(unit);
}

void MaxBanners::showBigBanner(sky::max::AdViewPosition bigBannerPosition) {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->bigBannerHideCallSent = false;
    CurrentBigBannerPosition = bigBannerPosition;
    if (!v->AdsSDKInitialized) {
        log("SDK is not Initialized. Make sure you have called init function.");
        return;
    }
    auto max = AdNetworks::Of(world()).max();
    max->CreateMRec(v->ApplovinBigBannerUnitID, bigBannerPosition);
    max->ShowMRec(v->ApplovinBigBannerUnitID);
}

void MaxBanners::hideBanner() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->bannerHideCallSent = true;
    v->bannerBeingShown = false;
    log("Hiding BannerAds");
    AdNetworks::Of(world()).max()->DestroyBanner(v->ApplovinBannerUnitID);
}

void MaxBanners::hideBigBanner() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->bigBannerHideCallSent = true;
    v->BigbannerBeingShown = false;
    log("Hiding BigBannerAds: ");
    AdNetworks::Of(world()).max()->DestroyMRec(v->ApplovinBigBannerUnitID);
}

void MaxBanners::SimpleHandleOnAdLoaded(const std::string&, const sky::max::AdInfo&) {
    log("BannerHandleAdLoaded event received");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (v->bannerHideCallSent) {
        hideBanner();
        v->bannerHideCallSent = false;
    } else {
        v->bannerBeingShown = true;
    }
}

void MaxBanners::SimpleHandleOnAdFailedToLoad(const std::string&, const sky::max::ErrorInfo& errorInfo) {
    log("BannerHandleFailedToReceiveAd event received with message: " + errorInfo.Message);
    if (Vantora* v = Vantora::Instance()) v->bannerBeingShown = false;
}

void MaxBanners::OnAdRevenuePaidEventBanner(const std::string& adUnitId, const sky::max::AdInfo& adInfo) {
    if (!FirebaseManager::Instance().logAdRevenueEvent(adInfo.NetworkName, adUnitId, adInfo.AdFormat, adInfo.Revenue)) return;
    log("OnAdRevenuePaidEventBanner done");
    if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SimpleBannerShown");
}

void MaxBanners::BigHandleOnAdLoaded(const std::string&, const sky::max::AdInfo&) {
    log("BigBannerHandleAdLoaded event received");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (v->bigBannerHideCallSent) {
        hideBigBanner();
        v->bigBannerHideCallSent = false;
    } else {
        v->BigbannerBeingShown = true;
    }
}

void MaxBanners::BigHandleOnAdFailedToLoad(const std::string&, const sky::max::ErrorInfo& errorInfo) {
    log("BigBannerHandleFailedToReceiveAd event received with message: " + errorInfo.Message);
    if (Vantora* v = Vantora::Instance()) v->BigbannerBeingShown = false;
}

void MaxBanners::OnAdRevenuePaidEventBigBanner(const std::string& adUnitId, const sky::max::AdInfo& adInfo) {
    if (!FirebaseManager::Instance().logAdRevenueEvent(adInfo.NetworkName, adUnitId, adInfo.AdFormat, adInfo.Revenue)) return;
    log("OnAdRevenuePaidEventBigBanner done");
    if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("BigBannerShown");
}

void MaxBanners::Reflect(sky::TypeBuilder<MaxBanners>& t) {
    t.Field("CurrentSimpleBannerPosition", &MaxBanners::CurrentSimpleBannerPosition)
        .Field("CurrentBigBannerPosition", &MaxBanners::CurrentBigBannerPosition)
        .Field("isBannerOverridden", &MaxBanners::isBannerOverridden)
        .Op("hideBanner", &MaxBanners::hideBanner)
        .Op("hideBigBanner", &MaxBanners::hideBigBanner);
}

}  // namespace vantora
