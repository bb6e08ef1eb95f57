// The hero's bullets: each physics step every bullet sweeps its sphere (0.06 m, on "Ignore
// Raycast") over the 2 m it is about to fly, starting inside its own body, among a few walls.
// Skipped: the body's broadphase proxy says all its colliders sit on a layer the cast cannot
// hit, so the cast never enters it. Entered: the same proxies with that summary cleared, so the
// cast goes into every body it passes, its own included, and settles the start-inside overlap in
// Bullet's narrow phase (as every cast did before bodies carried the summary). Alternated in
// one loop on the same world; "ratio" is skipped / entered.
#include "bench/detail/PairedTimes.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"
#include "platform/reflect/Registry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace sky;
using namespace sky::detail;

struct Range {
    std::unique_ptr<World> world;
    PhysicsWorld* physics = nullptr;
    std::vector<Rigidbody*> bullets;

    explicit Range(int count) {
        RegisterPhysicsModule(Registry::Get());
        WorldOptions o;
        o.echoConsole = false;
        world = std::make_unique<World>(o);
        physics = &world->System<PhysicsWorld>();
        for (int i = 0; i < 8; ++i) {
            GameObject& wall = world->CreateGameObject("Wall");
            wall.transform().SetPosition({float(i) * 6 - 24, 2, 30});
            wall.AddComponent<BoxCollider>()->SetSize({5, 4, 1});
        }
        for (int i = 0; i < count; ++i) {
            GameObject& go = world->CreateGameObject("Bullet");
            go.SetLayer(LayerMask::kIgnoreRaycast);
            go.transform().SetPosition({float(i % 40) - 20, 1 + float(i / 40) * 0.5f, float(i % 7)});
            go.AddComponent<SphereCollider>()->SetRadius(0.06f);
            auto* rb = go.AddComponent<Rigidbody>();
            rb->isKinematic = true;
            bullets.push_back(rb);
        }
        world->Step(2);
    }

    void Summaries(bool on) {
        for (Rigidbody* rb : bullets) {
            btBroadphaseProxy* h = PhysicsAccess::Proxy(*rb)->body->getBroadphaseHandle();
            const int bit = kQueryOneLayer << kQueryBitsShift;
            h->m_collisionFilterMask = on ? (h->m_collisionFilterMask | bit) : (h->m_collisionFilterMask & ~bit);
        }
    }

    int Sweep() {
        int hits = 0;
        RaycastHit hit;
        for (Rigidbody* rb : bullets)
            hits += physics->SphereCast(rb->transform().position(), 0.06f, {0, 0, 1}, hit, 2, LayerMask::DefaultRaycastLayers(),
                                        QueryTriggerInteraction::Ignore);
        return hits;
    }
};

void BM_BulletSweeps(benchmark::State& state) {
    Range range(static_cast<int>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration skipped{}, entered{};
    for (auto _ : state) {
        range.Summaries(true);
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(range.Sweep());
        auto t1 = Clock::now();
        range.Summaries(false);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(range.Sweep());
        auto t3 = Clock::now();
        skipped += t1 - t0;
        entered += t3 - t2;
    }
    range.Summaries(true);
    sky::bench::ReportPair(state, "skipped", skipped, "entered", entered);
}

// Bullets in flight at once.
BENCHMARK(BM_BulletSweeps)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
