/*
 * Keeps the single table of layer names and converts between names, indices and masks. Lookups and
 * renames lock the table's mutex for themselves, so a caller must not already hold it. GetMask and
 * the JSON reader both resolve names through NameToLayer, but GetMask warns about an unknown name
 * and carries on, whereas the reader reports a load failure.
 */
#include "platform/physics/Layers.h"

#include "platform/core/Console.h"
#include "platform/reflect/LoadContext.h"

#include <array>
#include <mutex>

namespace sky {

namespace {
struct LayerTable {
    std::mutex mutex;
    std::array<std::string, LayerMask::kLayerCount> names{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
};
LayerTable& Table() {
    static LayerTable t;
    return t;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    for (int i = 0; i < kLayerCount; ++i)
        if (t.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    return t.names[static_cast<size_t>(layer)];
}

// GetMask({"Default", "Water"}) sets bits 0 and 4, giving 17.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m(0u);
    for (auto n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) LogWarning("LayerMask.GetMask: no layer is named '" + std::string(n) + "'");
        else m.value |= 1u << layer;
    }
    return m;
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount) {
        LogError("LayerMask.SetLayerName: layer " + std::to_string(layer) + " must be 0 to 31");
        return false;
    }
    if (layer == kDefault || layer == kIgnoreRaycast) {
        LogError("LayerMask.SetLayerName: layer " + std::to_string(layer) + " keeps its built-in name");
        return false;
    }
    // Must come before the lock below: NameToLayer takes the same non-recursive mutex. Giving a
    // layer the name it already has passes, and an empty name finds no owner, so it clears the
    // slot.
    int existing = NameToLayer(name);
    if (existing >= 0 && existing != layer) {
        LogError("LayerMask.SetLayerName: '" + std::string(name) + "' already names layer " + std::to_string(existing));
        return false;
    }
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    t.names[static_cast<size_t>(layer)] = std::string(name);
    return true;
}

void FieldTraits<LayerMask>::Read(LayerMask& m, const nlohmann::json& j, LoadContext& c) {
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        // -1 (every layer) is how masks are usually written by hand.
        if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)) c.Fail("layer mask " + std::to_string(v) + " is out of range");
        // Negative values wrap to their two's complement bits: -1 sets all 32, and -5 sets all but
        // bit 2.
        m.value = static_cast<uint32_t>(v);
        return;
    }
    if (j.is_array()) {
        // Collected separately and assigned once the loop is done. An empty array gives a mask
        // with no layers.
        LayerMask out(0u);
        c.ForEachElement(j, [&](const nlohmann::json& name, size_t) {
            if (!name.is_string()) c.Fail("expected a layer name");
            int layer = LayerMask::NameToLayer(name.get<std::string>());
            if (layer < 0) c.Fail("no layer is named '" + name.get<std::string>() + "'");
            out.value |= 1u << layer;
        });
        m = out;
        return;
    }
    c.Fail("expected a layer mask: an integer or an array of layer names");
}

}  // namespace sky
