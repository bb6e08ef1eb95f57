// Reading the UI layout (a hit test, as the pointer, the hotkeys and the look pad's check do
// every frame) on a HUD of `panels` panels, each a canvas group over eight elements with
// images, two of them buttons. Remembered: UiSystem::HitTest, which checks what the layout is
// made of and works it out again only when that changed. Walked: the same hit test on a fresh
// walk of the canvases, as every read did before. "still" changes nothing between reads;
// "moving" moves one element before every read (a countdown bar, an aim cursor); "tree"
// shows and hides an element before every read (the remembered layout walks again then).
// Alternated in one loop; "ratio" is remembered / walked.
#include "bench/detail/PairedTimes.h"
#include "bench/detail/UiElement.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiModule.h"
#include "platform/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace sky;

struct Hud {
    World world{[] {
        RegisterUiModule(Registry::Get());
        return WorldOptions{};
    }()};
    UiSystem& ui = world.System<UiSystem>();
    std::vector<RectTransform*> elements;

    explicit Hud(int panels) {
        GameObject& canvasObject = world.CreateGameObject("Canvas");
        canvasObject.AddComponent<Canvas>();
        for (int p = 0; p < panels; ++p) {
            RectTransform& panel = Element(canvasObject.transform(), {float(p % 8) / 8, float(p / 8 % 8) / 8}, {100, 60}, {220, 160});
            panel.gameObject().AddComponent<CanvasGroup>()->alpha = 0.9f;
            for (int e = 0; e < 8; ++e) {
                RectTransform& el = Element(panel.transform(), {float(e % 4) / 4, float(e / 4) / 2}, {20, 20}, {50, 40});
                el.gameObject().AddComponent<Image>();
                if (e < 2) el.gameObject().AddComponent<Button>();
                elements.push_back(&el);
            }
        }
        world.Step(1);
    }
    RectTransform& Element(Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        return bench::AddUiElement(world, parent, anchor, pos, size, "Element");
    }
};

Graphic* WalkedHitTest(const UiSystem& ui, Vector2 p) {
    const std::vector<UiSystem::Item> items = ui.WalkItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->graphic->raycastTarget && it->blocksRaycasts && it->screenRect.Contains(p)) return it->graphic;
    return nullptr;
}

enum Change { kStill, kMoving, kTree };

void Run(benchmark::State& state, Change change) {
    Hud hud(static_cast<int>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration remembered{}, walked{};
    int step = 0;
    auto mutate = [&] {
        RectTransform& el = *hud.elements[static_cast<size_t>(step) % hud.elements.size()];
        if (change == kMoving) el.anchoredPosition.x += (step & 1) ? 1.0f : -1.0f;
        if (change == kTree) el.gameObject().SetActive(!el.gameObject().activeSelf());
        ++step;
    };
    const Vector2 point{960, 540};
    for (auto _ : state) {
        mutate();
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(hud.ui.HitTest(point));
        auto t1 = Clock::now();
        mutate();
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(WalkedHitTest(hud.ui, point));
        auto t3 = Clock::now();
        remembered += t1 - t0;
        walked += t3 - t2;
    }
    sky::bench::ReportPair(state, "remembered", remembered, "walked", walked);
}

void BM_UiLayoutStill(benchmark::State& state) { Run(state, kStill); }
void BM_UiLayoutMoving(benchmark::State& state) { Run(state, kMoving); }
void BM_UiLayoutTree(benchmark::State& state) { Run(state, kTree); }

// Panels of nine objects each: about 90, 360 and 1,440 objects (the game's HUD is about 200).
BENCHMARK(BM_UiLayoutStill)->Arg(10)->Arg(40)->Arg(160);
BENCHMARK(BM_UiLayoutMoving)->Arg(10)->Arg(40)->Arg(160);
BENCHMARK(BM_UiLayoutTree)->Arg(10)->Arg(40)->Arg(160);

}  // namespace

BENCHMARK_MAIN();
