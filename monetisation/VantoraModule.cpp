/*
 * Registers the monetisation types with the registry it is given, together with the modules they
 * build on. The SDK and UI modules go in first, then this module's own types, and the ads module
 * last.
 */
#include "monetisation/VantoraModule.h"

#include "monetisation/ads/AdsModule.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/facade/AddsCalling.h"
#include "monetisation/prompts/DailyNotification.h"
#include "monetisation/prompts/Dialogs.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"
#include "monetisation/remote/SetFirebaseDefaults.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/SdkModule.h"
#include "platform/ui/UiModule.h"

namespace sky {

void RegisterVantoraModule(Registry& registry) {
    RegisterSdkModule(registry);
    // The dialogs are UI templates.
    RegisterUiModule(registry);
    // The string is passed separately from the C++ type, so renaming a class leaves its registered
    // name unchanged; a new type needs its own line here.
    registry.Register<vantora::Vantora>("Vantora");
    registry.Register<vantora::SetFirebaseDefaults>("SetFirebaseDefaults");
    registry.Register<vantora::AddsCalling>("AddsCalling");
    registry.Register<vantora::GooglePlayReviewManager>("GooglePlayReviewManager");
    registry.Register<vantora::NoInternetDialog>("NoInternetDialog");
    registry.Register<vantora::RateUsOrientationManager>("RateUsOrientationManager");
    registry.Register<vantora::RateUSManager>("RateUSManager");
    registry.Register<vantora::EmptyStarModel>("EmptyStarModel");
    registry.Register<vantora::DailyNotification>("DailyNotification");
    vantora::RegisterAdsModule(registry);
}

}  // namespace sky
