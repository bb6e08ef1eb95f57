/*
 * Brings up Firebase once per run, copies the remote config values into Vantora and then asks the
 * open-ad manager to start the ad SDKs. InitializeFirebase takes a snapshot on the main thread and
 * the dependency check continues on a service thread; registering the defaults leads back to the
 * main thread, where fetch, activation and FetchComplete follow. If the check fails, an atomic
 * flag carries the news to ConsumeDependencyFailure instead. _FirebaseOkToUse turns true once the
 * defaults step is done; until then events are dropped and the remote getters return their
 * caller's default.
 */
#include "monetisation/remote/FirebaseManager.h"

#include "monetisation/core/AdManagers.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/detail/Text.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"
#include "platform/sdk/Services.h"

#include <chrono>

namespace vantora {

using sky::sdk::ConfigDefaults;
using sky::sdk::Services;
using sky::sdk::Task;
using sky::sdk::Unit;
using detail::BoolText;
using detail::NumberText;

// BuildDefaults registers these same twenty keys and FetchComplete reads them, each spelling the
// names out again. A new key has to be added in all three places, and the array size raised.
const char* const kRemoteKeys[20] = {
    "SDKEnableLogs",        "SDKDoubleBannerAds",   "SDKEnableOpenAds",        "SDKMultipleOpenAds",
    "SDKTestMode",          "SDK_CP_Data",          "SDKEnableQualityControl", "SDK_adTimerInter",
    "SDKEnableInAppReview", "SDKisBannerAdaptive",  "SDKEnableFirebaseLogs",   "SDKmaxWaitToShowOpenAd",
    "UserReviewLevelNo",    "SDKisBannerAdmob",     "SDKisOpenAdsAdmob",       "SDKEnableForceUpdate",
    "SDKEnableNoInternetCheck", "SDKSessionNumberToShowOpenAdFrom", "SDKareIntertitialsAdmob", "SDKareRewardedAdmob"};

// Held by shared_ptr so the service-thread continuation has its own reference. That thread sets
// the flag and the main thread takes it.
struct FirebaseManager::Shared {
    sky::Console* console = nullptr;
    std::atomic<bool> dependencyFailed{false};
};

namespace {
// The values the defaults table is built from, read on the main thread before the dependency
// check so the service thread never touches a component.
struct DefaultsSnapshot {
    // These initial values stand when no Vantora is loaded. EnableInAppReview comes from
    // GooglePlayReviewManager instead and stays false without one.
    bool EnableLogs = false, DoubleBannerAds = false, EnableOpenAds = true, ShowMultipleOpenAds = false;
    std::string SDK_CP_Data;
    bool EnableQualityControl = false;
    int adTimerInter = 0;
    bool EnableInAppReview = false, isBannerAdaptive = true, enableFirebaseLogs = true;
    std::function<void(ConfigDefaults&)> customHook;
};

// Part of the table mirrors the settings held by the components, the rest is fixed here. Remote
// config falls back to these entries for keys the server does not supply, so FetchComplete gets a
// usable value for each key it reads.
void BuildDefaults(ConfigDefaults& t, const DefaultsSnapshot& s) {
    t.Set("SDKEnableLogs", s.EnableLogs);
    t.Set("SDKDoubleBannerAds", s.DoubleBannerAds);
    t.Set("SDKEnableOpenAds", s.EnableOpenAds);
    t.Set("SDKMultipleOpenAds", s.ShowMultipleOpenAds);
    t.Set("SDKTestMode", false);
    t.Set("SDK_CP_Data", s.SDK_CP_Data);
    t.Set("SDKEnableQualityControl", s.EnableQualityControl);
    t.Set("SDK_adTimerInter", int32_t{s.adTimerInter});
    t.Set("SDKEnableInAppReview", s.EnableInAppReview);
    t.Set("SDKisBannerAdaptive", s.isBannerAdaptive);
    t.Set("SDKEnableFirebaseLogs", s.enableFirebaseLogs);
    t.Set("SDKmaxWaitToShowOpenAd", int32_t{7});
    t.Set("UserReviewLevelNo", int32_t{2});
    t.Set("SDKisBannerAdmob", true);
    t.Set("SDKisOpenAdsAdmob", true);
    t.Set("SDKEnableForceUpdate", true);
    t.Set("SDKEnableNoInternetCheck", false);
    t.Set("SDKSessionNumberToShowOpenAdFrom", int32_t{0});
    t.Set("SDKareIntertitialsAdmob", true);
    t.Set("SDKareRewardedAdmob", true);
}

// Maximum age of cached values. A start 3 hours after the last successful fetch is served from the
// cache; one 13 hours after it asks the server again.
constexpr auto kCacheExpiration = std::chrono::hours(12);
}  // namespace

FirebaseManager::FirebaseManager(sky::World& world) : m_world(world), m_shared(std::make_shared<Shared>()) {
    // Taken here so that the service thread can report an error without going through the world.
    m_shared->console = &world.console();
}

FirebaseManager::~FirebaseManager() = default;

// Needs a current world, since the pointer is dereferenced directly.
FirebaseManager& FirebaseManager::Instance() { return sky::World::Current()->System<FirebaseManager>(); }

void FirebaseManager::log(std::string_view msg) { Vantora::Log(msg); }

void FirebaseManager::InitializeFirebase() {
    // One start per application run; the session count depends on it.
    if (m_initialized) return;
    m_initialized = true;
    sky::Settings& settings = m_world.settings();
    // With nothing stored, the member's own value is the starting point. A stored 4 makes this run
    // session 5, and the new number is saved at once, whatever happens to Firebase later.
    SDKsessionNumber = settings.GetInt("SDKsessionNumber", SDKsessionNumber) + 1;
    settings.SetInt("SDKsessionNumber", SDKsessionNumber);
    log("User Session No is " + std::to_string(SDKsessionNumber));

    DefaultsSnapshot snap;
    std::shared_ptr<detail::LogChannel> logChannel;
    if (Vantora* v = Vantora::Instance()) {
        snap.EnableLogs = v->EnableLogs;
        snap.DoubleBannerAds = v->DoubleBannerAds;
        snap.EnableOpenAds = v->EnableOpenAds;
        snap.ShowMultipleOpenAds = v->ShowMultipleOpenAds;
        snap.SDK_CP_Data = v->SDK_CP_Data;
        snap.EnableQualityControl = v->EnableQualityControl;
        snap.adTimerInter = v->adTimerInter;
        snap.isBannerAdaptive = v->isBannerAdaptive;
        snap.enableFirebaseLogs = v->enableFirebaseLogs;
        logChannel = v->logChannel();
    } else {
        // Without a Vantora there is no channel to share, so one is built on the world's console;
        // the continuation below writes to logChannel without a null check.
        logChannel = std::make_shared<detail::LogChannel>();
        logChannel->console = &m_world.console();
    }
    if (GooglePlayReviewManager* r = GooglePlayReviewManager::Instance()) snap.EnableInAppReview = r->EnableInAppReview;
    // Copied at this moment, so a hook installed later does not reach the defaults registered in
    // this run.
    snap.customHook = customRemoteValuesFuntion;

    Services& services = Services::Of(m_world);
    // Obtained on the main thread and captured, so the continuation needs neither the world nor
    // Services.
    auto remote = services.remoteConfig();
    auto shared = m_shared;
    // The service-thread code only passes this pointer on; it is dereferenced in the main-thread
    // continuation.
    FirebaseManager* self = this;
    services.firebaseApp()->CheckAndFixDependenciesAsync().ContinueWith(
        [shared, snap, logChannel, remote, self](Task<sky::sdk::DependencyStatus> t) {
            // Service thread: only the snapshot, thread-safe services and atomics from here.
            auto status = t.IsCompletedSuccessfully() ? t.Result() : sky::sdk::DependencyStatus::UnavailableOther;
            if (status != sky::sdk::DependencyStatus::Available) {
                shared->console->Error(std::string("Could not resolve all Firebase dependencies: ") +
                                       sky::sdk::DependencyStatusName(status));
                // After this the normal path ends: no defaults are registered, _FirebaseOkToUse
                // stays false and FetchComplete does not run. The flag lets
                // ConsumeDependencyFailure start the ads anyway.
                shared->dependencyFailed.store(true, std::memory_order_release);
                return;
            }
            // Shared because the inner continuation can run after this lambda has returned and
            // still has to copy the table into defaults.
            auto table = std::make_shared<ConfigDefaults>();
            BuildDefaults(*table, snap);
            // The hook runs after the built-in entries and on the service thread, so it should
            // fill the table and leave components alone.
            if (snap.customHook) snap.customHook(*table);
            logChannel->Write("Custom Default Values Set.");
            remote->SetDefaultsAsync(*table).ContinueWithOnMainThread([self, table](Task<Unit>) {
                self->defaults = *table;
                self->OnDefaultsRegistered();
            });
        });
}

void FirebaseManager::OnDefaultsRegistered() {
    // From here on events are sent and the remote getters ask the remote config. Set before the
    // Vantora check, so analytics work even when no values are to be fetched.
    _FirebaseOkToUse = true;
    log("Firebase is ready");
    Vantora* v = Vantora::Instance();
    // With GetValuesFromFirebase off the chain ends here: Vantora keeps its own settings and no
    // start call is sent from this path.
    if (!v || !v->GetValuesFromFirebase) return;
    auto remote = Services::Of(m_world).remoteConfig();
    remote->FetchAsync(kCacheExpiration).ContinueWithOnMainThread([this, remote](Task<Unit> fetch) {
        // Activation follows whatever the fetch's outcome, so a failed fetch still leads to
        // FetchComplete with the values already active or the defaults. An activation result of
        // false only means there was nothing new and is not an error; just a faulted or cancelled
        // task stops the chain.
        remote->ActivateAsync().ContinueWithOnMainThread([this, fetch](Task<bool> activation) {
            if (activation.IsFaulted() || activation.IsCanceled()) {
                m_world.console().Error("Vantora: activating the fetched remote values failed: " +
                                        (activation.IsCanceled() ? std::string("cancelled") : activation.Exception()));
                return;
            }
            FetchComplete(fetch);
        });
    });
}

void FirebaseManager::ConsumeDependencyFailure(Vantora& v) {
    // exchange reads and clears the flag in one step, so a failure is handled once however often
    // this is called. Its acquire side pairs with the release store on the service thread.
    if (!m_shared->dependencyFailed.exchange(false, std::memory_order_acq_rel)) return;
    v.GetValuesFromFirebase = false;
    // Uses Vantora's current isOpenAdsAdmob, since no remote value arrived. The start call and the
    // network check come in the same order as at the end of FetchComplete.
    StartOpenAdManager(v.isOpenAdsAdmob);
    v.isInternetAvailable();
}

// Only raises a flag on the chosen manager; no ad SDK is called here. If that manager is not
// loaded there is a warning and no switch to the other one.
void FirebaseManager::StartOpenAdManager(bool admob) {
    OpenAds* m = admob ? AdManagers::AdmobOpenAds() : AdManagers::MaxOpenAds();
    if (!m) {
        m_world.console().Warning(std::string("Vantora: no ") + (admob ? "AdmobOpenAds" : "MaxOpenAds") +
                                  " manager is loaded; the ad SDKs are not started");
        return;
    }
    m->CallFromFirebase_StartOpenAdFuntionality.store(true);
    log(std::string("Start call sent to ") + (admob ? "AdmobOpenAds" : "MaxOpenAds") + " to initialise the ad SDKs.");
}

void FirebaseManager::FetchComplete(const Task<Unit>& fetchTask) {
    Vantora* v = Vantora::Instance();
    if (!v) {
        m_world.console().Error("Vantora: remote values arrived but no Vantora is loaded");
        return;
    }
    // Asks whether the fetch has completed, not whether it succeeded: a failed fetch is complete
    // too and goes on to read the values that are active.
    if (!fetchTask.IsCompleted()) {
        v->isInternetAvailable();
        return;
    }
    auto rc = Services::Of(m_world).remoteConfig();
    GooglePlayReviewManager* review = GooglePlayReviewManager::Instance();
    v->EnableLogs = rc->GetBoolean("SDKEnableLogs");
    v->DoubleBannerAds = rc->GetBoolean("SDKDoubleBannerAds");
    v->EnableOpenAds = rc->GetBoolean("SDKEnableOpenAds");
    v->ShowMultipleOpenAds = rc->GetBoolean("SDKMultipleOpenAds");
    v->isTestModeEnabled = rc->GetBoolean("SDKTestMode");
    v->SDK_CP_Data = rc->GetString("SDK_CP_Data");
    v->EnableQualityControl = rc->GetBoolean("SDKEnableQualityControl");
    v->adTimerInter = static_cast<int32_t>(rc->GetLong("SDK_adTimerInter"));
    // Read into a local because the review manager may be absent; the summary log then prints this
    // value instead.
    bool enableReview = rc->GetBoolean("SDKEnableInAppReview");
    if (review) review->EnableInAppReview = enableReview;
    v->isBannerAdaptive = rc->GetBoolean("SDKisBannerAdaptive");
    v->enableFirebaseLogs = rc->GetBoolean("SDKEnableFirebaseLogs");
    v->maxWaitToShowOpenAd = static_cast<float>(rc->GetLong("SDKmaxWaitToShowOpenAd"));
    v->UserReviewLevelNo = static_cast<int32_t>(rc->GetLong("UserReviewLevelNo"));
    v->isBannerAdmob = rc->GetBoolean("SDKisBannerAdmob");
    v->isOpenAdsAdmob = rc->GetBoolean("SDKisOpenAdsAdmob");
    v->EnableForceUpdate = rc->GetBoolean("SDKEnableForceUpdate");
    v->EnableNoInternetCheck = rc->GetBoolean("SDKEnableNoInternetCheck");
    // Stays in this class, where shouldShowOpenAdsBasedOnSessionNo compares it with
    // SDKsessionNumber.
    SDKSessionNumberToShowOpenAdFrom = static_cast<int32_t>(rc->GetLong("SDKSessionNumberToShowOpenAdFrom"));
    v->areIntertitialsAdmob = rc->GetBoolean("SDKareIntertitialsAdmob");
    v->areRewardedAdmob = rc->GetBoolean("SDKareRewardedAdmob");

    // Called once the values above are in place but before the test ids, the timer shift and the
    // start call, so the game can read the new settings and still adjust them before the ads
    // start.
    if (setGameLogicRemoteValuesFuntion) setGameLogicRemoteValuesFuntion();

    log(std::string("FirebaseFetchData:Complete: EnableLogs:") + BoolText(v->EnableLogs) + " TestMode:" +
        BoolText(v->isTestModeEnabled) + " MoreBanner: " + BoolText(v->DoubleBannerAds) + " MultipleOpenAds: " +
        BoolText(v->ShowMultipleOpenAds) + " QC: " + BoolText(v->EnableQualityControl) + " OAds:" +
        BoolText(v->EnableOpenAds) + "AdTimer: " + std::to_string(v->adTimerInter) + "S isBannerAdaptive" +
        BoolText(v->isBannerAdaptive) + " enableFirebaseLogs:" + BoolText(v->enableFirebaseLogs) +
        " maxWaitToShowOpenAd:" + NumberText(v->maxWaitToShowOpenAd) + " EnableReview:" +
        BoolText(review ? review->EnableInAppReview : enableReview) + " UserReviewLevelNo:" +
        std::to_string(v->UserReviewLevelNo) + " isBannerAdmob:" + BoolText(v->isBannerAdmob) + " isOpenAdsAdmob:" +
        BoolText(v->isOpenAdsAdmob) + " ForceUpdate:" + BoolText(v->EnableForceUpdate) + " EnableNoInternetCheck:" +
        BoolText(v->EnableNoInternetCheck) + " SessionNumberToShowOpenAdFrom:" +
        std::to_string(SDKSessionNumberToShowOpenAdFrom) + " areIntertitialsAdmob:" + BoolText(v->areIntertitialsAdmob) +
        " areRewardedAdmob:" + BoolText(v->areRewardedAdmob));

    // Test mode overwrites the Admob ids on Vantora, and does so before the start call below so
    // that the manager is not told to start with the regular ones. Other ids are left as they are.
    if (v->isTestModeEnabled) {
        v->AdmobBannerID = "ca-app-pub-3940256099942544/6300978111";
        v->AdmobBigBannerID = "ca-app-pub-3940256099942544/6300978111";
        v->AdmobOpenAdID = "ca-app-pub-3940256099942544/3419835294";
        v->AdmobInterID = "ca-app-pub-3940256099942544/1033173712";
        v->AdmobRVideoID = "ca-app-pub-3940256099942544/5224354917";
    }

    // Shifts the time of the last ad back by one full interval. With adTimerInter at 30, a last ad
    // at 12:00:00 becomes 11:59:30, so a check of that interval made at 12:00:00 already finds it
    // elapsed. It uses the interval just fetched and so must come after the assignments above.
    v->lastAdShownTime -= std::chrono::seconds(v->adTimerInter);
    log("Setting LAST at Fetch Complete.");

    StartOpenAdManager(v->isOpenAdsAdmob);
    // The result is ignored: the call is made for its event and dialog, and being offline does not
    // hold back the start call.
    v->isInternetAvailable();
}

void FirebaseManager::logSimpleEvent(const std::string& eventName) {
    Vantora* v = Vantora::Instance();
    // With no Vantora loaded the switch counts as on, and only Firebase's readiness decides.
    if (v && !v->enableFirebaseLogs) {
        log("Firebase Custom Logs are Disabled. No Custom event will be logged.");
    } else if (_FirebaseOkToUse) {
        Services::Of(m_world).analytics()->LogEvent(eventName);
        log("FBEvent Loged: " + eventName);
    } else {
        log("Firebase is not Ready to use for Analytics.");
    }
}

void FirebaseManager::logParameterizedEvent(const std::string& eventName, const std::string* parameterName,
                                            const std::string& parameterValue) {
    Vantora* v = Vantora::Instance();
    if (v && !v->enableFirebaseLogs) {
        log("Firebase Custom Logs are Disabled. No Custom event will be logged.");
        return;
    }
    if (!_FirebaseOkToUse) {
        log("Firebase is not Ready to use for Analytics.");
        return;
    }
    auto analytics = Services::Of(m_world).analytics();
    // The name is a pointer so that it can be left out. Without a name, or with empty text, the
    // event goes out bare, and the early return keeps the lines below from dereferencing a null
    // name.
    if (!parameterName || parameterValue.empty()) {
        analytics->LogEvent(eventName);
        return;
    }
    analytics->LogEvent(eventName, *parameterName, std::string_view(parameterValue));
    log("FBEvent Loged Parameterized: " + eventName + " " + *parameterName + " " + parameterValue);
}

void FirebaseManager::logParameterizedEvent(const std::string& eventName, const std::string* parameterName,
                                            int parameterValue) {
    Vantora* v = Vantora::Instance();
    if (v && !v->enableFirebaseLogs) {
        log("Firebase Custom Logs are Disabled. No Custom event will be logged.");
        return;
    }
    if (!_FirebaseOkToUse) {
        log("Firebase is not Ready to use for Analytics.");
        return;
    }
    auto analytics = Services::Of(m_world).analytics();
    // Unlike the text overload there is no empty value to test for: 0 is sent as a normal
    // parameter, and only a missing name drops it.
    if (!parameterName) {
        analytics->LogEvent(eventName);
        return;
    }
    analytics->LogEvent(eventName, *parameterName, static_cast<int64_t>(parameterValue));
    log("FBEvent Loged Parameterized: " + eventName + " " + *parameterName + " " + std::to_string(parameterValue));
}

// Not subject to enableFirebaseLogs, unlike the other events; only readiness counts. False tells
// the caller that nothing was sent.
bool FirebaseManager::logAdRevenueEvent(const std::string& networkName, const std::string& adUnitId,
                                        const std::string& adFormat, double revenue) {
    if (!_FirebaseOkToUse) return false;
    using sky::sdk::Parameter;
    // Platform and currency are fixed, so this fits AppLovin impressions only and revenue has to
    // be in US dollars.
    Services::Of(m_world).analytics()->LogEvent(
        "ad_impression", std::vector<Parameter>{{"ad_platform", std::string("AppLovin")},
                                                {"ad_source", networkName},
                                                {"ad_unit_name", adUnitId},
                                                {"ad_format", adFormat},
                                                {"value", revenue},
                                                {"currency", std::string("USD")}});
    return true;
}

bool FirebaseManager::shouldShowOpenAdsBasedOnSessionNo() {
    // The bound is inclusive: with a threshold of 3, sessions 1 and 2 are refused and session 3
    // passes. The remote threshold applies only after FetchComplete; before that the member's
    // initial value is compared.
    if (SDKsessionNumber < SDKSessionNumberToShowOpenAdFrom) {
        log("OpenAds are Disabled because of Session Numbers.");
        return false;
    }
    log("Session Check Matched for OpenAds. Should Show OpenAds.");
    return true;
}

// DefaultValue is returned only while Firebase is not ready. After that the remote config's answer
// is passed on as it is, even for a key it has no value for, so game keys belong in the custom
// defaults hook.
int64_t FirebaseManager::getRemoteLong(const std::string& key, int64_t DefaultValue) {
    if (!_FirebaseOkToUse) return DefaultValue;
    int64_t v = Services::Of(m_world).remoteConfig()->GetLong(key);
    log("Getting Remote Value for Key: " + key + " Value:" + std::to_string(v));
    return v;
}

bool FirebaseManager::getRemoteValuebool(const std::string& key, bool DefaultValue) {
    if (!_FirebaseOkToUse) return DefaultValue;
    bool v = Services::Of(m_world).remoteConfig()->GetBoolean(key);
    log("Getting Remote Value for Key: " + key + " Value:" + BoolText(v));
    return v;
}

// Follows the rule of getRemoteLong: once Firebase is ready, the returned number comes from the
// remote config and not from DefaultValue.
double FirebaseManager::getValueDouble(const std::string& key, double DefaultValue) {
    if (!_FirebaseOkToUse) return DefaultValue;
    log("Getting Remote Value for Key: " + key + " Value:" + NumberText(DefaultValue));
    return Services::Of(m_world).remoteConfig()->GetDouble(key);
}

std::string FirebaseManager::getValueString(const std::string& key, const std::string& DefaultValue) {
    if (!_FirebaseOkToUse) return DefaultValue;
    log("Getting Remote Value for Key: " + key + " Value:" + DefaultValue);
    return Services::Of(m_world).remoteConfig()->GetString(key);
}

// The two hooks run at different times: the first while the defaults are built, the second inside
// FetchComplete. Call this before InitializeFirebase, which copies the first one. A further call
// replaces both, and an empty function switches its hook off.
void FirebaseManager::setFirebaseRemoteValuesGameLogicFN(std::function<void(ConfigDefaults&)> _customRemoteValuesFuntion,
                                                         std::function<void()> GameLogicRemoteValuesFuntion) {
    customRemoteValuesFuntion = std::move(_customRemoteValuesFuntion);
    setGameLogicRemoteValuesFuntion = std::move(GameLogicRemoteValuesFuntion);
}

void FirebaseManager::callFirebaseCustomDefaults() {
    // Applies the hook to the local copy of the table, on the caller's thread. SetDefaultsAsync is
    // not called again, so the table registered with the remote config stays as it was.
    if (customRemoteValuesFuntion) customRemoteValuesFuntion(defaults);
    log("Custom Default Values Set.");
}

}  // namespace vantora
