/*
 * Registers the collider and rigidbody component types and, when SKYLINE_PHYSICS_CONSOLE is
 * defined, answers raycast and overlap requests from the control console. A request passes through
 * small readers that check its JSON fields and throw ControlError on bad input, then runs as a
 * query on the given world's PhysicsWorld, and the result is written into the answer. The fields
 * are read before the query starts, so a request that fails a check leaves the physics world
 * untouched.
 */
#include "platform/physics/PhysicsModule.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/Registry.h"

#ifdef SKYLINE_PHYSICS_CONSOLE
#include "platform/control/ControlConsole.h"
#include "platform/core/JsonInput.h"

#include <cmath>
#include <limits>
#endif

namespace sky {

#ifdef SKYLINE_PHYSICS_CONSOLE
namespace {
using nlohmann::json;

// Absent and malformed are separate cases: a missing key gives the fallback unless required, while
// a present key with the wrong shape throws even when optional. [1, 2] and [1, 2, "3"] are both
// refused.
Vector3 ReadVector(const json& req, const char* key, bool required, Vector3 fallback = Vector3(0)) {
    auto it = req.find(key);
    if (it == req.end()) {
        if (required) throw ControlError(std::string("\"") + key + "\" is required: [x, y, z]");
        return fallback;
    }
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
        throw ControlError(std::string("\"") + key + "\" must be [x, y, z] numbers");
    Vector3 v;
    for (int i = 0; i < 3; ++i)
        if (!JsonToFloat((*it)[static_cast<size_t>(i)], v[i]))
            throw ControlError(std::string("\"") + key + "\" must be finite numbers within float's range");
    return v;
}

// Values too large for a float become infinity before the range check, so 1e39 means no limit
// where allowInfinity is set and is an error elsewhere. A missing key returns the fallback
// unchecked.
float ReadFloat(const json& req, const char* key, float fallback, bool allowInfinity) {
    auto it = req.find(key);
    if (it == req.end()) return fallback;
    if (!it->is_number()) throw ControlError(std::string("\"") + key + "\" must be a number");
    // Beyond float's range counts as infinite (a cast would be undefined).
    double d = it->get<double>();
    float v = std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())
                  ? (d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity())
                  : static_cast<float>(d);
    if (std::isnan(v) || v < 0 || (!allowInfinity && std::isinf(v)))
        throw ControlError(std::string("\"") + key + "\" must be a finite number, 0 or more");
    return v;
}

LayerMask ReadMask(const json& req, LayerMask fallback) {
    auto it = req.find("layerMask");
    if (it == req.end()) return fallback;
    if (it->is_number_integer()) {
        int64_t v = it->get<int64_t>();
        // Signed and unsigned spellings of a 32-bit mask are both accepted: -1 becomes 0xFFFFFFFF,
        // every layer, and 4294967291 is 0xFFFFFFFB, every layer but number 2.
        if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)) throw ControlError("\"layerMask\" is out of range");
        return LayerMask(static_cast<uint32_t>(v));
    }
    if (it->is_array()) {
        LayerMask m(0u);
        for (const auto& n : *it) {
            if (!n.is_string()) throw ControlError("\"layerMask\" names must be strings");
            int layer = LayerMask::NameToLayer(n.get<std::string>());
            if (layer < 0) throw ControlError("no layer is named '" + n.get<std::string>() + "'");
            // Names add one bit each, so layers 0 and 3 give 1 | 8 = 9. A repeated name changes
            // nothing, and an empty array leaves a mask of 0.
            m.value |= 1u << layer;
        }
        return m;
    }
    throw ControlError("\"layerMask\" must be an integer or an array of layer names");
}

// An optional boolean with three outcomes: absent gives UseGlobal, true gives Collide, false gives
// Ignore.
QueryTriggerInteraction ReadTriggers(const json& req) {
    auto it = req.find("triggers");
    if (it == req.end()) return QueryTriggerInteraction::UseGlobal;
    if (!it->is_boolean()) throw ControlError("\"triggers\" must be true or false");
    return it->get<bool>() ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
}

// Walks up the parents and puts each name in front, so Door under House under City gives
// City/House/Door.
std::string PathOf(const GameObject& go) {
    std::string path = go.name();
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

json Vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

void RaycastRequest(World& world, const json& req, json& answer) {
    Vector3 origin = ReadVector(req, "origin", true);
    Vector3 direction = ReadVector(req, "direction", true);
    // The test is on the squared length, so a direction shorter than about 1e-6 counts as zero:
    // (1e-7, 0, 0) gives 1e-14 and is refused.
    if (glm::length2(direction) < 1e-12f) throw ControlError("\"direction\" must not be zero");
    float maxDistance = ReadFloat(req, "maxDistance", PhysicsWorld::kInfinity, true);
    LayerMask mask = ReadMask(req, LayerMask::DefaultRaycastLayers());
    QueryTriggerInteraction triggers = ReadTriggers(req);
    RaycastHit hit;
    auto& physics = world.System<PhysicsWorld>();
    if (!physics.Raycast(origin, direction, hit, maxDistance, mask, triggers)) {
        answer["hit"] = false;
        return;
    }
    answer["hit"] = true;
    answer["object"] = PathOf(hit.collider->gameObject());
    answer["scene"] = hit.collider->gameObject().scene().name();
    // A null TypeName must not reach the JSON value, since building a string from a null char
    // pointer is undefined.
    answer["collider"] = hit.collider->TypeName() ? hit.collider->TypeName() : "Collider";
    answer["point"] = Vec(hit.point);
    answer["normal"] = Vec(hit.normal);
    answer["distance"] = hit.distance;
    answer["rigidbody"] = hit.rigidbody() ? json(PathOf(hit.rigidbody()->gameObject())) : json(nullptr);
}

void OverlapRequest(World& world, const json& req, json& answer) {
    Vector3 center = ReadVector(req, "center", true);
    auto it = req.find("radius");
    // Checked here because ReadFloat would quietly return its fallback of 0 for a missing key.
    if (it == req.end()) throw ControlError("\"radius\" is required");
    float radius = ReadFloat(req, "radius", 0, false);
    LayerMask mask = ReadMask(req, LayerMask::Everything());
    QueryTriggerInteraction triggers = ReadTriggers(req);
    json list = json::array();
    for (Collider* c : world.System<PhysicsWorld>().OverlapSphere(center, radius, mask, triggers))
        list.push_back({{"object", PathOf(c->gameObject())}, {"collider", c->TypeName() ? c->TypeName() : "Collider"}});
    answer["colliders"] = list;
}
}  // namespace
#endif

void RegisterPhysicsModule(Registry& registry) {
    registry.Register<Collider>("Collider");
    registry.Register<BoxCollider, Collider>("BoxCollider");
    registry.Register<SphereCollider, Collider>("SphereCollider");
    registry.Register<CapsuleCollider, Collider>("CapsuleCollider");
    registry.Register<MeshCollider, Collider>("MeshCollider");
    registry.Register<CharacterController, Collider>("CharacterController");
    registry.Register<Rigidbody>("Rigidbody");
#ifdef SKYLINE_PHYSICS_CONSOLE
    // Handlers belong to ControlConsole as a whole, not to this registry; the world to query
    // arrives with each request.
    ControlConsole::AddGlobalHandler("raycast", &RaycastRequest);
    ControlConsole::AddGlobalHandler("overlap", &OverlapRequest);
#endif
}

}  // namespace sky
