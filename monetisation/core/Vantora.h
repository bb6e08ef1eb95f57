#pragma once
// The hub of the monetisation library: its settings, the start-up chain (consent, then
// Firebase, then the ad SDKs through the app-open manager), the routing of the game's ad
// requests to the network that serves each ad kind, the shared last-ad time and interstitial
// time gate, the open-ad pause, scene and focus tracking, and the logging and analytics
// operations every other part of the library uses.
//
// One component on one object of the first scene; the object survives every scene load.
// All operations run on the main thread. Consent notices arrive on a service thread and only
// set StartFirebaseInitialization, which the per-frame step consumes.
#include "monetisation/detail/LogChannel.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/sdk/AdTypes.h"
#include "platform/sdk/Clock.h"
#include "platform/sdk/Consent.h"
#include "platform/sdk/PlayUpdate.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/reflect/Registry.h"

namespace vantora {

class Vantora : public sky::Component {
    // Flags that service threads write; shared so a late notice outlives the component.
    struct ThreadFlags {
        std::atomic<bool> StartFirebaseInitialization{false};
    };
    std::shared_ptr<ThreadFlags> m_threadFlags = std::make_shared<ThreadFlags>();
    std::shared_ptr<detail::LogChannel> m_log = std::make_shared<detail::LogChannel>();

public:
    Vantora();
    ~Vantora() override;

    // Settings -----------------------------------------------------------------------------
    std::string sdkVersion = "Vantoras_1_5";
    std::string SplashSceneName;
    std::string MainMenuSceneName;
    bool GetValuesFromFirebase = false;
    bool EnableLogs = false;
    bool DoubleBannerAds = false;
    bool EnableOpenAds = true;
    bool EnableNoInternetCheck = false;
    bool EnableBannerOnInit = false;
    bool isChildDirected = false;
    std::string AdmobOpenAdID, AdmobBannerID, AdmobBigBannerID, AdmobInterID, AdmobRVideoID;
    std::string ApplovinSDKKey;
    std::string ApplovinOpenAdID, ApplovinBannerUnitID, ApplovinBigBannerUnitID, ApplovoinInterestitialUnitID,
        ApplovoinRewardedVideoUnitID;
    bool areIntertitialsAdmob = true;
    bool areRewardedAdmob = true;
    sky::Ref<sky::GameObject> OpenAdBG;
    sky::Ref<sky::GameObject> RateUsDialog;
    sky::Ref<sky::GameObject> NoInternetDialog;
    bool AdShowingAtTheMoment = false;
    bool EnableQualityControl = false;
    std::string SDK_CP_Data;
    std::string currentActiveSceneName;
    // UTC; the base of the interstitial gate and of the app-open gate.
    sky::sdk::UtcTime lastAdShownTime;
    // Seconds between full-screen ads for interstitials.
    int adTimerInter = 0;
    bool enableFirebaseLogs = true;
    bool _Consent = true;
    bool AdsSDKInitialized = false;
    int UserReviewLevelNo = 3;
    bool isBannerAdmob = true;
    bool isBannerAdaptive = true;
    bool bannerCalledBeforeInit = false;
    bool bannerHideCallSent = false;
    bool bigBannerHideCallSent = false;
    bool bannerBeingShown = false;
    bool BigbannerBeingShown = false;
    bool isOpenAdsAdmob = true;
    bool ShowMultipleOpenAds = true;
    // Seconds.
    float maxWaitToShowOpenAd = 10;
    bool isTestModeEnabled = false;
    bool OpenAdCheck_BannerBeingShown = false;
    bool OpenAdCheck_BigBannerBeingShown = false;
    bool initCallSent = false;
    bool EnableForceUpdate = true;
    bool SDKInitCallSent = false;

    // State ---------------------------------------------------------------------------------
    std::function<void()> SDKInitSuccessCallback;
    // Written by consent notices on a service thread; consumed by the per-frame step.
    std::atomic<bool>& StartFirebaseInitialization = m_threadFlags->StartFirebaseInitialization;
    bool runOnce = false;
    bool flg_openGoogleReviewDialog = false;
    bool pauseOpenAds = false;
    sky::RoutineHandle OpenAdWaitRoutineTemp;
    std::shared_ptr<sky::sdk::AppUpdateManager> appUpdateManager;
    std::optional<sky::sdk::AppUpdateInfo> appUpdateInfoResult;
    std::optional<sky::sdk::AppUpdateOptions> appUpdateOptions;
    sky::RoutineHandle updateCheckRoutine;
    bool AdmobSDKInitialized = false;

    // The log switch shared with service threads, refreshed from EnableLogs.
    std::shared_ptr<detail::LogChannel> logChannel();
    // The one-time "logging is off" line is still due.
    bool logOnce() const { return m_log->logOnce.load(); }

    // Singleton -----------------------------------------------------------------------------
    // The instance, or the first Vantora of the loaded scenes (then marked to survive loads).
    static Vantora* Instance();

    // Operations ----------------------------------------------------------------------------
    void initVantora(bool PersonalizedContent, sky::admob::AdPosition AdmobBannerPosition,
                     sky::max::BannerPosition bannerPosition, bool isDefaultBannerAdaptive);
    void initAdsSDKs();
    void setSDKInitCallback(std::function<void()> _sdkInitCallBack);
    void setFirebaseRemoteFuntionsForGameLogic(std::function<void(sky::sdk::ConfigDefaults&)> _customRemoteValuesFuntion,
                                               std::function<void()> PullGameLogicRemoteFuntion);
    bool isSDKInitialized() const { return AdsSDKInitialized; }
    bool canShowDoubleBanners() const { return DoubleBannerAds; }

    void ShowBanner(sky::admob::AdSize AdmobAdsize, sky::admob::AdPosition AdmobAdPosition,
                    sky::max::BannerPosition bannerPosition, bool overRideFirebaseSize);
    void showBigBanner(sky::admob::AdPosition AdmobAdPosition, sky::max::AdViewPosition bannerPosition);
    void hideBanner();
    void hideBigBanner();
    bool ShowInterestitial(std::function<void()> interAdClosed);
    void showRewardedVideoAds(std::function<void()> rewardedAdCompleted, const std::string& eventName,
                              std::function<void()> rewardedFailedCallback);
    bool isRewardedVideoAvailable();
    bool isInterestitialAvailable();
    // Logs the elapsed seconds; true only when strictly more than adTimerInter have passed.
    bool canShowInterBecauseOfTimeCheck();

    void pauseOpenAdsTemporarily();
    void enableOpenAdsWhichWereTemporarilyPaused();
    bool isOpenAdsPaused() const { return pauseOpenAds; }

    // Steps the ad managers share ------------------------------------------------------------
    // A full-screen ad (interstitial or rewarded video) was paid for: it is on screen, and it is
    // the last full-screen ad as of now.
    void FullScreenAdPaid();
    // A full-screen ad closed: it is the last full-screen ad as of now, `loadNext` starts the
    // next one, the ad is off screen, `deliver` hands the close to the caller, and the open-ad
    // pause lifts after its wait. Either action may be empty.
    void FullScreenAdClosed(const std::function<void()>& loadNext, const std::function<void()>& deliver);
    // The "ad_impression" event of a MAX revenue notice, sent only once Firebase is ready; then
    // logs `doneLine`. Returns whether the event was sent.
    bool LogMaxAdRevenue(const std::string& adUnitId, const sky::max::AdInfo& info, std::string_view doneLine);

    void log(std::string_view msg);
    void LogException(const std::exception* e, const std::string* msg);
    void logSimpleEvent(const std::string& eventName);
    void logParameterizedEvent(const std::string& eventName, const std::string& parameterName, const std::string& parameterValue);
    void logParameterizedEvent(const std::string& eventName, const std::string& parameterName, int parameterValue);
    void Analytics_ProgressionEvent_Start(const std::string& _mode, const std::string& _environment, int _level);
    void Analytics_ProgressionEvent_Complete(const std::string& _mode, const std::string& _environment, int _level);
    void Analytics_ProgressionEvent_Fail(const std::string& _mode, const std::string& _environment, int _level);
    void Analytics_DesignEvent(const std::string& _event);

    int64_t getRemoteLong(const std::string& key, int64_t DefaultValue);
    bool getRemoteValuebool(const std::string& key, bool DefaultValue);
    double getValueDouble(const std::string& key, double DefaultValue);
    std::string getValueString(const std::string& key, const std::string& DefaultValue);
    int getSessionNumber();

    void startConsenting();
    void OnConsentInfoUpdated(std::optional<sky::sdk::FormError> error);

    // Review, update and connectivity (prompts/).
    bool ShowRateUsDialog(int currentGameLevel);
    void openReviewDialogByGoogle() { flg_openGoogleReviewDialog = true; }
    void setUserReviewValue(int value);
    int getUserReviewValue();
    void startCheckingForAnUpdate();
    sky::Routine CheckForUpdate();
    sky::Routine StartFlexibleUpdate();
    sky::Routine CompleteFlexibleUpdate();
    bool isInternetAvailable();

    // Engine hooks ----------------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;

    // UTC now from the services' clock.
    sky::sdk::UtcTime Now();
    // Writes a Vantora log line when a Vantora exists (managers' log operations use this).
    static void Log(std::string_view msg);

    static void Reflect(sky::TypeBuilder<Vantora>& t);

private:
    static void Register(Vantora* self);
    static void ConsentInfoUpdated(const std::shared_ptr<ThreadFlags>& flags, const std::shared_ptr<detail::LogChannel>& logs,
                                   sky::Console* console, const std::weak_ptr<sky::sdk::ConsentInformation>& consent,
                                   std::optional<sky::sdk::FormError> error);
    sky::Routine LiftOpenAdPause();
    void ProgressionEvent(const std::string& mode, const std::string& env, int level, const char* ending);
    void StopListeningForScenes();
    int m_sceneListener = 0;
    static inline sky::SceneSingleton<Vantora> s_instance;
};

}  // namespace vantora
