#pragma once
// The library's two dialogs: the blocking no-internet dialog and the five-star rating dialog,
// each with a landscape and a portrait layout (templates/vantora/NoInternetDialog.json and
// RateUsDialog.json).
//
// The rating dialog's button label lives in `label` (what the player reads); NotNowButtonTxt and
// NotNowBtn name the label and button objects of the layout, whose widgets are wired in the
// template (the button's click calls closeButtonPressed, each star's click calls its
// EmptyStarModel.onRateClicked).
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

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
    std::vector<sky::Ref<sky::GameObject>> filledStars;
    sky::Ref<sky::GameObject> NotNowButtonTxt;
    sky::Ref<sky::GameObject> NotNowBtn;
    sky::Ref<sky::GameObject> parentObj;
    int mIndex = 0;
    // The button's label: "Not Now" until a star is chosen, then "Submit".
    std::string label = "Not Now";
    // Called when the dialog closes: the HUD that shows the level-complete panel, found by its
    // registered type in the loaded scenes (the game lives above the library).
    std::string levelCompleteComponent = "UiManager";
    std::string levelCompleteOperation = "ShowLevelComplete";

    void onRateClicked(int index);
    void closeButtonPressed();

    void OnEnable() override;
    static void Reflect(sky::TypeBuilder<RateUSManager>& t);

private:
    void SetLabel(const std::string& text);
};

class EmptyStarModel : public sky::Component {
public:
    sky::Ref<RateUSManager> manager;
    int currentIndex = 0;

    void onRateClicked();
    static void Reflect(sky::TypeBuilder<EmptyStarModel>& t);
};

}  // namespace vantora
