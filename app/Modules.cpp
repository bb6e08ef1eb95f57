#include "app/Modules.h"

#include "platform/reflect/Registry.h"

// Adding a module: include its header here, call its Register function below, and link its
// library to skyline_app_lib in app/CMakeLists.txt.

namespace sky::app {

void RegisterModules([[maybe_unused]] Registry& registry) {
    // Engine layers (platform/), then monetisation/, then game/: one line per module.
}

}  // namespace sky::app
