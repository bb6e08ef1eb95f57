/*
 * Covers reading a Material from JSON, the errors for bad documents, and the split between shared
 * and per-renderer materials. The parsing tests call FromJson directly, while the others need a
 * RenderWorld for its renderers and asset loaders.
 */
#include "platform/render/Material.h"

#include "TestWorld.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(MaterialTest, ParsesEveryKey) {
    std::string error;
    // The document names no texture, so no texture loader is passed. The hex colour is read as
    // RGBA: 80 is 128 for green and 40 is 64 for alpha.
    auto m = Material::FromJson(nlohmann::json::parse(R"({"color": "#FF800040", "emission": [0.1, 0.2, 0.3],
        "renderMode": "Additive", "lit": false})"), nullptr, error);
    ASSERT_TRUE(m) << error;
    EXPECT_NEAR(m->color.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(m->color.a, 64 / 255.0f, 1e-6);
    EXPECT_EQ(m->renderMode, RenderMode::Additive);
    EXPECT_FALSE(m->lit);
}

TEST(MaterialTest, RejectsBadDocumentsNamingTheKey) {
    struct Case { const char* doc; const char* key; };
    const Case cases[] = {
        {R"([1, 2])", "/"},
        {R"({"colour": [1, 1, 1]})", "/colour"},
        {R"({"color": [1, 1]})", "/color"},
        {R"({"color": "#12345"})", "/color"},
        {R"({"renderMode": "Glass"})", "/renderMode"},
        {R"({"lit": 1})", "/lit"},
        {R"({"texture": "sprites/none.png"})", "/texture"},
    };
    // Stands in for a loader that fails, so the texture case tests how its failure is passed on.
    auto noTexture = [](const std::string&, std::string& e) -> std::shared_ptr<Texture> { e = "missing"; return nullptr; };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Material::FromJson(nlohmann::json::parse(c.doc), noTexture, error), nullptr) << c.doc;
        // rfind with position 0 can match only at the start, so the message must open with the
        // key's path.
        EXPECT_EQ(error.rfind(c.key, 0), 0u) << c.doc << " -> " << error;
    }
}

TEST(MaterialTest, InstanceChangesOnlyItsOwnRenderer) {
    test::RenderWorld w;
    auto shared = std::make_shared<Material>();
    auto* a = w.Object("A").AddComponent<MeshRenderer>();
    auto* b = w.Object("B").AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    // The first call to material() gives this renderer its own copy, which sharedMaterial() then
    // returns as well; b and the original keep alpha 1.
    a->material().SetAlpha(0.25f);
    EXPECT_FLOAT_EQ(a->sharedMaterial().color.a, 0.25f);
    EXPECT_FLOAT_EQ(b->sharedMaterial().color.a, 1.0f);
    EXPECT_FLOAT_EQ(shared->color.a, 1.0f);
    EXPECT_EQ(&a->material(), &a->material());  // one copy for the renderer's life
}

TEST(MaterialTest, LoadsThroughContentAssets) {
    test::RenderWorld w;
    std::string error;
    auto m = w.world.assets().Load<Material>("materials/Glass.json", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_TRUE(m->blended());
}

}  // namespace
}  // namespace sky
