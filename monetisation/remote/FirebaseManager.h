#pragma once
// The library's link to Firebase: counts the application's sessions, starts Firebase once
// consent is settled, registers the remote defaults (the library's and the game's), fetches and
// activates the remote values and applies them to Vantora, then hands over to the app-open
// manager that starts the ad SDKs. Also the single gateway of every analytics event.
//
// One per World, created on first use (Instance). Main thread, except the continuation of the
// dependency check, which runs on a service thread and touches only a snapshot taken on the
// main thread, the thread-safe services and atomics.
#include "platform/core/World.h"
#include "platform/sdk/FirebaseApp.h"
#include "platform/sdk/RemoteConfig.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace vantora {

class Vantora;

// The 20 library keys, in registration order.
extern const char* const kRemoteKeys[20];

class FirebaseManager final : public sky::Subsystem {
public:
    explicit FirebaseManager(sky::World& world);
    ~FirebaseManager() override;

    // The manager of the current World, created on first use. Main thread.
    static FirebaseManager& Instance();

    sky::sdk::ConfigDefaults defaults;
    bool _FirebaseOkToUse = false;
    int SDKsessionNumber = 0;
    int SDKSessionNumberToShowOpenAdFrom = 0;
    std::function<void(sky::sdk::ConfigDefaults&)> customRemoteValuesFuntion;
    std::function<void()> setGameLogicRemoteValuesFuntion;

    void InitializeFirebase();
    bool isFirebaseOkToUse() const { return _FirebaseOkToUse; }
    bool shouldShowOpenAdsBasedOnSessionNo();
    void FetchComplete(const sky::sdk::Task<sky::sdk::Unit>& fetchTask);

    void logSimpleEvent(const std::string& eventName);
    void logParameterizedEvent(const std::string& eventName, const std::string* parameterName, const std::string& parameterValue);
    void logParameterizedEvent(const std::string& eventName, const std::string* parameterName, int parameterValue);
    // The "ad_impression" revenue event of an AppLovin MAX notice; sent only when Firebase is
    // ready, whatever enableFirebaseLogs says. Returns whether it was sent.
    bool logAdRevenueEvent(const std::string& networkName, const std::string& adUnitId, const std::string& adFormat,
                           double revenue);

    int64_t getRemoteLong(const std::string& key, int64_t DefaultValue);
    bool getRemoteValuebool(const std::string& key, bool DefaultValue);
    double getValueDouble(const std::string& key, double DefaultValue);
    std::string getValueString(const std::string& key, const std::string& DefaultValue);

    void setFirebaseRemoteValuesGameLogicFN(std::function<void(sky::sdk::ConfigDefaults&)> _customRemoteValuesFuntion,
                                            std::function<void()> GameLogicRemoteValuesFuntion);
    void callFirebaseCustomDefaults();
    void log(std::string_view msg);

    // Main thread: hands a failed dependency check over (clears GetValuesFromFirebase, sets the
    // open-ad start flag, runs the network check). Vantora's per-frame step calls it.
    void ConsumeDependencyFailure(Vantora& vantora);
    bool initializeCalled() const { return m_initialized; }

private:
    struct Shared;
    void OnDefaultsRegistered();
    void StartOpenAdManager(bool admob);
    sky::World& m_world;
    std::shared_ptr<Shared> m_shared;
    bool m_initialized = false;
};

}  // namespace vantora
