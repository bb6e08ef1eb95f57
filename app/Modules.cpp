#include "app/Modules.h"

#include "monetisation/VantoraModule.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/SdkModule.h"

// Adding a module: include its header here, call its Register function below, and link its
// library to skyline_app_lib in app/CMakeLists.txt.

namespace sky::app {

void RegisterModules(Registry& registry) {
    // Engine layers (platform/), then monetisation/, then game/: one line per module.
    RegisterSdkModule(registry);
    RegisterVantoraModule(registry);
}

}  // namespace sky::app
