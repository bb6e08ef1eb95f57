#pragma once
// The user-consent service (shaped after Google's consent SDK): refresh the consent
// information, load and show the consent form when one is required, and say whether ads may be
// requested. Callbacks arrive on the service's thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sky::sdk {

struct ConsentRequestParameters {
    // The user is under the age of consent.
    bool tagForUnderAgeOfConsent = false;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
const char* ConsentStatusName(ConsentStatus s);

// Receives no error on success.
using ConsentCallback = std::function<void(std::optional<FormError> error)>;

class ConsentInformation {
public:
    virtual ~ConsentInformation() = default;
    // Refreshes the stored consent status; `done` runs once, on the service's thread.
    virtual void Update(const ConsentRequestParameters& parameters, ConsentCallback done) = 0;
    // Shows the consent form when the status is Required, then calls `closed` (at once when no
    // form is needed). Call after a successful Update.
    virtual void LoadAndShowConsentFormIfRequired(ConsentCallback closed) = 0;
    // True when the status is Obtained or NotRequired. Safe from any thread.
    virtual bool CanRequestAds() const = 0;
    virtual ConsentStatus status() const = 0;
};

}  // namespace sky::sdk
