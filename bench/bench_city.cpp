// Costs of the city district (content/city/Downtown.json):
// - LoadGamePlay: a fresh headless game loading GamePlay (the city, the Controller scene and the
//   hero) until it plays, with the nav mesh from a warm cache.
// - NavBakeCold/threads: the city's nav mesh baked from scratch on 15 threads and on one.
// - GameplayFrame: one headless frame of GamePlay with the hero and at least 12 traffic cars.
// - RenderSubmit: building and submitting one frame of the whole city in view, through the null
//   renderer and, when a display is available, through the OpenGL backend (CPU time of the
//   submission; the picture is finished outside the timed part), with the draw calls counted.
// - Ray/OverlapRatio: queries against the city's static colliders through our physics layer and
//   through raw Bullet, alternated in one loop; "ratio" is ours / raw.
#include "app/Modules.h"
#include "game/city/CityBuilder.h"
#include "game/city/CityRenderer.h"
#include "game/city/detail/CityMeshes.h"
#include "game/flow/FlowModule.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/packages/TrafficSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/detail/GlRenderBackend.h"
#include "platform/ui/Button.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

using namespace sky;

const std::filesystem::path& CacheDir() {
    static const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("skyline-bench-navcache-" + std::to_string(::getpid()));
    return dir;
}

WorldOptions Options(bool headless = true) {
    static const bool registered = [] {
        app::RegisterModules(Registry::Get());
        return true;
    }();
    (void)registered;
    WorldOptions o;
    o.contentRoot = SKYLINE_CONTENT_DIR;
    o.headless = headless;
    o.echoConsole = false;
    return o;
}

// Presses the objective's accept button when it shows, so the game runs at full time scale.
void AcceptObjective(World& world) {
    if (GameObject* accept = world.Find("HUD/HudCanvas/ObjectivePanel/Accept"))
        if (auto* b = accept->GetComponent<Button>()) b->Press();
}

// A headless game in GamePlay, played until the hero is live and the city built.
std::unique_ptr<World> LoadGamePlay(bool headless = true) {
    auto world = std::make_unique<World>(Options(headless));
    world->System<NavigationSystem>().SetCacheDirectory(CacheDir());
    world->scenes().LoadSceneNow("GamePlay");
    for (int i = 0; i < 600 && !world->Find("Hero"); ++i) world->Frame(1.0f / 60);
    world->Frame(1.0f / 60);
    return world;
}

void LoadGamePlayCached(benchmark::State& state) {
    LoadGamePlay();  // warms the cache
    for (auto _ : state) {
        auto world = LoadGamePlay();
        const auto& bake = world->System<NavigationSystem>().lastBake();
        if (!bake.cacheLoaded) state.SkipWithError("the nav mesh did not come from the cache");
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}

void NavBakeCold(benchmark::State& state) {
    World world(Options());
    world.System<NavigationSystem>().SetCacheDirectory({});
    GameObject& go = world.CreateGameObject("City");
    go.SetActive(false);
    go.AddComponent<skyline::CityBuilder>()->navMesh = false;
    go.SetActive(true);
    auto& builder = *go.GetComponent<skyline::CityBuilder>();
    NavMeshBuildSettings settings;
    NavMeshGeometry geometry;
    builder.MakeNavMeshInput(settings, geometry);
    auto& nav = world.System<NavigationSystem>();
    nav.SetBakeThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nav.Bake(settings, geometry).polygons);
    state.counters["tiles"] = nav.lastBake().tiles;
    state.counters["polygons"] = nav.lastBake().polygons;
    state.counters["triangles"] = nav.lastBake().triangles;
}

void GameplayFrame(benchmark::State& state) {
    auto world = LoadGamePlay();
    AcceptObjective(*world);
    auto* traffic = world->FindObjectOfType<TrafficSystem>();
    for (int i = 0; i < 60 * 60 && traffic && traffic->cars().size() < 12; ++i) world->Frame(1.0f / 60);
    if (!traffic || traffic->cars().size() < 12) state.SkipWithError("fewer than 12 traffic cars");
    for (auto _ : state) world->Frame(1.0f / 60);
    state.counters["trafficCars"] = traffic ? static_cast<double>(traffic->cars().size()) : 0;
}

// A camera high over the south edge looking north: every chunk of the city in view.
void LookOverTheCity(World& world) {
    Camera* cam = nullptr;
    for (Camera* c : world.FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) cam = c;
    if (!cam) return;
    cam->transform().SetPositionAndRotation({0, 140, -380}, Quat::Euler(Vector3(22, 0, 0)));
    cam->farClipPlane = 1000;
}

void RenderCounters(benchmark::State& state, World& world) {
    auto& rs = world.System<RenderSystem>();
    state.counters["drawCalls3D"] = rs.stats().drawCalls;
    state.counters["instances"] = rs.stats().instances;
    state.counters["culled"] = rs.stats().culled;
    if (auto* r = world.FindObjectOfType<skyline::CityRenderer>()) {
        state.counters["cityMeshes"] = static_cast<double>(r->lastDrawn());
        state.counters["cityVertices"] = static_cast<double>(r->visuals()->vertexCount);
    }
}

void RenderSubmitNull(benchmark::State& state) {
    auto world = LoadGamePlay();
    AcceptObjective(*world);
    world->Run(1.0f);
    LookOverTheCity(*world);
    auto& rs = world->System<RenderSystem>();
    for (auto _ : state) rs.Render();
    RenderCounters(state, *world);
}

// The OpenGL backend in a hidden window; the timed part is the CPU side of Render (frame
// building plus the backend's GL calls), the GPU's work is waited for outside it.
void RenderSubmitGl(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench_city", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no OpenGL 3.3 context");
        if (window) SDL_DestroyWindow(window);
        return;
    }
    {
        auto world = LoadGamePlay();
        AcceptObjective(*world);
        world->Run(1.0f);
        LookOverTheCity(*world);
        std::string error;
        auto backend = detail::CreateGlRenderBackend(error);
        if (!backend) {
            state.SkipWithError(error.c_str());
        } else {
            auto& rs = world->System<RenderSystem>();
            rs.SetBackend(std::move(backend));
            rs.Render();  // uploads meshes and textures once
            SDL_GL_SwapWindow(window);
            for (auto _ : state) {
                rs.Render();
                state.PauseTiming();
                SDL_GL_SwapWindow(window);
                state.ResumeTiming();
            }
            RenderCounters(state, *world);
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

// Queries over the city: rays from street and roof height in every direction, spheres of a
// fighter's reach, spread over the district.
struct Queries {
    std::unique_ptr<World> world;
    PhysicsWorld* physics = nullptr;
    std::vector<std::pair<Vector3, Vector3>> rays;
    std::vector<Vector3> spheres;
    static constexpr float kRayLength = 150, kRadius = 3;
    Queries() {
        world = std::make_unique<World>(Options());
        GameObject& go = world->CreateGameObject("City");
        go.SetActive(false);
        go.AddComponent<skyline::CityBuilder>()->navMesh = false;
        go.SetActive(true);
        physics = &world->System<PhysicsWorld>();
        physics->SyncTransforms();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(-1, 1), spot(-280, 280);
        for (int i = 0; i < 4096; ++i) {
            Vector3 dir = Vec::Normalized({unit(rng), unit(rng) * 0.3f, unit(rng)});
            if (glm::length2(dir) == 0) dir = Vec3::Forward;
            rays.emplace_back(Vector3(spot(rng), 1.7f + (unit(rng) + 1) * 20, spot(rng)), dir);
            spheres.emplace_back(spot(rng), (unit(rng) + 1) * 10, spot(rng));
        }
    }
    btDiscreteDynamicsWorld& bullet() { return *physics->impl().dynamics; }
};

Queries& TheQueries() {
    static Queries* q = new Queries;  // kept: the engine's per-thread world stack is gone at exit
    return *q;
}

int OurRays(Queries& q, size_t from, size_t n) {
    int hits = 0;
    RaycastHit hit;
    for (size_t i = 0; i < n; ++i) {
        const auto& r = q.rays[(from + i) % q.rays.size()];
        hits += q.physics->Raycast(r.first, r.second, hit, Queries::kRayLength);
    }
    return hits;
}

int RawRays(Queries& q, size_t from, size_t n) {
    int hits = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& r = q.rays[(from + i) % q.rays.size()];
        btVector3 a = detail::ToBt(r.first), b = detail::ToBt(r.first + r.second * Queries::kRayLength);
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        q.bullet().rayTest(a, b, cb);
        hits += cb.hasHit();
    }
    return hits;
}

int OurOverlaps(Queries& q, size_t from, size_t n) {
    int found = 0;
    for (size_t i = 0; i < n; ++i)
        found += static_cast<int>(q.physics->OverlapSphere(q.spheres[(from + i) % q.spheres.size()], Queries::kRadius).size());
    return found;
}

struct RawCollect final : btCollisionWorld::ContactResultCallback {
    int found = 0;
    const btCollisionObject* self = nullptr;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                             int) override {
        if (cp.getDistance() <= 0) ++found;
        return 0;
    }
};

int RawOverlaps(Queries& q, size_t from, size_t n) {
    static btSphereShape sphere(Queries::kRadius);
    static btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    int found = 0;
    for (size_t i = 0; i < n; ++i) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::ToBt(q.spheres[(from + i) % q.spheres.size()])));
        RawCollect cb;
        cb.self = &probe;
        q.bullet().contactTest(&probe, cb);
        found += cb.found;
    }
    return found;
}

// Interleaves batches of ours and raw so both see the same caches; reports ours / raw.
template <int (*Ours)(Queries&, size_t, size_t), int (*Raw)(Queries&, size_t, size_t)> void Ratio(benchmark::State& state) {
    Queries& q = TheQueries();
    using Clock = std::chrono::steady_clock;
    double ours = 0, raw = 0;
    size_t i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(Ours(q, i, 64));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(Raw(q, i, 64));
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        raw += std::chrono::duration<double>(t2 - t1).count();
        i += 64;
    }
    state.counters["ours_per_s"] = static_cast<double>(state.iterations()) * 64 / ours;
    state.counters["raw_per_s"] = static_cast<double>(state.iterations()) * 64 / raw;
    state.counters["ratio"] = ours / raw;
}

BENCHMARK(LoadGamePlayCached)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NavBakeCold)->Arg(15)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GameplayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderSubmitNull)->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderSubmitGl)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ratio<OurRays, RawRays>)->Name("RaycastRatio");
BENCHMARK(Ratio<OurOverlaps, RawOverlaps>)->Name("OverlapSphereRatio");

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(CacheDir(), ec);
    return 0;
}
