/*
 * Builds physics materials from JSON and registers the asset loaders for materials and triangle
 * meshes. Load reads a file and hands the parsed document to FromJson, which checks the keys, then
 * the name, then the values. The first problem ends the parse with a null result and an error that
 * starts with the path of the offending key, such as "/bounciness".
 */
#include "platform/physics/PhysicMaterial.h"

#include "platform/physics/TriangleMesh.h"
#include "platform/physics/detail/AssetJson.h"
#include "platform/reflect/LoadContext.h"

#include <cmath>

namespace sky {

namespace {
// A missing key is a success that leaves out at its default. Both limits are inclusive, and out is
// written only after the value passes, so a bounciness of 1 is accepted while 1.5 is refused with
// the range in the message.
bool ReadNumber(const nlohmann::json& doc, const char* key, float lo, float hi, float& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_number()) {
        error = std::string("/") + key + ": expected a number";
        return false;
    }
    double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        error = std::string("/") + key + ": " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                (std::isinf(hi) ? std::string("any") : std::to_string(hi));
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// The position of the matching name becomes the enum value, so the EnumNames list must keep the
// order of the enumerators. A value that is not a string ends in the same error as an unknown
// name.
bool ReadCombine(const nlohmann::json& doc, const char* key, PhysicMaterialCombine& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (it->is_string()) {
        const auto& names = EnumNames<PhysicMaterialCombine>::names;
        for (size_t i = 0; i < std::size(names); ++i)
            if (*it == names[i]) {
                out = static_cast<PhysicMaterialCombine>(i);
                return true;
            }
    }
    error = std::string("/") + key + ": expected \"Average\", \"Minimum\", \"Multiply\" or \"Maximum\"";
    return false;
}
}  // namespace

std::shared_ptr<PhysicMaterial> PhysicMaterial::FromJson(const nlohmann::json& doc, const std::string& defaultName,
                                                         std::string& error) {
    if (!doc.is_object()) {
        error = "/: expected an object";
        return nullptr;
    }
    static const char* const known[] = {"name", "dynamicFriction", "staticFriction", "bounciness", "frictionCombine", "bounceCombine"};
    // Unknown keys are refused so that a misspelt one is reported rather than silently leaving a
    // default: "friction" yields "/friction: unknown key".
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known)) {
            error = "/" + it.key() + ": unknown key";
            return nullptr;
        }
    auto m = std::make_shared<PhysicMaterial>();
    m->name = defaultName;
    if (auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string()) {
            error = "/name: expected a string";
            return nullptr;
        }
        m->name = it->get<std::string>();
    }
    const float inf = INFINITY;
    // The chain stops at the first failure, so error describes that one alone and the partly
    // filled material is dropped. Friction has no upper limit; bounciness stays within 0 to 1.
    if (!ReadNumber(doc, "dynamicFriction", 0, inf, m->dynamicFriction, error) ||
        !ReadNumber(doc, "staticFriction", 0, inf, m->staticFriction, error) ||
        !ReadNumber(doc, "bounciness", 0, 1, m->bounciness, error) ||
        !ReadCombine(doc, "frictionCombine", m->frictionCombine, error) || !ReadCombine(doc, "bounceCombine", m->bounceCombine, error))
        return nullptr;
    return m;
}

// The file name without its extension serves as the default name, so ice.json gives "ice" unless
// the document has its own "name".
std::shared_ptr<PhysicMaterial> PhysicMaterial::Load(const std::filesystem::path& file, std::string& error) {
    return detail::LoadJsonAsset<PhysicMaterial>(file, error, [&file](const nlohmann::json& doc, std::string& err) {
        return FromJson(doc, file.stem().string(), err);
    });
}

// The checks leave an already registered loader in place and make repeated calls harmless.
void InstallPhysicsAssetLoaders(Assets& assets) {
    if (!assets.HasLoader<PhysicMaterial>()) assets.RegisterLoader<PhysicMaterial>(&PhysicMaterial::Load);
    if (!assets.HasLoader<TriangleMesh>()) assets.RegisterLoader<TriangleMesh>(&TriangleMesh::Load);
}

void FieldTraits<AssetRef<PhysicMaterial>>::Read(AssetRef<PhysicMaterial>& a, const nlohmann::json& j, LoadContext& c) {
    detail::ReadPhysicsAssetRef(a, j, c);
}

}  // namespace sky
