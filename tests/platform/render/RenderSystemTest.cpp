/*
 * Checks what RenderSystem gathers into a RenderFrame and what its counters report, without a
 * graphics driver. Most tests place objects in front of the fixture's camera, call BuildFrame and
 * inspect the lists for opaque, blended and dynamic geometry. Others go through Render, Submit or
 * whole world frames to see when a frame is built at all. Quality presets are exercised both
 * directly and through the control console.
 */
#include "platform/render/RenderSystem.h"

#include "TestWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/HumanoidFigure.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderModule.h"
#include "platform/control/ControlConsole.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct RenderFixture : ::testing::Test {
    test::RenderWorld w;
    Camera* cam = nullptr;
    // Members are initialized in declaration order, so w must stay above this line.
    RenderSystem& rs = w.world.System<RenderSystem>();
    void SetUp() override {
        GameObject& c = w.Object("Cam", {0, 0, -10});
        c.SetTag("MainCamera");
        cam = c.AddComponent<Camera>();
    }
    // Without a material the renderer keeps whatever it starts with; a given one is set as shared,
    // so several boxes can use the same object.
    MeshRenderer* Box(Vector3 pos, std::shared_ptr<Material> m = nullptr) {
        GameObject& go = w.Object("Box", pos);
        go.AddComponent<MeshFilter>();
        auto* r = go.AddComponent<MeshRenderer>();
        if (m) r->SetSharedMaterial(std::move(m));
        return r;
    }
};

TEST_F(RenderFixture, SameMeshAndStateShareOneInstancedBatch) {
    auto red = std::make_shared<Material>();
    red->color = Color::Red();
    for (int i = 0; i < 50; ++i) Box({i * 0.1f, 0, 0});
    for (int i = 0; i < 50; ++i) Box({i * 0.1f, 1, 0}, red);  // colour travels per instance
    RenderFrame f;
    rs.BuildFrame(*cam, f);
    // Colour is no part of the batch key, so the plain and the red boxes fall into one batch of
    // 100.
    ASSERT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.opaque[0].instances.size(), 100u);
    rs.Render();
    EXPECT_EQ(rs.stats().drawCalls, 1);
    EXPECT_EQ(rs.stats().instances, 100);
}

// Counts the camera frames it is asked to draw in; draws nothing.
struct CollectCounter final : Renderer {
    int collected = 0;
    // The builder is left untouched, so this renderer adds no instances or draw calls to the
    // counters under test.
    void Collect(FrameBuilder&) override { ++collected; }
};

TEST_F(RenderFixture, TheNullRendererBuildsAFrameOnlyWhenItsCountersAreRead) {
    Box({0, 0, 0});
    Box({1, 0, 0});
    auto* probe = w.Object("Probe").AddComponent<CollectCounter>();
    for (int i = 0; i < 3; ++i) w.world.Frame(1.0f / 60);
    EXPECT_EQ(probe->collected, 0) << "headless frames build no submission that nothing reads";
    // The first read of stats() builds the frame, and the read on the next line reuses it, so the
    // probe is collected once for both.
    EXPECT_EQ(rs.stats().instances, 2);
    EXPECT_EQ(rs.stats().drawCalls, 1);
    EXPECT_EQ(probe->collected, 1) << "the counters of one frame are built once";

    // They describe the state the latest frame ended in, not the one first read.
    Box({2, 0, 0});
    // A new frame makes the earlier counters stale, so the next read builds again and finds the
    // third box.
    w.world.Frame(1.0f / 60);
    EXPECT_EQ(rs.stats().instances, 3);
    EXPECT_EQ(probe->collected, 2);
    rs.Submit();
    EXPECT_EQ(probe->collected, 3) << "an explicit submission always builds";
}

TEST_F(RenderFixture, CullsWhatTheCameraCannotSeeAndSkipsInactive) {
    Box({0, 0, 0});
    Box({0, 0, -20});  // behind the camera
    Box({500, 0, 10});  // far to the side
    Box({0, 1, 0})->gameObject().SetActive(false);
    RenderFrame f;
    rs.BuildFrame(*cam, f);
    // Only the first box is left: the others are behind the camera, out to the side, or inactive.
    EXPECT_EQ(f.instanceCount(), 1u);
}

TEST_F(RenderFixture, BlendedMeshesAreSortedFarToNear) {
    auto glass = std::make_shared<Material>();
    glass->renderMode = RenderMode::Transparent;
    // The camera stands at z = -10, so the depths are 12, 18 and 15. Adding them out of order
    // makes sure the sorting does the work; the result must be 18, 15, 12.
    Box({0, 0, 2}, glass);
    Box({0, 0, 8}, glass);
    Box({0, 0, 5}, glass);
    RenderFrame f;
    rs.BuildFrame(*cam, f);
    ASSERT_EQ(f.blended.size(), 3u);
    EXPECT_GT(f.blended[0].depth, f.blended[1].depth);
    EXPECT_GT(f.blended[1].depth, f.blended[2].depth);
}

TEST_F(RenderFixture, LightAndQualityDecideShadows) {
    Box({0, 0, 0});
    w.Object("Sun").AddComponent<Light>();
    RenderFrame f;
    rs.BuildFrame(*cam, f);
    EXPECT_TRUE(f.hasLight);
    EXPECT_TRUE(f.shadows);
    auto& q = w.world.System<QualitySettings>();
    q.SetQualityLevel(0);
    // The same frame object is filled again, so BuildFrame has to overwrite the shadow flag left
    // by the first build.
    rs.BuildFrame(*cam, f);
    EXPECT_FALSE(f.shadows);
    EXPECT_LT(f.renderScale, 1.0f);
    q.SetQualityLevel(7);
    // The level was 0 before the call, so ending at 1 shows that a level too high is clamped to
    // the top preset and logged, not ignored. The console operation refuses such a level instead.
    EXPECT_EQ(q.GetQualityLevel(), 1);
    EXPECT_TRUE(w.world.console().Contains("Quality level 7 does not exist"));
}

// The console switches presets (the gallery's low-quality picture); a level that does not
// exist is refused and changes nothing.
TEST_F(RenderFixture, ConsoleReadsAndSwitchesThePreset) {
    RegisterRenderModule(Registry::Get());
    ControlConsole console(w.world);
    auto& q = w.world.System<QualitySettings>();
    nlohmann::json a = console.Handle({{"op", "quality"}, {"level", 0}});
    // The fallback is false here and true in the loop below, so a reply without an "ok" entry
    // fails the test in both places.
    ASSERT_TRUE(a.value("ok", false)) << a.dump();
    EXPECT_EQ(a["name"], "Low");
    EXPECT_EQ(q.GetQualityLevel(), 0);
    // One above the range, one below it, a fraction, and a preset's name in place of its number.
    for (const nlohmann::json& bad : {nlohmann::json(2), nlohmann::json(-1), nlohmann::json(0.5), nlohmann::json("High")}) {
        a = console.Handle({{"op", "quality"}, {"level", bad}});
        EXPECT_FALSE(a.value("ok", true)) << bad.dump();
        EXPECT_EQ(q.GetQualityLevel(), 0);
    }
    // Without a level the operation just reports the current state.
    a = console.Handle({{"op", "quality"}});
    EXPECT_EQ(a["level"], 0);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(a["names"], (nlohmann::json{"Low", "High"}));
}

TEST_F(RenderFixture, DestroyedRenderersLeaveTheFrame) {
    MeshRenderer* a = Box({0, 0, 0});
    Box({0, 1, 0});
    // No world frame runs before BuildFrame, so the renderer has to be gone as soon as this call
    // returns.
    w.world.DestroyImmediate(a->gameObject());
    RenderFrame f;
    rs.BuildFrame(*cam, f);
    EXPECT_EQ(f.instanceCount(), 1u);
}

TEST_F(RenderFixture, LinesBecomeCameraFacingRibbons) {
    auto* line = w.Object("Rope").AddComponent<LineRenderer>();
    line->positions = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    line->SetPosition(5, {1, 1, 1});  // out of range: ignored
    RenderFrame f;
    rs.BuildFrame(*cam, f);
    ASSERT_EQ(f.dynamic.size(), 1u);
    // Three points make two segments, and each takes two triangles of three vertices: 2 * 2 * 3 =
    // 12. The half width of 0.05 checked below means a ribbon 0.1 wide; either side may come
    // first, hence the fabs.
    EXPECT_EQ(f.dynamic[0].vertices.size(), 12u);  // two segments, two triangles each
    // The first segment runs along Y; its ribbon spreads along X, facing the camera.
    EXPECT_NEAR(std::fabs(f.dynamic[0].vertices[0].position.x), 0.05f, 1e-4);
}

TEST_F(RenderFixture, FigureFollowsItsPose) {
    auto* fig = w.Object("Hero", {0, 0, 0}).AddComponent<HumanoidFigure>();
    Vector3 rest = fig->GetBonePosition("RightHand");
    EXPECT_LT(rest.y, 1.0f);  // arms hang down
    ASSERT_TRUE(fig->SetBoneRotation("RightUpperArm", Quat::Euler(0, 0, 170)));
    EXPECT_GT(fig->GetBonePosition("RightHand").y, 1.8f);  // raised over the head
    // An unknown bone name is reported through the return value.
    EXPECT_FALSE(fig->SetBoneRotation("Tail", Quat::Identity()));
    RenderFrame f;
    rs.BuildFrame(*cam, f);
    // Counted after the arm was posed; the frame is then rebuilt into the same object, so the
    // comparison below holds only if BuildFrame drops the old instances.
    const size_t plain = f.instanceCount();
    EXPECT_GE(plain, 15u) << "at least one part per bone";
    // A gunman: the pistol adds its parts, the cap replaces the hair.
    fig->heldItem = FigureItem::Pistol;
    fig->headgear = FigureHeadgear::Cap;
    rs.BuildFrame(*cam, f);
    // A net figure: the pistol's parts and the cap, less the hair that is no longer drawn.
    EXPECT_EQ(f.instanceCount(), plain + 3);
}

}  // namespace
}  // namespace sky
