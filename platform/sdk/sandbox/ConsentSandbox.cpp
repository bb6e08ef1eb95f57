/*
 * Simulates a consent service whose outcome follows configurable behaviour. Update settles whether
 * consent is required, and LoadAndShowConsentFormIfRequired then acts on that status, so it should
 * be called after Update. With answer "wait" the closing callback is parked until AnswerForm takes
 * it; otherwise the callback is notified straight away. A mutex guards the status, behaviour and
 * parked callback, and callbacks go to the worker only after it is released.
 */
#include "platform/sdk/sandbox/ConsentSandbox.h"

#include <array>
#include <string_view>

namespace sky::sdk {

namespace {
constexpr const char* kStatusKey = "sandbox.consent.status";
// Indexed by the numeric value of ConsentStatus, so the order must match the enum. These names are
// also what is stored in settings: a renamed one would make an older stored value parse as
// Unknown.
constexpr std::array<const char*, 4> kStatusNames = {"Unknown", "NotRequired", "Required", "Obtained"};

ConsentStatus ParseStatus(std::string_view s) {
    for (size_t i = 0; i < kStatusNames.size(); ++i)
        if (s == kStatusNames[i]) return static_cast<ConsentStatus>(i);
    return ConsentStatus::Unknown;
}
}  // namespace

const char* ConsentStatusName(ConsentStatus s) { return kStatusNames[static_cast<size_t>(s)]; }

ConsentSandbox::ConsentSandbox(SandboxContext ctx) : m_ctx(std::move(ctx)) {
    Settings& s = *m_ctx.settings;
    m_status = ParseStatus(s.GetString(kStatusKey, "Unknown"));
    m_behaviour.answer = s.GetString("sandbox.consent.answer", "accept");
    // An unrecognised answer is reported and replaced here, so a typing error in the settings
    // still gives a working form.
    if (m_behaviour.answer != "accept" && m_behaviour.answer != "dismiss" && m_behaviour.answer != "wait") {
        m_ctx.console->Error("Consent sandbox: setting sandbox.consent.answer must be accept, dismiss or wait, not '" +
                             m_behaviour.answer + "'; using accept");
        m_behaviour.answer = "accept";
    }
    m_behaviour.required = s.GetInt("sandbox.consent.required", 1) != 0;
    m_behaviour.updateError = s.GetString("sandbox.consent.updateError");
    m_behaviour.formError = s.GetString("sandbox.consent.formError");
}

void ConsentSandbox::Notify(ConsentCallback cb, std::optional<FormError> error) {
    if (!cb) return;
    Threading threading;
    {
        // The threading mode is copied under the lock because SetThreading can change it. The lock
        // is released before Run, since the callback may run on this thread and call back into the
        // sandbox, and the mutex is not recursive.
        std::lock_guard lock(m_mutex);
        threading = m_ctx.threading;
    }
    m_ctx.worker->Run(threading, [cb = std::move(cb), error = std::move(error)] { cb(error); });
}

// The caller must hold m_mutex. The member changes at once, while the stored setting follows when
// the main thread runs the posted task.
void ConsentSandbox::SetStatusLocked(ConsentStatus s) {
    m_status = s;
    // Settings belong to the main thread; callers may be on the service thread.
    Settings* settings = m_ctx.settings;
    // Captures the settings pointer and the status by value rather than this, so the task does not
    // depend on the sandbox still existing.
    m_ctx.mainThread->Post([settings, s] { settings->SetString(kStatusKey, ConsentStatusName(s)); });
}

void ConsentSandbox::Update(const ConsentRequestParameters& parameters, ConsentCallback done) {
    std::optional<FormError> error;
    ConsentStatus status;
    {
        std::lock_guard lock(m_mutex);
        m_lastParameters = parameters;
        // A configured error leaves the status as it was. Otherwise "not required" wins even over
        // Obtained, while a required run keeps an earlier Obtained and turns anything else into
        // Required.
        if (!m_behaviour.updateError.empty()) {
            error = FormError{1, m_behaviour.updateError};
        } else if (!m_behaviour.required) {
            SetStatusLocked(ConsentStatus::NotRequired);
        } else if (m_status != ConsentStatus::Obtained) {
            SetStatusLocked(ConsentStatus::Required);
        }
        status = m_status;
    }
    // The service's own trace of the request, so a run's log shows where consent stands.
    if (error) m_ctx.console->Log("Consent: information update failed: " + error->message);
    else m_ctx.console->Log(std::string("Consent: information updated, status ") + ConsentStatusName(status));
    Notify(std::move(done), std::move(error));
}

void ConsentSandbox::LoadAndShowConsentFormIfRequired(ConsentCallback closed) {
    std::optional<FormError> error;
    std::function<void()> shown;
    bool waiting = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_behaviour.formError.empty()) {
            error = FormError{2, m_behaviour.formError};
        } else if (m_status == ConsentStatus::Required && m_behaviour.answer == "wait") {
            m_pendingForm = std::move(closed);
            m_ctx.console->Log("Consent: form shown, waiting for an answer");
            // Copied under the lock and called after it is released, so the handler can query
            // formPending or answer the form without deadlocking.
            shown = m_formShown;
            waiting = true;
        } else if (m_status == ConsentStatus::Required) {
            // Only "accept" changes the status. After "dismiss" it stays Required, so the next
            // call shows the form again.
            if (m_behaviour.answer == "accept") SetStatusLocked(ConsentStatus::Obtained);
            m_ctx.console->Log("Consent: form shown and answered \"" + m_behaviour.answer + "\", status " +
                               ConsentStatusName(m_status));
        } else {
            m_ctx.console->Log(std::string("Consent: no form needed, status ") + ConsentStatusName(m_status));
        }
    }
    if (waiting) {
        if (shown) shown();
        // The callback now belongs to m_pendingForm, so it must not be notified here; AnswerForm
        // does that later.
        return;
    }
    if (error) m_ctx.console->Log("Consent: form failed: " + error->message);
    Notify(std::move(closed), std::move(error));
}

void ConsentSandbox::SetFormShownHandler(std::function<void()> handler) {
    std::lock_guard lock(m_mutex);
    m_formShown = std::move(handler);
}

bool ConsentSandbox::AnswerForm(const std::string& answer) {
    if (answer != "accept" && answer != "dismiss") return false;
    ConsentCallback cb;
    {
        std::lock_guard lock(m_mutex);
        // Checking and taking the callback under one lock means a form is answered once: if a
        // button and the console both answer, the second gets false.
        if (!m_pendingForm) return false;
        cb = std::move(m_pendingForm);
        // A moved-from std::function has an unspecified state, so it is cleared explicitly for
        // formPending to turn false.
        m_pendingForm = nullptr;
        if (answer == "accept") SetStatusLocked(ConsentStatus::Obtained);
        m_ctx.console->Log("Consent: form answered \"" + answer + "\", status " + ConsentStatusName(m_status));
    }
    // A dismissal is not an error either, so the callback gets none in both cases; CanRequestAds
    // tells the two apart.
    Notify(std::move(cb), std::nullopt);
    return true;
}

bool ConsentSandbox::CanRequestAds() const {
    std::lock_guard lock(m_mutex);
    // Unknown also refuses, so on a first run ads wait until Update has settled the status.
    return m_status == ConsentStatus::Obtained || m_status == ConsentStatus::NotRequired;
}

ConsentStatus ConsentSandbox::status() const {
    std::lock_guard lock(m_mutex);
    return m_status;
}

ConsentSandbox::Behaviour ConsentSandbox::behaviour() const {
    std::lock_guard lock(m_mutex);
    return m_behaviour;
}

void ConsentSandbox::SetBehaviour(const Behaviour& b) {
    std::lock_guard lock(m_mutex);
    // Takes effect from the next request. A form already waiting keeps waiting, even if the new
    // answer is "accept".
    m_behaviour = b;
}

void ConsentSandbox::SetThreading(Threading t) {
    std::lock_guard lock(m_mutex);
    m_ctx.threading = t;
}

bool ConsentSandbox::formPending() const {
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_pendingForm);
}

void ConsentSandbox::ResetStatus() {
    std::lock_guard lock(m_mutex);
    m_status = ConsentStatus::Unknown;
    // Settings are touched directly here rather than through a posted task, so this must be called
    // on the main thread.
    m_ctx.settings->DeleteKey(kStatusKey);
}

std::optional<ConsentRequestParameters> ConsentSandbox::lastParameters() const {
    std::lock_guard lock(m_mutex);
    return m_lastParameters;
}

}  // namespace sky::sdk
