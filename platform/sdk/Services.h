#pragma once
// The outside services of one World, reached by the library through interfaces.
//
// Services is an engine subsystem (created on first use by Services::Of(world)). Each service
// starts as its local sandbox; tests replace any of them with a double through the Set calls
// before the code under test first asks for it. The subsystem drains the main-thread queue at
// the start of every frame, which is where ContinueWithOnMainThread continuations run.
//
// Settings and environment read at first use (see docs/vantora.md for the full list):
//   sandbox.threads / SKYLINE_SANDBOX_THREADS     "worker" (default) or "inline"
//   sandbox.analytics.path / SKYLINE_ANALYTICS_DB   analytics database
//   sandbox.notifications.path / SKYLINE_NOTIFICATIONS_DB   notification schedule
// Databases default to the folder of the settings file; with in-memory settings they are in
// memory too.
#include "platform/core/World.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Clock.h"
#include "platform/sdk/Consent.h"
#include "platform/sdk/FirebaseApp.h"
#include "platform/sdk/Notifications.h"
#include "platform/sdk/PlayReview.h"
#include "platform/sdk/PlayUpdate.h"
#include "platform/sdk/Reachability.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/Threading.h"

#include <memory>
#include <string>

namespace sky::sdk {

class ConsentSandbox;
class FirebaseAppSandbox;
class RemoteConfigSandbox;
class AnalyticsSandbox;
class ReviewSandbox;
class UpdateSandbox;
class NotificationsSandbox;
class ReachabilitySandbox;

class Services final : public Subsystem {
public:
    explicit Services(World& world);
    ~Services() override;

    static Services& Of(World& world) { return world.System<Services>(); }

    void PollInput() override;
    void LateStep() override;

    World& world() { return m_world; }
    MainThreadQueue& mainThread() { return m_mainThread; }
    ServiceWorker& worker() { return m_worker; }

    // Threading policy given to sandboxes created from now on.
    Threading defaultThreading() const { return m_threading; }
    void SetDefaultThreading(Threading t) { m_threading = t; }

    // The application's name as the platform shows it (notification titles).
    std::string productName = "Skyline";

    std::shared_ptr<UtcClock> clock();
    std::shared_ptr<ConsentInformation> consent();
    std::shared_ptr<FirebaseApp> firebaseApp();
    std::shared_ptr<RemoteConfig> remoteConfig();
    std::shared_ptr<Analytics> analytics();
    // A review or update manager; the store hands out one per request, all sharing one service.
    std::shared_ptr<ReviewManager> CreateReviewManager();
    std::shared_ptr<AppUpdateManager> CreateAppUpdateManager();
    std::shared_ptr<Notifications> notifications();
    std::shared_ptr<Reachability> reachability();

    void SetClock(std::shared_ptr<UtcClock> c) {
        m_clock = std::move(c);
        m_runnerClock.reset();
    }
    // Makes UTC follow the runner's real-time clock (runs driven by requests: the control
    // console, autoplay). It starts at the setting sandbox.clock.start or the environment
    // variable SKYLINE_CLOCK_START (ISO 8601, e.g. "2024-01-01T10:00:00Z"), else at the system
    // time. Call before the first service is used; a bad start time is logged
    // and the system time used.
    void UseRunnerClock();
    // The runner clock when UseRunnerClock installed it, else nullptr.
    RunnerUtcClock* runnerClock() { return m_runnerClock.get(); }
    void SetConsent(std::shared_ptr<ConsentInformation> s);
    void SetFirebaseApp(std::shared_ptr<FirebaseApp> s);
    void SetRemoteConfig(std::shared_ptr<RemoteConfig> s);
    void SetAnalytics(std::shared_ptr<Analytics> s);
    void SetReviewManager(std::shared_ptr<ReviewManager> s);
    void SetAppUpdateManager(std::shared_ptr<AppUpdateManager> s);
    void SetNotifications(std::shared_ptr<Notifications> s);
    void SetReachability(std::shared_ptr<Reachability> s);

    // The sandboxes, for steering (control console, tests); created on first use, nullptr when
    // the service was replaced by something else.
    ConsentSandbox* consentSandbox();
    FirebaseAppSandbox* firebaseSandbox();
    RemoteConfigSandbox* remoteConfigSandbox();
    AnalyticsSandbox* analyticsSandbox();
    ReviewSandbox* reviewSandbox();
    UpdateSandbox* updateSandbox();
    NotificationsSandbox* notificationsSandbox();
    ReachabilitySandbox* reachabilitySandbox();

    // Where a sandbox keeps its database: the setting, else the environment variable, else
    // `fileName` beside the settings file (":memory:" when the settings are in memory).
    std::string DataPath(const char* settingKey, const char* envVar, const char* fileName) const;

private:
    // Puts the consent sandbox's waiting form on screen (main thread).
    void ShowConsentForm();
    World& m_world;
    Threading m_threading = Threading::Worker;
    MainThreadQueue m_mainThread;
    std::shared_ptr<UtcClock> m_clock;
    std::shared_ptr<RunnerUtcClock> m_runnerClock;
    std::shared_ptr<ConsentInformation> m_consent;
    std::shared_ptr<FirebaseApp> m_firebase;
    std::shared_ptr<RemoteConfig> m_remote;
    std::shared_ptr<Analytics> m_analytics;
    std::shared_ptr<ReviewManager> m_review;
    std::shared_ptr<AppUpdateManager> m_update;
    std::shared_ptr<Notifications> m_notifications;
    std::shared_ptr<Reachability> m_reachability;
    // Last, so it stops first: no notice runs while the services above are torn down.
    ServiceWorker m_worker;
};

}  // namespace sky::sdk
