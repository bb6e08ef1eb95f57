/*
 * Drives MAX's standard banner and big banner and keeps the library's shown and hide-requested
 * flags in step with them. A show request records its position, passes the SDK-ready check of
 * BannerSlot, then creates and shows the view for the library's ad unit. The load notices bound in
 * Start later settle the flags: a banner that loads after a hide request is destroyed again
 * instead of being counted as shown. Both hide operations destroy the view, so the next show
 * builds a new one.
 */
#include "monetisation/ads/banner/MaxBanners.h"

#include "monetisation/ads/detail/BannerSlot.h"

namespace vantora {

void MaxBanners::Start() {
    using T = MaxBanners;
    // Awake must have bound m_hop by now. Wrap copies the queue and the liveness token when a
    // handler is added, so one added earlier would hold an empty token and drop its notices.
    m_notices.Bind(Max().Banner, this,
                   {.loaded = &T::SimpleHandleOnAdLoaded, .loadFailed = &T::SimpleHandleOnAdFailedToLoad,
                    .revenuePaid = &T::OnAdRevenuePaidEventBanner});
    m_notices.Bind(Max().MRec, this,
                   {.loaded = &T::BigHandleOnAdLoaded, .loadFailed = &T::BigHandleOnAdFailedToLoad,
                    .revenuePaid = &T::OnAdRevenuePaidEventBigBanner});
}

void MaxBanners::OnDestroy() {
    // Unbinding first expires the token, so notices already waiting in the main-thread queue are
    // dropped. Clear then removes the handlers from the MAX events, which still exist because the
    // base keeps its MaxSdk pointer.
    AdManager::OnDestroy();
    m_notices.Clear();
}

void MaxBanners::ShowBanner(sky::max::BannerPosition bannerPosition, bool overRideFirebaseSize) {
    Vantora* v = m_lib.get();
    if (!v) return;
    // Stored before the readiness check, so the override and position of a request that comes too
    // early are kept.
    isBannerOverridden = overRideFirebaseSize;
    CurrentSimpleBannerPosition = bannerPosition;
    if (!detail::StandardBannerRequested(*v, overRideFirebaseSize)) return;
    auto* max = &Max();
    const std::string& unit = v->ApplovinBannerUnitID;
    max->CreateBanner(unit, bannerPosition);
    // The override wins over the adaptive setting: with isBannerAdaptive and overRideFirebaseSize
    // both true, this branch runs and the "adaptive_banner" extra is not set.
    if (!v->isBannerAdaptive || overRideFirebaseSize) {
        log("Showing Custom Size Banner");
        max->SetBannerBackgroundColor(unit, sky::Color{0, 0, 0, 1});
    } else {
        max->SetBannerExtraParameter(unit, "adaptive_banner", "true");
        log("Showing Adaptive Banner");
    }
    max->ShowBanner(unit);
}

void MaxBanners::showBigBanner(sky::max::AdViewPosition bigBannerPosition) {
    Vantora* v = m_lib.get();
    if (!v) return;
    CurrentBigBannerPosition = bigBannerPosition;
    // Unlike the standard banner, a big banner request made too early leaves no
    // bannerCalledBeforeInit mark, only the log line.
    if (!detail::kBigBanner.Requested(*v)) return;
    auto* max = &Max();
    max->CreateMRec(v->ApplovinBigBannerUnitID, bigBannerPosition);
    max->ShowMRec(v->ApplovinBigBannerUnitID);
}

void MaxBanners::hideBanner() {
    Vantora* v = m_lib.get();
    if (!v) return;
    // The hide flag stays set after the view is destroyed, so a loaded notice that still arrives
    // leads to another hide rather than to a shown banner.
    detail::kStandardBanner.Hidden(*v);
    log("Hiding BannerAds");
    Max().DestroyBanner(v->ApplovinBannerUnitID);
}

void MaxBanners::hideBigBanner() {
    Vantora* v = m_lib.get();
    if (!v) return;
    detail::kBigBanner.Hidden(*v);
    log("Hiding BigBannerAds: ");
    Max().DestroyMRec(v->ApplovinBigBannerUnitID);
}

void MaxBanners::SimpleHandleOnAdLoaded(const std::string&, const sky::max::AdInfo&) {
    log("BannerHandleAdLoaded event received");
    // hideBanner sets the hide flag again, which is why Loaded clears it only after the callback
    // returns.
    if (Vantora* v = m_lib.get()) detail::kStandardBanner.Loaded(*v, [this] { hideBanner(); });
}

void MaxBanners::SimpleHandleOnAdFailedToLoad(const std::string&, const sky::max::ErrorInfo& errorInfo) {
    log("BannerHandleFailedToReceiveAd event received with message: " + errorInfo.Message);
    // A pending hide request is left as it is; the next show request or loaded notice clears it.
    if (Vantora* v = m_lib.get()) v->bannerBeingShown = false;
}

void MaxBanners::OnAdRevenuePaidEventBanner(const std::string& adUnitId, const sky::max::AdInfo& adInfo) {
    Revenue(adUnitId, adInfo, "OnAdRevenuePaidEventBanner done", "SimpleBannerShown");
}

void MaxBanners::BigHandleOnAdLoaded(const std::string&, const sky::max::AdInfo&) {
    log("BigBannerHandleAdLoaded event received");
    if (Vantora* v = m_lib.get()) detail::kBigBanner.Loaded(*v, [this] { hideBigBanner(); });
}

void MaxBanners::BigHandleOnAdFailedToLoad(const std::string&, const sky::max::ErrorInfo& errorInfo) {
    log("BigBannerHandleFailedToReceiveAd event received with message: " + errorInfo.Message);
    if (Vantora* v = m_lib.get()) v->BigbannerBeingShown = false;
}

void MaxBanners::OnAdRevenuePaidEventBigBanner(const std::string& adUnitId, const sky::max::AdInfo& adInfo) {
    Revenue(adUnitId, adInfo, "OnAdRevenuePaidEventBigBanner done", "BigBannerShown");
}

void MaxBanners::Revenue(const std::string& adUnitId, const sky::max::AdInfo& info, const char* doneLine, const char* shownEvent) {
    Vantora* v = m_lib.get();
    // The shown event is logged only when LogMaxAdRevenue returns true, and after it.
    if (v && v->LogMaxAdRevenue(adUnitId, info, doneLine)) v->logSimpleEvent(shownEvent);
}

void MaxBanners::Reflect(sky::TypeBuilder<MaxBanners>& t) {
    detail::ReflectBannerManager(t);
    t.Field("isBannerOverridden", &MaxBanners::isBannerOverridden);
}

}  // namespace vantora
