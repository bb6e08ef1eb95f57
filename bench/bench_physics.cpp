// Physics costs: ray casts and sphere overlaps against a city of about 2,000 static boxes,
// through our layer and through raw Bullet on the same world (the *Ratio benchmarks time both
// in one loop and report ours / raw), and one step with 200 dynamic bodies.
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"
#include "platform/reflect/Registry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace sky;

struct City {
    std::unique_ptr<World> world;
    PhysicsWorld* physics = nullptr;
    std::vector<std::pair<Vector3, Vector3>> rays;  // origin, unit direction
    std::vector<Vector3> spheres;
    static constexpr float kRayLength = 150;
    static constexpr float kRadius = 3;

    City() {
        RegisterPhysicsModule(Registry::Get());
        WorldOptions o;
        o.echoConsole = false;
        world = std::make_unique<World>(o);
        physics = &world->System<PhysicsWorld>();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> height(4, 60), unit(-1, 1), spot(-450, 450);
        // A 45 x 45 grid of buildings, 20 m apart, 12 m wide, on a ground slab.
        auto& ground = world->CreateGameObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});
        for (int x = 0; x < 45; ++x)
            for (int z = 0; z < 45; ++z) {
                float h = height(rng);
                auto& b = world->CreateGameObject("Building");
                b.transform().SetPosition({(x - 22) * 20.0f, h * 0.5f, (z - 22) * 20.0f});
                b.AddComponent<BoxCollider>()->SetSize({12, h, 12});
            }
        for (int i = 0; i < 4096; ++i) {
            Vector3 dir = Vec::Normalized({unit(rng), unit(rng) * 0.3f, unit(rng)});
            if (glm::length2(dir) == 0) dir = Vec3::Forward;
            rays.emplace_back(Vector3(spot(rng), 1.7f + (unit(rng) + 1) * 20, spot(rng)), dir);
            spheres.emplace_back(spot(rng), (unit(rng) + 1) * 10, spot(rng));
        }
        physics->SyncTransforms();
    }
    btDiscreteDynamicsWorld& bullet() { return *physics->impl().dynamics; }
};

// Built once and never destroyed: the engine's per-thread world stack is gone by the time
// static objects die at exit.
City& TheCity() {
    static City* city = new City;
    return *city;
}

int OurRays(City& c, size_t from, size_t n) {
    int hits = 0;
    RaycastHit hit;
    for (size_t i = 0; i < n; ++i) {
        const auto& r = c.rays[(from + i) % c.rays.size()];
        hits += c.physics->Raycast(r.first, r.second, hit, City::kRayLength);
    }
    return hits;
}

int RawRays(City& c, size_t from, size_t n) {
    int hits = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& r = c.rays[(from + i) % c.rays.size()];
        btVector3 a = detail::ToBt(r.first), b = detail::ToBt(r.first + r.second * City::kRayLength);
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        c.bullet().rayTest(a, b, cb);
        hits += cb.hasHit();
    }
    return hits;
}

int OurOverlaps(City& c, size_t from, size_t n) {
    int found = 0;
    for (size_t i = 0; i < n; ++i)
        found += static_cast<int>(c.physics->OverlapSphere(c.spheres[(from + i) % c.spheres.size()], City::kRadius).size());
    return found;
}

struct RawCollect final : btCollisionWorld::ContactResultCallback {
    std::vector<const btCollisionObject*> found;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int,
                             int) override {
        if (cp.getDistance() <= 0) found.push_back(w1->getCollisionObject() == self ? w0->getCollisionObject() : w1->getCollisionObject());
        return 0;
    }
    const btCollisionObject* self = nullptr;
};

int RawOverlaps(City& c, size_t from, size_t n) {
    static btSphereShape sphere(City::kRadius);
    static btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    int found = 0;
    for (size_t i = 0; i < n; ++i) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::ToBt(c.spheres[(from + i) % c.spheres.size()])));
        RawCollect cb;
        cb.self = &probe;
        c.bullet().contactTest(&probe, cb);
        found += static_cast<int>(cb.found.size());
    }
    return found;
}

template <int (*Fn)(City&, size_t, size_t)> void Queries(benchmark::State& state) {
    City& c = TheCity();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Fn(c, i, 64));
        i += 64;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}

// Interleaves batches of ours and raw on the same queries, alternating which goes first, so
// both see the same caches; reports ours / raw.
template <int (*Ours)(City&, size_t, size_t), int (*Raw)(City&, size_t, size_t)> void Ratio(benchmark::State& state) {
    City& c = TheCity();
    using Clock = std::chrono::steady_clock;
    double ours = 0, raw = 0;
    size_t i = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        // Whichever runs second finds the batch's part of the world in cache: alternate.
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(oursFirst ? Ours(c, i, 64) : Raw(c, i, 64));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(oursFirst ? Raw(c, i, 64) : Ours(c, i, 64));
        auto t2 = Clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        ours += oursFirst ? first : second;
        raw += oursFirst ? second : first;
        oursFirst = !oursFirst;
        i += 64;
    }
    state.counters["ours_per_s"] = static_cast<double>(state.iterations()) * 64 / ours;
    state.counters["raw_per_s"] = static_cast<double>(state.iterations()) * 64 / raw;
    state.counters["ratio"] = ours / raw;
    // Both paths must give the same answer over the whole query set.
    state.counters["same_answer"] = Ours(c, 0, c.rays.size()) == Raw(c, 0, c.rays.size());
}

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

BENCHMARK(SyncPerFrame)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactDispatch)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(Queries<OurRays>)->Name("Raycast/ours");
BENCHMARK(Queries<RawRays>)->Name("Raycast/bullet");
BENCHMARK(Ratio<OurRays, RawRays>)->Name("RaycastRatio");
// The harness itself: raw against raw must read 1.00.
BENCHMARK(Ratio<RawRays, RawRays>)->Name("RaycastRatio/raw_vs_raw");
BENCHMARK(Queries<OurOverlaps>)->Name("OverlapSphere/ours");
BENCHMARK(Queries<RawOverlaps>)->Name("OverlapSphere/bullet");
BENCHMARK(Ratio<OurOverlaps, RawOverlaps>)->Name("OverlapSphereRatio");
BENCHMARK(StepWith200Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
