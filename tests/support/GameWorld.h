#pragma once
// World options for tests of the game's components: every module registered exactly as the
// shipped executable registers them (app/Modules.cpp), and the shipped content/ as the root,
// so templates and controllers are checked against what ships.
#include "app/Modules.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

namespace skyline::test {

inline sky::WorldOptions GameWorldOptions() {
    static const bool registered = [] {
        sky::app::RegisterModules(sky::Registry::Get());
        return true;
    }();
    (void)registered;
    sky::WorldOptions o;
    o.contentRoot = SKYLINE_CONTENT_DIR;
    return o;
}

}  // namespace skyline::test
