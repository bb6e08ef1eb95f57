#include "app/Modules.h"

#include "game/flow/FlowModule.h"
#include "game/player/PlayerModule.h"
#include "game/enemies/EnemiesModule.h"
#include "game/audio/GameAudioModule.h"
#include "game/city/CityModule.h"

#include "monetisation/VantoraModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/navigation/NavigationModule.h"
#include "platform/animation/AnimationModule.h"
#include "platform/tween/TweenModule.h"
#include "platform/audio/AudioModule.h"
#include "platform/input/InputModule.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/UiModule.h"
#include "platform/packages/PackagesModule.h"
#include "platform/reflect/Registry.h"

#include "platform/sdk/SdkModule.h"

// Adding a module: include its header here, call its Register function below, and link its
// library to skyline_app_lib in app/CMakeLists.txt.

namespace sky::app {

void RegisterModules(Registry& registry) {
    // Engine layers (platform/), then monetisation/, then game/: one line per module.
    RegisterPhysicsModule(registry);
    RegisterNavigationModule(registry);
    RegisterAnimationModule(registry);
    RegisterTweenModule(registry);
    RegisterAudioModule(registry);
    RegisterInputModule(registry);
    RegisterRenderModule(registry);
    RegisterUiModule(registry);
    RegisterPackagesModule(registry);
    RegisterSdkModule(registry);
    RegisterVantoraModule(registry);
    skyline::RegisterPlayerModule(registry);
    skyline::RegisterFlowModule(registry);
    skyline::RegisterEnemiesModule(registry);
    skyline::RegisterGameAudioModule(registry);
    skyline::RegisterCityModule(registry);
}

}  // namespace sky::app
