// Vantora's connectivity, review and update operations.
#include "monetisation/core/Vantora.h"
#include "monetisation/prompts/Dialogs.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/core/World.h"
#include "platform/sdk/Services.h"

namespace vantora {

using sky::sdk::AppUpdateErrorCode;
using sky::sdk::AppUpdateErrorCodeName;
using sky::sdk::Services;

// The call acts as well as answers: offline it records an event and may raise the dialog. It
// returns false only when there is no connection and EnableNoInternetCheck is on. With the check
// off it returns true even offline, so true means "carry on" rather than "connected".
bool Vantora::isInternetAvailable() {
    log("Checking Network Aavailability.");
    if (Services::Of(world()).reachability()->Current() != sky::sdk::NetworkReachability::NotReachable) {
        log("Network Aavailable.");
        return true;
    }
    FirebaseManager& firebase = FirebaseManager::Instance();
    if (firebase._FirebaseOkToUse) firebase.logSimpleEvent("NoInternetConnection");
    log("There is No Network Connection.");
    if (EnableNoInternetCheck) {
        // Inside Vantora this name means the member, which is why the class is written as
        // vantora::NoInternetDialog in the lookup below.
        if (sky::GameObject* dialog = NoInternetDialog.Get()) {
            dialog->SetActive(true);
            // Shows the layout again when a retry had hidden it and the network is lost again.
            if (auto* d = dialog->GetComponent<vantora::NoInternetDialog>()) d->ShowLayout();
        } else {
            world().console().Error("Vantora: NoInternetDialog is not set; the no-internet dialog cannot be shown");
        }
        return false;
    }
    log("No Internet Dialog is Disabled.");
    return true;
}

// The dialog needs the review system loaded and enabled, no rating stored, and an exact level
// match. With UserReviewLevelNo at 2, level 2 passes while 1 and 3 do not. True reports that these
// conditions were met.
bool Vantora::ShowRateUsDialog(int currentGameLevel) {
    GooglePlayReviewManager* review = GooglePlayReviewManager::Instance();
    if (!review || !review->EnableInAppReview) {
        log("Review System is Disabled.");
        return false;
    }
    log("Review System is Enabled. Starting Review Logic.");
    // Any non-zero value counts as reviewed. Not Now stores nothing, so the dialog can come up
    // again the next time the level matches.
    if (getUserReviewValue() != 0) {
        log("Cannot Show Review, Already done by User.");
        return false;
    }
    if (currentGameLevel == UserReviewLevelNo) {
        log("Level Matched.Trying to Show Rating Dialog");
        if (sky::GameObject* d = RateUsDialog.Get()) d->SetActive(true);
        else world().console().Error("Vantora: RateUsDialog is not set; the rating dialog cannot be shown");
        return true;
    }
    log("Level Not Matched.Rating Dialog will not be shown.");
    return false;
}

void Vantora::setUserReviewValue(int value) { world().settings().SetInt("userhasreviewed", value); }

// A missing key reads as 0, which means not reviewed yet.
int Vantora::getUserReviewValue() { return world().settings().GetInt("userhasreviewed", 0); }

void Vantora::startCheckingForAnUpdate() {
    // Must be set before the routine starts, because CheckForUpdate and the two routines after it
    // all use this member.
    appUpdateManager = Services::Of(world()).CreateAppUpdateManager();
    updateCheckRoutine = StartRoutine(CheckForUpdate());
}

// First of three chained routines: this one starts StartFlexibleUpdate, which starts
// CompleteFlexibleUpdate. An error here ends the chain before an update is started.
sky::Routine Vantora::CheckForUpdate() {
    auto request = appUpdateManager->GetAppUpdateInfo();
    // Polled: GCC 12 mis-destroys lambda captures inside co_await temporaries.
    while (!request.IsCompleted()) co_await sky::NextFrame{};
    AppUpdateErrorCode code = request.IsCompletedSuccessfully() ? request.Result().error : AppUpdateErrorCode::ErrorUnknown;
    if (code != AppUpdateErrorCode::NoError) {
        log(std::string("App Update Check Failed with Error: ") + AppUpdateErrorCodeName(code));
        co_return;
    }
    // This and the options must be filled before StartFlexibleUpdate runs, since it dereferences
    // both without a check.
    appUpdateInfoResult = request.Result().info;
    appUpdateOptions = sky::sdk::AppUpdateOptions::FlexibleAppUpdateOptions(false);
    // The staleness can be absent and is then logged as empty text. Neither it nor the priority
    // decides anything here; both are only logged.
    const auto& days = appUpdateInfoResult->clientVersionStalenessDays;
    log("App Update Check is Successful.Starting Update Logic with Staneless Days: " +
        (days ? std::to_string(*days) : std::string()) + " and Priroty: " + std::to_string(appUpdateInfoResult->updatePriority));
    StartRoutine(StartFlexibleUpdate());
}

sky::Routine Vantora::StartFlexibleUpdate() {
    auto start = appUpdateManager->StartUpdate(*appUpdateInfoResult, *appUpdateOptions);
    log("App Update Started.");
    // Open ads stay paused while the update task runs; CompleteFlexibleUpdate lifts the pause as
    // its first step.
    pauseOpenAdsTemporarily();
    while (!start.IsCompleted()) co_await sky::NextFrame{};
    log("App Update Finished.");
    StartRoutine(CompleteFlexibleUpdate());
}

sky::Routine Vantora::CompleteFlexibleUpdate() {
    enableOpenAdsWhichWereTemporarilyPaused();
    auto complete = appUpdateManager->CompleteUpdate();
    // Polled: GCC 12 mis-destroys lambda captures inside co_await temporaries.
    while (!complete.IsCompleted()) co_await sky::NextFrame{};
    AppUpdateErrorCode code = complete.IsCompletedSuccessfully() ? complete.Result() : AppUpdateErrorCode::ErrorUnknown;
    log(std::string("Update Failed with Error: ") + AppUpdateErrorCodeName(code));
}

}  // namespace vantora
