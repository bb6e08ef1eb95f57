/*
 * Keeps the first copy of its object across scene loads; a later copy fails Claim and is destroyed
 * without being marked persistent.
 */
#include "game/flow/BGMusic.h"

namespace skyline {

BGMusic* BGMusic::Instance() { return instance.Get(); }

void BGMusic::Awake() {
    if (!instance.Claim(this)) {
        world().Destroy(gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
}

void BGMusic::Reflect(sky::TypeBuilder<BGMusic>& t) { t.Field("BGSource", &BGMusic::BGSource); }

}  // namespace skyline
