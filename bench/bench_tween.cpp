// Cost of advancing many running tweens for one frame, and of typing rich text.
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace sky;

void BM_TweenUpdate(benchmark::State& state) {
    World world;
    std::vector<float> values(static_cast<size_t>(state.range(0)), 0.0f);
    for (auto& v : values) {
        float* p = &v;
        // Long enough never to finish during the run.
        DOTweenTo([p] { return *p; }, [p](float x) { *p = x; }, 1, 1e9f).SetEase(Ease::InOutSine);
    }
    for (auto _ : state) world.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenUpdate)->Arg(100)->Arg(1000);

void BM_TypedText(benchmark::State& state) {
    const std::string text = "Reach the <color=#FFD700>rooftop</color> before the <b>timer</b> runs out!";
    float r = 0;
    auto rnd = [&r] { r = r > 0.9f ? 0.0f : r + 0.1f; return r; };
    float p = 0;
    for (auto _ : state) {
        p = p >= 1 ? 0 : p + 0.01f;
        benchmark::DoNotOptimize(TypedText(text, p, true, ScrambleMode::Uppercase, "", rnd));
    }
}
BENCHMARK(BM_TypedText);

}  // namespace

BENCHMARK_MAIN();
