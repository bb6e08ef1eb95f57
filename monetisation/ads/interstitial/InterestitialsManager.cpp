/*
 * Runs the interstitial side of the ad library on either AdMob or MAX. A request passes an
 * initialisation check and the time gate of Vantora, then goes to whichever network currently
 * serves, or starts a load when nothing is ready. The caller's callback waits in
 * InterAdClosedCallBack until a close: an AdMob close raises interAdClosed for Update to pick up,
 * while a MAX close hands DeliverClose to the shared closing step.
 */
#include "monetisation/ads/interstitial/InterestitialsManager.h"

#include "monetisation/ads/detail/FullScreenKinds.h"

namespace vantora {

InterestitialsManager::InterestitialsManager()
    : ManagerSingleton(detail::kInterstitialKind, this, detail::kInterstitialMaxHandlers) {}

void InterestitialsManager::loadInterestitials() { LoadFromServingNetwork(); }

void InterestitialsManager::loadAdmobInterAd() {
    LoadAdmob(AdmobInterestitialAd, detail::kInterstitialAdmobLines, &Vantora::AdmobInterID,
              &sky::admob::MobileAds::LoadInterstitialAd);
}

bool InterestitialsManager::isInterestitialReadyToShow() { return ReadyOrLoadNext(); }

bool InterestitialsManager::ShowInterestitial(std::function<void()> InterestitialAdClosedEvent) {
    // An empty argument leaves a callback that is already stored in place.
    if (InterestitialAdClosedEvent) InterAdClosedCallBack = std::move(InterestitialAdClosedEvent);
    Vantora* v = m_lib.get();
    if (!v) return false;
    if (!v->AdsSDKInitialized) {
        log("SDK is not Initialized. Make sure you have called init funtion.");
        return false;
    }
    if (!v->canShowInterBecauseOfTimeCheck()) {
        log("Cannot Show Ads because of time.");
        return false;
    }
    v->logSimpleEvent("SDK_InterShowRequested");
    if (ServingNetworkReady(*v)) {
        // The pause comes before the show because a full-screen ad can change the app's focus, and
        // Vantora::OnApplicationFocus looks at that pause first.
        v->pauseOpenAdsTemporarily();
        if (AdmobServes(*v)) AdmobInterestitialAd->Show();
        else Max().ShowInterstitial(MaxUnit(*v));
        return true;
    }
    log("Inter Ad Failed to Show.");
    loadInterestitials();
    return false;
}

void InterestitialsManager::DeliverClose() {
    // The member is emptied before the call, so a callback that asks for another interstitial can
    // store a new callback without having it cleared afterwards.
    auto callback = std::move(InterAdClosedCallBack);
    InterAdClosedCallBack = nullptr;
    if (callback) callback();
}

void InterestitialsManager::Update() {
    if (!interAdClosed) return;
    interAdClosed = false;
    DeliverClose();
}

void InterestitialsManager::MaxOnInterstitialLoadedEvent(const std::string&, const sky::max::AdInfo&) {
    log("Inter Ad Loaded.");
}

void InterestitialsManager::MaxOnInterstitialLoadFailedEvent(const std::string&, const sky::max::ErrorInfo& errorInfo) {
    log("InterHandleFailedToReceiveAd event received with message: " + errorInfo.Message);
    Event("SDK_InterFailtoLoad");
    // The retry names its method by string, the same text that Reflect registers as an Op, so a
    // rename has to change both.
    RetryMaxLoad("loadInterestitials");
}

void InterestitialsManager::MaxOnInterstitialDisplayedEvent(const std::string&, const sky::max::AdInfo&) {
    log("InterHandleAdOpening event received");
}

void InterestitialsManager::MaxOnInterstitialClickedEvent(const std::string&, const sky::max::AdInfo&) {
    Event("SDK_InterestitialClicked");
}

void InterestitialsManager::MaxOnInterstitialHiddenEvent(const std::string&, const sky::max::AdInfo&) {
    Closed("InterHandleAdClosed event received", [this] { DeliverClose(); });
}

void InterestitialsManager::MaxOnInterstitialAdFailedToDisplayEvent(const std::string&, const sky::max::ErrorInfo&,
                                                                    const sky::max::AdInfo&) {
    ShowFailed();
}

void InterestitialsManager::MaxOnAdRevenuePaidEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo) {
    MaxRevenuePaid(adUnitId, adInfo, "SDK_InterestitialShown");
}

void InterestitialsManager::Reflect(sky::TypeBuilder<InterestitialsManager>& t) {
    detail::ReflectFullScreenAdManager(t);
    t.Field("interAdClosed", &InterestitialsManager::interAdClosed)
        .Op("loadInterestitials", &InterestitialsManager::loadInterestitials)
        .Op("loadAdmobInterAd", &InterestitialsManager::loadAdmobInterAd);
}

}  // namespace vantora
