/*
 * Works the library's dialogs through their templates and checks the result by component state,
 * console lines and sandbox state. Library() instantiates the template object and steps frames
 * until start-up has finished, and ButtonAt() finds a button by its transform path, so tests press
 * what a player would press. Services are put in the wanted state (network down, consent waiting)
 * before the call or frame that reacts to them. Most of the rules sit in that order, since a
 * dialog's layout, handlers and log lines depend on what happened before it was shown.
 */
#include "VantoraFixture.h"

#include "monetisation/prompts/Dialogs.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"
#include "platform/core/Transform.h"
#include "platform/sdk/sandbox/ConsentFormView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/VectorIcon.h"

namespace vantora::test {
namespace {

class Templates : public VantoraTest {
protected:
    // The library object as the first scene places it, started.
    Vantora& Library() {
        sky::GameObject* go = world->Instantiate(sky::Template{"templates/vantora/Vantora.json"});
        // The ASSERT_ macros return void, so a helper that returns a reference has to use the
        // EXPECT_ ones. The streamed text is evaluated only when the check fails, and then prints
        // the newest console line.
        EXPECT_NE(go, nullptr) << world->console().Lines().back().text;
        Vantora* v = go ? go->GetComponent<Vantora>() : nullptr;
        EXPECT_NE(v, nullptr);
        // Through consent and the remote values, so nothing the test sets is overwritten later.
        Frames(8);
        // Logged() compares whole lines, so this text must match the console line exactly, prefix
        // and full stop included.
        EXPECT_TRUE(Logged("Vantora: Setting LAST at Fetch Complete."));
        return *v;
    }
    std::string AllLines() const {
        std::string s;
        for (const auto& l : world->console().Lines()) s += l.text + "\n";
        return s;
    }
    // The path is resolved from root's transform: "LandscapeDialog/NotNowBtn" is the child
    // NotNowBtn of the child LandscapeDialog. The first check reports a missing object, the second
    // an object without a Button, both with the path.
    static sky::Button& ButtonAt(sky::GameObject& root, std::string_view path) {
        sky::Transform* t = root.transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        sky::Button* b = t ? t->gameObject().GetComponent<sky::Button>() : nullptr;
        EXPECT_NE(b, nullptr) << path;
        return *b;
    }
};

TEST_F(Templates, TheLibraryObjectLoadsWiredAndSurvivesSceneLoads) {
    // No frame is stepped in this test, so the dialog references, the move to the persistent scene
    // and Instance() must all be in place when Instantiate returns.
    sky::GameObject* go = world->Instantiate(sky::Template{"templates/vantora/Vantora.json"});
    ASSERT_NE(go, nullptr) << world->console().Lines().back().text;
    Vantora* v = go->GetComponent<Vantora>();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->NoInternetDialog);
    EXPECT_NE(v->NoInternetDialog->GetComponent<NoInternetDialog>(), nullptr);
    ASSERT_TRUE(v->RateUsDialog);
    // With true passed, the managers of both layouts are expected, although only one layout is on
    // screen at a time. The star search in a later test leaves the argument out and expects just
    // the five stars of the open layout.
    auto managers = v->RateUsDialog->GetComponentsInChildren<RateUSManager>(true);
    ASSERT_EQ(managers.size(), 2u);
    for (RateUSManager* m : managers) {
        EXPECT_EQ(m->filledStars.size(), 5u);
        EXPECT_TRUE(m->NotNowBtn);
        EXPECT_TRUE(m->NotNowButtonTxt);
    }
    EXPECT_EQ(&go->scene(), &world->scenes().persistentScene());
    EXPECT_EQ(Vantora::Instance(), v);
}

// The buttons as a player presses them: stars and the single button of the rating dialog.
TEST_F(Templates, RatingDialogButtonsRateAndClose) {
    Vantora& v = Library();
    v.EnableLogs = true;
    // This level is the same number that is passed to ShowRateUsDialog below, which is then
    // expected to return true.
    v.UserReviewLevelNo = 3;
    // The review manager sits on the parent of the dialog object, so it is reached by going one
    // step up.
    v.RateUsDialog->transform().parent()->gameObject().GetComponent<GooglePlayReviewManager>()->EnableInAppReview = true;
    sky::GameObject& dialog = *v.RateUsDialog;
    sky::Button& notNow = ButtonAt(dialog, "LandscapeDialog/NotNowBtn");
    auto* layout = dialog.transform().Find("LandscapeDialog");
    auto* manager = layout->gameObject().GetComponent<RateUSManager>();

    // "Not Now" without a star: closed, not rated, handlers gone with the layout.
    ASSERT_TRUE(v.ShowRateUsDialog(3));
    // No orientation is set in this test, so this makes sure that the landscape layout is the one
    // opened before its buttons are pressed.
    ASSERT_TRUE(layout->gameObject().activeSelf());
    EXPECT_EQ(manager->NotNowButtonTxt->text, "Not Now");
    EXPECT_TRUE(notNow.Press());
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_EQ(v.getUserReviewValue(), 0);
    // A handler left behind here would be joined by a second one at the next show, and a single
    // press would then submit twice.
    EXPECT_EQ(notNow.onClick.runtimeListenerCount(), 0u);

    // Shown again: one handler, not two; star 4 fills four stars, then Submit rates.
    ASSERT_TRUE(v.ShowRateUsDialog(3));
    EXPECT_EQ(notNow.onClick.runtimeListenerCount(), 1u);
    EXPECT_TRUE(ButtonAt(dialog, "LandscapeDialog/Stars/Star2").Press());
    // The last press decides: after Star2 and then Star4, four of the five filled stars are active
    // and the button text has changed from "Not Now" to "Submit".
    EXPECT_TRUE(ButtonAt(dialog, "LandscapeDialog/Stars/Star4").Press());
    int filled = 0;
    for (auto& s : manager->filledStars) filled += s->activeSelf();
    EXPECT_EQ(filled, 4);
    EXPECT_EQ(manager->NotNowButtonTxt->text, "Submit");
    EXPECT_TRUE(notNow.Press());
    EXPECT_EQ(v.getUserReviewValue(), 1);
    EXPECT_TRUE(Logged("Vantora: GoodRatingGiven"));
    // Logged() is content with one line or more; the exact count shows that one press rated once.
    EXPECT_EQ(Count("Vantora: GoodRatingGiven"), 1u);
    EXPECT_FALSE(dialog.activeSelf());
}

// Before any star is chosen every star button still shows a star to tap, in both layouts.
TEST_F(Templates, RatingDialogShowsEveryStarBeforeOneIsChosen) {
    Vantora& v = Library();
    v.UserReviewLevelNo = 3;
    v.RateUsDialog->transform().parent()->gameObject().GetComponent<GooglePlayReviewManager>()->EnableInAppReview = true;
    for (auto [orientation, layout] : {std::pair{sky::ScreenOrientation::LandscapeLeft, "LandscapeDialog"},
                                       std::pair{sky::ScreenOrientation::Portrait, "PortraitDialog"}}) {
        // Set before the dialog is shown, so that each pass opens the layout belonging to its
        // orientation.
        world->application.orientation = orientation;
        ASSERT_TRUE(v.ShowRateUsDialog(3));
        auto stars = v.RateUsDialog->GetComponentsInChildren<EmptyStarModel>();
        ASSERT_EQ(stars.size(), 5u);
        for (EmptyStarModel* star : stars) {
            int shown = 0;
            // An icon counts only if it is a star, more than half opaque and shown; each test
            // yields 0 or 1. A star at alpha 0.3 adds 0, so a button with nothing else to show
            // would fail.
            for (sky::VectorIcon* icon : star->gameObject().GetComponentsInChildren<sky::VectorIcon>())
                shown += icon->icon == sky::IconShape::Star && icon->color.a > 0.5f && icon->shown();
            EXPECT_GE(shown, 1) << layout << "/" << star->gameObject().name();
        }
        // Closing without a star leaves the hero's rating unset, so the next pass can show the
        // dialog again in the other orientation.
        EXPECT_TRUE(ButtonAt(*v.RateUsDialog, std::string(layout) + "/NotNowBtn").Press());
    }
}

TEST_F(Templates, NoInternetDialogButtonsRetryAndQuit) {
    Vantora& v = Library();
    v.EnableLogs = true;
    v.EnableNoInternetCheck = true;
    // The network goes down only after Library(), so start-up ran with the connection the fixture
    // had turned on.
    services->reachabilitySandbox()->SetOverride(false);
    world->application.orientation = sky::ScreenOrientation::LandscapeRight;
    // This is more than a query: with EnableNoInternetCheck on, the call and the frame after it
    // are expected to leave the dialog open.
    EXPECT_FALSE(v.isInternetAvailable());
    Frames();
    sky::GameObject& dialog = *v.NoInternetDialog;
    ASSERT_TRUE(dialog.activeSelf());
    sky::GameObject& landscape = dialog.transform().Find("Landscape")->gameObject();
    ASSERT_TRUE(landscape.activeSelf());
    EXPECT_FALSE(dialog.transform().Find("Portrait")->gameObject().activeSelf());

    // The first check may already have logged this line, so the retry is measured as a difference
    // of exactly one.
    size_t before = Count("Vantora: There is No Network Connection.");
    EXPECT_TRUE(ButtonAt(dialog, "Landscape/RetryButton").Press());
    EXPECT_EQ(Count("Vantora: There is No Network Connection."), before + 1);
    EXPECT_TRUE(landscape.activeSelf());

    services->reachabilitySandbox()->SetOverride(true);
    EXPECT_TRUE(ButtonAt(dialog, "Landscape/RetryButton").Press());
    EXPECT_FALSE(landscape.activeSelf());

    services->reachabilitySandbox()->SetOverride(false);
    EXPECT_FALSE(v.isInternetAvailable());
    // No frame is stepped after the check this time, so the Quit press has to be accepted straight
    // away.
    EXPECT_TRUE(ButtonAt(dialog, "Landscape/QuitButton").Press());
    EXPECT_TRUE(world->application.quitRequested);
}

// The consent sandbox's form while it waits: its buttons answer it, and an answer from
// elsewhere (the control console) takes it off the screen.
TEST_F(Templates, ConsentFormOnScreenAnswersTheWaitingForm) {
    auto* consent = services->consentSandbox();
    // A copy is changed and written back, which keeps the other behaviour settings. It must happen
    // before the Vantora component exists, because the component asks for consent as it starts.
    auto b = consent->behaviour();
    b.answer = "wait";
    consent->SetBehaviour(b);
    // Library() would not do here: it expects the remote fetch to have completed, while this
    // start-up has to stop at the waiting form.
    Vantora& v = *world->CreateGameObject("Vantora").AddComponent<Vantora>();
    v.EnableLogs = true;
    Frames(3);
    auto* form = world->FindObjectOfType<sky::sdk::ConsentFormView>();
    ASSERT_NE(form, nullptr) << AllLines();
    EXPECT_TRUE(ButtonAt(form->gameObject(), "CloseButton").Press());
    Frames(3);
    EXPECT_EQ(world->FindObjectOfType<sky::sdk::ConsentFormView>(), nullptr);
    // Closing the form is no consent: the status stays Required and the session line is held back.
    EXPECT_EQ(consent->status(), sky::sdk::ConsentStatus::Required);
    EXPECT_FALSE(Logged("Vantora: User Session No is 1")) << "no consent, no Firebase";

    // Asking again must bring up a new form, since the closed one is gone. This one is answered
    // through the sandbox and not by a button, and the session line then appears.
    v.startConsenting();
    Frames();
    ASSERT_NE(world->FindObjectOfType<sky::sdk::ConsentFormView>(), nullptr);
    EXPECT_TRUE(consent->AnswerForm("accept"));
    Frames(2);
    EXPECT_EQ(world->FindObjectOfType<sky::sdk::ConsentFormView>(), nullptr);
    EXPECT_TRUE(Logged("Vantora: User Session No is 1"));
}

}  // namespace
}  // namespace vantora::test
