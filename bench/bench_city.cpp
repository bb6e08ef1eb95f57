// Costs of the city district (content/city/Downtown.json):
// - LoadGamePlay: a fresh headless game loading GamePlay (the city, the Controller scene and the
//   hero) until it plays, with the nav mesh from the shipped content (or a warm cache).
// - NavBakeCold/threads: the city's nav mesh baked from scratch on 15 threads and on one.
// - GameplayFrame: one headless frame of GamePlay with the hero and at least 12 traffic cars.
// - RenderSubmit: building and submitting one frame of the whole city in view, through the null
//   renderer and, when a display is available, through the OpenGL backend (CPU time of the
//   submission; the picture is finished outside the timed part), with the draw calls counted.
// - CarveParkedCar: the car the hero leaves in the street cut into the shipped city's nav mesh
//   (the tiles under it rebuilt, the crowd re-placed), as GamePlay does behind the exit's fade.
// - Ray/OverlapRatio: queries against the city's static colliders through our physics layer and
//   through raw Bullet, alternated in one loop; "ratio" is ours / raw.
#include "bench/detail/PairedTimes.h"
#include "app/Modules.h"
#include "game/city/CityAnchor.h"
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

#include "bench/detail/QueryBatch.h"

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
using namespace sky::bench;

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
        if (!bake.cacheLoaded && !bake.shippedLoaded) state.SkipWithError("the nav mesh did not come from a stored file");
        state.counters["shipped"] = bake.shippedLoaded;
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

// The same headless frame as GameplayFrame, alternated in one loop with one that also submits
// it to the null renderer and draws its UI, as every headless frame did before the submission
// waited for its counters; "ratio" is frame alone / frame with submission.
void GameplayFrameVsSubmitted(benchmark::State& state) {
    auto world = LoadGamePlay();
    AcceptObjective(*world);
    auto* traffic = world->FindObjectOfType<TrafficSystem>();
    for (int i = 0; i < 60 * 60 && traffic && traffic->cars().size() < 12; ++i) world->Frame(1.0f / 60);
    auto& rs = world->System<RenderSystem>();
    using Clock = std::chrono::steady_clock;
    Clock::duration alone{}, submitted{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        world->Frame(1.0f / 60);
        auto t1 = Clock::now();
        world->Frame(1.0f / 60);
        rs.Submit();
        auto t2 = Clock::now();
        alone += t1 - t0;
        submitted += t2 - t1;
    }
    sky::bench::ReportPair(state, "frame", alone, "submitted", submitted);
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
    for (auto _ : state) rs.Submit();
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

void CarveParkedCar(benchmark::State& state) {
    auto world = LoadGamePlay();
    AcceptObjective(*world);
    const auto spot = skyline::FindCityAnchor(*world, "Drive/End");
    Template car;
    car.path = "templates/player/ExitedCar.json";
    GameObject* left = spot ? world->Instantiate(car, spot->position, Quaternion(1, 0, 0, 0)) : nullptr;
    GameObject* body = left ? world->Find("ExitedCar/Model") : nullptr;
    if (!body) {
        state.SkipWithError("no parked car");
        return;
    }
    auto& nav = world->System<NavigationSystem>();
    world->Frame(1.0f / 60);
    for (auto _ : state) {
        body->SetActive(false);
        world->Frame(1.0f / 60);
        body->SetActive(true);
        world->Frame(1.0f / 60);
        state.SetIterationTime(nav.lastCarve().seconds);
    }
    state.counters["tiles"] = nav.lastCarve().tilesBuilt;
    state.counters["agents"] = nav.activeAgentCount();
}

// Queries over the city: rays from street and roof height in every direction, spheres of a
// fighter's reach, spread over the district.
struct CityQueries {
    std::unique_ptr<World> world;
    QueryBatch queries;
    CityQueries() {
        world = std::make_unique<World>(Options());
        GameObject& go = world->CreateGameObject("City");
        go.SetActive(false);
        go.AddComponent<skyline::CityBuilder>()->navMesh = false;
        go.SetActive(true);
        queries.physics = &world->System<PhysicsWorld>();
        queries.physics->SyncTransforms();
        std::mt19937 rng(7);
        queries.Scatter(rng, 280);
    }
};

QueryBatch& TheQueries() {
    static CityQueries* q = new CityQueries;  // kept: the engine's per-thread world stack is gone at exit
    return q->queries;
}

BENCHMARK(LoadGamePlayCached)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CarveParkedCar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(NavBakeCold)->Arg(15)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GameplayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameplayFrameVsSubmitted)->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderSubmitNull)->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderSubmitGl)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueryRatio<TheQueries, OurRays, RawRays>)->Name("RaycastRatio");
BENCHMARK(QueryRatio<TheQueries, OurOverlaps, RawOverlaps>)->Name("OverlapSphereRatio");

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(CacheDir(), ec);
    return 0;
}
