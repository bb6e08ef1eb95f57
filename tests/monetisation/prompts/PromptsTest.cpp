/*
 * Covers the prompts a player can meet: the no-internet dialog, the rating dialog with the in-app
 * review, the app update and the daily notification. A test picks an outcome in the matching
 * sandbox, runs frames so that the asynchronous steps can finish, and then checks log lines,
 * analytics events, object states and sandbox counts. The dialog, review and update tests work on
 * a Vantora with logging on, and change its switches after the start code has run. The
 * notification tests need only their own component.
 */
#include "VantoraFixture.h"

#include "monetisation/prompts/DailyNotification.h"
#include "monetisation/prompts/Dialogs.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"

namespace vantora::test {
namespace {

using namespace std::chrono_literals;

class Prompts : public VantoraTest {
protected:
    // Logging is switched on first, so `configure` may still override it. The six frames take the
    // start code past the point where it overwrites scene values, which is why the tests assign
    // switches such as `EnableNoInternetCheck` on the returned object and not in `configure`.
    Vantora& Ready(std::function<void(Vantora&)> configure = nullptr) {
        Vantora& v = AddVantora([&](Vantora& v) {
            v.EnableLogs = true;
            if (configure) configure(v);
        });
        Frames(6);
        return v;
    }
    // The no-internet dialog object with its two layouts, switched off as in the template.
    NoInternetDialog* MakeNoInternetDialog(Vantora& v) {
        auto& root = world->CreateGameObject("NoInternetDialog");
        auto* d = root.AddComponent<NoInternetDialog>();
        d->landscape = &world->CreateGameObject("Landscape", &root.transform());
        d->portrait = &world->CreateGameObject("Portrait", &root.transform());
        d->landscape->SetActive(false);
        d->portrait->SetActive(false);
        root.SetActive(false);
        v.NoInternetDialog = &root;
        return d;
    }
};

TEST_F(Prompts, NetworkCheckWithTheDialogOn) {
    Vantora& v = Ready();
    NoInternetDialog* d = MakeNoInternetDialog(v);
    v.EnableNoInternetCheck = true;
    services->reachabilitySandbox()->SetOverride(false);
    EXPECT_FALSE(v.isInternetAvailable());
    // On the first opening a frame runs before the event and the layout are checked. The reopening
    // further down is checked straight after the call.
    Frames();
    EXPECT_EQ(Events("NoInternetConnection"), 1u);
    EXPECT_TRUE(d->landscape->activeSelf());
    // Retrying while still offline records its event and leaves the layout up; only the retry made
    // after the network is back closes it.
    d->retry();
    EXPECT_EQ(Events("RetryInternetCheck"), 1u);
    EXPECT_TRUE(d->landscape->activeSelf());
    services->reachabilitySandbox()->SetOverride(true);
    d->retry();
    EXPECT_FALSE(d->landscape->activeSelf());
    // A later loss of the network brings the dialog back.
    services->reachabilitySandbox()->SetOverride(false);
    EXPECT_FALSE(v.isInternetAvailable());
    EXPECT_TRUE(d->landscape->activeSelf());
    d->quite();
    EXPECT_TRUE(world->application.quitRequested);
    EXPECT_EQ(Events("AppQuitNoInternet"), 1u);
}

TEST_F(Prompts, NetworkCheckWithTheDialogOffLetsTheRequestGoOn) {
    Vantora& v = Ready();
    MakeNoInternetDialog(v);
    v.EnableNoInternetCheck = false;
    services->reachabilitySandbox()->SetOverride(false);
    // With the check switched off the method answers true even though the network is down, so
    // callers such as the interstitial request carry on.
    EXPECT_TRUE(v.isInternetAvailable());
    EXPECT_FALSE(v.NoInternetDialog->activeSelf());
}

TEST_F(Prompts, PortraitDeviceShowsThePortraitLayout) {
    Vantora& v = Ready();
    NoInternetDialog* d = MakeNoInternetDialog(v);
    // Upside-down portrait counts as portrait. The orientation is set before the dialog opens,
    // since the layout is chosen for that opening.
    world->application.orientation = sky::ScreenOrientation::PortraitUpsideDown;
    v.EnableNoInternetCheck = true;
    services->reachabilitySandbox()->SetOverride(false);
    v.isInternetAvailable();
    Frames();
    EXPECT_TRUE(d->portrait->activeSelf());
    EXPECT_FALSE(d->landscape->activeSelf());
}

// Builds the smallest rating dialog that works: a root with the orientation manager, a landscape
// layout holding the stars and the button, and an empty portrait object. The review component
// exists before Vantora starts, and `initVantora` runs only once the dialog is wired up and level
// 3 is set as the level that may open it.
class RatingDialog : public Prompts {
protected:
    void SetUp() override {
        review = world->CreateGameObject("Review").AddComponent<GooglePlayReviewManager>();
        review->EnableInAppReview = true;
        v = &Ready();
        // The dialog: orientation manager on the root, one layout with five filled stars.
        auto& root = world->CreateGameObject("RateUsDialog");
        root.SetActive(false);
        auto* om = root.AddComponent<RateUsOrientationManager>();
        auto& layout = world->CreateGameObject("Landscape", &root.transform());
        layout.SetActive(false);
        manager = layout.AddComponent<RateUSManager>();
        for (int i = 0; i < 5; ++i) manager->filledStars.push_back(&world->CreateGameObject("Star", &layout.transform()));
        auto& button = world->CreateGameObject("NotNowBtn", &layout.transform());
        manager->NotNowBtn = button.AddComponent<sky::Button>();
        manager->NotNowButtonTxt = world->CreateGameObject("Label", &button.transform()).AddComponent<sky::Text>();
        manager->parentObj = &root;
        om->LandscapeDialog = &layout;
        om->PortraitDialog = &world->CreateGameObject("Portrait", &root.transform());
        v->RateUsDialog = &root;
        v->UserReviewLevelNo = 3;
        v->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
        Frames();
    }
    Vantora* v = nullptr;
    GooglePlayReviewManager* review = nullptr;
    RateUSManager* manager = nullptr;
};

TEST_F(RatingDialog, GoodRatingLeadsToGooglesFlowOnce) {
    ASSERT_TRUE(v->ShowRateUsDialog(3));
    EXPECT_TRUE(manager->gameObject().activeSelf());
    EXPECT_EQ(manager->NotNowButtonTxt->text, "Not Now");
    // Four stars light up and the button changes from "Not Now" to "Submit". The same
    // `closeButtonPressed` therefore records a rating now, where without a click it would only
    // dismiss the dialog.
    manager->onRateClicked(4);
    int filled = 0;
    for (auto& s : manager->filledStars) filled += s->activeSelf();
    EXPECT_EQ(filled, 4);
    EXPECT_EQ(manager->NotNowButtonTxt->text, "Submit");
    manager->closeButtonPressed();
    EXPECT_EQ(v->getUserReviewValue(), 1);
    EXPECT_EQ(Events("UserRatedInGame"), 1u);
    EXPECT_TRUE(Logged("Vantora: GoodRatingGiven"));
    EXPECT_FALSE(v->RateUsDialog->activeSelf());
    // Google's flow is launched over the following frames and not inside the button handler, so
    // the launch count is read after them.
    Frames(3);
    EXPECT_EQ(services->reviewSandbox()->launches(), 1);
    EXPECT_EQ(Events("inAppReviewDialogShown"), 1u);
    EXPECT_TRUE(v->isOpenAdsPaused());
    // The review info is used up by one launch, so a direct second request is refused and logged.
    // The in-game dialog stays closed as well, even on the matching level.
    EXPECT_FALSE(review->ShowRateUsDialog());
    EXPECT_TRUE(Logged("Vantora: inAppReviewDialog: Review Manager is Null or _playReviewInfo is Null because it has Failed or Shown once."));
    EXPECT_FALSE(v->ShowRateUsDialog(3));
}

TEST_F(RatingDialog, BadRatingAndNotNow) {
    v->ShowRateUsDialog(3);
    manager->closeButtonPressed();  // "Not Now": not rated
    EXPECT_EQ(v->getUserReviewValue(), 0);
    // Dismissing left the stored review value at 0, so the same level may open the dialog again.
    EXPECT_TRUE(v->ShowRateUsDialog(3));
    // Three stars still count as a bad rating and four as a good one, so this choice is logged but
    // launches no review flow.
    manager->onRateClicked(3);
    manager->closeButtonPressed();
    EXPECT_TRUE(Logged("Vantora: BadRatingGiven"));
    Frames(2);
    EXPECT_EQ(services->reviewSandbox()->launches(), 0);
    EXPECT_FALSE(v->ShowRateUsDialog(2));
}

TEST_F(RatingDialog, WrongLevelOrSwitchedOff) {
    EXPECT_FALSE(v->ShowRateUsDialog(2));
    EXPECT_TRUE(Logged("Vantora: Level Not Matched.Rating Dialog will not be shown."));
    // The level passed next is the matching one, so the refusal can only come from the switch.
    review->EnableInAppReview = false;
    EXPECT_FALSE(v->ShowRateUsDialog(3));
    EXPECT_TRUE(Logged("Vantora: Review System is Disabled."));
}

TEST_F(Prompts, ReviewLoadErrorIsLoggedByName) {
    services->reviewSandbox()->SetBehaviour({sky::sdk::ReviewErrorCode::PlayStoreNotFound, sky::sdk::ReviewErrorCode::NoError});
    auto* review = world->CreateGameObject("Review").AddComponent<GooglePlayReviewManager>();
    review->EnableInAppReview = true;
    Vantora& v = Ready();
    v.initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    Frames(2);
    EXPECT_TRUE(Logged("Vantora: inAppReviewDialog Error While Loading.: PlayStoreNotFound"));
    // A failed load leaves no review info behind, so a later request returns false instead of
    // launching anything.
    EXPECT_FALSE(review->ShowRateUsDialog());
}

TEST_F(Prompts, FlexibleUpdateRunsWhenEnabled) {
    // The 3 and the 2 are the staleness days and the priority that reappear in the log line below.
    services->updateSandbox()->SetBehaviour({true, 3, 2, sky::sdk::AppUpdateErrorCode::NoError});
    Vantora& v = Ready();
    // Must be set before `initVantora`, because the update step runs from there and is skipped
    // with a log line when the switch is off.
    v.EnableForceUpdate = true;
    v.initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
    Frames(4);
    EXPECT_TRUE(Logged("Vantora: App Update Check is Successful.Starting Update Logic with Staneless Days: 3 and Priroty: 2"));
    EXPECT_TRUE(Logged("Vantora: App Update Finished."));
    EXPECT_TRUE(Logged("Vantora: Update Failed with Error: NoError"));
    EXPECT_TRUE(services->updateSandbox()->installed());
    EXPECT_FALSE(services->updateSandbox()->lastOptions()->allowAssetPackDeletion);
    EXPECT_TRUE(v.isOpenAdsPaused());
    // The update flow leaves open ads paused. The pause lifts after 15 s of game time, so 15.5 s
    // is just past its end.
    world->Run(15.5f);
    EXPECT_FALSE(v.isOpenAdsPaused());
}

TEST_F(Prompts, UpdateInfoErrorEndsTheFlow) {
    services->updateSandbox()->SetBehaviour({false, std::nullopt, 0, sky::sdk::AppUpdateErrorCode::ErrorApiNotAvailable});
    Vantora& v = Ready();
    v.EnableForceUpdate = true;
    // Called directly, since the update check belongs to this part of the initialisation and
    // nothing else from `initVantora` is needed.
    v.initAdsSDKs();
    Frames(3);
    EXPECT_TRUE(Logged("Vantora: App Update Check Failed with Error: ErrorApiNotAvailable"));
    EXPECT_FALSE(Logged("Vantora: App Update Started."));
}

TEST_F(Prompts, NotificationIsRescheduledAtEveryStart) {
    // Each call creates a new component, as a scene load would, and runs a frame so that its start
    // code can schedule the notification.
    auto schedule = [&] {
        auto* n = world->CreateGameObject("Notify").AddComponent<DailyNotification>();
        n->Hours = 24;
        n->MessageText = "The city needs you";
        Frames();
    };
    // The value is 10:00 UTC on 1 January 2024, so 24 hours later gives the 10:00 on 2 January
    // expected below.
    clock->Set(sky::sdk::UtcTime(std::chrono::seconds(1704103200)));  // 10:00
    schedule();
    auto* sandbox = services->notificationsSandbox();
    ASSERT_EQ(sandbox->Scheduled().size(), 1u);
    EXPECT_EQ(sky::sdk::FormatIso8601(sandbox->Scheduled()[0].fireTime), "2024-01-02T10:00:00.000Z");
    EXPECT_EQ(sandbox->Scheduled()[0].repeatInterval, std::chrono::seconds(24 * 3600));
    EXPECT_EQ(sandbox->Scheduled()[0].id, 1234);
    EXPECT_EQ(sandbox->Channel("DailyNotification")->importance, 3);
    EXPECT_TRUE(Logged("Notification: Scheduled Success."));
    schedule();  // same run: nothing more
    clock->Advance(8h);
    // The flag is static and outlives the component, so it has to be reset by hand. The clock now
    // stands at 18:00 on 1 January; the new run replaces the old entry with one for 18:00 on 2
    // January, and the list still holds a single notification.
    DailyNotification::isOnceDone = false;  // a new run of the application
    schedule();
    ASSERT_EQ(sandbox->Scheduled().size(), 1u);
    EXPECT_EQ(sky::sdk::FormatIso8601(sandbox->Scheduled()[0].fireTime), "2024-01-02T18:00:00.000Z");
}

TEST_F(Prompts, NotificationFailuresAreReportedAndDoNotStopTheStart) {
    // Only the cancelling of the old notification fails. The error is caught and logged,
    // scheduling still succeeds, and the once-per-run flag is set as usual.
    services->notificationsSandbox()->SetFailure("cancel");
    world->CreateGameObject("Notify").AddComponent<DailyNotification>();
    Frames();
    EXPECT_TRUE(world->console().Contains("Notification: Exception in Scheduling..."));
    EXPECT_TRUE(Logged("Notification: Scheduled Success."));
    EXPECT_TRUE(DailyNotification::isOnceDone);
}

}  // namespace
}  // namespace vantora::test
