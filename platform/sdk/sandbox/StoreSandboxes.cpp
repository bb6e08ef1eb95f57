/*
 * Simulates the store's in-app review and update services, with outcomes read from settings and
 * replaceable through SetBehaviour. Each request takes its answer from the current behaviour under
 * the mutex, then completes a task through the worker, so a later change does not alter an answer
 * already given. An update must be started successfully before it can be completed. Nothing is
 * downloaded or installed: those steps are flags that the accessors expose.
 */
#include "platform/sdk/sandbox/StoreSandboxes.h"

#include <array>

namespace sky::sdk {

namespace {
// The position is the enumerator's value, in both directions, so the order here and in
// kUpdateNames must follow the enums. The first entry also serves as the default in SettingCode().
constexpr std::array<const char*, 3> kReviewNames = {"NoError", "PlayStoreNotFound", "ErrorUnknown"};
constexpr std::array<const char*, 13> kUpdateNames = {
    "NoError",           "ErrorUnknown",          "ErrorApiNotAvailable",  "ErrorInvalidRequest",
    "ErrorUpdateUnavailable", "ErrorUpdateNotAllowed", "ErrorDownloadNotPresent", "ErrorUpdateInProgress",
    "ErrorInternalError", "ErrorUserCanceled",    "ErrorUpdateFailed",     "ErrorPlayStoreNotFound",
    "ErrorAppNotOwned"};

// E appears only in the return type, so callers have to name it; N is deduced from the table. The
// match is exact and case-sensitive.
template <class E, size_t N> std::optional<E> ParseName(const std::array<const char*, N>& names, std::string_view s) {
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

// The first name is both the default for a missing setting and the fallback for an unknown one,
// which is reported, so a misspelt code behaves as NoError.
template <class E, size_t N>
E SettingCode(Settings& s, Console& c, const char* key, const std::array<const char*, N>& names) {
    std::string text = s.GetString(key, names[0]);
    if (auto e = ParseName<E>(names, text)) return *e;
    c.Error(std::string("Store sandbox: unknown error code '") + text + "' in setting " + key + "; using " + names[0]);
    return static_cast<E>(0);
}
}  // namespace

// Indexes without a range check: the argument must be a declared enumerator with an entry in the
// table.
const char* ReviewErrorCodeName(ReviewErrorCode c) { return kReviewNames[static_cast<size_t>(c)]; }
std::optional<ReviewErrorCode> ParseReviewErrorCode(std::string_view name) {
    return ParseName<ReviewErrorCode>(kReviewNames, name);
}
const char* AppUpdateErrorCodeName(AppUpdateErrorCode c) { return kUpdateNames[static_cast<size_t>(c)]; }
std::optional<AppUpdateErrorCode> ParseAppUpdateErrorCode(std::string_view name) {
    return ParseName<AppUpdateErrorCode>(kUpdateNames, name);
}

ReviewSandbox::ReviewSandbox(SandboxContext ctx) : m_ctx(std::move(ctx)) {
    m_behaviour.request = SettingCode<ReviewErrorCode>(*m_ctx.settings, *m_ctx.console, "sandbox.review.request", kReviewNames);
    m_behaviour.launch = SettingCode<ReviewErrorCode>(*m_ctx.settings, *m_ctx.console, "sandbox.review.launch", kReviewNames);
}

Task<ReviewFlowResult> ReviewSandbox::RequestReviewFlow() {
    ReviewFlowResult r;
    Threading threading;
    {
        std::lock_guard lock(m_mutex);
        // Counts attempts, including those answered with an error.
        ++m_requests;
        r.error = m_behaviour.request;
        // An id is used up only on success: after ids 1 and 2, a failed request carries no info
        // and the next good one gets 3.
        if (r.error == ReviewErrorCode::NoError) r.info = PlayReviewInfo{m_nextId++};
        threading = m_ctx.threading;
    }
    TaskCompletionSource<ReviewFlowResult> tcs(m_ctx.mainThread);
    m_ctx.worker->Run(threading, [tcs, r]() mutable { tcs.SetResult(r); });
    return tcs.task();
}

// The review info is not examined, so a launch does not depend on an earlier request here; the
// configured launch code alone decides the result.
Task<ReviewErrorCode> ReviewSandbox::LaunchReviewFlow(const PlayReviewInfo&) {
    ReviewErrorCode code;
    Threading threading;
    {
        std::lock_guard lock(m_mutex);
        ++m_launches;
        code = m_behaviour.launch;
        threading = m_ctx.threading;
    }
    TaskCompletionSource<ReviewErrorCode> tcs(m_ctx.mainThread);
    m_ctx.worker->Run(threading, [tcs, code]() mutable { tcs.SetResult(code); });
    return tcs.task();
}

ReviewSandbox::Behaviour ReviewSandbox::behaviour() const {
    std::lock_guard lock(m_mutex);
    return m_behaviour;
}
void ReviewSandbox::SetBehaviour(const Behaviour& b) {
    // Both codes are replaced together, so a caller changing one should start from behaviour().
    std::lock_guard lock(m_mutex);
    m_behaviour = b;
}
int ReviewSandbox::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}
int ReviewSandbox::launches() const {
    std::lock_guard lock(m_mutex);
    return m_launches;
}
void ReviewSandbox::SetThreading(Threading t) {
    std::lock_guard lock(m_mutex);
    m_ctx.threading = t;
}

UpdateSandbox::UpdateSandbox(SandboxContext ctx) : m_ctx(std::move(ctx)) {
    Settings& s = *m_ctx.settings;
    m_behaviour.available = s.GetInt("sandbox.update.available", 0) != 0;
    int days = s.GetInt("sandbox.update.stalenessDays", -1);
    // Negative means "not known" and leaves the value unset; -1 is the default, while 0 is a real
    // answer of zero days.
    if (days >= 0) m_behaviour.stalenessDays = days;
    m_behaviour.priority = s.GetInt("sandbox.update.priority", 0);
    m_behaviour.infoError = SettingCode<AppUpdateErrorCode>(s, *m_ctx.console, "sandbox.update.error", kUpdateNames);
}

// Completes a task with a value already worked out. It locks m_mutex itself, and std::mutex is not
// recursive, so callers must leave their own locked scope first.
template <class T> Task<T> UpdateSandbox::Answer(T value) {
    Threading threading;
    {
        std::lock_guard lock(m_mutex);
        threading = m_ctx.threading;
    }
    TaskCompletionSource<T> tcs(m_ctx.mainThread);
    m_ctx.worker->Run(threading, [tcs, value]() mutable { tcs.SetResult(value); });
    return tcs.task();
}

Task<AppUpdateInfoResult> UpdateSandbox::GetAppUpdateInfo() {
    AppUpdateInfoResult r;
    {
        std::lock_guard lock(m_mutex);
        // The info is filled in even when an error is configured; callers have to look at the
        // error first.
        r.error = m_behaviour.infoError;
        r.info.availability = m_behaviour.available ? UpdateAvailability::UpdateAvailable : UpdateAvailability::UpdateNotAvailable;
        // Staleness is given only along with an available update: with 5 days configured but no
        // update available, the result is nullopt.
        r.info.clientVersionStalenessDays = m_behaviour.available ? m_behaviour.stalenessDays : std::nullopt;
        r.info.updatePriority = m_behaviour.priority;
    }
    return Answer(r);
}

Task<AppUpdateErrorCode> UpdateSandbox::StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options) {
    AppUpdateErrorCode code = AppUpdateErrorCode::NoError;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the decision, so lastOptions() also shows the options of a refused
        // start.
        m_lastOptions = options;
        // Both the current behaviour and the caller's info must offer an update. Info obtained
        // while none was available stays refused after one is made available, until the caller
        // asks again. On success the download counts as finished at once.
        if (!m_behaviour.available || info.availability != UpdateAvailability::UpdateAvailable) code = AppUpdateErrorCode::ErrorUpdateUnavailable;
        else m_downloaded = true;
    }
    return Answer(code);
}

// Needs an earlier successful StartUpdate(). The downloaded flag is not cleared, so completing
// again also succeeds.
Task<AppUpdateErrorCode> UpdateSandbox::CompleteUpdate() {
    AppUpdateErrorCode code = AppUpdateErrorCode::NoError;
    {
        std::lock_guard lock(m_mutex);
        if (!m_downloaded) code = AppUpdateErrorCode::ErrorDownloadNotPresent;
        else m_installed = true;
    }
    if (code == AppUpdateErrorCode::NoError)
        m_ctx.console->Log("Update sandbox: the downloaded update is installed; a device would restart the application now");
    return Answer(code);
}

UpdateSandbox::Behaviour UpdateSandbox::behaviour() const {
    std::lock_guard lock(m_mutex);
    return m_behaviour;
}
void UpdateSandbox::SetBehaviour(const Behaviour& b) {
    std::lock_guard lock(m_mutex);
    // The downloaded and installed flags are kept, so an update already started can be completed
    // even after the new behaviour withdraws it.
    m_behaviour = b;
}
bool UpdateSandbox::downloaded() const {
    std::lock_guard lock(m_mutex);
    return m_downloaded;
}
bool UpdateSandbox::installed() const {
    std::lock_guard lock(m_mutex);
    return m_installed;
}
std::optional<AppUpdateOptions> UpdateSandbox::lastOptions() const {
    std::lock_guard lock(m_mutex);
    return m_lastOptions;
}
void UpdateSandbox::SetThreading(Threading t) {
    std::lock_guard lock(m_mutex);
    m_ctx.threading = t;
}

}  // namespace sky::sdk
