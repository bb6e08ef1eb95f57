// Frame-loop cost: objects with one updating component and one routine resumed every frame.
// TypeLookup: finding components by type on objects of a few components each (what the UI's
// walks and GetComponent<T> do every frame), through the remembered casts and through the
// runtime's dynamic_cast, alternated in one loop; "ratio" is remembered / runtime.
#include "bench/detail/PairedTimes.h"
#include "platform/core/ComponentCast.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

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

template <int N> class Part : public Component {};
class Panel : public Part<0> {};  // a class one step below another, as Image is below Graphic

template <class T> int CountBy(const std::vector<GameObject*>& objects, bool remembered) {
    int found = 0;
    for (GameObject* go : objects)
        for (const auto& c : go->components())
            found += (remembered ? ComponentCast<T>(c.get()) : dynamic_cast<T*>(c.get())) != nullptr;
    return found;
}

int LookUpAll(const std::vector<GameObject*>& objects, bool remembered) {
    return CountBy<Part<0>>(objects, remembered) + CountBy<Part<1>>(objects, remembered) + CountBy<Part<2>>(objects, remembered) +
           CountBy<Part<3>>(objects, remembered) + CountBy<Panel>(objects, remembered);
}

void BM_TypeLookup(benchmark::State& state) {
    World world;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 300; ++i) {
        GameObject& go = world.CreateGameObject("Widget");
        go.AddComponent<Part<1>>();
        if (i % 2) go.AddComponent<Panel>();
        if (i % 3) go.AddComponent<Part<2>>();
        objects.push_back(&go);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, runtime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(LookUpAll(objects, true));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(LookUpAll(objects, false));
        auto t2 = Clock::now();
        ours += t1 - t0;
        runtime += t2 - t1;
    }
    sky::bench::ReportPair(state, "remembered", ours, "runtime", runtime);
}

BENCHMARK(BM_FrameUpdateOnly)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TypeLookup);
BENCHMARK(BM_FrameRoutineOnly)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameUpdateAndRoutine)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
