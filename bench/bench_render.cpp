// CPU cost of building and submitting one frame: 2,000 boxes, 20 articulated figures and a full
// HUD, through the null renderer (which counts the draw calls the OpenGL renderer would make).
#include "bench/detail/UiElement.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/PackagesModule.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/HumanoidFigure.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sky;

// Measures repeated frame submission over a scene that never changes while the clock runs. The
// constructor fills one World in order: asset loaders, camera and light, shared materials, boxes,
// figures, then the HUD. The benchmark function builds that scene before its loop, calls Submit
// once per iteration, and reads the draw statistics from the render and UI systems after the last
// one.
struct City {
    World world;
    // The lambda runs while the argument for World is being evaluated, so the modules are
    // registered before the World constructor starts. Doing it in the constructor body would be
    // too late, because members are built first.
    City() : world([] { RegisterPackagesModule(Registry::Get()); return WorldOptions{}; }()) {
        InstallRenderAssetLoaders(world);
        GameObject& cam = world.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        // The farthest box centre is about 195 units from the camera, so the far plane at 400
        // removes no box; the view's other planes decide what is culled.
        cam.AddComponent<Camera>()->farClipPlane = 400;
        cam.transform().SetPosition({0, 30, -60});
        cam.transform().SetEulerAngles({25, 0, 0});
        world.CreateGameObject("Sun").AddComponent<Light>()->transform().SetEulerAngles({50, -30, 0});
        // Boxes take these in turn by index, so 500 boxes share each material object instead of
        // owning 2,000 separate ones.
        std::shared_ptr<Material> mats[4];
        for (int m = 0; m < 4; ++m) {
            mats[m] = std::make_shared<Material>();
            mats[m]->color = {0.3f + 0.15f * m, 0.5f, 0.7f - 0.1f * m, 1};
        }
        // Fifty columns by forty rows, 3 units apart. Box 123 is in column 23 and row 2: x = 69 -
        // 75 = -6, y = 4 * 0.5 = 2, z = 6, with height scale 4 and material 3.
        for (int i = 0; i < 2000; ++i) {
            GameObject& b = world.CreateGameObject("Box");
            b.transform().SetPosition({(i % 50) * 3.0f - 75, (i % 7) * 0.5f, (i / 50) * 3.0f});
            b.transform().SetLocalScale({1, 1 + (i % 5), 1});
            b.AddComponent<MeshFilter>();
            b.AddComponent<MeshRenderer>()->SetSharedMaterial(mats[i % 4]);
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& f = world.CreateGameObject("Figure");
            f.transform().SetPosition({i * 2.0f - 20, 0, -20});
            auto* fig = f.AddComponent<HumanoidFigure>();
            fig->SetBoneRotation("RightUpperArm", Quat::Euler(-60, 0, 0));
        }
        BuildHud();
    }

    // Returns the new element's RectTransform, so a caller can chain a component onto it or pass
    // it as the parent of a nested element.
    RectTransform& Element(Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        return bench::AddUiElement(world, parent, anchor, pos, size, "E");
    }

    void BuildHud() {
        Transform& canvas = world.CreateGameObject("Canvas").transform();
        canvas.gameObject().AddComponent<Canvas>();
        Element(canvas, {1, 1}, {-200, -60}, {300, 70}).gameObject().AddComponent<Text>()->text = "<b>1250</b> coins";
        auto& hp = Element(canvas, {0, 1}, {280, -60}, {500, 40});
        hp.gameObject().AddComponent<Image>();
        hp.gameObject().AddComponent<Slider>()->maxValue = 100;
        Element(hp.transform(), {0, 0.5f}, {125, 0}, {250, 40}).gameObject().AddComponent<Image>()->color = Color::Green();
        Element(canvas, {0.5f, 1}, {0, -140}, {1200, 120}).gameObject().AddComponent<Text>()->text =
            "Reach the <color=#FFD24A>rooftop</color> before the timer runs out and <i>avoid</i> the guards";
        // Two rows of four, stepping inward from the corner anchor; a 170 pitch leaves 20 between
        // buttons 150 wide. Button 5 lands at x = -120 - 170 = -290, y = 120 + 170 = 290.
        for (int i = 0; i < 8; ++i) {
            auto& b = Element(canvas, {1, 0}, {-120 - (i % 4) * 170.0f, 120 + (i / 4) * 170.0f}, {150, 150});
            b.gameObject().AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 0.6f};
            b.gameObject().AddComponent<Button>();
            auto* t = Element(b.transform(), {0.5f, 0.5f}, {0, 0}, {150, 150}).gameObject().AddComponent<Text>();
            t->text = "BTN";
            t->alignment = TextAnchor::MiddleCenter;
        }
        auto& stick = Element(canvas, {0, 0}, {220, 220}, {300, 300});
        stick.gameObject().AddComponent<Image>()->color = {1, 1, 1, 0.3f};
        Element(stick.transform(), {0.5f, 0.5f}, {0, 0}, {120, 120}).gameObject().AddComponent<Image>();
        auto* timer = Element(canvas, {0.5f, 1}, {0, -260}, {120, 120}).gameObject().AddComponent<Image>();
        timer->type = ImageType::Filled;
        timer->fillMethod = FillMethod::Radial360;
        timer->fillAmount = 0.6f;
        Element(canvas, {0, 1}, {120, -140}, {200, 50}).gameObject().AddComponent<Text>()->text = "FPS 60";
    }
};

// The library may call this several times while it settles on an iteration count, and each call
// builds a fresh City outside the timed loop.
void BM_RenderFrame(benchmark::State& state) {
    City city;
    auto& rs = city.world.System<RenderSystem>();
    // The world is not stepped between calls, so game updates add nothing to the time.
    for (auto _ : state) rs.Submit();
    state.counters["drawCalls3D"] = rs.stats().drawCalls;
    state.counters["instances"] = rs.stats().instances;
    state.counters["culled"] = rs.stats().culled;
    state.counters["uiDrawCmds"] = city.world.System<UiSystem>().lastDrawCommands();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
