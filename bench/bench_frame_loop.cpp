// Frame-loop cost: objects with one updating component and one routine resumed every frame.
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sky;

class Spinner : public Component {
public:
    bool withUpdate = true;
    bool withRoutine = true;
    uint64_t updates = 0, resumes = 0;

    void Start() override {
        if (withRoutine) StartRoutine(Loop());
    }
    void Update() override {
        if (withUpdate) ++updates;
    }
    Routine Loop() {
        while (true) {
            co_await NextFrame{};
            ++resumes;
        }
    }
};

struct Scene {
    World world;
    explicit Scene(int n, bool update, bool routine) {
        for (int i = 0; i < n; ++i) {
            auto* s = world.CreateGameObject("Obj").AddComponent<Spinner>();
            s->withUpdate = update;
            s->withRoutine = routine;
        }
        world.Step(2);  // Start, first resumes, and any list growth happen outside the timing
    }
};

void Run(benchmark::State& state, bool update, bool routine) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, update, routine);
    for (auto _ : state) scene.world.Frame(1.0f / 60.0f);
    const double perFrame = static_cast<double>(n);
    auto perItem = benchmark::Counter(perFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (update && !routine) state.counters["s_per_update"] = perItem;
    if (routine && !update) state.counters["s_per_resume"] = perItem;
    if (update && routine) state.counters["s_per_object"] = perItem;
}

void BM_FrameUpdateOnly(benchmark::State& state) { Run(state, true, false); }
void BM_FrameRoutineOnly(benchmark::State& state) { Run(state, false, true); }
void BM_FrameUpdateAndRoutine(benchmark::State& state) { Run(state, true, true); }

BENCHMARK(BM_FrameUpdateOnly)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameRoutineOnly)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameUpdateAndRoutine)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
