#pragma once
// Scene and template files: JSON, validated as a whole before anything becomes live.
//
// A scene file:
//   { "objects": [ <object>, ... ] }
// An object:
//   { "name": "Canvas", "tag": "Untagged", "layer": 5, "active": true,
//     "transform": { "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1] },
//     "components": [ { "type": "Text", "enabled": true, "fields": { "text": "0" } } ],
//     "children": [ <object>, ... ] }
// or an instance of a template, with optional overrides of the same keys:
//   { "template": "templates/Enemy.json", "name": "Enemy (1)", "transform": {...},
//     "overrides": { "Body/Gun": { "EnemyWeapon": { "fireRate": 0.2 } } } }
// A template file holds one object (the keys above) at its top level. Every key but "objects",
// a component's "type" and an instance's "template" may be left out and keeps its default (the
// object's, or the value the component type is constructed with); see SceneDefaults.h.
//
// Every error (not JSON, unknown key, component, field or operation, wrong-typed value,
// unresolved reference, missing asset or template) names the file and the JSON path, and
// leaves nothing behind: building happens in a staging area that becomes live only when the
// whole file succeeded.
#include "platform/reflect/LoadContext.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace sky {

class GameObject;
class Scene;
class Transform;
class World;

// Objects built from a file but not yet live (no Awake, not in any scene's lists).
class StagedObjects {
public:
    StagedObjects();
    ~StagedObjects();
    StagedObjects(StagedObjects&&) noexcept;
    StagedObjects& operator=(StagedObjects&&) noexcept;
    bool empty() const;
    // Makes the staged objects live in `scene` (roots under `parent` when given), running
    // Awake and OnEnable on the active ones. Returns the first root.
    GameObject* Activate(Scene& scene, Transform* parent = nullptr);

private:
    friend class SceneBuilder;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Reads a whole file as JSON; throws LoadError (path "/") when unreadable or not JSON.
nlohmann::json ReadJsonFile(const std::filesystem::path& file, const std::string& displayName);

// Builds every object of a scene document; throws LoadError.
StagedObjects BuildScene(World& world, const nlohmann::json& doc, const std::string& file);
// Builds the one object of a template document; throws LoadError.
StagedObjects BuildTemplate(World& world, const nlohmann::json& doc, const std::string& file);

// The object and its subtree as an object document (used by cloning and the console).
// References inside the subtree are written relative to it.
nlohmann::json SerializeObject(const GameObject& object);

}  // namespace sky
