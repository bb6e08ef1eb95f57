/*
 * Turns a JSON document into a table of surface rows and, when a bullet strikes, spawns the
 * templates of the rows that match the struck material. The loader installed into each World reads
 * the file, FromJson checks it and ReadRow builds each row; a bad value ends the load. Bullets
 * then call InstantiateDecals on the shared asset, which changes nothing in it but the set of
 * colliders already warned about.
 */
#include "game/enemies/BulletDecals.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/reflect/SceneLoader.h"
#include "platform/render/ParticleSystem.h"

namespace skyline {

using namespace sky;
using nlohmann::json;

namespace {

DecalProperty ReadRow(JsonReader& r, const json& j, Assets& assets) {
    r.AllowKeys(j, {"name", "surfacePhysicMaterial", "decalTemplates"});
    DecalProperty row;
    row.name = r.String(j, "name", "");
    {
        // The object returned by Enter lives to the end of the block, so a failure inside it is
        // reported under this key.
        auto atMaterial = r.Enter("surfacePhysicMaterial");
        if (!j.contains("surfacePhysicMaterial") || !j["surfacePhysicMaterial"].is_string())
            r.Fail("expected a physic material path");
        std::string loadError;
        row.surfacePhysicMaterial = assets.Load<PhysicMaterial>(j["surfacePhysicMaterial"].get<std::string>(), &loadError);
        if (!row.surfacePhysicMaterial) r.Fail(loadError);
    }
    if (auto list = j.find("decalTemplates"); list != j.end()) {
        auto atTemplates = r.Enter("decalTemplates");
        r.ForEachElement(*list, [&](const json& element, size_t) {
            if (!element.is_string()) r.Fail("expected a template path");
            const std::string path = element.get<std::string>();
            const auto file = assets.Resolve(path);
            // The path must start with templates/ and name an existing file. The template is not
            // parsed here, whereas the physic material above is loaded.
            if (path.rfind("templates/", 0) != 0 || file.empty() || !std::filesystem::is_regular_file(file))
                r.Fail("no template file \"" + path + "\"");
            row.decalTemplates.push_back(Template{path});
        });
    }
    return row;
}

}  // namespace

std::shared_ptr<BulletDecals> BulletDecals::FromJson(JsonReader& r, const json& doc, Assets& assets) {
    r.AllowKeys(doc, {"destroyTime", "decalProperties"});
    auto decals = std::make_shared<BulletDecals>();
    decals->destroyTime = r.Number(doc, "destroyTime", decals->destroyTime);
    if (decals->destroyTime < 0) {
        auto atDestroyTime = r.Enter("destroyTime");
        r.Fail("expected a number of seconds, 0 or more");
    }
    if (auto rows = doc.find("decalProperties"); rows != doc.end()) {
        auto atRows = r.Enter("decalProperties");
        r.ForEachElement(*rows, [&](const json& row, size_t) { decals->decalProperties.push_back(ReadRow(r, row, assets)); });
    }
    return decals;
}

void BulletDecals::InstantiateDecals(World& world, const RaycastHit& hit) const {
    if (!hit.collider) return;
    const PhysicMaterial* surface = hit.collider->sharedMaterial();
    if (!surface) {
        // insert reports false for a collider already in the set, so its later hits leave quietly.
        if (!m_warnedColliders.insert(hit.collider->GetInstanceID()).second) return;
        world.console().Warning("BulletDecals: \"" + hit.collider->gameObject().name() +
                                "\" has no physic material; no decal left");
        return;
    }
    // Turns the template's up axis onto the surface normal, so a decal has to be authored lying
    // flat and facing up.
    const Quaternion rotation = Quat::FromToRotation(Vec3::Up, hit.normal);
    Transform& struck = hit.collider->gameObject().transform();
    for (const DecalProperty& row : decalProperties) {
        // Matching is by substring and does not stop at the first match: a surface named
        // WetConcrete takes the marks of a Concrete row and of a Wet row alike.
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
        // ReadRow loads physic materials through the same Assets, so their loader has to be in
        // place before a decal file is read.
        InstallPhysicsAssetLoaders(assets);
        assets.RegisterLoader<BulletDecals>([&assets](const std::filesystem::path& file, std::string& error) {
            const std::string name = file.filename().string();
            // Load errors become a message and a null pointer. The empty pointer is typed because
            // both returns of the lambda must deduce the same type.
            try {
                JsonReader r(name);
                return BulletDecals::FromJson(r, ReadJsonFile(file, name), assets);
            } catch (const LoadError& e) {
                error = e.what();
                return std::shared_ptr<BulletDecals>();
            }
        });
    });
}

}  // namespace skyline
