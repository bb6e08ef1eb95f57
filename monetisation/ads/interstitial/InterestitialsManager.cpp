#include "monetisation/ads/interstitial/InterestitialsManager.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/sdk/ads/AdNetworks.h"

#include <algorithm>
#include <cmath>

namespace vantora {

using sky::sdk::AdNetworks;

InterestitialsManager* InterestitialsManager::Instance() { return s_instance.Get(); }

void InterestitialsManager::Awake() {
    m_hop.Bind(world());
    s_instance.Claim(this);
}

void InterestitialsManager::log(std::string_view msg) { Vantora::Log(msg); }

void InterestitialsManager::Start() {
    Vantora* v = Vantora::Instance();
    if (!v || v->areIntertitialsAdmob) return;
    m_max = AdNetworks::Of(world()).max();
    auto& n = m_max->Interstitial;
    auto sub = [this](auto& event, auto handler) {
        int id = event.Add(m_hop.Wrap(handler));
        m_maxSubscriptions.push_back([&event, id] { event.Remove(id); });
    };
    using sky::max::AdInfo;
    using sky::max::ErrorInfo;
    sub(n.OnAdLoadedEvent, [this](std::string u, AdInfo i) { MaxOnInterstitialLoadedEvent(u, i); });
    sub(n.OnAdLoadFailedEvent, [this](std::string u, ErrorInfo e) { MaxOnInterstitialLoadFailedEvent(u, e); });
    sub(n.OnAdDisplayedEvent, [this](std::string u, AdInfo i) { MaxOnInterstitialDisplayedEvent(u, i); });
    sub(n.OnAdClickedEvent, [this](std::string u, AdInfo i) { MaxOnInterstitialClickedEvent(u, i); });
    sub(n.OnAdHiddenEvent, [this](std::string u, AdInfo i) { MaxOnInterstitialHiddenEvent(u, i); });
    sub(n.OnAdDisplayFailedEvent,
        [this](std::string u, ErrorInfo e, AdInfo i) { MaxOnInterstitialAdFailedToDisplayEvent(u, e, i); });
    sub(n.OnAdRevenuePaidEvent, [this](std::string u, AdInfo i) { MaxOnAdRevenuePaidEvent(u, i); });
}

void InterestitialsManager::OnDestroy() {
    m_hop.Unbind();
    for (auto& unsubscribe : m_maxSubscriptions) unsubscribe();
    m_maxSubscriptions.clear();
}

void InterestitialsManager::loadInterestitials() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (v->areIntertitialsAdmob) loadAdmobInterAd();
    else AdNetworks::Of(world()).max()->LoadInterstitial(v->ApplovoinInterestitialUnitID);
}

void InterestitialsManager::loadAdmobInterAd() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    // The field keeps the destroyed ad until a new one has loaded.
    if (AdmobInterestitialAd) AdmobInterestitialAd->Destroy();
    sky::admob::AdRequest request;
    AdNetworks::Of(world()).admob()->LoadInterstitialAd(
        v->AdmobInterID, request,
        m_hop.Wrap([this](std::shared_ptr<sky::admob::InterstitialAd> ad, std::optional<sky::admob::LoadAdError> error) {
            if (!ad || error) {
                log("AdmobInterHandleFailedToReceiveAd event received with message: " + (error ? error->GetMessage() : std::string()));
                if (Vantora* vv = Vantora::Instance()) vv->logSimpleEvent("SDK_InterFailtoLoad");
                return;
            }
            AdmobInterestitialAd = ad;
            log("AdmobInterHandleAdLoaded event received");
            SubscribeAdmob(ad);
        }));
}

void InterestitialsManager::SubscribeAdmob(const std::shared_ptr<sky::admob::InterstitialAd>& ad) {
    ad->OnAdFullScreenContentOpened.Add(m_hop.Wrap([this] { log("AdmobInterHandleAdOpening event received"); }));
    ad->OnAdFullScreenContentClosed.Add(m_hop.Wrap([this] { AdmobClosed(); }));
    ad->OnAdImpressionRecorded.Add(m_hop.Wrap([this] { log("AdmobInterHandleAdRecorded event received"); }));
    ad->OnAdClicked.Add(m_hop.Wrap([this] {
        log("AdmobInterHandleAdClicked event received");
        if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_InterestitialClicked");
    }));
    ad->OnAdFullScreenContentFailed.Add(m_hop.Wrap([this](sky::admob::AdError error) {
        log("AdmobInterHandleAdFailedToShowAd event received with error: " + error.GetMessage());
        if (Vantora* v = Vantora::Instance()) v->enableOpenAdsWhichWereTemporarilyPaused();
    }));
    ad->OnAdPaid.Add(m_hop.Wrap([this](sky::admob::AdValue) {
        Vantora* v = Vantora::Instance();
        if (!v) return;
        v->lastAdShownTime = v->Now();
        v->AdShowingAtTheMoment = true;
        v->logSimpleEvent("SDK_InterestitialShown");
    }));
}

void InterestitialsManager::AdmobClosed() {
    log("AdmobInterHandleAdClosed event received");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->lastAdShownTime = v->Now();
    loadInterestitials();
    v->AdShowingAtTheMoment = false;
    interAdClosed = true;
    v->enableOpenAdsWhichWereTemporarilyPaused();
}

bool InterestitialsManager::isInterestitialReadyToShow() {
    Vantora* v = Vantora::Instance();
    if (!v) return false;
    bool ready = v->areIntertitialsAdmob
                     ? AdmobInterestitialAd && AdmobInterestitialAd->CanShowAd()
                     : AdNetworks::Of(world()).max()->IsInterstitialReady(v->ApplovoinInterestitialUnitID);
    if (ready) return true;
    loadInterestitials();
    return false;
}

bool InterestitialsManager::ShowInterestitial(std::function<void()> InterestitialAdClosedEvent) {
    if (InterestitialAdClosedEvent) InterAdClosedCallBack = std::move(InterestitialAdClosedEvent);
    Vantora* v = Vantora::Instance();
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
    if (v->areIntertitialsAdmob) {
        if (AdmobInterestitialAd && AdmobInterestitialAd->CanShowAd()) {
            v->pauseOpenAdsTemporarily();
            AdmobInterestitialAd->Show();
            return true;
        }
    } else {
        auto max = AdNetworks::Of(world()).max();
        if (max->IsInterstitialReady(v->ApplovoinInterestitialUnitID)) {
            v->pauseOpenAdsTemporarily();
            max->ShowInterstitial(v->ApplovoinInterestitialUnitID);
            return true;
        }
    }
    log("Inter Ad Failed to Show.");
    loadInterestitials();
    return false;
}

void InterestitialsManager::Update() {
    if (!interAdClosed) return;
    interAdClosed = false;
    auto callback = std::move(InterAdClosedCallBack);
    InterAdClosedCallBack = nullptr;
    if (callback) callback();
}

void InterestitialsManager::MaxOnInterstitialLoadedEvent(const std::string&, const sky::max::AdInfo&) {
    log("Inter Ad Loaded.");
}

void InterestitialsManager::MaxOnInterstitialLoadFailedEvent(const std::string&, const sky::max::ErrorInfo& errorInfo) {
    log("InterHandleFailedToReceiveAd event received with message: " + errorInfo.Message);
    ++retryAttempt;
    retryDelay = std::pow(2.0, std::min(6, retryAttempt));
    if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_InterFailtoLoad");
    Invoke("loadInterestitials", static_cast<float>(retryDelay));
}

void InterestitialsManager::MaxOnInterstitialDisplayedEvent(const std::string&, const sky::max::AdInfo&) {
    log("InterHandleAdOpening event received");
}

void InterestitialsManager::MaxOnInterstitialClickedEvent(const std::string&, const sky::max::AdInfo&) {
    if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_InterestitialClicked");
}

void InterestitialsManager::MaxOnInterstitialHiddenEvent(const std::string&, const sky::max::AdInfo&) {
    log("InterHandleAdClosed event received");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->lastAdShownTime = v->Now();
    loadInterestitials();
    v->AdShowingAtTheMoment = false;
    auto callback = std::move(InterAdClosedCallBack);
    InterAdClosedCallBack = nullptr;
    if (callback) callback();
    v->enableOpenAdsWhichWereTemporarilyPaused();
}

void InterestitialsManager::MaxOnInterstitialAdFailedToDisplayEvent(const std::string&, const sky::max::ErrorInfo&,
                                                                    const sky::max::AdInfo&) {
    if (Vantora* v = Vantora::Instance()) v->enableOpenAdsWhichWereTemporarilyPaused();
}

void InterestitialsManager::MaxOnAdRevenuePaidEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo) {
    if (FirebaseManager::Instance().logAdRevenueEvent(adInfo.NetworkName, adUnitId, adInfo.AdFormat, adInfo.Revenue))
        log("OnAdRevenuePaidEvent done");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->lastAdShownTime = v->Now();
    v->AdShowingAtTheMoment = true;
    v->logSimpleEvent("SDK_InterestitialShown");
}

void InterestitialsManager::Reflect(sky::TypeBuilder<InterestitialsManager>& t) {
    t.Field("retryAttempt", &InterestitialsManager::retryAttempt)
        .Field("interAdClosed", &InterestitialsManager::interAdClosed)
        .Field("retryDelay", &InterestitialsManager::retryDelay)
        .Op("loadInterestitials", &InterestitialsManager::loadInterestitials)
        .Op("loadAdmobInterAd", &InterestitialsManager::loadAdmobInterAd);
}

}  // namespace vantora
