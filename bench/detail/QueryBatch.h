#pragma once
// One batch of ray casts and sphere overlaps run through our physics layer and through raw
// Bullet on the same world, and the benchmark that times the two in one loop (ours / raw).
// Shared by the benchmarks that compare query costs against Bullet.
#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <utility>
#include <vector>

namespace sky::bench {

struct QueryBatch {
    PhysicsWorld* physics = nullptr;
    std::vector<std::pair<Vector3, Vector3>> rays;  // origin, unit direction
    std::vector<Vector3> spheres;
    static constexpr float kRayLength = 150;  // metres
    static constexpr float kRadius = 3;       // metres

    // 4,096 rays from street and roof height in every direction, and as many sphere centres,
    // over the square [-extent, extent] (metres).
    void Scatter(std::mt19937& rng, float extent) {
        std::uniform_real_distribution<float> unit(-1, 1), spot(-extent, extent);
        for (int i = 0; i < 4096; ++i) {
            Vector3 dir = Vec::Normalized({unit(rng), unit(rng) * 0.3f, unit(rng)});
            if (glm::length2(dir) == 0) dir = Vec3::Forward;
            rays.emplace_back(Vector3(spot(rng), 1.7f + (unit(rng) + 1) * 20, spot(rng)), dir);
            spheres.emplace_back(spot(rng), (unit(rng) + 1) * 10, spot(rng));
        }
    }
    btDiscreteDynamicsWorld& bullet() const { return *physics->impl().dynamics; }
};

// Each runs `n` queries of the batch from index `from` (wrapping) and returns hits or finds.
inline int OurRays(QueryBatch& q, size_t from, size_t n) {
    int hits = 0;
    RaycastHit hit;
    for (size_t i = 0; i < n; ++i) {
        const auto& r = q.rays[(from + i) % q.rays.size()];
        hits += q.physics->Raycast(r.first, r.second, hit, QueryBatch::kRayLength);
    }
    return hits;
}

// Bullet's closest-hit ray asked the question ours answers by default: every layer but
// "Ignore Raycast", triggers as queriesHitTriggers says, back faces of meshes skipped. The
// filter is what a Bullet user writes: a broadphase test of the object's filter bits (where
// our layer keeps an object's layer and whether it is a trigger).
struct FilteredClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    LayerMask layers;
    bool triggers;
    FilteredClosestRay(const btVector3& a, const btVector3& b, LayerMask l, bool t)
        : ClosestRayResultCallback(a, b), layers(l), triggers(t) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const int bits = detail::QueryBitsOf(proxy);
        if (!(bits & detail::kQueryable)) return false;
        return layers.Contains(bits & detail::kQueryLayerBits) && (triggers || !(bits & detail::kQueryTrigger));
    }
};

inline int RawRays(QueryBatch& q, size_t from, size_t n) {
    int hits = 0;
    const LayerMask layers = LayerMask::DefaultRaycastLayers();
    const bool triggers = q.physics->queriesHitTriggers;
    for (size_t i = 0; i < n; ++i) {
        const auto& r = q.rays[(from + i) % q.rays.size()];
        btVector3 a = detail::ToBt(r.first), b = detail::ToBt(r.first + r.second * QueryBatch::kRayLength);
        FilteredClosestRay cb(a, b, layers, triggers);
        q.bullet().rayTest(a, b, cb);
        hits += cb.hasHit();
    }
    return hits;
}

inline int OurOverlaps(QueryBatch& q, size_t from, size_t n) {
    int found = 0;
    for (size_t i = 0; i < n; ++i)
        found += static_cast<int>(q.physics->OverlapSphere(q.spheres[(from + i) % q.spheres.size()], QueryBatch::kRadius).size());
    return found;
}

// Bullet's own overlap: full contact generation, counting the touching objects (each once,
// however many contact points it gives).
inline int RawOverlaps(QueryBatch& q, size_t from, size_t n) {
    struct Count final : btCollisionWorld::ContactResultCallback {
        int found = 0;
        const btCollisionObject* last = nullptr;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper* other, int, int) override {
            if (cp.getDistance() <= 0 && other->getCollisionObject() != last) {
                last = other->getCollisionObject();
                ++found;
            }
            return 0;
        }
    };
    static btSphereShape sphere(QueryBatch::kRadius);
    static btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    int found = 0;
    for (size_t i = 0; i < n; ++i) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::ToBt(q.spheres[(from + i) % q.spheres.size()])));
        Count cb;
        q.bullet().contactTest(&probe, cb);
        found += cb.found;
    }
    return found;
}

using QueryFn = int (*)(QueryBatch&, size_t, size_t);

// Runs one path over batches of 64 queries.
template <QueryBatch& (*Batch)(), QueryFn Fn> void RunQueries(benchmark::State& state) {
    QueryBatch& q = Batch();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Fn(q, i, 64));
        i += 64;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}

// Interleaves batches of ours and raw on the same queries, alternating which goes first
// (whichever runs second finds the batch's part of the world in cache), so both see the same
// caches; reports ours / raw and whether both give the same answer over the whole batch.
template <QueryBatch& (*Batch)(), QueryFn Ours, QueryFn Raw> void QueryRatio(benchmark::State& state) {
    QueryBatch& q = Batch();
    using Clock = std::chrono::steady_clock;
    double ours = 0, raw = 0;
    size_t i = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(oursFirst ? Ours(q, i, 64) : Raw(q, i, 64));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(oursFirst ? Raw(q, i, 64) : Ours(q, i, 64));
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
    // Hits (rays) or objects found (overlaps) over the whole batch, by each path.
    const int oursFound = Ours(q, 0, q.rays.size()), rawFound = Raw(q, 0, q.rays.size());
    state.counters["same_answer"] = oursFound == rawFound;
    state.counters["ours_found"] = oursFound;
    state.counters["raw_found"] = rawFound;
}

}  // namespace sky::bench
