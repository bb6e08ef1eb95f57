#pragma once
// One combo: the blows an attack key plays one after another.
#include "game/player/Attack.h"

#include <vector>

namespace skyline {

struct Combos {
    std::vector<sky::AssetRef<Attack>> Combo;
    static void Reflect(sky::RecordBuilder<Combos>& r) { r.Field("Combo", &Combos::Combo); }
};

}  // namespace skyline
