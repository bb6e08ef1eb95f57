// World values of transforms deep in a hierarchy, read several times a step (a car's wheels,
// an enemy's bones, a bullet's collider: physics sync, queries and game code each ask), with one
// moved root per step. Remembered: position() and rotation(), which keep their answer until the
// chain changes. Walked: the same values computed afresh up the chain each time, as every read
// did before. Alternated in one loop; "ratio" is remembered / walked.
#include "bench/detail/PairedTimes.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace sky;

struct Hierarchy {
    World world;
    std::vector<Transform*> roots, leaves;
    Hierarchy(int cars, int depth, int leavesPerCar) {
        Transform& city = world.CreateGameObject("City").transform();
        for (int c = 0; c < cars; ++c) {
            Transform* t = &world.CreateGameObject("Car", &city).transform();
            t->SetLocalPosition({float(c), 0, 2});
            roots.push_back(t);
            for (int d = 2; d < depth; ++d) {
                t = &world.CreateGameObject("Part", t).transform();
                t->SetLocalPosition({0, 0.5f, 0.25f});
                t->SetLocalRotation(Quat::Euler({0, 15, 0}));
            }
            for (int l = 0; l < leavesPerCar; ++l) {
                Transform& leaf = world.CreateGameObject("Wheel", t).transform();
                leaf.SetLocalPosition({float(l) - 1.5f, -0.3f, 1});
                leaves.push_back(&leaf);
            }
        }
    }
};

Vector3 WalkedPosition(const Transform& t) { return t.parent() ? t.parent()->TransformPoint(t.localPosition()) : t.localPosition(); }

Quaternion WalkedRotation(const Transform& t) {
    Quaternion q = t.localRotation();
    for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
    return q;
}

// One step: a quarter of the cars move, then every leaf is read `reads` times.
float Step(Hierarchy& h, int step, int reads, bool remembered) {
    for (size_t i = static_cast<size_t>(step) % 4; i < h.roots.size(); i += 4)
        h.roots[i]->SetLocalPosition(h.roots[i]->localPosition() + Vector3(0, 0, 0.01f));
    float sum = 0;
    for (int r = 0; r < reads; ++r)
        for (const Transform* leaf : h.leaves) {
            const Vector3 p = remembered ? leaf->position() : WalkedPosition(*leaf);
            const Quaternion q = remembered ? leaf->rotation() : WalkedRotation(*leaf);
            sum += p.x + q.w;
        }
    return sum;
}

void BM_TransformWorldValues(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const int reads = static_cast<int>(state.range(1));
    Hierarchy h(100, depth, 4);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, walked{};
    int step = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(Step(h, step, reads, true));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(Step(h, step, reads, false));
        auto t2 = Clock::now();
        ours += t1 - t0;
        walked += t2 - t1;
        ++step;
    }
    sky::bench::ReportPair(state, "remembered", ours, "walked", walked);
}

// Depth counts the city root and the leaf; reads per leaf per step.
BENCHMARK(BM_TransformWorldValues)->Args({3, 1})->Args({5, 3})->Args({8, 3});

}  // namespace

BENCHMARK_MAIN();
