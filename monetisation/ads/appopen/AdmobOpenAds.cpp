#include "monetisation/ads/appopen/AdmobOpenAds.h"

#include "monetisation/ads/appopen/MaxOpenAds.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/detail/Text.h"
#include "platform/sdk/ads/AdNetworks.h"

#include <chrono>

namespace vantora {

using sky::sdk::AdNetworks;

AdmobOpenAds* AdmobOpenAds::Instance() { return s_instance.Get(); }

void AdmobOpenAds::Awake() {
    OpenAdsManager::Awake();
    s_instance.Claim(this);
}

void AdmobOpenAds::InternalOpeanAdOnStartup() {
    auto admob = AdNetworks::Of(world()).admob();
    admob->Initialize(m_hop.Wrap([this](sky::admob::InitializationStatus) {
        Vantora* v = Vantora::Instance();
        if (!v) return;
        AdNetworks::Of(world()).admob()->SetRaiseAdEventsOnMainThread(true);
        v->AdmobSDKInitialized = true;
        if (v->areIntertitialsAdmob && v->areRewardedAdmob) v->AdsSDKInitialized = true;
        StartupAdDecision([this] {
            flg_LoadOpenAd = true;
            flg_temp = true;
        });
        log("Admob SDK Initted.");
        if (v->areIntertitialsAdmob)
            if (InterstitialAds* i = AdManagers::Interstitials()) i->loadInterestitials();
        if (v->areRewardedAdmob)
            if (RewardedAds* r = AdManagers::Rewarded()) r->loadRewardedVideoAds();
        if (v->areIntertitialsAdmob && v->areRewardedAdmob) {
            log("Inters & RV from Admob.");
            return;
        }
        log("Inters or Rewarded are Max, Initing Max.");
        StartMax();
    }));
}

void AdmobOpenAds::StartMax() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    auto max = AdNetworks::Of(world()).max();
    int id = max->OnSdkInitializedEvent.Add(m_hop.Wrap([this](sky::max::SdkConfiguration) {
        Vantora* vv = Vantora::Instance();
        if (!vv) return;
        vv->AdsSDKInitialized = true;
        if (!vv->areIntertitialsAdmob)
            if (InterstitialAds* i = AdManagers::Interstitials()) i->loadInterestitials();
        if (!vv->areRewardedAdmob)
            if (RewardedAds* r = AdManagers::Rewarded()) r->loadRewardedVideoAds();
        if (vv->isTestModeEnabled) AdNetworks::Of(world()).max()->ShowMediationDebugger();
        log("Max SDK Initted.");
    }));
    std::weak_ptr<sky::max::MaxSdk> weak = max;
    m_maxInitSubscription.push_back([weak, id] {
        if (auto m = weak.lock()) m->OnSdkInitializedEvent.Remove(id);
    });
    max->SetSdkKey(v->ApplovinSDKKey);
    max->SetHasUserConsent(v->_Consent);
    max->SetUserId("USER_ID");
    max->SetIsAgeRestrictedUser(v->isChildDirected);
    max->SetDoNotSell(v->isChildDirected);
    max->InitializeSdk();
}

void AdmobOpenAds::LoadOpenAds() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    adRequest = std::make_shared<sky::admob::AdRequest>();
    AdNetworks::Of(world()).admob()->LoadAppOpenAd(
        v->AdmobOpenAdID, *adRequest,
        m_hop.Wrap([this](std::shared_ptr<sky::admob::AppOpenAd> ad, std::optional<sky::admob::LoadAdError> error) {
            Vantora* vv = Vantora::Instance();
            if (!vv) return;
            if (!ad || error) {
                log("Failed to load the open ad. (reason: {0}) " + (error ? error->GetMessage() : std::string()));
                if (OnSplash()) flg_stopSceneWaitRoutines = true;
                vv->logSimpleEvent("SDK_OpenAdFailedToLoad");
                return;
            }
            world().console().Log("Admob App open ad loaded with response : " + ad->GetResponseInfo().ToString());
            appOpenAd = ad;
            Subscribe(ad);
            loadTime = vv->Now();
            if (OnSplash() && !openAdIsShownOnceOnStart) {
                flg_stopSceneWaitRoutines = true;
                openAdIsShownOnceOnStart = true;
                flg_showOpenAd = true;
            }
        }));
}

void AdmobOpenAds::Subscribe(const std::shared_ptr<sky::admob::AppOpenAd>& ad) {
    ad->OnAdPaid.Add(m_hop.Wrap([this](sky::admob::AdValue value) {
        log("openAdPaid " + detail::NumberText(static_cast<float>(value.value / 1000000.0)) + " " + value.currencyCode);
    }));
    ad->OnAdImpressionRecorded.Add(m_hop.Wrap([this] { world().console().Log("App open ad recorded an impression."); }));
    ad->OnAdClicked.Add(m_hop.Wrap([this] { world().console().Log("App open ad was clicked."); }));
    ad->OnAdFullScreenContentOpened.Add(m_hop.Wrap([this] { HandleOpened("SDK_OpenAdShown", false); }));
    ad->OnAdFullScreenContentClosed.Add(m_hop.Wrap([this] {
        HandleClosed(nullptr, nullptr);
        appOpenAd.reset();
    }));
    ad->OnAdFullScreenContentFailed.Add(m_hop.Wrap([this](sky::admob::AdError error) { HandleFailedToPresent(error.GetMessage()); }));
}

bool AdmobOpenAds::IsOpenAdAvailable() {
    double hours = SecondsSince(loadTime) / 3600.0;
    log("IsOpenAdAvailable Values: " + detail::NumberText(hours));
    log(appOpenAd ? "OpenAd is not Null." : "OpenAd is Null.");
    return appOpenAd && hours < 4.0;
}

void AdmobOpenAds::showOpenAdInternal() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (!appOpenAd || !appOpenAd->CanShowAd()) {
        log("App open ad is not ready yet.");
        return;
    }
    v->logSimpleEvent("SDK_OpenAdShowRequested");
    if (v->OpenAdBG) v->OpenAdBG->SetActive(true);
    appOpenAd->Show();
}

void AdmobOpenAds::checkForOpenAdsOnStateChanged(bool focus) {
    Vantora* v = Vantora::Instance();
    // The manager of the network that serves app-open ads answers the return.
    if (v && !v->isOpenAdsAdmob)
        if (MaxOpenAds* m = MaxOpenAds::Instance()) return m->checkForOpenAdsOnStateChanged(focus);
    OpenAdsManager::checkForOpenAdsOnStateChanged(focus);
}

void AdmobOpenAds::Reflect(sky::TypeBuilder<AdmobOpenAds>& t) { ReflectOpenAdsManager(t); }

}  // namespace vantora
