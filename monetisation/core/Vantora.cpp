/*
 * Forms the centre of the ad library: it drives start-up, holds the settings and flags shared by
 * the ad managers, and forwards game requests to them. Start resets the state and asks for
 * consent; the answer sets a flag that Update turns into Firebase initialisation on the main
 * thread. Games call initVantora, which leads to initAdsSDKs and opens the way for interstitial
 * and rewarded requests. Those go through AdManagers, and the managers report back through
 * FullScreenAdPaid and FullScreenAdClosed, which keep the last-ad time and the pause of app-open
 * ads up to date.
 */
#include "monetisation/core/Vantora.h"

#include "monetisation/core/AdManagers.h"
#include "monetisation/detail/Text.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/core/World.h"
#include "platform/sdk/QualityControl.h"
#include "platform/sdk/Services.h"

#include <chrono>

namespace vantora {

using sky::sdk::Services;

namespace {
constexpr const char* kNotInitialised =
    "You Have Not Called init method of the SDK. Please sure to call it on your MainMenu scene before everything. No "
    "Ads will be displated.";
}

Vantora::Vantora() { lastAdShownTime = std::chrono::system_clock::now(); }

Vantora::~Vantora() = default;

// Copies EnableLogs into the channel before handing it out, because the consent callbacks hold the
// channel and not this object, and so cannot read the field themselves.
std::shared_ptr<detail::LogChannel> Vantora::logChannel() {
    m_log->enabled.store(EnableLogs, std::memory_order_relaxed);
    return m_log;
}

sky::sdk::UtcTime Vantora::Now() { return Services::Of(world()).clock()->Now(); }

// The first object to register becomes the instance and survives scene loads. A later one leaves
// that claim untouched.
void Vantora::Register(Vantora* self) {
    if (!self) return;
    if (s_instance.Peek() == nullptr) {
        s_instance.Claim(self);
        self->world().DontDestroyOnLoad(self->gameObject());
    }
}

// With no instance registered yet, the slot is asked to find one, and what it finds is kept across
// scene loads just as in Register. The result can be null, so callers have to check it.
Vantora* Vantora::Instance() {
    if (Vantora* v = s_instance.Peek()) return v;
    Vantora* found = s_instance.Get();
    if (found) found->world().DontDestroyOnLoad(found->gameObject());
    return found;
}

void Vantora::Log(std::string_view msg) {
    if (Vantora* v = Instance()) v->log(msg);
}

void Vantora::Awake() {
    // log() sets the console as well, but the consent callbacks write to the channel directly and
    // depend on it being set beforehand.
    m_log->console = &world().console();
    // The clock reads lastAdShownTime's base from the services once the world is known.
    lastAdShownTime = Now();
    Register(this);
}

// Puts the runtime switches back to fixed starting values, whatever they held before, and then
// starts the consent request. A value assigned to one of these fields before Start is lost, so
// settings from the game or from remote configuration have to come later. Fields not listed here,
// such as EnableLogs, EnableBannerOnInit and the ad unit IDs, keep what they have.
void Vantora::Start() {
    log("Start Method Called.");
    currentActiveSceneName = SplashSceneName;
    // The name comes from the active scene and not from the one just loaded, since an additive
    // load need not change which scene is active. The returned handle is kept for
    // StopListeningForScenes.
    m_sceneListener = world().scenes().AddSceneLoadedListener([this](sky::Scene&, sky::LoadSceneMode) {
        if (sky::Scene* active = world().scenes().GetActiveScene()) currentActiveSceneName = active->name();
    });
    world().application.sleepTimeout = sky::Application::NeverSleep;

    AdShowingAtTheMoment = false;
    DoubleBannerAds = false;
    EnableOpenAds = true;
    EnableNoInternetCheck = true;
    EnableQualityControl = false;
    // Start-up counts as if an ad had just been shown, so the first interstitial also has to wait
    // out adTimerInter.
    lastAdShownTime = Now();
    adTimerInter = 0;
    AdsSDKInitialized = false;
    bannerCalledBeforeInit = false;
    bannerHideCallSent = false;
    bigBannerHideCallSent = false;
    bannerBeingShown = false;
    BigbannerBeingShown = false;
    isOpenAdsAdmob = false;
    ShowMultipleOpenAds = false;
    isTestModeEnabled = true;
    OpenAdCheck_BannerBeingShown = false;
    OpenAdCheck_BigBannerBeingShown = false;
    initCallSent = false;
    EnableForceUpdate = false;
    enableFirebaseLogs = true;
    _Consent = true;
    UserReviewLevelNo = 3;
    isBannerAdmob = true;
    isBannerAdaptive = true;
    maxWaitToShowOpenAd = 10;
    SDKInitCallSent = false;

    startConsenting();
}

// Asks the consent service for the current state. The callback captures the shared flags and log
// channel but not this object, so an answer that arrives after the component is gone does not
// touch it.
void Vantora::startConsenting() {
    auto consent = Services::Of(world()).consent();
    sky::sdk::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = isChildDirected;
    auto flags = m_threadFlags;
    auto logs = logChannel();
    sky::Console* console = &world().console();
    // Weak: the service holds its callbacks, and a callback holding the service would keep
    // both alive for good.
    std::weak_ptr<sky::sdk::ConsentInformation> weak = consent;
    consent->Update(request, [flags, logs, console, weak](std::optional<sky::sdk::FormError> error) {
        ConsentInfoUpdated(flags, logs, console, weak, std::move(error));
    });
}

// Feeds a result into the same handling as the callback of startConsenting, using this object's
// own flags, log channel and service.
void Vantora::OnConsentInfoUpdated(std::optional<sky::sdk::FormError> error) {
    ConsentInfoUpdated(m_threadFlags, logChannel(), &world().console(), Services::Of(world()).consent(), std::move(error));
}

void Vantora::ConsentInfoUpdated(const std::shared_ptr<ThreadFlags>& flags, const std::shared_ptr<detail::LogChannel>& logs,
                                 sky::Console* console, const std::weak_ptr<sky::sdk::ConsentInformation>& weak,
                                 std::optional<sky::sdk::FormError> error) {
    // Runs on the consent service's thread: it only logs through the shared channel and sets
    // the flag that the per-frame step consumes.
    if (error) {
        logs->Write("Error in OnConsentInfoUpdated " + error->message);
        flags->StartFirebaseInitialization.store(true);
        return;
    }
    auto consent = weak.lock();
    // If the service has gone in the meantime there is no form to show, and this path leaves the
    // flag unset.
    if (!consent) return;
    consent->LoadAndShowConsentFormIfRequired([flags, console, weak](std::optional<sky::sdk::FormError> formError) {
        if (formError) {
            // Straight to the error log: this one line is not subject to EnableLogs.
            console->Error(formError->message);
            flags->StartFirebaseInitialization.store(true);
            return;
        }
        auto service = weak.lock();
        // When the form step ends without an error, Firebase starts only if the service now allows
        // ad requests; otherwise the flag stays down.
        if (service && service->CanRequestAds()) flags->StartFirebaseInitialization.store(true);
    });
}

void Vantora::Update() {
    m_log->enabled.store(EnableLogs, std::memory_order_relaxed);
    FirebaseManager& firebase = FirebaseManager::Instance();
    // exchange reads and clears the flag in one step. With a separate read and write, a request
    // set by the consent thread in between could be wiped out.
    if (StartFirebaseInitialization.exchange(false)) firebase.InitializeFirebase();
    firebase.ConsumeDependencyFailure(*this);
    if (flg_openGoogleReviewDialog) {
        // Cleared before the dialog is asked for, so one request opens it at most once. If no
        // review manager is loaded, the request is dropped and not kept for a later frame.
        flg_openGoogleReviewDialog = false;
        if (GooglePlayReviewManager* r = GooglePlayReviewManager::Instance()) r->ShowRateUsDialog();
    }
}

// Runs from both OnDisable and OnDestroy. A handle of 0 means nothing is registered, which makes
// the second call harmless.
void Vantora::StopListeningForScenes() {
    if (m_sceneListener) world().scenes().RemoveSceneLoadedListener(m_sceneListener);
    m_sceneListener = 0;
}

void Vantora::OnDisable() { StopListeningForScenes(); }
void Vantora::OnDestroy() { StopListeningForScenes(); }

void Vantora::OnApplicationFocus(bool focus) {
    // Closing a full-screen ad gives focus back to the app, which looks the same as the user
    // returning to it. The pause keeps that from bringing up an app-open ad straight after another
    // ad.
    if (pauseOpenAds) {
        log("Cannot Show Open Ads because they are Temporarily Disabled.");
        return;
    }
    if (!AdsSDKInitialized) {
        log("Ad SDK Not Initialized. Make Sure you have called Init funtion.");
        return;
    }
    if (focus) {
        log("The App is No Longer in Bckground");
        if (OpenAds* m = AdManagers::AdmobOpenAds()) m->checkForOpenAdsOnStateChanged(true);
    } else {
        log("The App is in Bckground");
    }
}

// Takes the game's consent choice and banner positions and then starts the ad side. The positions
// are stored first because initAdsSDKs may show a banner at once and reads them from the managers.
// On a repeated call the new values are still stored, but initAdsSDKs returns early once it has
// run.
void Vantora::initVantora(bool PersonalizedContent, sky::admob::AdPosition AdmobBannerPosition,
                          sky::max::BannerPosition bannerPosition, bool /*isDefaultBannerAdaptive*/) {
    world().console().Log("SDK VERSION: " + sdkVersion);
    _Consent = PersonalizedContent;
    if (MaxBannerAds* m = AdManagers::MaxBanners()) m->CurrentSimpleBannerPosition = bannerPosition;
    if (AdmobBannerAds* a = AdManagers::AdmobBanners()) {
        a->CurrentSimpleBannerPosition = AdmobBannerPosition;
        a->CurrentSimpleBannerSize = sky::admob::AdSize::Banner();
    }
    initAdsSDKs();
    initCallSent = true;
}

void Vantora::initAdsSDKs() {
    // runOnce is not among the fields that Start resets, so the steps below are not repeated after
    // they have completed.
    if (runOnce) return;
    if (EnableQualityControl) {
        sky::sdk::QualityControl::create();
        sky::sdk::QualityControl::start();
        log("QC Started");
    }
    // A banner is shown now if the scene asks for one at initialisation or if
    // bannerCalledBeforeInit records an earlier request, which is then used up.
    if (EnableBannerOnInit || bannerCalledBeforeInit) {
        AdmobBannerAds* a = AdManagers::AdmobBanners();
        MaxBannerAds* m = AdManagers::MaxBanners();
        // Both networks' positions are passed because ShowBanner picks the network itself. The
        // fallbacks for a missing manager equal the starting values in AdmobBannerAds and
        // MaxBannerAds.
        ShowBanner(a ? a->CurrentSimpleBannerSize : sky::admob::AdSize::Banner(),
                   a ? a->CurrentSimpleBannerPosition : sky::admob::AdPosition::Top,
                   m ? m->CurrentSimpleBannerPosition : sky::max::BannerPosition::TopCenter, false);
        bannerCalledBeforeInit = false;
        if (SDKInitSuccessCallback) SDKInitSuccessCallback();
    }
    if (GooglePlayReviewManager* r = GooglePlayReviewManager::Instance()) r->loadData();
    runOnce = true;
    std::string version = "Version";
    FirebaseManager::Instance().logParameterizedEvent("SDKInfo", &version, sdkVersion);
    if (EnableForceUpdate) startCheckingForAnUpdate();
    else log("App Update is Disabled.");
    // From here on ShowInterestitial and showRewardedVideoAds accept requests. The flag says that
    // initialisation was requested; whether the ad SDKs are ready is tracked separately in
    // AdsSDKInitialized, which the managers check.
    SDKInitCallSent = true;
}

void Vantora::setSDKInitCallback(std::function<void()> cb) { SDKInitSuccessCallback = std::move(cb); }

// Both functions are moved on to FirebaseManager, and nothing of them is kept here.
void Vantora::setFirebaseRemoteFuntionsForGameLogic(std::function<void(sky::sdk::ConfigDefaults&)> custom,
                                                    std::function<void()> pull) {
    FirebaseManager::Instance().setFirebaseRemoteValuesGameLogicFN(std::move(custom), std::move(pull));
}

void Vantora::ShowBanner(sky::admob::AdSize size, sky::admob::AdPosition admobPos, sky::max::BannerPosition maxPos,
                         bool overRide) {
    // Logged ahead of the connection check, so requests made while offline are counted too.
    logSimpleEvent("BannerAdShowRequested");
    if (!isInternetAvailable()) return;
    if (isBannerAdmob) {
        if (AdmobBannerAds* a = AdManagers::AdmobBanners()) a->ShowBanner(size, admobPos, overRide);
        else log("No AdmobBanners manager is loaded.");
    } else {
        if (MaxBannerAds* m = AdManagers::MaxBanners()) m->ShowBanner(maxPos, overRide);
        else log("No MaxBanners manager is loaded.");
    }
}

void Vantora::showBigBanner(sky::admob::AdPosition admobPos, sky::max::AdViewPosition maxPos) {
    logSimpleEvent("BigBannerAdShowRequested");
    if (isBannerAdmob) {
        if (AdmobBannerAds* a = AdManagers::AdmobBanners()) a->showBigBanner(admobPos);
        else log("No AdmobBanners manager is loaded.");
    } else {
        if (MaxBannerAds* m = AdManagers::MaxBanners()) m->showBigBanner(maxPos);
        else log("No MaxBanners manager is loaded.");
    }
}

// Without a loaded manager there is no banner to hide, so a missing one passes silently here,
// whereas ShowBanner logs it.
void Vantora::hideBanner() {
    if (isBannerAdmob) {
        if (AdmobBannerAds* a = AdManagers::AdmobBanners()) a->hideBanner();
    } else if (MaxBannerAds* m = AdManagers::MaxBanners()) {
        m->hideBanner();
    }
}

void Vantora::hideBigBanner() {
    if (isBannerAdmob) {
        if (AdmobBannerAds* a = AdManagers::AdmobBanners()) a->hideBigBanner();
    } else if (MaxBannerAds* m = AdManagers::MaxBanners()) {
        m->hideBigBanner();
    }
}

// Returns true only if the manager reports that an ad is being shown. When one of the checks here
// refuses, interAdClosed is discarded without being called; once handed over, the manager decides
// what happens to it. The time gate is not applied here but inside the manager.
bool Vantora::ShowInterestitial(std::function<void()> interAdClosed) {
    if (!SDKInitCallSent) {
        log(kNotInitialised);
        return false;
    }
    logSimpleEvent("InterAdShowRequested");
    if (!isInternetAvailable()) return false;
    InterstitialAds* m = AdManagers::Interstitials();
    if (!m) {
        log("No InterestitialsManager is loaded.");
        return false;
    }
    return m->ShowInterestitial(std::move(interAdClosed));
}

void Vantora::showRewardedVideoAds(std::function<void()> completed, const std::string& eventName,
                                   std::function<void()> failed) {
    if (!SDKInitCallSent) {
        log(kNotInitialised);
        return;
    }
    if (!isInternetAvailable()) return;
    logSimpleEvent("RVAdShowRequested");
    RewardedAds* m = AdManagers::Rewarded();
    if (!m) {
        log("No RVManager is loaded.");
        return;
    }
    // An empty event name becomes nullopt, which tells the manager to log no extra event for this
    // show.
    m->showRewardedVideoAds(std::move(completed), eventName.empty() ? std::nullopt : std::optional<std::string>(eventName),
                            std::move(failed));
}

// More than a plain query: asking the manager can also start a load, and with MAX it requests one
// every time. Avoid calling it each frame.
bool Vantora::isRewardedVideoAvailable() {
    RewardedAds* m = AdManagers::Rewarded();
    return m && m->isRewardedVideoAdAvailable();
}

// False when no manager is loaded. As with rewarded videos, the question may make the manager load
// the next ad.
bool Vantora::isInterestitialAvailable() {
    InterstitialAds* m = AdManagers::Interstitials();
    return m && m->isInterestitialReadyToShow();
}

bool Vantora::canShowInterBecauseOfTimeCheck() {
    double elapsed = std::chrono::duration<double>(Now() - lastAdShownTime).count();
    log("LastAdShow Time: " + detail::NumberText(elapsed) + "/" + std::to_string(adTimerInter));
    // The comparison is strict: with adTimerInter at 30, an ad closed exactly 30 seconds ago still
    // blocks and one closed 30.5 seconds ago does not. With the starting value of 0, any
    // measurable time since the last ad is enough.
    return elapsed > static_cast<double>(adTimerInter);
}

// Sets the pause without starting a countdown, since the length of the coming ad is unknown. The
// countdown begins when FullScreenAdClosed calls enableOpenAdsWhichWereTemporarilyPaused.
void Vantora::pauseOpenAdsTemporarily() {
    pauseOpenAds = true;
    log("Temporary OpenAds Paused Enabled");
}

void Vantora::enableOpenAdsWhichWereTemporarilyPaused() {
    log("Call sent to Enable Temporary OpenAds Paused");
    // A countdown that is still running is replaced, so the pause is measured from the latest
    // call. With calls at 0 and 10 seconds it lifts at 25 and not at 15.
    if (OpenAdWaitRoutineTemp) {
        StopRoutine(OpenAdWaitRoutineTemp);
        OpenAdWaitRoutineTemp = {};
    }
    OpenAdWaitRoutineTemp = StartRoutine(LiftOpenAdPause());
}

// Records the time as soon as an ad has paid. FullScreenAdClosed overwrites it later, so after a
// normal close the gap to the next interstitial counts from the close.
void Vantora::FullScreenAdPaid() {
    lastAdShownTime = Now();
    AdShowingAtTheMoment = true;
}

// Common end of a full-screen ad, and the order matters. The next load is requested first, and
// AdShowingAtTheMoment is cleared before deliver runs, so the caller's callback already sees that
// no ad is showing. The countdown that lifts the open-ad pause comes last. Either function may be
// empty.
void Vantora::FullScreenAdClosed(const std::function<void()>& loadNext, const std::function<void()>& deliver) {
    lastAdShownTime = Now();
    if (loadNext) loadNext();
    AdShowingAtTheMoment = false;
    if (deliver) deliver();
    enableOpenAdsWhichWereTemporarilyPaused();
}

// False means that Firebase did not take the revenue event, and then doneLine is not logged
// either.
bool Vantora::LogMaxAdRevenue(const std::string& adUnitId, const sky::max::AdInfo& info, std::string_view doneLine) {
    if (!FirebaseManager::Instance().logAdRevenueEvent(info.NetworkName, adUnitId, info.AdFormat, info.Revenue)) return false;
    log(doneLine);
    return true;
}

sky::Routine Vantora::LiftOpenAdPause() {
    // The delay keeps app-open ads away for 15 seconds after the close, so the focus change that
    // comes with closing falls inside the pause.
    co_await sky::WaitForSeconds{15.0f};
    pauseOpenAds = false;
    // The handle is dropped at the end, so a later call does not try to stop a routine that has
    // already finished.
    OpenAdWaitRoutineTemp = {};
    log("Temporary OpenAds Paused Disabled");
}

// Console and switch are refreshed with every line, so a change to EnableLogs takes effect at once
// and not at the next Update.
void Vantora::log(std::string_view msg) {
    m_log->console = &world().console();
    m_log->enabled.store(EnableLogs, std::memory_order_relaxed);
    m_log->Write(msg);
}

// Either pointer may be null, and its line is then left out.
void Vantora::LogException(const std::exception* e, const std::string* msg) {
    if (msg) log("Exception Helper Message: " + *msg);
    if (e) log(std::string("Exception: ") + e->what());
}

void Vantora::logSimpleEvent(const std::string& eventName) { FirebaseManager::Instance().logSimpleEvent(eventName); }

void Vantora::logParameterizedEvent(const std::string& eventName, const std::string& parameterName,
                                    const std::string& parameterValue) {
    FirebaseManager::Instance().logParameterizedEvent(eventName, &parameterName, parameterValue);
}

void Vantora::logParameterizedEvent(const std::string& eventName, const std::string& parameterName, int parameterValue) {
    FirebaseManager::Instance().logParameterizedEvent(eventName, &parameterName, parameterValue);
}

// Builds the event name from its parts: mode "Easy", env "City", level 3 and "_Start" give
// "FB_Easy_City_Level_3_Start".
void Vantora::ProgressionEvent(const std::string& mode, const std::string& env, int level, const char* ending) {
    logSimpleEvent(detail::Trim("FB_" + mode + "_" + env + "_Level_" + std::to_string(level) + ending));
}

void Vantora::Analytics_ProgressionEvent_Start(const std::string& m, const std::string& e, int l) { ProgressionEvent(m, e, l, "_Start"); }
void Vantora::Analytics_ProgressionEvent_Complete(const std::string& m, const std::string& e, int l) { ProgressionEvent(m, e, l, "_Complete"); }
void Vantora::Analytics_ProgressionEvent_Fail(const std::string& m, const std::string& e, int l) { ProgressionEvent(m, e, l, "_Fail"); }

// Sends a free-form event after turning spaces into underscores, so "boss fight won" goes out as
// "FB_boss_fight_won". A name that is too long is not shortened but reported on the console and
// not sent.
void Vantora::Analytics_DesignEvent(const std::string& _event) {
    std::string result = _event;
    for (char& c : result)
        if (c == ' ') c = '_';
    // Firebase allows 40 characters for an event name and the "FB_" prefix takes 3, which leaves
    // 37. The size counts bytes, so a non-ASCII character uses up more than one.
    if (result.size() <= 37) {
        logSimpleEvent(detail::Trim("FB_" + result));
        world().console().Log("FB_" + result);
    } else {
        world().console().Error("Firebase event lenght is greater than 40 and the length is: " + std::to_string(result.size()));
    }
}

int64_t Vantora::getRemoteLong(const std::string& key, int64_t d) { return FirebaseManager::Instance().getRemoteLong(key, d); }
bool Vantora::getRemoteValuebool(const std::string& key, bool d) { return FirebaseManager::Instance().getRemoteValuebool(key, d); }
double Vantora::getValueDouble(const std::string& key, double d) { return FirebaseManager::Instance().getValueDouble(key, d); }
std::string Vantora::getValueString(const std::string& key, const std::string& d) {
    return FirebaseManager::Instance().getValueString(key, d);
}
int Vantora::getSessionNumber() { return FirebaseManager::Instance().SDKsessionNumber; }

// Registers fields and operations under string names. The compiler does not compare these strings
// with the members, so a renamed member still builds with its old name here, and whatever looks it
// up by name depends on that text.
void Vantora::Reflect(sky::TypeBuilder<Vantora>& t) {
    t.Field("sdkVersion", &Vantora::sdkVersion)
        .Field("SplashSceneName", &Vantora::SplashSceneName)
        .Field("MainMenuSceneName", &Vantora::MainMenuSceneName)
        .Field("GetValuesFromFirebase", &Vantora::GetValuesFromFirebase)
        .Field("EnableLogs", &Vantora::EnableLogs)
        .Field("DoubleBannerAds", &Vantora::DoubleBannerAds)
        .Field("EnableOpenAds", &Vantora::EnableOpenAds)
        .Field("EnableNoInternetCheck", &Vantora::EnableNoInternetCheck)
        .Field("EnableBannerOnInit", &Vantora::EnableBannerOnInit)
        .Field("isChildDirected", &Vantora::isChildDirected)
        .Field("AdmobOpenAdID", &Vantora::AdmobOpenAdID)
        .Field("AdmobBannerID", &Vantora::AdmobBannerID)
        .Field("AdmobBigBannerID", &Vantora::AdmobBigBannerID)
        .Field("AdmobInterID", &Vantora::AdmobInterID)
        .Field("AdmobRVideoID", &Vantora::AdmobRVideoID)
        .Field("ApplovinSDKKey", &Vantora::ApplovinSDKKey)
        .Field("ApplovinOpenAdID", &Vantora::ApplovinOpenAdID)
        .Field("ApplovinBannerUnitID", &Vantora::ApplovinBannerUnitID)
        .Field("ApplovinBigBannerUnitID", &Vantora::ApplovinBigBannerUnitID)
        .Field("ApplovoinInterestitialUnitID", &Vantora::ApplovoinInterestitialUnitID)
        .Field("ApplovoinRewardedVideoUnitID", &Vantora::ApplovoinRewardedVideoUnitID)
        .Field("areIntertitialsAdmob", &Vantora::areIntertitialsAdmob)
        .Field("areRewardedAdmob", &Vantora::areRewardedAdmob)
        .Field("OpenAdBG", &Vantora::OpenAdBG)
        .Field("RateUsDialog", &Vantora::RateUsDialog)
        .Field("NoInternetDialog", &Vantora::NoInternetDialog)
        .Field("AdShowingAtTheMoment", &Vantora::AdShowingAtTheMoment)
        .Field("EnableQualityControl", &Vantora::EnableQualityControl)
        .Field("SDK_CP_Data", &Vantora::SDK_CP_Data)
        .Field("currentActiveSceneName", &Vantora::currentActiveSceneName)
        .Field("adTimerInter", &Vantora::adTimerInter)
        .Field("enableFirebaseLogs", &Vantora::enableFirebaseLogs)
        .Field("_Consent", &Vantora::_Consent)
        .Field("AdsSDKInitialized", &Vantora::AdsSDKInitialized)
        .Field("UserReviewLevelNo", &Vantora::UserReviewLevelNo)
        .Field("isBannerAdmob", &Vantora::isBannerAdmob)
        .Field("isBannerAdaptive", &Vantora::isBannerAdaptive)
        .Field("bannerCalledBeforeInit", &Vantora::bannerCalledBeforeInit)
        .Field("bannerHideCallSent", &Vantora::bannerHideCallSent)
        .Field("bigBannerHideCallSent", &Vantora::bigBannerHideCallSent)
        .Field("bannerBeingShown", &Vantora::bannerBeingShown)
        .Field("BigbannerBeingShown", &Vantora::BigbannerBeingShown)
        .Field("isOpenAdsAdmob", &Vantora::isOpenAdsAdmob)
        .Field("ShowMultipleOpenAds", &Vantora::ShowMultipleOpenAds)
        .Field("maxWaitToShowOpenAd", &Vantora::maxWaitToShowOpenAd)
        .Field("isTestModeEnabled", &Vantora::isTestModeEnabled)
        .Field("OpenAdCheck_BannerBeingShown", &Vantora::OpenAdCheck_BannerBeingShown)
        .Field("OpenAdCheck_BigBannerBeingShown", &Vantora::OpenAdCheck_BigBannerBeingShown)
        .Field("initCallSent", &Vantora::initCallSent)
        .Field("EnableForceUpdate", &Vantora::EnableForceUpdate)
        .Field("SDKInitCallSent", &Vantora::SDKInitCallSent)
        .Field("runOnce", &Vantora::runOnce)
        .Field("flg_openGoogleReviewDialog", &Vantora::flg_openGoogleReviewDialog)
        .Field("pauseOpenAds", &Vantora::pauseOpenAds)
        .Field("AdmobSDKInitialized", &Vantora::AdmobSDKInitialized)
        .Op("initAdsSDKs", &Vantora::initAdsSDKs)
        .Op("startConsenting", &Vantora::startConsenting)
        .Op("pauseOpenAdsTemporarily", &Vantora::pauseOpenAdsTemporarily)
        .Op("enableOpenAdsWhichWereTemporarilyPaused", &Vantora::enableOpenAdsWhichWereTemporarilyPaused)
        .Op("openReviewDialogByGoogle", &Vantora::openReviewDialogByGoogle)
        .Op("startCheckingForAnUpdate", &Vantora::startCheckingForAnUpdate)
        .Op("setUserReviewValue", &Vantora::setUserReviewValue)
        .Op("logSimpleEvent", &Vantora::logSimpleEvent)
        .Op("Analytics_DesignEvent", &Vantora::Analytics_DesignEvent)
        .Op("hideBanner", &Vantora::hideBanner)
        .Op("hideBigBanner", &Vantora::hideBigBanner);
}

}  // namespace vantora
