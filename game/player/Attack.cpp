/*
 * Loads attack files and lets reflected fields refer to them by content path. Reading a field
 * makes sure the world has the loader, then asks the world's assets for the path; the loader
 * parses the file and loads the override controllers it names. A LoadError on the way ends in the
 * loader, as an error text and a null result.
 */
#include "game/player/Attack.h"

#include "platform/animation/AnimationClip.h"
#include "platform/core/World.h"
#include "platform/reflect/LoadContext.h"
#include "platform/reflect/SceneLoader.h"

namespace skyline {

using namespace sky;

namespace {

AssetRef<AnimatorOverrideController> ReadOverride(World& world, JsonReader& r, const nlohmann::json& doc, const char* key,
                                                  bool required) {
    AssetRef<AnimatorOverrideController> out;
    // Held until the function returns, so that a failure below is reported under this key.
    auto atKey = r.Enter(key);
    if (!doc.contains(key) || doc[key].is_null()) {
        if (required) r.Fail("required");
        return out;
    }
    if (!doc[key].is_string()) r.Fail("expected a content path");
    out.path = doc[key].get<std::string>();
    std::string why;
    out.asset = world.assets().Load<AnimatorOverrideController>(out.path, &why);
    if (!out.asset) r.Fail(why);
    return out;
}

std::shared_ptr<Attack> ReadAttack(World& world, JsonReader& r, const nlohmann::json& doc) {
    r.AllowKeys(doc, {"PlayerAnimatorOV", "EnemyAnimatorOV", "m_Damage"});
    // Has to come before the ReadOverride calls, which load controllers through the same assets.
    EnsureAnimationAssets(world);
    auto attack = std::make_shared<Attack>();
    // The plain value first: a typo there should not wait on loading two controllers.
    attack->m_Damage = r.Number(doc, "m_Damage", attack->m_Damage);
    attack->PlayerAnimatorOV = ReadOverride(world, r, doc, "PlayerAnimatorOV", true);
    attack->EnemyAnimatorOV = ReadOverride(world, r, doc, "EnemyAnimatorOV", false);
    return attack;
}

}  // namespace

void EnsureAttackAssets(World& world) {
    Assets& assets = world.assets();
    if (assets.HasLoader<Attack>()) return;
    // The lambda outlives this call, so it captures the pointer by value; it is stored in the
    // assets of that same world.
    World* w = &world;
    assets.RegisterLoader<Attack>(
        [w](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Attack> {
            const std::string name = file.filename().string();
            try {
                JsonReader r(name);
                return ReadAttack(*w, r, ReadJsonFile(file, name));
            } catch (const LoadError& e) {
                error = e.what();
                return nullptr;
            }
        });
}

}  // namespace skyline

namespace sky {

void FieldTraits<AssetRef<skyline::Attack>>::Read(AssetRef<skyline::Attack>& a, const nlohmann::json& j, LoadContext& c) {
    // Cleared first, so that null in the file leaves an empty reference and not the previous
    // attack. Write turns an empty path back into null.
    a.asset.reset();
    a.path.clear();
    if (j.is_null()) return;
    skyline::EnsureAttackAssets(c.world());
    // ReadAsset passes the asset along as a void pointer. The cast back below is valid because
    // this callback loads nothing but an Attack.
    auto loaded = codec::ReadAsset(j, c, a.path, [&c](std::string_view p, std::string& err) {
        return std::static_pointer_cast<void>(c.assets().template Load<skyline::Attack>(p, &err));
    });
    a.asset = std::static_pointer_cast<skyline::Attack>(loaded);
}

}  // namespace sky
