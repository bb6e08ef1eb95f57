/*
 * Owns one instance of each outside service for a World. A getter builds the sandbox version on
 * first use and then returns the same object, unless a Set method installed another
 * implementation. Each sandbox receives a context with the settings, console, main-thread queue,
 * worker, clock and threading mode. The clock pointer is copied at that moment, so UseRunnerClock
 * has to come before the first use of a service that should follow the runner's clock. PollInput
 * moves that clock on and runs the work waiting for the main thread.
 */
#include "platform/sdk/Services.h"

#include "platform/sdk/sandbox/AnalyticsSandbox.h"
#include "platform/sdk/sandbox/ConsentFormView.h"
#include "platform/sdk/sandbox/ConsentSandbox.h"
#include "platform/sdk/sandbox/DeviceSandboxes.h"
#include "platform/sdk/sandbox/FirebaseAppSandbox.h"
#include "platform/sdk/sandbox/RemoteConfigSandbox.h"
#include "platform/sdk/sandbox/StoreSandboxes.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace sky::sdk {

Services::Services(World& world) : m_world(world), m_clock(std::make_shared<SystemUtcClock>()) {
    std::string threads;
    // Here a non-empty environment variable wins over the setting, the reverse of DataPath below.
    // With neither, the mode is "worker".
    if (const char* env = std::getenv("SKYLINE_SANDBOX_THREADS"); env && *env) threads = env;
    else threads = world.settings().GetString("sandbox.threads", "worker");
    if (!ParseThreading(threads, m_threading)) {
        world.console().Error("Sandbox services: threading must be \"worker\" or \"inline\", not \"" + threads + "\"; using worker");
        // Set explicitly, so the mode does not depend on what a failed parse left behind.
        m_threading = Threading::Worker;
    }
}

// The body runs before any member is destroyed, so the worker is stopped while the services and
// the main-thread queue still exist.
Services::~Services() { m_worker.Stop(); }

namespace {
// All but the clock are plain pointers into the World and Services, so a sandbox must not use them
// once either is gone, even if a caller still holds its shared pointer.
template <class S> SandboxContext Context(Services& s, World& w, std::shared_ptr<UtcClock> clock, Threading t) {
    return SandboxContext{&w.settings(), &w.console(), &s.mainThread(), &s.worker(), std::move(clock), t};
}
}  // namespace

// The first match wins: setting, environment variable, then a file beside the settings file.
// Settings at "/data/app/settings.db" put analytics at "/data/app/analytics.db". Settings without
// a file on disk give ":memory:", so such a run leaves no databases behind.
std::string Services::DataPath(const char* settingKey, const char* envVar, const char* fileName) const {
    std::string fromSetting = m_world.settings().GetString(settingKey);
    if (!fromSetting.empty()) return fromSetting;
    if (const char* env = std::getenv(envVar); env && *env) return env;
    const std::string& settingsPath = m_world.settings().path();
    if (settingsPath.empty() || settingsPath == ":memory:") return ":memory:";
    return (std::filesystem::path(settingsPath).parent_path() / fileName).string();
}

std::shared_ptr<UtcClock> Services::clock() { return m_clock; }

void Services::PollInput() {
    // The clock moves first, so work run from the queue sees this frame's time.
    if (m_runnerClock) m_runnerClock->Follow(m_world.time.realtimeSinceStartup());
    m_mainThread.RunPending();
}

void Services::LateStep() {
    // Between frames (where console requests are answered) UTC matches the runner's clock.
    if (m_runnerClock) m_runnerClock->Follow(m_world.time.realtimeSinceStartup());
}

void Services::UseRunnerClock() {
    std::string text = m_world.settings().GetString("sandbox.clock.start");
    // The variable is read only when the setting is empty.
    if (text.empty())
        if (const char* env = std::getenv("SKYLINE_CLOCK_START"); env && *env) text = env;
    UtcTime start = std::chrono::system_clock::now();
    UtcTime parsed;
    if (!text.empty() && !ParseIso8601(text, parsed))
        m_world.console().Error("Sandbox services: the clock start \"" + text +
                                "\" is not an ISO 8601 UTC time such as 2024-01-01T10:00:00Z; starting at the system time");
    // Text that does not parse was reported above and falls back to the system time taken at the
    // start.
    UtcTime begin = !text.empty() && ParseIso8601(text, parsed) ? parsed : UtcTime(start);
    m_runnerClock = std::make_shared<RunnerUtcClock>(begin);
    m_runnerClock->Follow(m_world.time.realtimeSinceStartup());
    // Both pointers share one clock: m_clock serves the services through the general interface,
    // m_runnerClock keeps the calls that move it.
    m_clock = m_runnerClock;
}

std::shared_ptr<ConsentInformation> Services::consent() {
    if (!m_consent) {
        auto sandbox = std::make_shared<ConsentSandbox>(Context<ConsentSandbox>(*this, m_world, m_clock, m_threading));
        // The form goes on screen from the main thread, whichever thread asked for it.
        sandbox->SetFormShownHandler([this] { m_mainThread.Post([this] { ShowConsentForm(); }); });
        m_consent = std::move(sandbox);
    }
    return m_consent;
}

void Services::ShowConsentForm() {
    ConsentSandbox* c = consentSandbox();
    // This runs later than the request for the form, which may have been answered through the
    // console or had its service replaced by then.
    if (!c || !c->formPending()) return;
    // A view already present serves the waiting form, so a second one is not stacked on it.
    if (m_world.FindObjectOfType<ConsentFormView>()) return;
    // Without the form's file the form still waits, for the control console's answer.
    std::error_code ec;
    // The error-code overload does not throw; a path that cannot be examined counts as a missing
    // file.
    if (!std::filesystem::is_regular_file(m_world.assets().root() / ConsentFormView::kTemplate, ec)) {
        m_world.console().Warning(std::string("Consent sandbox: no ") + ConsentFormView::kTemplate +
                                  "; answer the form with the console's \"sandbox\" consent \"respond\"");
        return;
    }
    // Kept across scene loads, so a scene change does not remove the form while it waits for an
    // answer.
    if (GameObject* form = m_world.Instantiate(Template{ConsentFormView::kTemplate})) m_world.DontDestroyOnLoad(*form);
}

std::shared_ptr<FirebaseApp> Services::firebaseApp() {
    if (!m_firebase) m_firebase = std::make_shared<FirebaseAppSandbox>(Context<FirebaseAppSandbox>(*this, m_world, m_clock, m_threading));
    return m_firebase;
}

std::shared_ptr<RemoteConfig> Services::remoteConfig() {
    if (!m_remote) {
        std::string file = m_world.settings().GetString("sandbox.remoteconfig.file");
        if (file.empty())
            if (const char* env = std::getenv("SKYLINE_REMOTE_CONFIG"); env && *env) file = env;
        // Settings held in memory give no folder to look in, so the path stays empty; unlike
        // DataPath, ":memory:" is not used.
        if (file.empty()) {
            const std::string& sp = m_world.settings().path();
            if (!sp.empty() && sp != ":memory:") file = (std::filesystem::path(sp).parent_path() / "remote-config.json").string();
        }
        m_remote = std::make_shared<RemoteConfigSandbox>(Context<RemoteConfigSandbox>(*this, m_world, m_clock, m_threading), file);
    }
    return m_remote;
}

std::shared_ptr<Analytics> Services::analytics() {
    if (!m_analytics)
        m_analytics = std::make_shared<AnalyticsSandbox>(Context<AnalyticsSandbox>(*this, m_world, m_clock, m_threading),
                                                         DataPath("sandbox.analytics.path", "SKYLINE_ANALYTICS_DB", "analytics.db"));
    return m_analytics;
}

// Despite the name, repeated calls return the same manager, so the console steers and counts on
// the object the application uses. CreateAppUpdateManager does likewise.
std::shared_ptr<ReviewManager> Services::CreateReviewManager() {
    if (!m_review) m_review = std::make_shared<ReviewSandbox>(Context<ReviewSandbox>(*this, m_world, m_clock, m_threading));
    return m_review;
}

std::shared_ptr<AppUpdateManager> Services::CreateAppUpdateManager() {
    if (!m_update) m_update = std::make_shared<UpdateSandbox>(Context<UpdateSandbox>(*this, m_world, m_clock, m_threading));
    return m_update;
}

std::shared_ptr<Notifications> Services::notifications() {
    if (!m_notifications)
        m_notifications = std::make_shared<NotificationsSandbox>(
            Context<NotificationsSandbox>(*this, m_world, m_clock, m_threading),
            DataPath("sandbox.notifications.path", "SKYLINE_NOTIFICATIONS_DB", "notifications.db"));
    return m_notifications;
}

std::shared_ptr<Reachability> Services::reachability() {
    if (!m_reachability) m_reachability = std::make_shared<ReachabilitySandbox>(Context<ReachabilitySandbox>(*this, m_world, m_clock, m_threading));
    return m_reachability;
}

// Installing a service affects later getter calls only; pointers handed out before keep the old
// object. Passing null makes the next getter call build a sandbox again.
void Services::SetConsent(std::shared_ptr<ConsentInformation> s) { m_consent = std::move(s); }
void Services::SetFirebaseApp(std::shared_ptr<FirebaseApp> s) { m_firebase = std::move(s); }
void Services::SetRemoteConfig(std::shared_ptr<RemoteConfig> s) { m_remote = std::move(s); }
void Services::SetAnalytics(std::shared_ptr<Analytics> s) { m_analytics = std::move(s); }
void Services::SetReviewManager(std::shared_ptr<ReviewManager> s) { m_review = std::move(s); }
void Services::SetAppUpdateManager(std::shared_ptr<AppUpdateManager> s) { m_update = std::move(s); }
void Services::SetNotifications(std::shared_ptr<Notifications> s) { m_notifications = std::move(s); }
void Services::SetReachability(std::shared_ptr<Reachability> s) { m_reachability = std::move(s); }

// These getters create the service when needed, and give null when the installed one is not the
// sandbox type. The pointer is not owned: it stays valid only while the service is held here or by
// another shared pointer.
ConsentSandbox* Services::consentSandbox() { return dynamic_cast<ConsentSandbox*>(consent().get()); }
FirebaseAppSandbox* Services::firebaseSandbox() { return dynamic_cast<FirebaseAppSandbox*>(firebaseApp().get()); }
RemoteConfigSandbox* Services::remoteConfigSandbox() { return dynamic_cast<RemoteConfigSandbox*>(remoteConfig().get()); }
AnalyticsSandbox* Services::analyticsSandbox() { return dynamic_cast<AnalyticsSandbox*>(analytics().get()); }
ReviewSandbox* Services::reviewSandbox() { return dynamic_cast<ReviewSandbox*>(CreateReviewManager().get()); }
UpdateSandbox* Services::updateSandbox() { return dynamic_cast<UpdateSandbox*>(CreateAppUpdateManager().get()); }
NotificationsSandbox* Services::notificationsSandbox() { return dynamic_cast<NotificationsSandbox*>(notifications().get()); }
ReachabilitySandbox* Services::reachabilitySandbox() { return dynamic_cast<ReachabilitySandbox*>(reachability().get()); }

}  // namespace sky::sdk
