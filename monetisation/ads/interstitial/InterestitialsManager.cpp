#include "monetisation/ads/interstitial/InterestitialsManager.h"

namespace vantora {

namespace {
constexpr detail::AdmobLines kAdmobLines{
    .loading = nullptr,
    .loadFailed = "AdmobInterHandleFailedToReceiveAd event received with message: ",
    .loadFailedEvent = "SDK_InterFailtoLoad",
    .loaded = "AdmobInterHandleAdLoaded event received",
    .opened = "AdmobInterHandleAdOpening event received",
    .openedEvent = nullptr,
    .impression = "AdmobInterHandleAdRecorded event received",
    .clicked = "AdmobInterHandleAdClicked event received",
    .clickedEvent = "SDK_InterestitialClicked",
    .failedToShow = "AdmobInterHandleAdFailedToShowAd event received with error: ",
    .paid = nullptr,
    .paidEvent = "SDK_InterestitialShown",
    .closed = "AdmobInterHandleAdClosed event received",
};
}  // namespace

InterestitialsManager* InterestitialsManager::Instance() { return s_instance.Get(); }

void InterestitialsManager::Awake() {
    FullScreenAdManager::Awake();
    s_instance.Claim(this);
}

void InterestitialsManager::Start() {
    using T = InterestitialsManager;
    SubscribeMax(&sky::max::MaxSdk::Interstitial, this,
                 {.loaded = &T::MaxOnInterstitialLoadedEvent, .loadFailed = &T::MaxOnInterstitialLoadFailedEvent,
                  .displayed = &T::MaxOnInterstitialDisplayedEvent, .displayFailed = &T::MaxOnInterstitialAdFailedToDisplayEvent,
                  .clicked = &T::MaxOnInterstitialClickedEvent, .hidden = &T::MaxOnInterstitialHiddenEvent,
                  .revenuePaid = &T::MaxOnAdRevenuePaidEvent});
}

void InterestitialsManager::loadInterestitials() {
    Vantora* v = m_lib.get();
    if (!v) return;
    if (v->areIntertitialsAdmob) loadAdmobInterAd();
    else Max().LoadInterstitial(v->ApplovoinInterestitialUnitID);
}

void InterestitialsManager::loadAdmobInterAd() {
    Vantora* v = m_lib.get();
    if (!v) return;
    LoadAdmob(AdmobInterestitialAd, kAdmobLines, [this, unit = v->AdmobInterID](const sky::admob::AdRequest& r, auto done) {
        Admob().LoadInterstitialAd(unit, r, std::move(done));
    });
}

bool InterestitialsManager::Ready(Vantora& lib) {
    if (lib.areIntertitialsAdmob) return AdmobInterestitialAd && AdmobInterestitialAd->CanShowAd();
    return Max().IsInterstitialReady(lib.ApplovoinInterestitialUnitID);
}

bool InterestitialsManager::isInterestitialReadyToShow() {
    Vantora* v = m_lib.get();
    if (!v) return false;
    if (Ready(*v)) return true;
    loadInterestitials();
    return false;
}

bool InterestitialsManager::ShowInterestitial(std::function<void()> InterestitialAdClosedEvent) {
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
    if (Ready(*v)) {
        v->pauseOpenAdsTemporarily();
        if (v->areIntertitialsAdmob) AdmobInterestitialAd->Show();
        else Max().ShowInterstitial(v->ApplovoinInterestitialUnitID);
        return true;
    }
    log("Inter Ad Failed to Show.");
    loadInterestitials();
    return false;
}

void InterestitialsManager::DeliverClose() {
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
    if (Vantora* v = m_lib.get()) v->logSimpleEvent("SDK_InterFailtoLoad");
    RetryMaxLoad("loadInterestitials");
}

void InterestitialsManager::MaxOnInterstitialDisplayedEvent(const std::string&, const sky::max::AdInfo&) {
    log("InterHandleAdOpening event received");
}

void InterestitialsManager::MaxOnInterstitialClickedEvent(const std::string&, const sky::max::AdInfo&) {
    if (Vantora* v = m_lib.get()) v->logSimpleEvent("SDK_InterestitialClicked");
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
    t.Field("retryAttempt", &InterestitialsManager::retryAttempt)
        .Field("interAdClosed", &InterestitialsManager::interAdClosed)
        .Field("retryDelay", &InterestitialsManager::retryDelay)
        .Op("loadInterestitials", &InterestitialsManager::loadInterestitials)
        .Op("loadAdmobInterAd", &InterestitialsManager::loadAdmobInterAd);
}

}  // namespace vantora
