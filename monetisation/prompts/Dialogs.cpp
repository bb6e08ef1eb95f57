/*
 * Drives the no-internet and rating dialogs from button press to effect. Both pick one of two
 * layouts by screen orientation when they come up. In the rating dialog a star press goes from
 * EmptyStarModel through its manager reference to RateUSManager, which fills the stars and turns
 * the button label to Submit; that label later tells a rating from a dismissal. A submitted rating
 * is stored through Vantora or, without one, straight in the settings. Closing hands control back
 * to the game by calling a named operation on a component found in the loaded scenes.
 */
#include "monetisation/prompts/Dialogs.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/core/World.h"
#include "platform/sdk/Services.h"

namespace vantora {

namespace {
bool NetworkUp(sky::World& w) {
    return sky::sdk::Services::Of(w).reachability()->Current() != sky::sdk::NetworkReachability::NotReachable;
}
bool IsLandscape(sky::ScreenOrientation o) {
    return o == sky::ScreenOrientation::LandscapeLeft || o == sky::ScreenOrientation::LandscapeRight;
}
}  // namespace

// Evaluated afresh on each call, so the answer follows the orientation of that moment. Anything
// that is not one of the two landscape values falls to portrait. The result can be null, which
// both callers check.
sky::GameObject* NoInternetDialog::ChosenLayout() const {
    return IsLandscape(world().application.orientation) ? landscape.Get() : portrait.Get();
}

void NoInternetDialog::ShowLayout() {
    if (sky::GameObject* layout = ChosenLayout()) layout->SetActive(true);
}

void NoInternetDialog::Start() { ShowLayout(); }

void NoInternetDialog::retry() {
    if (NetworkUp(world())) {
        // Only the layout goes off; the dialog object stays active, so Start will not bring the
        // layout back. Vantora::isInternetAvailable therefore calls ShowLayout itself.
        if (sky::GameObject* layout = ChosenLayout()) layout->SetActive(false);
        return;
    }
    FirebaseManager& firebase = FirebaseManager::Instance();
    if (firebase._FirebaseOkToUse) firebase.logSimpleEvent("RetryInternetCheck");
    Vantora::Log("There is No Network Connection.");
}

void NoInternetDialog::quite() {
    FirebaseManager& firebase = FirebaseManager::Instance();
    if (firebase._FirebaseOkToUse) firebase.logSimpleEvent("AppQuitNoInternet");
    world().application.Quit();
}

void NoInternetDialog::Reflect(sky::TypeBuilder<NoInternetDialog>& t) {
    t.Field("landscape", &NoInternetDialog::landscape)
        .Field("portrait", &NoInternetDialog::portrait)
        .Op("retry", &NoInternetDialog::retry)
        .Op("quite", &NoInternetDialog::quite);
}

void RateUsOrientationManager::OnEnable() {
    auto o = world().application.orientation;
    // The test names the portrait values, so an orientation that is neither portrait nor landscape
    // gets the landscape layout here, the reverse of NoInternetDialog.
    bool portrait = o == sky::ScreenOrientation::Portrait || o == sky::ScreenOrientation::PortraitUpsideDown;
    sky::GameObject* layout = portrait ? PortraitDialog.Get() : LandscapeDialog.Get();
    if (layout) layout->SetActive(true);
}

void RateUsOrientationManager::Reflect(sky::TypeBuilder<RateUsOrientationManager>& t) {
    t.Field("LandscapeDialog", &RateUsOrientationManager::LandscapeDialog)
        .Field("PortraitDialog", &RateUsOrientationManager::PortraitDialog);
}

// Returns the layout to its unrated state on each activation. mIndex can keep its old value,
// because it is read only while the label says Submit, and onRateClicked sets both together.
void RateUSManager::OnEnable() {
    for (auto& star : filledStars)
        if (star) star->SetActive(false);
    // Through a reference: the button may outlive this layout's manager.
    NotNowBtn->onClick.AddListener([self = sky::Ref<RateUSManager>(this)] {
        if (RateUSManager* m = self.Get()) m->closeButtonPressed();
    });
    NotNowButtonTxt->SetText("Not Now");
}

void RateUSManager::OnDisable() {
    // The button may already be gone when the whole dialog is torn down.
    if (sky::Button* b = NotNowBtn.Get()) b->onClick.RemoveAllListeners();
}

void RateUSManager::onRateClicked(int index) {
    mIndex = index;
    // index counts from 1 and i from 0: index 3 lights slots 0, 1 and 2 and clears the rest, so a
    // later press on a lower star also lowers the display.
    for (size_t i = 0; i < filledStars.size(); ++i)
        if (filledStars[i]) filledStars[i]->SetActive(static_cast<int>(i) < index);
    // The label doubles as state: closeButtonPressed compares it with this exact word, so the two
    // strings must change together.
    NotNowButtonTxt->SetText("Submit");
}

void RateUSManager::closeButtonPressed() {
    bool submitted = NotNowButtonTxt->text == "Submit";
    gameObject().SetActive(false);
    if (parentObj) parentObj->SetActive(false);
    if (submitted) {
        FirebaseManager::Instance().logSimpleEvent("UserRatedInGame");
        Vantora* v = Vantora::Instance();
        // Both branches write the same settings key, so Vantora::ShowRateUsDialog sees the rating
        // either way.
        if (v) v->setUserReviewValue(1);
        else world().settings().SetInt("userhasreviewed", 1);
        // Four or five stars raise the flag on Vantora; three or fewer are only logged. The rating
        // counts as given in both cases.
        if (mIndex >= 4) {
            if (v) v->flg_openGoogleReviewDialog = true;
            Vantora::Log("GoodRatingGiven");
        } else {
            Vantora::Log("BadRatingGiven");
        }
    }
    // Runs after Not Now as well as after Submit. The first live, active object with the named
    // component gets the call and the search ends; if none is found, the dialog just closes.
    for (const auto& scene : world().scenes().scenes())
        for (const auto& go : scene->objects())
            if (go->IsAlive() && go->activeInHierarchy())
                if (sky::Component* hud = go->GetComponent(levelCompleteComponent)) {
                    sky::CallOperation(*hud, levelCompleteComponent, levelCompleteOperation, {});
                    return;
                }
}

void RateUSManager::Reflect(sky::TypeBuilder<RateUSManager>& t) {
    t.Field("filledStars", &RateUSManager::filledStars)
        .Field("NotNowButtonTxt", &RateUSManager::NotNowButtonTxt)
        .Field("NotNowBtn", &RateUSManager::NotNowBtn)
        .Field("parentObj", &RateUSManager::parentObj)
        .Field("mIndex", &RateUSManager::mIndex)
        .Field("levelCompleteComponent", &RateUSManager::levelCompleteComponent)
        .Field("levelCompleteOperation", &RateUSManager::levelCompleteOperation)
        .Op("onRateClicked", &RateUSManager::onRateClicked)
        .Op("closeButtonPressed", &RateUSManager::closeButtonPressed);
}

void EmptyStarModel::onRateClicked() {
    if (RateUSManager* m = manager.Get()) m->onRateClicked(currentIndex);
}

void EmptyStarModel::OnEnable() {
    if (sky::Button* b = GetComponent<sky::Button>())
        b->onClick.AddListener([self = sky::Ref<EmptyStarModel>(this)] {
            if (EmptyStarModel* s = self.Get()) s->onRateClicked();
        });
}

// Undoes OnEnable, so that switching the layout on again does not stack a second handler on the
// star.
void EmptyStarModel::OnDisable() {
    if (sky::Button* b = GetComponent<sky::Button>()) b->onClick.RemoveAllListeners();
}

void EmptyStarModel::Reflect(sky::TypeBuilder<EmptyStarModel>& t) {
    t.Field("manager", &EmptyStarModel::manager)
        .Field("currentIndex", &EmptyStarModel::currentIndex)
        .Op("onRateClicked", &EmptyStarModel::onRateClicked);
}

}  // namespace vantora
