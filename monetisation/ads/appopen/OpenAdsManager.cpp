/*
 * Runs the life of an app-open ad for both networks as a set of flags consumed once per frame. SDK
 * callbacks and handlers raise flags; Update turns them into loading, showing, hiding the backdrop
 * or leaving the splash. A start-up ad competes with the splash wait: whichever of a load result,
 * a refusal or the timeout comes first opens the main menu. Showing hides the banners and closing
 * restores them, sets the last-ad time and may schedule the next load. The library is looked up in
 * each step, and a step does nothing, or falls back, when it is gone.
 */
#include "monetisation/ads/appopen/OpenAdsManager.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/detail/Text.h"
#include "monetisation/remote/FirebaseManager.h"

#include <chrono>

namespace vantora {

OpenAdsManager::OpenAdsManager() { loadTime = std::chrono::system_clock::now(); }

void OpenAdsManager::Awake() {
    AdManager::Awake();
    // The constructor used the system clock; from here on the time comes from the library's clock,
    // the same one SecondsSince measures against.
    if (Vantora* v = m_lib.get()) loadTime = v->Now();
}

void OpenAdsManager::OnDestroy() {
    AdManager::OnDestroy();
    m_notices.Clear();
}

// Without the library the system clock stands in, so callers still get a number.
double OpenAdsManager::SecondsSince(sky::sdk::UtcTime t) {
    Vantora* v = m_lib.get();
    sky::sdk::UtcTime now = v ? v->Now() : std::chrono::system_clock::now();
    return std::chrono::duration<double>(now - t).count();
}

bool OpenAdsManager::OnSplash() {
    Vantora* v = m_lib.get();
    return v && v->currentActiveSceneName == v->SplashSceneName;
}

void OpenAdsManager::Update() {
    Vantora* v = m_lib.get();
    if (!v) return;
    if (OpenAdDismissed) {
        OpenAdDismissed = false;
        if (v->OpenAdBG) v->OpenAdBG->SetActive(false);
    }
    // Reads and clears the request in one step, so one request starts the SDKs once. The splash
    // wait starts first, so that an SDK that never reports cannot hold the player on the splash.
    if (CallFromFirebase_StartOpenAdFuntionality.exchange(false)) {
        startSceneWaitRoutine();
        InternalOpeanAdOnStartup();
    }
    // Each flag is cleared before its call, so a call may raise it again. When showOpenAds finds
    // no ad it raises flg_LoadOpenAd, and as this check has already run in the frame, the load
    // happens in the next one.
    if (flg_LoadOpenAd) {
        flg_LoadOpenAd = false;
        LoadOpenAds();
    }
    if (flg_showOpenAd) {
        flg_showOpenAd = false;
        showOpenAds();
    }
    // Comes after the show step: when AdLoaded raises both flags, the delayed show is started and
    // then the main menu begins to load beneath it, in the same frame.
    if (flg_stopSceneWaitRoutines) {
        flg_stopSceneWaitRoutines = false;
        stopSceneWaitRoutines();
        LoadMainMenu();
    }
}

void OpenAdsManager::LoadMainMenu() {
    Vantora* v = m_lib.get();
    if (!v) return;
    // The splash's own loading may have started the main menu already; one load of it is enough.
    if (world().scenes().IsLoading(v->MainMenuSceneName)) {
        log("Main menu is already loading; this load is dropped.");
        return;
    }
    world().scenes().LoadSceneAsync(v->MainMenuSceneName);
}

void OpenAdsManager::startSceneWaitRoutine() { AdWaitRoutine = StartRoutine(MaxWaitToSwitchScenes()); }

sky::Routine OpenAdsManager::MaxWaitToSwitchScenes() {
    Vantora* v = m_lib.get();
    if (!v) co_return;
    co_await sky::WaitForSeconds{v->maxWaitToShowOpenAd};
    // The handle is cleared once the wait is over, so that stopSceneWaitRoutines does not try to
    // stop a routine that is past its wait. The library is fetched again because it may have gone
    // during the wait.
    AdWaitRoutine = {};
    v = m_lib.get();
    if (!v) co_return;
    sky::Scene* active = world().scenes().GetActiveScene();
    if (active && active->name() == v->SplashSceneName) {
        log("Scene Switched after Waiting for Ad. " + detail::NumberText(v->maxWaitToShowOpenAd) + "S");
        LoadMainMenu();
    }
}

void OpenAdsManager::stopSceneWaitRoutines() {
    if (AdWaitRoutine) {
        StopRoutine(AdWaitRoutine);
        AdWaitRoutine = {};
    }
}

// Disabled ads and a session number that does not allow them both end the splash wait, but only
// while the splash is showing. If an ad is already available, nothing is loaded and the wait goes
// on.
void OpenAdsManager::StartupAdDecision(const std::function<void()>& onLoad) {
    Vantora* v = m_lib.get();
    if (!v) return;
    if (!v->EnableOpenAds) {
        if (OnSplash()) {
            flg_stopSceneWaitRoutines = true;
            log("Open Ads are disabled. Cannot Show.");
        }
    } else if (!FirebaseManager::Instance().shouldShowOpenAdsBasedOnSessionNo()) {
        log("Session Number does not allow OpenAds.");
        if (OnSplash()) flg_stopSceneWaitRoutines = true;
    } else if (!IsOpenAdAvailable()) {
        onLoad();
        log("Call sent to load OpenAds.");
    }
}

void OpenAdsManager::showOpenAds() {
    if (IsOpenAdAvailable()) {
        log("Open Ad Show call Started.");
        // Tested before the delay starts; ShowAfterDelay itself does not test it again.
        if (isShowingOpenAd) {
            log("Open Ad Not Available, Already Showing. Returning.");
            return;
        }
        StartRoutine(ShowAfterDelay());
    } else {
        flg_LoadOpenAd = true;
        log("Open Ad is not Available at the moment.");
    }
}

sky::Routine OpenAdsManager::ShowAfterDelay() {
    co_await sky::WaitForSecondsRealtime{0.2f};
    showOpenAdInternal();
}

void OpenAdsManager::HandleOpened(const char* shownEvent, bool onlyWhenFirebaseReady) {
    Vantora* v = m_lib.get();
    if (!v) return;
    // The OpenAdCheck flags record which banners this ad hid, so RestoreBanners brings back just
    // those and leaves a banner the game had already hidden alone.
    if (v->bannerBeingShown) {
        v->OpenAdCheck_BannerBeingShown = true;
        v->hideBanner();
    }
    if (v->BigbannerBeingShown) {
        v->OpenAdCheck_BigBannerBeingShown = true;
        v->hideBigBanner();
    }
    isShowingOpenAd = true;
    log("Displayed app open ad");
    // AdMob passes false and logs its event regardless; MAX passes true and logs only when
    // Firebase is usable.
    if (!onlyWhenFirebaseReady || FirebaseManager::Instance().isFirebaseOkToUse()) v->logSimpleEvent(shownEvent);
}

void OpenAdsManager::HandleClosed(const char* ifLine, const char* elseLine) {
    log("Closed app open ad");
    Vantora* v = m_lib.get();
    if (!v) return;
    isShowingOpenAd = false;
    if (flg_temp) {
        flg_temp = false;
        // After the start-up ad the time is set back by the interstitial interval, so that ad does
        // not use it up. With adTimerInter at 40, SecondsSince(lastAdShownTime) is 40 right after
        // the close and already passes the 30-second gate; after any other ad it starts from 0.
        v->lastAdShownTime = v->Now() - std::chrono::seconds(v->adTimerInter);
        if (ifLine) log(ifLine);
    } else {
        v->lastAdShownTime = v->Now();
        if (elseLine) log(elseLine);
    }
    RestoreBanners();
    OpenAdDismissed = true;
    // delayLoadCall is invoked by name a second later and only raises flg_LoadOpenAd, so the load
    // itself still runs in Update.
    if (v->ShowMultipleOpenAds) Invoke("delayLoadCall", 1.0f);
}

void OpenAdsManager::HandleFailedToPresent(const std::string& message) {
    log("Failed to present the ad (reason: {0}) " + message);
    RestoreBanners();
    OpenAdDismissed = true;
}

void OpenAdsManager::RestoreBanners() {
    Vantora* v = m_lib.get();
    if (!v) return;
    AdmobBannerAds* a = AdManagers::AdmobBanners();
    MaxBannerAds* m = AdManagers::MaxBanners();
    if (v->OpenAdCheck_BannerBeingShown) {
        // The flag is cleared before the banner is shown, so a second restore does not show it
        // twice. The fixed sizes and positions apply only when a banner manager is absent.
        v->OpenAdCheck_BannerBeingShown = false;
        v->ShowBanner(a ? a->CurrentSimpleBannerSize : sky::admob::AdSize::Banner(),
                      a ? a->CurrentSimpleBannerPosition : sky::admob::AdPosition::Top,
                      m ? m->CurrentSimpleBannerPosition : sky::max::BannerPosition::TopCenter, false);
    }
    if (v->OpenAdCheck_BigBannerBeingShown) {
        v->OpenAdCheck_BigBannerBeingShown = false;
        v->showBigBanner(a ? a->CurrentBigBannerPosition : sky::admob::AdPosition::BottomLeft,
                         m ? m->CurrentBigBannerPosition : sky::max::AdViewPosition::BottomLeft);
    }
}

void OpenAdsManager::AdLoaded() {
    if (Vantora* v = m_lib.get()) loadTime = v->Now();
    // openAdIsShownOnceOnStart is set when the show is requested, not when the ad appears, so a
    // second load on the splash requests nothing.
    if (OnSplash() && !openAdIsShownOnceOnStart) {
        flg_stopSceneWaitRoutines = true;
        openAdIsShownOnceOnStart = true;
        flg_showOpenAd = true;
    }
}

// The limit is exclusive: 14340 seconds is about 3.98 hours and passes, while 14400 seconds is
// exactly 4.0 and fails. Both values are logged even when no ad is held.
bool OpenAdsManager::HeldAndFresh(bool held) {
    double hours = SecondsSince(loadTime) / 3600.0;
    log("IsOpenAdAvailable Values: " + detail::NumberText(hours));
    log(held ? "OpenAd is not Null." : "OpenAd is Null.");
    return held && hours < 4.0;
}

void OpenAdsManager::LoadFullScreenAds(std::optional<bool> servedBy) {
    Vantora* v = m_lib.get();
    if (!v) return;
    // Each format is compared on its own. With servedBy true and only interstitials on AdMob,
    // interstitials load here and rewarded videos are skipped; without a value both load.
    if (!servedBy || v->areIntertitialsAdmob == *servedBy)
        if (InterstitialAds* i = AdManagers::Interstitials()) i->loadInterestitials();
    if (!servedBy || v->areRewardedAdmob == *servedBy)
        if (RewardedAds* r = AdManagers::Rewarded()) r->loadRewardedVideoAds();
}

void OpenAdsManager::StartMaxSdk(std::function<void()> initialised, bool doNotSell) {
    Vantora* v = m_lib.get();
    if (!v) return;
    sky::max::MaxSdk& max = Max();
    // Subscribed before InitializeSdk so the notice cannot be missed; the key and privacy flags
    // are likewise set before that call.
    m_notices.Add(max.OnSdkInitializedEvent, [initialised](sky::max::SdkConfiguration) { initialised(); });
    max.SetSdkKey(v->ApplovinSDKKey);
    max.SetHasUserConsent(v->_Consent);
    max.SetUserId("USER_ID");
    max.SetIsAgeRestrictedUser(v->isChildDirected);
    if (doNotSell) max.SetDoNotSell(v->isChildDirected);
    max.InitializeSdk();
}

bool OpenAdsManager::shouldShowOpenAdOnAppStateChanged() {
    Vantora* v = m_lib.get();
    if (!v) return false;
    double since = SecondsSince(v->lastAdShownTime);
    log(std::string("Pause OpenAds Value is:") + detail::BoolText(v->pauseOpenAds) + " & LastAdShow Time: " +
        detail::NumberText(since));
    // Exactly 30 seconds is still too soon; 30.1 passes if ads are not paused and the session
    // number allows them.
    return since > 30.0 && !v->pauseOpenAds && FirebaseManager::Instance().shouldShowOpenAdsBasedOnSessionNo();
}

void OpenAdsManager::checkForOpenAdsOnStateChanged(bool focus) {
    Vantora* v = m_lib.get();
    if (!v) return;
    // Evaluated in order, each only when the ones before hold.
    bool multiple = v->ShowMultipleOpenAds;
    // Losing focus ends here as a refusal. The gate is then never evaluated, so the line logged
    // below shows it as false whatever its real state.
    bool ok = focus && multiple;
    bool gate = false;
    if (ok) {
        gate = shouldShowOpenAdOnAppStateChanged();
        ok = gate && !v->AdShowingAtTheMoment && v->EnableOpenAds;
    }
    if (ok) {
        flg_showOpenAd = true;
        log("Showing OpenAd on State Changed.");
    } else {
        log(std::string("Cannot Show Open Ads on State Changed.") + detail::BoolText(multiple) + " : " +
            detail::BoolText(gate) + " : " + detail::BoolText(!v->AdShowingAtTheMoment) + " : " +
            detail::BoolText(v->EnableOpenAds));
    }
}

}  // namespace vantora
