#pragma once
// Physics layers (0 to 31), their names, and the masks that queries and the collision matrix
// use. A GameObject's layer (GameObject::layer) is the layer of every collider on it.
//
// Names are process-wide, like the project's layer table: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI"; the game may name the free slots at start-up.
#include "platform/reflect/FieldTraits.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sky {

struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;

    uint32_t value = 0xFFFFFFFFu;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value >> layer & 1u) != 0;
    }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // Every layer except "Ignore Raycast": the default of ray, line and sphere casts.
    static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << kIgnoreRaycast)); }
    static constexpr LayerMask Layer(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask(0u);
    }

    // The layer of a name, or -1 when no layer carries it.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or "" for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // A mask of the named layers; unknown names are skipped with a console warning.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Names a layer slot (game start-up). Layers 0 and 2 keep their names; a bad index or a
    // name already used by another layer is refused with a console error.
    static bool SetLayerName(int layer, std::string_view name);
};

// Whether a query reports trigger colliders. UseGlobal follows PhysicsWorld::queriesHitTriggers
// (true unless the game changes it).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };
template <> struct EnumNames<QueryTriggerInteraction> {
    static constexpr const char* names[] = {"UseGlobal", "Ignore", "Collide"};
};

// A LayerMask field travels as an integer bit mask (5 = layers 0 and 2) or as an array of layer
// names (["Default", "Player"]); an unknown name is a load error.
template <> struct FieldTraits<LayerMask> {
    static std::string Name() { return "LayerMask"; }
    static void Read(LayerMask& m, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const LayerMask& m, const SaveContext&) { return m.value; }
};

}  // namespace sky
