/*
 * Drives AdMob app-open ads and brings up the ad SDKs in turn. Start-up runs from
 * InternalOpeanAdOnStartup to AdmobStarted, and on to MaxStarted unless AdMob serves both
 * interstitials and rewarded videos. Loads and shows are requested through flags that the base
 * class consumes in Update; a loaded ad is held in appOpenAd, and its notices feed the shared
 * handlers of OpenAdsManager. SDK callbacks go through m_hop and look the library up again,
 * because time has passed since the request.
 */
#include "monetisation/ads/appopen/AdmobOpenAds.h"

#include "monetisation/ads/appopen/MaxOpenAds.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/detail/Text.h"

namespace vantora {

void AdmobOpenAds::InternalOpeanAdOnStartup() {
    Admob().Initialize(m_hop.Wrap([this](sky::admob::InitializationStatus) { AdmobStarted(); }));
}

void AdmobOpenAds::AdmobStarted() {
    Vantora* v = m_lib.get();
    if (!v) return;
    Admob().SetRaiseAdEventsOnMainThread(true);
    v->AdmobSDKInitialized = true;
    // With mixed networks AdsSDKInitialized is left for MaxStarted to set, as MAX has yet to start
    // at this point.
    bool allAdmob = v->areIntertitialsAdmob && v->areRewardedAdmob;
    if (allAdmob) v->AdsSDKInitialized = true;
    // Nothing is loaded inside this call: the flag makes Update call LoadOpenAds. flg_temp is
    // raised along with it so that HandleClosed treats the next close as that of the start-up ad.
    StartupAdDecision([this] {
        flg_LoadOpenAd = true;
        flg_temp = true;
    });
    log("Admob SDK Initted.");
    LoadFullScreenAds(true);
    if (allAdmob) {
        log("Inters & RV from Admob.");
        return;
    }
    log("Inters or Rewarded are Max, Initing Max.");
    StartMaxSdk([this] { MaxStarted(); }, /*doNotSell=*/true);
}

void AdmobOpenAds::MaxStarted() {
    Vantora* v = m_lib.get();
    if (!v) return;
    v->AdsSDKInitialized = true;
    LoadFullScreenAds(false);
    if (v->isTestModeEnabled) Max().ShowMediationDebugger();
    log("Max SDK Initted.");
}

void AdmobOpenAds::LoadOpenAds() {
    Vantora* v = m_lib.get();
    if (!v) return;
    adRequest = std::make_shared<sky::admob::AdRequest>();
    Admob().LoadAppOpenAd(
        v->AdmobOpenAdID, *adRequest,
        m_hop.Wrap([this](std::shared_ptr<sky::admob::AppOpenAd> ad, std::optional<sky::admob::LoadAdError> error) {
            Vantora* vv = m_lib.get();
            if (!vv) return;
            if (!ad || error) {
                log("Failed to load the open ad. (reason: {0}) " + (error ? error->GetMessage() : std::string()));
                // No start-up ad will come, so Update ends the splash wait and loads the main menu
                // without waiting out maxWaitToShowOpenAd.
                if (OnSplash()) flg_stopSceneWaitRoutines = true;
                vv->logSimpleEvent("SDK_OpenAdFailedToLoad");
                return;
            }
            world().console().Log("Admob App open ad loaded with response : " + ad->GetResponseInfo().ToString());
            // The ad must be held before AdLoaded raises flg_showOpenAd, since showOpenAds checks
            // appOpenAd through IsOpenAdAvailable.
            appOpenAd = ad;
            Subscribe(ad);
            AdLoaded();
        }));
}

void AdmobOpenAds::Subscribe(const std::shared_ptr<sky::admob::AppOpenAd>& ad) {
    ad->OnAdPaid.Add(m_hop.Wrap([this](sky::admob::AdValue value) {
        // The amount arrives in millionths: 1500000 is logged as 1.5.
        log("openAdPaid " + detail::NumberText(static_cast<float>(value.value / 1000000.0)) + " " + value.currencyCode);
    }));
    ad->OnAdImpressionRecorded.Add(m_hop.Wrap([this] { world().console().Log("App open ad recorded an impression."); }));
    ad->OnAdClicked.Add(m_hop.Wrap([this] { world().console().Log("App open ad was clicked."); }));
    ad->OnAdFullScreenContentOpened.Add(m_hop.Wrap([this] { HandleOpened("SDK_OpenAdShown", false); }));
    ad->OnAdFullScreenContentClosed.Add(m_hop.Wrap([this] {
        // Null lines mean that neither branch of HandleClosed logs its last-ad line. The used ad
        // is then released, so IsOpenAdAvailable is false until another load succeeds.
        HandleClosed(nullptr, nullptr);
        appOpenAd.reset();
    }));
    ad->OnAdFullScreenContentFailed.Add(m_hop.Wrap([this](sky::admob::AdError error) { HandleFailedToPresent(error.GetMessage()); }));
}

bool AdmobOpenAds::IsOpenAdAvailable() { return HeldAndFresh(appOpenAd != nullptr); }

void AdmobOpenAds::showOpenAdInternal() {
    Vantora* v = m_lib.get();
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
    Vantora* v = m_lib.get();
    // The manager of the network that serves app-open ads answers the return.
    if (v && !v->isOpenAdsAdmob)
        if (MaxOpenAds* m = MaxOpenAds::Instance()) return m->checkForOpenAdsOnStateChanged(focus);
    // Also reached when MAX serves app-open ads but MaxOpenAds has no instance to answer.
    OpenAdsManager::checkForOpenAdsOnStateChanged(focus);
}

void AdmobOpenAds::Reflect(sky::TypeBuilder<AdmobOpenAds>& t) { ReflectOpenAdsManager(t); }

}  // namespace vantora
