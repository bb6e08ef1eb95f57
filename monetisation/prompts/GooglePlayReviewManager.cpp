/*
 * Loads and launches the in-app review in two separate steps. loadData starts a routine that
 * creates the review manager and stores the info it returns; ShowRateUsDialog later takes that
 * info and starts a second routine, which launches the flow and reports the outcome as a Firebase
 * event. The stored info is the hand-over between the two, so loading has to finish before a show
 * can succeed.
 */
#include "monetisation/prompts/GooglePlayReviewManager.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/sdk/Services.h"

namespace vantora {

GooglePlayReviewManager* GooglePlayReviewManager::Instance() { return s_instance.Get(); }

void GooglePlayReviewManager::Awake() { s_instance.Claim(this); }

void GooglePlayReviewManager::log(std::string_view msg) { Vantora::Log(msg); }

void GooglePlayReviewManager::loadData() {
    if (EnableInAppReview) StartRoutine(LoadRoutine());
}

sky::Routine GooglePlayReviewManager::LoadRoutine() {
    if (!EnableInAppReview) {
        log("Cannot Show inApp Review its Disabled.");
        co_return;
    }
    _reviewManager = sky::sdk::Services::Of(world()).CreateReviewManager();
    auto request = _reviewManager->RequestReviewFlow();
    // Polled: GCC 12 mis-destroys lambda captures inside co_await temporaries.
    while (!request.IsCompleted()) co_await sky::NextFrame{};
    // Failure comes at two levels. A task that did not succeed has no result to read, so
    // ErrorUnknown stands in; a task that did may still carry an error code or no info.
    if (!request.IsCompletedSuccessfully()) {
        log("inAppReviewDialog Error While Loading.: " + std::string(sky::sdk::ReviewErrorCodeName(sky::sdk::ReviewErrorCode::ErrorUnknown)));
        co_return;
    }
    const auto& result = request.Result();
    if (result.error != sky::sdk::ReviewErrorCode::NoError || !result.info) {
        log("inAppReviewDialog Error While Loading.: " + std::string(sky::sdk::ReviewErrorCodeName(result.error)));
        co_return;
    }
    // Set only after every check has passed, since ShowRateUsDialog takes its presence to mean
    // ready.
    _playReviewInfo = result.info;
}

bool GooglePlayReviewManager::ShowRateUsDialog() {
    if (!EnableInAppReview) {
        log("Cannot Show inApp Review its Disabled.");
        return false;
    }
    if (_reviewManager && _playReviewInfo) {
        // Taken now, not when the launch ends, so a second request in the meantime cannot
        // launch the same flow again.
        auto info = *_playReviewInfo;
        // A failed launch does not put the info back, so another attempt needs a new loadData.
        _playReviewInfo.reset();
        StartRoutine(ShowRoutine(info));
        // True means the launch was started, not that it succeeded; errors show up only in
        // ShowRoutine.
        return true;
    }
    log("inAppReviewDialog: Review Manager is Null or _playReviewInfo is Null because it has Failed or Shown once.");
    return false;
}

// The info is taken by value because the coroutine lives on after ShowRateUsDialog returns, when a
// reference to its local would dangle.
sky::Routine GooglePlayReviewManager::ShowRoutine(sky::sdk::PlayReviewInfo info) {
    log("inAppReviewDialog: Tyring to launch Review Dialog.");
    auto launch = _reviewManager->LaunchReviewFlow(info);
    // Polled: GCC 12 mis-destroys lambda captures inside co_await temporaries.
    while (!launch.IsCompleted()) co_await sky::NextFrame{};
    auto code = launch.IsCompletedSuccessfully() ? launch.Result() : sky::sdk::ReviewErrorCode::ErrorUnknown;
    FirebaseManager& firebase = FirebaseManager::Instance();
    if (code != sky::sdk::ReviewErrorCode::NoError) {
        log("inAppReviewDialog Error While Showing..: " + std::string(sky::sdk::ReviewErrorCodeName(code)));
        firebase.logSimpleEvent("inAppReviewDialogFailed");
        co_return;
    }
    log("inAppReviewDialog Showing");
    if (Vantora* v = Vantora::Instance()) {
        v->pauseOpenAdsTemporarily();
        v->enableOpenAdsWhichWereTemporarilyPaused();
    }
    firebase.logSimpleEvent("inAppReviewDialogShown");
}

void GooglePlayReviewManager::Reflect(sky::TypeBuilder<GooglePlayReviewManager>& t) {
    t.Field("EnableInAppReview", &GooglePlayReviewManager::EnableInAppReview).Op("loadData", &GooglePlayReviewManager::loadData);
}

}  // namespace vantora
