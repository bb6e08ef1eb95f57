#pragma once
// One melee blow, as a content file (content/animation/hero/attacks/*.json):
//   { "PlayerAnimatorOV": "animation/hero/Punch1.json",     override played on the hero
//     "EnemyAnimatorOV": "animation/enemy/HitReaction1.json", override handed to the struck enemy
//     "m_Damage": 10 }
// PlayerAnimatorOV is required (it makes the hero's "Attack" state play this blow); the enemy
// override may be null. Loaded once per world and shared; a bad file is refused with an error
// naming the file and the JSON path of the bad value.
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/core/Assets.h"
#include "platform/reflect/FieldTraits.h"

#include <memory>

namespace sky {
class World;
}

namespace skyline {

struct Attack {
    sky::AssetRef<sky::AnimatorOverrideController> PlayerAnimatorOV;
    sky::AssetRef<sky::AnimatorOverrideController> EnemyAnimatorOV;
    float m_Damage = 0;
};

// Registers the loader of Attack files on the world's assets (idempotent).
void EnsureAttackAssets(sky::World& world);

}  // namespace skyline

namespace sky {
template <> struct FieldTraits<AssetRef<skyline::Attack>> {
    static std::string Name() { return "Asset<Attack>"; }
    static void Read(AssetRef<skyline::Attack>& a, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const AssetRef<skyline::Attack>& a, const SaveContext&) {
        return a.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(a.path);
    }
};
}  // namespace sky
