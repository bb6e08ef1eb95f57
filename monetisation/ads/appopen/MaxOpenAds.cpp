#include "monetisation/ads/appopen/MaxOpenAds.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/detail/Text.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/sdk/ads/AdNetworks.h"

#include <chrono>

namespace vantora {

using sky::sdk::AdNetworks;

MaxOpenAds* MaxOpenAds::Instance() { return s_instance.Get(); }

void MaxOpenAds::Awake() {
    OpenAdsManager::Awake();
    s_instance.Claim(this);
}

void MaxOpenAds::Start() {
    m_max = AdNetworks::Of(world()).max();
    auto sub = [this](auto& event, auto handler) {
        int id = event.Add(m_hop.Wrap(handler));
        m_subscriptions.push_back([&event, id] { event.Remove(id); });
    };
    using sky::max::AdInfo;
    using sky::max::ErrorInfo;
    auto& n = m_max->AppOpen;
    sub(n.OnAdDisplayedEvent, [this](std::string, AdInfo) { HandleOpened("OpenAdShown", true); });
    sub(n.OnAdDisplayFailedEvent, [this](std::string, ErrorInfo e, AdInfo) { HandleFailedToPresent(e.Message); });
    sub(n.OnAdHiddenEvent, [this](std::string, AdInfo) {
        HandleClosed("Setting LAST at HandleAdDidDismissFullScreenContent if ",
                     "Setting LAST at HandleAdDidDismissFullScreenContent else ");
    });
    sub(n.OnAdLoadFailedEvent, [this](std::string, ErrorInfo e) { OnLoadFailed(e); });
    sub(n.OnAdLoadedEvent, [this](std::string, AdInfo) { OnLoaded(); });
    sub(n.OnAdRevenuePaidEvent, [this](std::string u, AdInfo i) { OnRevenue(u, i); });
}

void MaxOpenAds::OnDestroy() {
    OpenAdsManager::OnDestroy();
    for (auto& unsubscribe : m_subscriptions) unsubscribe();
    m_subscriptions.clear();
}

void MaxOpenAds::InternalOpeanAdOnStartup() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    auto max = AdNetworks::Of(world()).max();
    int id = max->OnSdkInitializedEvent.Add(m_hop.Wrap([this](sky::max::SdkConfiguration) {
        Vantora* vv = Vantora::Instance();
        if (!vv) return;
        vv->AdsSDKInitialized = true;
        log("Max SDK Initted.");
        StartupAdDecision([this] {
            flg_LoadOpenAd = true;
            flg_loadOpenAdonStartUpForInterLoading = true;
        });
        if (!vv->areIntertitialsAdmob)
            if (InterstitialAds* i = AdManagers::Interstitials()) i->loadInterestitials();
        if (!vv->areRewardedAdmob)
            if (RewardedAds* r = AdManagers::Rewarded()) r->loadRewardedVideoAds();
        if (vv->isTestModeEnabled) AdNetworks::Of(world()).max()->ShowMediationDebugger();
        if (vv->isBannerAdmob || vv->areRewardedAdmob || vv->areIntertitialsAdmob) {
            auto admob = AdNetworks::Of(world()).admob();
            admob->SetRaiseAdEventsOnMainThread(true);
            admob->Initialize(m_hop.Wrap([this](sky::admob::InitializationStatus) {
                Vantora* v3 = Vantora::Instance();
                if (!v3) return;
                if (v3->areIntertitialsAdmob || v3->areRewardedAdmob) {
                    v3->AdsSDKInitialized = true;
                    log("Admob Inited for Inters or Rewarded.");
                } else {
                    log("Admob Inited for Banners.");
                }
                v3->AdmobSDKInitialized = true;
                if (v3->areIntertitialsAdmob)
                    if (InterstitialAds* i = AdManagers::Interstitials()) i->loadInterestitials();
                if (v3->areRewardedAdmob)
                    if (RewardedAds* r = AdManagers::Rewarded()) r->loadRewardedVideoAds();
            }));
        } else {
            log("Admob Not Inited for Banners.");
        }
    }));
    std::weak_ptr<sky::max::MaxSdk> weak = max;
    m_subscriptions.push_back([weak, id] {
        if (auto m = weak.lock()) m->OnSdkInitializedEvent.Remove(id);
    });
    max->SetSdkKey(v->ApplovinSDKKey);
    max->SetHasUserConsent(v->_Consent);
    max->SetUserId("USER_ID");
    max->SetIsAgeRestrictedUser(v->isChildDirected);
    max->InitializeSdk();
}

void MaxOpenAds::LoadOpenAds() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    log("Loading Open Ads. ");
    AdNetworks::Of(world()).max()->LoadAppOpenAd(v->ApplovinOpenAdID);
}

bool MaxOpenAds::IsOpenAdAvailable() {
    Vantora* v = Vantora::Instance();
    if (!v) return false;
    bool ready = AdNetworks::Of(world()).max()->IsAppOpenAdReady(v->ApplovinOpenAdID);
    double hours = SecondsSince(loadTime) / 3600.0;
    log("IsOpenAdAvailable Values: " + detail::NumberText(hours));
    log(ready ? "OpenAd is not Null." : "OpenAd is Null.");
    return ready && hours < 4.0;
}

void MaxOpenAds::showOpenAdInternal() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->logSimpleEvent("OpenAdShowRequested");
    auto max = AdNetworks::Of(world()).max();
    if (max->IsAppOpenAdReady(v->ApplovinOpenAdID)) {
        if (v->OpenAdBG) v->OpenAdBG->SetActive(true);
        max->ShowAppOpenAd(v->ApplovinOpenAdID);
    } else {
        log("Cannot Show OpenAd, Either its Null of Its Not Loaded.");
    }
}

void MaxOpenAds::OnLoaded() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    loadTime = v->Now();
    if (OnSplash() && !openAdIsShownOnceOnStart) {
        flg_stopSceneWaitRoutines = true;
        openAdIsShownOnceOnStart = true;
        flg_showOpenAd = true;
    }
    if (flg_loadOpenAdonStartUpForInterLoading) {
        flg_loadOpenAdonStartUpForInterLoading = false;
        if (InterstitialAds* i = AdManagers::Interstitials()) i->loadInterestitials();
        if (RewardedAds* r = AdManagers::Rewarded()) r->loadRewardedVideoAds();
        flg_temp = true;
    }
}

void MaxOpenAds::OnLoadFailed(const sky::max::ErrorInfo& error) {
    log("Failed to load the open ad. (reason: {0}) " + error.Message);
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (OnSplash()) flg_stopSceneWaitRoutines = true;
    if (flg_loadOpenAdonStartUpForInterLoading) {
        flg_loadOpenAdonStartUpForInterLoading = false;
        if (InterstitialAds* i = AdManagers::Interstitials()) i->loadInterestitials();
        if (RewardedAds* r = AdManagers::Rewarded()) r->loadRewardedVideoAds();
        v->lastAdShownTime = v->Now() - std::chrono::seconds(v->adTimerInter);
        log("Setting LAST at onOpenAdFailed");
    }
}

void MaxOpenAds::OnRevenue(const std::string& adUnitId, const sky::max::AdInfo& info) {
    if (FirebaseManager::Instance().logAdRevenueEvent(info.NetworkName, adUnitId, info.AdFormat, info.Revenue))
        log("OnAdRevenuePaidEvent done");
}

void MaxOpenAds::Reflect(sky::TypeBuilder<MaxOpenAds>& t) {
    ReflectOpenAdsManager(t);
    t.Field("flg_loadOpenAdonStartUpForInterLoading", &MaxOpenAds::flg_loadOpenAdonStartUpForInterLoading);
}

}  // namespace vantora
