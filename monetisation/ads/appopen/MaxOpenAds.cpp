/*
 * Drives MAX app-open ads and starts the ad SDKs in the order MAX, then AdMob. MaxStarted decides
 * on the start-up ad, loads the formats MAX serves and starts AdMob only if some format needs it;
 * AdmobStarted then loads the formats AdMob serves. MAX holds the loaded ad itself, so
 * availability and showing go by the ad unit id instead of an ad object. Notices bound in Start
 * translate each MAX event into the shared handlers of OpenAdsManager.
 */
#include "monetisation/ads/appopen/MaxOpenAds.h"

#include "monetisation/core/Vantora.h"

#include <chrono>

namespace vantora {

void MaxOpenAds::Start() {
    using T = MaxOpenAds;
    // Bound through m_notices so that OnDestroy of the base class can drop these handlers together
    // with the SDK start-up one.
    m_notices.Bind(Max().AppOpen, this,
                   {.loaded = &T::OnLoaded, .loadFailed = &T::OnLoadFailed, .displayed = &T::OnDisplayed,
                    .displayFailed = &T::OnDisplayFailed, .hidden = &T::OnHidden, .revenuePaid = &T::OnRevenue});
}

void MaxOpenAds::InternalOpeanAdOnStartup() { StartMaxSdk([this] { MaxStarted(); }, /*doNotSell=*/false); }

void MaxOpenAds::MaxStarted() {
    Vantora* v = m_lib.get();
    if (!v) return;
    v->AdsSDKInitialized = true;
    log("Max SDK Initted.");
    // The second flag marks the coming load as the start-up one, for StartupLoadEnded to consume.
    // flg_temp is not raised yet, unlike with AdMob; OnLoaded does that once an ad really exists.
    StartupAdDecision([this] {
        flg_LoadOpenAd = true;
        flg_loadOpenAdonStartUpForInterLoading = true;
    });
    LoadFullScreenAds(false);
    if (v->isTestModeEnabled) Max().ShowMediationDebugger();
    // AdMob is started if at least one of the three formats uses it; banners alone are enough.
    if (!v->isBannerAdmob && !v->areRewardedAdmob && !v->areIntertitialsAdmob) {
        log("Admob Not Inited for Banners.");
        return;
    }
    auto* admob = &Admob();
    admob->SetRaiseAdEventsOnMainThread(true);
    admob->Initialize(m_hop.Wrap([this](sky::admob::InitializationStatus) { AdmobStarted(); }));
}

void MaxOpenAds::AdmobStarted() {
    Vantora* v = m_lib.get();
    if (!v) return;
    if (v->areIntertitialsAdmob || v->areRewardedAdmob) {
        v->AdsSDKInitialized = true;
        log("Admob Inited for Inters or Rewarded.");
    } else {
        log("Admob Inited for Banners.");
    }
    v->AdmobSDKInitialized = true;
    LoadFullScreenAds(true);
}

void MaxOpenAds::LoadOpenAds() {
    Vantora* v = m_lib.get();
    if (!v) return;
    log("Loading Open Ads. ");
    Max().LoadAppOpenAd(v->ApplovinOpenAdID);
}

bool MaxOpenAds::IsOpenAdAvailable() {
    Vantora* v = m_lib.get();
    if (!v) return false;
    return HeldAndFresh(Max().IsAppOpenAdReady(v->ApplovinOpenAdID));
}

void MaxOpenAds::showOpenAdInternal() {
    Vantora* v = m_lib.get();
    if (!v) return;
    v->logSimpleEvent("OpenAdShowRequested");
    auto* max = &Max();
    if (max->IsAppOpenAdReady(v->ApplovinOpenAdID)) {
        if (v->OpenAdBG) v->OpenAdBG->SetActive(true);
        max->ShowAppOpenAd(v->ApplovinOpenAdID);
    } else {
        log("Cannot Show OpenAd, Either its Null of Its Not Loaded.");
    }
}

// Works once per start-up: the first load result clears the flag, and later results return false
// without reloading the other formats. The reload passes no network, so it covers interstitials
// and rewarded videos of both.
bool MaxOpenAds::StartupLoadEnded() {
    if (!flg_loadOpenAdonStartUpForInterLoading) return false;
    flg_loadOpenAdonStartUpForInterLoading = false;
    LoadFullScreenAds();
    return true;
}

void MaxOpenAds::OnLoaded(const std::string&, const sky::max::AdInfo&) {
    if (!m_lib.get()) return;
    AdLoaded();
    // AdLoaded only raises flags and the show happens in a later step, so flg_temp is set in time
    // for the close of this ad.
    if (StartupLoadEnded()) flg_temp = true;
}

void MaxOpenAds::OnLoadFailed(const std::string&, const sky::max::ErrorInfo& error) {
    log("Failed to load the open ad. (reason: {0}) " + error.Message);
    Vantora* v = m_lib.get();
    if (!v) return;
    if (OnSplash()) flg_stopSceneWaitRoutines = true;
    if (StartupLoadEnded()) {
        // No close will follow a failed load, so the last-ad time is moved back here as
        // HandleClosed would have done. With adTimerInter at 40, the last ad counts as 40 seconds
        // old at once.
        v->lastAdShownTime = v->Now() - std::chrono::seconds(v->adTimerInter);
        log("Setting LAST at onOpenAdFailed");
    }
}

void MaxOpenAds::OnDisplayed(const std::string&, const sky::max::AdInfo&) { HandleOpened("OpenAdShown", true); }

void MaxOpenAds::OnDisplayFailed(const std::string&, const sky::max::ErrorInfo& error, const sky::max::AdInfo&) {
    HandleFailedToPresent(error.Message);
}

void MaxOpenAds::OnHidden(const std::string&, const sky::max::AdInfo&) {
    HandleClosed("Setting LAST at HandleAdDidDismissFullScreenContent if ",
                 "Setting LAST at HandleAdDidDismissFullScreenContent else ");
}

void MaxOpenAds::OnRevenue(const std::string& adUnitId, const sky::max::AdInfo& info) {
    if (Vantora* v = m_lib.get()) v->LogMaxAdRevenue(adUnitId, info, "OnAdRevenuePaidEvent done");
}

void MaxOpenAds::Reflect(sky::TypeBuilder<MaxOpenAds>& t) {
    ReflectOpenAdsManager(t);
    t.Field("flg_loadOpenAdonStartUpForInterLoading", &MaxOpenAds::flg_loadOpenAdonStartUpForInterLoading);
}

}  // namespace vantora
