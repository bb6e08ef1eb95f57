#pragma once
// What the two app-open managers (AdmobOpenAds, MaxOpenAds) share: the per-frame step that
// consumes their flags, the splash wait for the start-up ad (at most maxWaitToShowOpenAd game
// seconds, then a direct load of the main menu), the 0.2 s real-time show delay, the 4-hour
// age rule, banner hiding and restoring around an ad, the last-ad time of a close (now minus
// adTimerInter after the start-up ad, flagged by flg_temp), and the return-to-foreground gate
// (strictly more than 30 s since the last full-screen ad).
//
// Each network's manager supplies the SDK start-up, loading, availability and the show itself.
// Main thread; network notices are handed to the main thread first.
#include "monetisation/ads/detail/AdManager.h"
#include "monetisation/ads/detail/NoticeSubscriptions.h"
#include "monetisation/core/AdManagers.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/Clock.h"

#include <functional>
#include <optional>
#include <string>

namespace vantora {

class Vantora;

class OpenAdsManager : public detail::AdManager, public OpenAds {
public:
    bool isShowingOpenAd = false;
    // An ad closed or failed to show; the per-frame step switches the backdrop off.
    bool OpenAdDismissed = false;
    // UTC time the current ad loaded; ads 4 hours old or older are not shown.
    sky::sdk::UtcTime loadTime;
    bool openAdIsShownOnceOnStart = false;
    sky::RoutineHandle AdWaitRoutine;
    // CallFromFirebase_StartOpenAdFuntionality: see OpenAds.
    bool flg_LoadOpenAd = false;
    bool flg_showOpenAd = false;
    // The next close belongs to the start-up ad.
    bool flg_temp = false;
    bool flg_stopSceneWaitRoutines = false;

    void startSceneWaitRoutine();
    virtual void InternalOpeanAdOnStartup() = 0;
    virtual void LoadOpenAds() = 0;
    virtual bool IsOpenAdAvailable() = 0;
    void showOpenAds();
    virtual void showOpenAdInternal() = 0;
    void delayLoadCall() { flg_LoadOpenAd = true; }
    bool shouldShowOpenAdOnAppStateChanged();
    void checkForOpenAdsOnStateChanged(bool focus) override;
    void stopSceneWaitRoutines();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    OpenAdsManager();
    sky::Routine MaxWaitToSwitchScenes();
    sky::Routine ShowAfterDelay();
    bool OnSplash();
    void LoadMainMenu();
    // The start-up ad decision once the first SDK reports; `onLoad` runs in its load branch.
    void StartupAdDecision(const std::function<void()>& onLoad);
    // Notices of a shown ad, shared by both networks.
    void HandleOpened(const char* shownEvent, bool onlyWhenFirebaseReady);
    void HandleClosed(const char* ifLine, const char* elseLine);
    void HandleFailedToPresent(const std::string& message);
    void RestoreBanners();
    // Seconds since a UTC time.
    double SecondsSince(sky::sdk::UtcTime t);
    // An ad loaded (either network) at UTC now: on the splash, before any start-up ad was
    // shown, it ends the splash wait and shows over the main menu's load.
    void AdLoaded();
    // IsOpenAdAvailable's logged check: an ad is held and it is younger than 4 hours.
    bool HeldAndFresh(bool held);
    // Loads the interstitials and rewarded videos; with `servedBy`, only those of that network
    // (true: AdMob, false: MAX).
    void LoadFullScreenAds(std::optional<bool> servedBy = std::nullopt);
    // Starts MAX with the library's SDK key and privacy flags (the do-not-sell flag only when
    // `doNotSell`); `initialised` runs on the main thread once MAX reports.
    void StartMaxSdk(std::function<void()> initialised, bool doNotSell);

    detail::NoticeSubscriptions m_notices{m_hop};
};

template <class T> void ReflectOpenAdsManager(sky::TypeBuilder<T>& t) {
    t.Field("isShowingOpenAd", &OpenAdsManager::isShowingOpenAd)
        .Field("OpenAdDismissed", &OpenAdsManager::OpenAdDismissed)
        .Field("openAdIsShownOnceOnStart", &OpenAdsManager::openAdIsShownOnceOnStart)
        .Field("flg_LoadOpenAd", &OpenAdsManager::flg_LoadOpenAd)
        .Field("flg_showOpenAd", &OpenAdsManager::flg_showOpenAd)
        .Field("flg_temp", &OpenAdsManager::flg_temp)
        .Field("flg_stopSceneWaitRoutines", &OpenAdsManager::flg_stopSceneWaitRoutines)
        .Op("startSceneWaitRoutine", &OpenAdsManager::startSceneWaitRoutine)
        .Op("LoadOpenAds", &OpenAdsManager::LoadOpenAds)
        .Op("showOpenAds", &OpenAdsManager::showOpenAds)
        .Op("delayLoadCall", &OpenAdsManager::delayLoadCall)
        .Op("stopSceneWaitRoutines", &OpenAdsManager::stopSceneWaitRoutines)
        .Op("checkForOpenAdsOnStateChanged", &OpenAdsManager::checkForOpenAdsOnStateChanged);
}

}  // namespace vantora
