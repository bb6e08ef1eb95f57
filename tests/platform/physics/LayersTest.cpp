/*
 * Checks the layer table and the masks built on it, first through the static name lookups and then
 * through the JSON field reader. The lookups share one table of names, so a name set by
 * SetLayerName is what later GetMask and LayerToName calls see.
 */
#include "platform/physics/Layers.h"

#include "PhysicsTestWorld.h"
#include "platform/reflect/LoadContext.h"

namespace sky::test {
namespace {

TEST(LayersTest, NamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_FALSE(LayerMask::DefaultRaycastLayers().Contains(2));
    EXPECT_TRUE(LayerMask::DefaultRaycastLayers().Contains(31));
    EXPECT_FALSE(LayerMask::Everything().Contains(32));
    // Must come before GetMask below, which resolves "Player" through the table: bit 0 plus bit 9
    // gives 513.
    EXPECT_TRUE(LayerMask::SetLayerName(9, "Player"));
    EXPECT_EQ(LayerMask::GetMask({"Default", "Player"}).value, (1u << 0) | (1u << 9));
    EXPECT_FALSE(LayerMask::SetLayerName(2, "Renamed"));  // built-in names stay
    EXPECT_FALSE(LayerMask::SetLayerName(10, "Player"));  // one name, one layer
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Out"));
    EXPECT_EQ(LayerMask::LayerToName(9), "Player");
}

TEST(LayersTest, MaskFieldsReadIntegersAndNames) {
    World world;
    LoadContext ctx(world, "test.json", [](std::string_view) { return nullptr; });
    using nlohmann::json;
    struct Case {
        const char* name;
        json value;
        bool ok;
        uint32_t expected;
    };
    // -1 sets all 32 bits, while 1 << 40 does not fit them and is refused. A bare string is
    // refused even when it names a layer, because names are read from an array.
    const Case cases[] = {
        {"bits", 5, true, 5},
        {"minus one is everything", -1, true, 0xFFFFFFFFu},
        {"names", json::array({"Default", "Water"}), true, (1u << 0) | (1u << 4)},
        {"unknown name", json::array({"Nope"}), false, 0},
        {"text", "Default", false, 0},
        {"too large", 1ll << 40, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh mask per case, so no value carries over from the last read.
        LayerMask m;
        if (c.ok) {
            FieldTraits<LayerMask>::Read(m, c.value, ctx);
            EXPECT_EQ(m.value, c.expected);
        } else {
            EXPECT_THROW(FieldTraits<LayerMask>::Read(m, c.value, ctx), LoadError);
        }
    }
}

}  // namespace
}  // namespace sky::test
