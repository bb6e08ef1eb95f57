#pragma once
// The local consent service. The consent status is kept in the stored settings across runs
// ("sandbox.consent.status"), so the form is required on a first run only. How the form is
// answered comes from the behaviour below (initialised from settings, changed by the control
// console):
//   answer "accept"  the user consents: status Obtained, ads may be requested
//          "dismiss" the form closes without a choice: status stays Required, no ads
//          "wait"    the form stays up until AnswerForm (console "sandbox" consent answer)
//   required false   the user is outside the consent regions: status NotRequired
//   updateError / formError  non-empty: that operation fails with this message
#include "platform/sdk/Consent.h"
#include "platform/sdk/sandbox/SandboxContext.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace sky::sdk {

class ConsentSandbox final : public ConsentInformation {
public:
    struct Behaviour {
        std::string answer = "accept";
        bool required = true;
        std::string updateError;
        std::string formError;
    };

    explicit ConsentSandbox(SandboxContext ctx);

    void Update(const ConsentRequestParameters& parameters, ConsentCallback done) override;
    void LoadAndShowConsentFormIfRequired(ConsentCallback closed) override;
    bool CanRequestAds() const override;
    ConsentStatus status() const override;

    Behaviour behaviour() const;
    void SetBehaviour(const Behaviour& b);
    void SetThreading(Threading t);
    // The form is up, waiting for an answer.
    bool formPending() const;
    // Answers the waiting form with "accept" or "dismiss"; false when no form waits or the
    // answer is unknown.
    bool AnswerForm(const std::string& answer);
    // Forgets the stored status (the next run is a first run again).
    void ResetStatus();
    std::optional<ConsentRequestParameters> lastParameters() const;
    // Called, on the thread that asked for the form, each time a form starts waiting for an
    // answer (the services put it on screen from there).
    void SetFormShownHandler(std::function<void()> handler);

private:
    void Notify(ConsentCallback cb, std::optional<FormError> error);
    void SetStatusLocked(ConsentStatus s);
    SandboxContext m_ctx;
    mutable std::mutex m_mutex;
    Behaviour m_behaviour;
    ConsentStatus m_status = ConsentStatus::Unknown;
    ConsentCallback m_pendingForm;
    std::function<void()> m_formShown;
    std::optional<ConsentRequestParameters> m_lastParameters;
};

}  // namespace sky::sdk
