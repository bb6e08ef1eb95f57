#pragma once
// Which marks a bullet leaves on which surface: a content asset (JSON) shared by bullet
// templates.
//   { "destroyTime": 7.5,
//     "decalProperties": [ { "name": "Concrete", "surfacePhysicMaterial": "physics/Concrete.json",
//                            "decalTemplates": ["templates/enemies/ConcreteHole.json"] } ] }
// A row matches a struck collider whose physic material's name contains the row material's
// name, so material instances with a suffix ("Concrete (Instance)") match too. Every key is
// checked at load (with the content file limits); a bad one is an error naming the file and
// the JSON path of the bad value.
#include "platform/core/Assets.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/reflect/JsonReader.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace sky {
class World;
struct RaycastHit;
}  // namespace sky

namespace skyline {

struct DecalProperty {
    std::string name;  // a label for designers
    std::shared_ptr<sky::PhysicMaterial> surfacePhysicMaterial;
    std::vector<sky::Template> decalTemplates;
};

struct BulletDecals {
    // Lifetime of a decal that has no particle system, in game seconds.
    float destroyTime = 7.5f;
    std::vector<DecalProperty> decalProperties;

    // Parses a decal document read by `r`; throws LoadError naming the file and the JSON path
    // when invalid. Paths are checked against `assets` (physic materials are loaded through it).
    static std::shared_ptr<BulletDecals> FromJson(sky::JsonReader& r, const nlohmann::json& doc, sky::Assets& assets);

    // Leaves the marks of every matching row at `hit`, as children of the struck object.
    void InstantiateDecals(sky::World& world, const sky::RaycastHit& hit) const;

private:
    // Colliders already reported for lacking a physic material: one warning each, not one per
    // bullet.
    mutable std::unordered_set<uint64_t> m_warnedColliders;
};

// Installs the BulletDecals loader into every World (idempotent).
void InstallBulletDecalsLoader();

}  // namespace skyline
