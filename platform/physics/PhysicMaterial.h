#pragma once
// Surface properties of a collider: friction and bounciness.
//
// A physic material is a content asset, a JSON file under content/ (conventionally
// content/physics/<Name>.json):
//   { "name": "Concrete", "dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0,
//     "frictionCombine": "Average", "bounceCombine": "Average" }
// Every key is optional; "name" defaults to the file's stem. Friction is 0 or more,
// bounciness 0 to 1; anything else is a load error naming the file and key.
#include "platform/core/Assets.h"
#include "platform/reflect/FieldTraits.h"

#include <filesystem>
#include <memory>
#include <string>

namespace sky {

class Assets;

// How the values of two touching colliders combine; when the two differ, the one later in
// this list wins (Maximum over Multiply over Minimum over Average).
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };
template <> struct EnumNames<PhysicMaterialCombine> {
    static constexpr const char* names[] = {"Average", "Minimum", "Multiply", "Maximum"};
};

struct PhysicMaterial {
    std::string name;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    // Parses a material document; nullptr with `error` set (naming the key) when invalid.
    static std::shared_ptr<PhysicMaterial> FromJson(const nlohmann::json& doc, const std::string& defaultName,
                                                    std::string& error);
    // The Assets loader: reads the file and parses it.
    static std::shared_ptr<PhysicMaterial> Load(const std::filesystem::path& file, std::string& error);
};

// Installs the physics asset loaders (physic materials, triangle meshes) into one Assets
// instance; harmless when already installed. Scene loading does this on its own the first
// time it meets a physics asset field.
void InstallPhysicsAssetLoaders(Assets& assets);

// A physic material field: a content path, loaded through the physics loaders.
template <> struct FieldTraits<AssetRef<PhysicMaterial>> {
    static std::string Name() { return "PhysicMaterial"; }
    static void Read(AssetRef<PhysicMaterial>& a, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const AssetRef<PhysicMaterial>& a, const SaveContext&) {
        return a.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(a.path);
    }
};

}  // namespace sky
