#pragma once
// Registration of every module's components and console requests, in one place.
namespace sky {
class Registry;
}

namespace sky::app {

// Calls each module's Register function (engine layers first, then the library, then the
// game). Safe to call more than once: the registry keeps the first record of each name.
void RegisterModules(Registry& registry);

}  // namespace sky::app
