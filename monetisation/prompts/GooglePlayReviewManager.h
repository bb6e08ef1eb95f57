#pragma once
// Google Play's in-app review flow: the review info is requested once per run (loadData, at
// ad-SDK initialisation) and launched at most once (ShowRateUsDialog, after a good in-game
// rating). EnableInAppReview is also the switch of the in-game rating dialog.
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/PlayReview.h"

#include <memory>
#include <optional>

namespace vantora {

class GooglePlayReviewManager : public sky::Component {
public:
    static GooglePlayReviewManager* Instance();

    std::optional<sky::sdk::PlayReviewInfo> _playReviewInfo;
    std::shared_ptr<sky::sdk::ReviewManager> _reviewManager;
    bool EnableInAppReview = false;

    void loadData();
    // Starts the review flow; false when switched off or the info is missing (failed to load,
    // or already launched in this run).
    bool ShowRateUsDialog();
    void log(std::string_view msg);

    void Awake() override;
    static void Reflect(sky::TypeBuilder<GooglePlayReviewManager>& t);

private:
    sky::Routine LoadRoutine();
    sky::Routine ShowRoutine(sky::sdk::PlayReviewInfo info);
    static inline sky::SceneSingleton<GooglePlayReviewManager> s_instance;
};

}  // namespace vantora
