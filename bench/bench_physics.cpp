// Physics costs: ray casts and sphere overlaps against a city of about 2,000 static boxes,
// through our layer and through raw Bullet on the same world (the *Ratio benchmarks time both
// in one loop and report ours / raw), Bullet's per-step passes over the world's objects, and one
// step with 200 dynamic bodies.
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"
#include "platform/reflect/Registry.h"

#include "bench/detail/PairedTimes.h"
#include "bench/detail/QueryBatch.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace sky;
using namespace sky::bench;

struct City {
    std::unique_ptr<World> world;
    QueryBatch queries;

    // A side x side grid of buildings, 20 m apart, 12 m wide, on a ground slab.
    explicit City(int side) {
        RegisterPhysicsModule(Registry::Get());
        WorldOptions o;
        o.echoConsole = false;
        world = std::make_unique<World>(o);
        queries.physics = &world->System<PhysicsWorld>();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> height(4, 60);
        const float half = static_cast<float>(side) * 10.0f;
        auto& ground = world->CreateGameObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>()->SetSize({half * 2 + 100, 1, half * 2 + 100});
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z) {
                float h = height(rng);
                auto& b = world->CreateGameObject("Building");
                b.transform().SetPosition({x * 20.0f - half, h * 0.5f, z * 20.0f - half});
                b.AddComponent<BoxCollider>()->SetSize({12, h, 12});
            }
        queries.Scatter(rng, half);
        // Still long enough for the grid that rays without a hit take static colliders from.
        for (uint64_t i = 0; i <= PhysicsWorld::Impl::kQuietSyncs; ++i) queries.physics->SyncTransforms();
    }
};

// Built once and never destroyed: the engine's per-thread world stack is gone by the time
// static objects die at exit. 45 x 45 is the 2,026-collider city; 23 and 90 a quarter and
// four times that.
template <int Side> QueryBatch& CityOf() {
    static City* city = new City(Side);
    return city->queries;
}
QueryBatch& TheCity() { return CityOf<45>(); }

void StepWith200Bodies(benchmark::State& state) {
    RegisterPhysicsModule(Registry::Get());
    WorldOptions o;
    o.echoConsole = false;
    World world(o);
    auto& physics = world.System<PhysicsWorld>();
    auto& ground = world.CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 200; ++i) {
        auto& go = world.CreateGameObject("Body");
        go.transform().SetPosition({static_cast<float>(i % 10) * 1.5f - 7, 1 + static_cast<float>(i / 10) * 1.2f, static_cast<float>(i % 7)});
        if (i % 2) go.AddComponent<BoxCollider>();
        else go.AddComponent<SphereCollider>();
        bodies.push_back(go.AddComponent<Rigidbody>());
    }
    int steps = 0;
    for (auto _ : state) {
        physics.Simulate(0.02f);
        // Keep the pile awake and moving: a settled pile falls asleep and costs nothing.
        if (++steps % 50 == 0)
            for (auto* b : bodies) b->AddForce({0, 4, 0}, ForceMode::VelocityChange);
    }
}

// Sync with nothing moving ----------------------------------------------------------------------
// A field of N static boxes and one falling body: the per-frame sync (one before the step, one
// before the frame's first query) through the hot and queued lists, interleaved with the full
// walk over every collider that every sync used to be (SyncEverything, still reachable through
// SyncTransforms).
struct StaticField {
    std::unique_ptr<World> world;
    PhysicsWorld* physics = nullptr;
    explicit StaticField(int n) {
        RegisterPhysicsModule(Registry::Get());
        WorldOptions o;
        o.echoConsole = false;
        world = std::make_unique<World>(o);
        physics = &world->System<PhysicsWorld>();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        for (int i = 0; i < n; ++i) {
            auto& b = world->CreateGameObject("Box");
            b.transform().SetPosition({static_cast<float>(i % side) * 3.0f, 1, static_cast<float>(i / side) * 3.0f});
            b.AddComponent<BoxCollider>();
        }
        auto& ball = world->CreateGameObject("Ball");
        ball.transform().SetPosition({0, 50, 0});
        ball.AddComponent<SphereCollider>();
        ball.AddComponent<Rigidbody>()->SetUseGravity(false);
        // Past the warm-up window every box is cold.
        for (int i = 0; i < 200; ++i) physics->impl().SyncAll();
    }
};

void SyncPerFrame(benchmark::State& state) {
    StaticField f(static_cast<int>(state.range(0)));
    auto& im = f.physics->impl();
    using Clock = std::chrono::steady_clock;
    double dirty = 0, full = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        im.SyncAll();
        im.SyncAll();
        auto t1 = Clock::now();
        im.SyncEverything();
        im.SyncEverything();
        auto t2 = Clock::now();
        dirty += std::chrono::duration<double>(t1 - t0).count();
        full += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["dirty_us"] = dirty / frames * 1e6;
    state.counters["full_walk_us"] = full / frames * 1e6;
    state.counters["ratio"] = dirty / full;
}

// Bullet's per-step passes over the world's objects ------------------------------------------------
// Refreshing awake objects' bounds and numbering simulation islands for N static boxes, one
// falling ball and 16 kinematic boxes: through our dynamics world (bodies and moving objects
// only) and through Bullet's own implementations of the same passes (every collision object),
// alternated on the same world; same_tags checks both number the islands alike.
void PerStepPasses(benchmark::State& state) {
    StaticField f(static_cast<int>(state.range(0)));
    for (int i = 0; i < 16; ++i) {
        auto& car = f.world->CreateGameObject("Car");
        car.transform().SetPosition({static_cast<float>(i) * 6.0f, 3, -10});
        car.AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4.5f});
        car.AddComponent<Rigidbody>()->SetIsKinematic(true);
    }
    for (int i = 0; i < 5; ++i) f.physics->Simulate(0.02f);
    btDiscreteDynamicsWorld& w = *f.physics->impl().dynamics;
    btSimulationIslandManager& islands = *w.getSimulationIslandManager();
    btDispatcher* dispatcher = w.getDispatcher();
    auto ours = [&] {
        w.updateAabbs();
        islands.updateActivationState(&w, dispatcher);
        islands.storeIslandActivationState(&w);
    };
    auto stock = [&] {
        w.btCollisionWorld::updateAabbs();
        islands.btSimulationIslandManager::updateActivationState(&w, dispatcher);
        islands.btSimulationIslandManager::storeIslandActivationState(&w);
    };
    auto tags = [&] {
        std::vector<int> t;
        for (int i = 0; i < w.getNumCollisionObjects(); ++i)
            if (!w.getCollisionObjectArray()[i]->isStaticObject()) t.push_back(w.getCollisionObjectArray()[i]->getIslandTag());
        return t;
    };
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, stockTime{};
    bool oursFirst = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        oursFirst ? ours() : stock();
        const auto t1 = Clock::now();
        oursFirst ? stock() : ours();
        const auto t2 = Clock::now();
        (oursFirst ? oursTime : stockTime) += t1 - t0;
        (oursFirst ? stockTime : oursTime) += t2 - t1;
        oursFirst = !oursFirst;
    }
    ReportPair(state, "ours", oursTime, "bullet", stockTime);
    ours();
    const std::vector<int> a = tags();
    stock();
    state.counters["same_tags"] = a == tags();
}

// Contact dispatch -------------------------------------------------------------------------------
// N boxes resting on the ground, each object with a listener for contact stays and three
// components that implement no callback: the cost of collecting and delivering one step's
// contacts (the step itself excluded).
class StayCounter final : public Component {
public:
    int stays = 0;
    void OnCollisionStay(const Collision& c) override { stays += static_cast<int>(c.contacts.size()); }
};
class Inert final : public Component {};

void ContactDispatch(benchmark::State& state) {
    RegisterPhysicsModule(Registry::Get());
    WorldOptions o;
    o.echoConsole = false;
    World world(o);
    auto& physics = world.System<PhysicsWorld>();
    auto& ground = world.CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        auto& go = world.CreateGameObject("Crate");
        go.transform().SetPosition({static_cast<float>(i % side) * 2.0f, 0.5f, static_cast<float>(i / side) * 2.0f});
        go.AddComponent<BoxCollider>();
        go.AddComponent<Rigidbody>();
        go.AddComponent<StayCounter>();
        for (int k = 0; k < 3; ++k) go.AddComponent<Inert>();
    }
    for (int i = 0; i < 100; ++i) physics.Simulate(0.02f);
    auto& im = physics.impl();
    using Clock = std::chrono::steady_clock;
    double collect = 0, deliver = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        im.CollectPairs();
        auto t1 = Clock::now();
        im.DispatchEvents();
        auto t2 = Clock::now();
        collect += std::chrono::duration<double>(t1 - t0).count();
        deliver += std::chrono::duration<double>(t2 - t1).count();
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["pairs"] = static_cast<double>(im.pairs.size());
    state.counters["collect_us"] = collect / steps * 1e6;
    state.counters["deliver_us"] = deliver / steps * 1e6;
}

// Look-ahead rays, a traffic car's: 6 m, level, half a metre above the street, asked only
// whether they hit. The overload without a hit takes static colliders from its grid; the one
// with a hit walks Bullet's broadphase tree (what both did before the grid).
constexpr float kLookAhead = 6;
std::pair<Vector3, Vector3> LookAheadRay(const QueryBatch& q, size_t i) {
    const auto& r = q.rays[i % q.rays.size()];
    Vector3 dir{r.second.x, 0, r.second.z};
    if (glm::length2(dir) < 1e-6f) dir = Vec3::Forward;
    return {Vector3(r.first.x, 0.5f, r.first.z), Vec::Normalized(dir)};
}
int LookAheadWithoutHit(QueryBatch& q, size_t from, size_t n) {
    int hits = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto [origin, dir] = LookAheadRay(q, from + i);
        hits += q.physics->Raycast(origin, dir, kLookAhead);
    }
    return hits;
}
int LookAheadWithHit(QueryBatch& q, size_t from, size_t n) {
    int hits = 0;
    RaycastHit hit;
    for (size_t i = 0; i < n; ++i) {
        const auto [origin, dir] = LookAheadRay(q, from + i);
        hits += q.physics->Raycast(origin, dir, hit, kLookAhead);
    }
    return hits;
}

BENCHMARK(SyncPerFrame)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PerStepPasses)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactDispatch)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunQueries<TheCity, OurRays>)->Name("Raycast/ours");
BENCHMARK(RunQueries<TheCity, RawRays>)->Name("Raycast/bullet");
BENCHMARK(QueryRatio<TheCity, OurRays, RawRays>)->Name("RaycastRatio");
BENCHMARK(QueryRatio<CityOf<23>, OurRays, RawRays>)->Name("RaycastRatio/530_colliders");
BENCHMARK(QueryRatio<CityOf<90>, OurRays, RawRays>)->Name("RaycastRatio/8101_colliders");
// The harness itself: raw against raw must read 1.00.
BENCHMARK(QueryRatio<TheCity, RawRays, RawRays>)->Name("RaycastRatio/raw_vs_raw");
BENCHMARK(QueryRatio<CityOf<23>, LookAheadWithoutHit, LookAheadWithHit>)->Name("LookAheadRatio/530_colliders");
BENCHMARK(QueryRatio<TheCity, LookAheadWithoutHit, LookAheadWithHit>)->Name("LookAheadRatio/2026_colliders");
BENCHMARK(QueryRatio<CityOf<90>, LookAheadWithoutHit, LookAheadWithHit>)->Name("LookAheadRatio/8101_colliders");
BENCHMARK(RunQueries<TheCity, OurOverlaps>)->Name("OverlapSphere/ours");
BENCHMARK(RunQueries<TheCity, RawOverlaps>)->Name("OverlapSphere/bullet");
BENCHMARK(QueryRatio<TheCity, OurOverlaps, RawOverlaps>)->Name("OverlapSphereRatio");
BENCHMARK(StepWith200Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
