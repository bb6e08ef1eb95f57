#include "game/enemies/BulletDecals.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/ParticleSystem.h"

#include <fstream>

namespace skyline {

using namespace sky;
using nlohmann::json;

namespace {

bool Fail(std::string& error, const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
}

bool ReadRow(const json& j, const std::string& where, Assets& assets, DecalProperty& row, std::string& error) {
    if (!j.is_object()) return Fail(error, where, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "surfacePhysicMaterial" && it.key() != "decalTemplates")
            return Fail(error, where + "." + it.key(), "unknown key");
    if (j.contains("name")) {
        if (!j["name"].is_string()) return Fail(error, where + ".name", "expected a string");
        row.name = j["name"].get<std::string>();
    }
    if (!j.contains("surfacePhysicMaterial") || !j["surfacePhysicMaterial"].is_string())
        return Fail(error, where + ".surfacePhysicMaterial", "expected a physic material path");
    std::string loadError;
    row.surfacePhysicMaterial = assets.Load<PhysicMaterial>(j["surfacePhysicMaterial"].get<std::string>(), &loadError);
    if (!row.surfacePhysicMaterial) return Fail(error, where + ".surfacePhysicMaterial", loadError);
    if (j.contains("decalTemplates")) {
        const json& list = j["decalTemplates"];
        if (!list.is_array()) return Fail(error, where + ".decalTemplates", "expected an array");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + ".decalTemplates[" + std::to_string(i) + "]";
            if (!list[i].is_string()) return Fail(error, at, "expected a template path");
            const std::string path = list[i].get<std::string>();
            const auto file = assets.Resolve(path);
            if (path.rfind("templates/", 0) != 0 || file.empty() || !std::filesystem::is_regular_file(file))
                return Fail(error, at, "no template file \"" + path + "\"");
            row.decalTemplates.push_back(Template{path});
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<BulletDecals> BulletDecals::FromJson(const json& doc, Assets& assets, std::string& error) {
    if (!doc.is_object()) {
        error = "expected an object";
        return nullptr;
    }
    auto decals = std::make_shared<BulletDecals>();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "destroyTime") {
            if (!it->is_number() || it->get<float>() < 0) {
                error = "destroyTime: expected a number of seconds, 0 or more";
                return nullptr;
            }
            decals->destroyTime = it->get<float>();
        } else if (it.key() == "decalProperties") {
            if (!it->is_array()) {
                error = "decalProperties: expected an array";
                return nullptr;
            }
            for (size_t i = 0; i < it->size(); ++i) {
                DecalProperty row;
                if (!ReadRow((*it)[i], "decalProperties[" + std::to_string(i) + "]", assets, row, error)) return nullptr;
                decals->decalProperties.push_back(std::move(row));
            }
        } else {
            error = it.key() + ": unknown key";
            return nullptr;
        }
    }
    return decals;
}

void BulletDecals::InstantiateDecals(World& world, const RaycastHit& hit) const {
    if (!hit.collider) return;
    const PhysicMaterial* surface = hit.collider->sharedMaterial();
    if (!surface) {
        if (!m_warnedColliders.insert(hit.collider->GetInstanceID()).second) return;
        world.console().Warning("BulletDecals: \"" + hit.collider->gameObject().name() +
                                "\" has no physic material; no decal left");
        return;
    }
    const Quaternion rotation = Quat::FromToRotation(Vec3::Up, hit.normal);
    Transform& struck = hit.collider->gameObject().transform();
    for (const DecalProperty& row : decalProperties) {
        if (!row.surfacePhysicMaterial || surface->name.find(row.surfacePhysicMaterial->name) == std::string::npos)
            continue;
        for (const Template& tmpl : row.decalTemplates) {
            GameObject* decal = world.Instantiate(tmpl, hit.point, rotation, &struck);
            if (!decal) continue;
            const ParticleSystem* particles = decal->GetComponent<ParticleSystem>();
            world.Destroy(*decal, particles ? particles->duration : destroyTime);
        }
    }
}

void InstallBulletDecalsLoader() {
    World::AddInitializer("skyline.enemies.BulletDecals", [](World& world) {
        Assets& assets = world.assets();
        InstallPhysicsAssetLoaders(assets);
        assets.RegisterLoader<BulletDecals>([&assets](const std::filesystem::path& file, std::string& error) {
            std::ifstream in(file);
            json doc = json::parse(in, nullptr, false);
            if (doc.is_discarded()) {
                error = file.string() + ": not valid JSON";
                return std::shared_ptr<BulletDecals>();
            }
            auto decals = BulletDecals::FromJson(doc, assets, error);
            if (!decals) error = file.string() + ": " + error;
            return decals;
        });
    });
}

}  // namespace skyline
