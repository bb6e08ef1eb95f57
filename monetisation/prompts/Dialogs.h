#pragma once
// The library's two dialogs: the blocking no-internet dialog and the five-star rating dialog,
// each with a landscape and a portrait layout (templates/vantora/NoInternetDialog.json and
// RateUsDialog.json).
//
// The no-internet buttons are wired in the template (retry, quite). The rating dialog wires its
// buttons itself while a layout is active: the single button calls closeButtonPressed, each star
// button its EmptyStarModel.onRateClicked; switching a layout off removes those handlers again.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace vantora {

class NoInternetDialog : public sky::Component {
public:
    sky::Ref<sky::GameObject> landscape;
    sky::Ref<sky::GameObject> portrait;

    // Retry button: hides the layout when the network is back, else keeps the dialog up.
    void retry();
    // Quit button.
    void quite();
    // Switches on the layout for the current orientation (landscape either side, else portrait).
    void ShowLayout();

    void Start() override;
    static void Reflect(sky::TypeBuilder<NoInternetDialog>& t);

private:
    sky::GameObject* ChosenLayout() const;
};

class RateUsOrientationManager : public sky::Component {
public:
    sky::Ref<sky::GameObject> LandscapeDialog;
    sky::Ref<sky::GameObject> PortraitDialog;

    void OnEnable() override;
    static void Reflect(sky::TypeBuilder<RateUsOrientationManager>& t);
};

class RateUSManager : public sky::Component {
public:
    // The filled-star images, in star order.
    std::vector<sky::Ref<sky::GameObject>> filledStars;
    // The single button's label: "Not Now" until a star is chosen, then "Submit".
    sky::Ref<sky::Text> NotNowButtonTxt;
    sky::Ref<sky::Button> NotNowBtn;
    // The rating dialog object, closed with the layout.
    sky::Ref<sky::GameObject> parentObj;
    // The star value chosen last.
    int mIndex = 0;
    // Called when the dialog closes: the HUD that shows the level-complete panel, found by its
    // registered type in the loaded scenes (the game lives above the library).
    std::string levelCompleteComponent = "UiManager";
    std::string levelCompleteOperation = "ShowLevelComplete";

    void onRateClicked(int index);
    void closeButtonPressed();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(sky::TypeBuilder<RateUSManager>& t);
};

// On each star button: a press reports this star's value to the layout's manager.
class EmptyStarModel : public sky::Component {
public:
    sky::Ref<RateUSManager> manager;
    // 1 for the first star up to 5 for the fifth.
    int currentIndex = 0;

    void onRateClicked();
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(sky::TypeBuilder<EmptyStarModel>& t);
};

}  // namespace vantora
