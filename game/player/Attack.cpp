#include "game/player/Attack.h"

#include "platform/animation/AnimationClip.h"
#include "platform/core/World.h"
#include "platform/reflect/LoadContext.h"
#include "platform/reflect/SceneLoader.h"

#include <fstream>

namespace skyline {

using namespace sky;

namespace {

std::shared_ptr<Attack> LoadAttack(World& world, const std::filesystem::path& file, std::string& error) {
    const std::string name = file.filename().string();
    nlohmann::json doc;
    try {
        std::ifstream in(file);
        if (!in) {
            error = name + ": cannot read the file";
            return nullptr;
        }
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        error = name + ": not JSON: " + e.what();
        return nullptr;
    }
    if (!doc.is_object()) {
        error = name + ": expected an object";
        return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "PlayerAnimatorOV" && it.key() != "EnemyAnimatorOV" && it.key() != "m_Damage") {
            error = name + ": /" + it.key() + ": unknown key (PlayerAnimatorOV, EnemyAnimatorOV, m_Damage)";
            return nullptr;
        }
    EnsureAnimationAssets(world);
    auto attack = std::make_shared<Attack>();
    auto readOverride = [&](const char* key, AssetRef<AnimatorOverrideController>& out, bool required) {
        if (!doc.contains(key) || doc[key].is_null()) {
            if (required) error = name + ": /" + key + ": required";
            return !required;
        }
        if (!doc[key].is_string()) {
            error = name + ": /" + key + ": expected a content path";
            return false;
        }
        out.path = doc[key].get<std::string>();
        std::string why;
        out.asset = world.assets().Load<AnimatorOverrideController>(out.path, &why);
        if (!out.asset) {
            error = name + ": /" + key + ": " + why;
            return false;
        }
        return true;
    };
    if (!readOverride("PlayerAnimatorOV", attack->PlayerAnimatorOV, true)) return nullptr;
    if (!readOverride("EnemyAnimatorOV", attack->EnemyAnimatorOV, false)) return nullptr;
    if (doc.contains("m_Damage")) {
        if (!doc["m_Damage"].is_number()) {
            error = name + ": /m_Damage: expected a number";
            return nullptr;
        }
        attack->m_Damage = doc["m_Damage"].get<float>();
    }
    return attack;
}

}  // namespace

void EnsureAttackAssets(World& world) {
    Assets& assets = world.assets();
    if (assets.HasLoader<Attack>()) return;
    World* w = &world;
    assets.RegisterLoader<Attack>(
        [w](const std::filesystem::path& file, std::string& error) { return LoadAttack(*w, file, error); });
}

}  // namespace skyline

namespace sky {

void FieldTraits<AssetRef<skyline::Attack>>::Read(AssetRef<skyline::Attack>& a, const nlohmann::json& j, LoadContext& c) {
    a.asset.reset();
    a.path.clear();
    if (j.is_null()) return;
    skyline::EnsureAttackAssets(c.world());
    auto loaded = codec::ReadAsset(j, c, a.path, [&c](std::string_view p, std::string& err) {
        return std::static_pointer_cast<void>(c.assets().template Load<skyline::Attack>(p, &err));
    });
    a.asset = std::static_pointer_cast<skyline::Attack>(loaded);
}

}  // namespace sky
