// Navigation costs: baking a city-sized scene, stepping crowds of agents, planning paths.
#include "bench/detail/PairedTimes.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationModule.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/PlainBake.h"
#include "platform/reflect/Registry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include <time.h>

namespace {

using namespace sky;

// `boxes` buildings of assorted sizes on a ground plane at the density of the 2,000-box,
// 300 m x 300 m benchmark city.
NavMeshGeometry MakeCity(int boxes) {
    NavMeshGeometry g;
    const float half = 150.0f * std::sqrt(static_cast<float>(boxes) / 2000.0f);
    g.AddBox({0, -0.5f, 0}, {half, 0.5f, half});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-half + 5, half - 5), size(1.0f, 3.5f), height(2, 30), turn(0, 90);
    for (int i = 0; i < boxes; ++i) {
        const float h = height(rng);
        g.AddBox({pos(rng), h * 0.5f, pos(rng)}, {size(rng), h * 0.5f, size(rng)}, Quat::Euler(0, turn(rng), 0));
    }
    return g;
}

const NavMeshGeometry& City() {
    static const NavMeshGeometry city = MakeCity(2000);
    return city;
}

WorldOptions Quiet() {
    WorldOptions o;
    o.echoConsole = false;
    return o;
}

void BM_BakeCity(benchmark::State& state) {
    World world(Quiet());
    auto& nav = world.System<NavigationSystem>();
    nav.SetCacheDirectory({});
    NavMeshBakeReport r;
    for (auto _ : state) r = nav.Bake({}, City());
    state.counters["tiles"] = r.tiles;
    state.counters["polygons"] = r.polygons;
    state.counters["threads"] = static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(BM_BakeCity)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same bake on one thread: what a player's machine busy with the game, or a 2-core CI
// runner, sees. Each iteration bakes the city twice, through the bake's shortcuts and through
// the plain pipeline that rasterises every triangle (the same tiles; the tests check the
// bytes), the two taking turns at going first; the time is the shortcuts' bake, the ratio
// shortcuts over plain.
void BM_BakeCityOneThread(benchmark::State& state) {
    World world(Quiet());
    auto& nav = world.System<NavigationSystem>();
    nav.SetCacheDirectory({});
    nav.SetBakeThreads(1);
    const NavMeshGeometry city = state.range(0) == 2000 ? City() : MakeCity(static_cast<int>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration shortcuts{}, plain{};
    NavMeshBakeReport r;
    bool plainFirst = false;
    for (auto _ : state) {
        Clock::duration mine{};
        for (bool p : {plainFirst, !plainFirst}) {
            nav::SetPlainBake(nav, p);
            const auto t0 = Clock::now();
            r = nav.Bake({}, city);
            const auto t = Clock::now() - t0;
            (p ? plain : shortcuts) += t;
            if (!p) mine = t;
        }
        state.SetIterationTime(std::chrono::duration<double>(mine).count());
        plainFirst = !plainFirst;
    }
    sky::bench::ReportPair(state, "shortcuts", shortcuts, "plain", plain);
    state.counters["tiles"] = r.tiles;
    state.counters["polygons"] = r.polygons;
}
BENCHMARK(BM_BakeCityOneThread)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->ArgName("boxes")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

// A cache hit: what a second GamePlay load costs. Thirty hits, so one preemption on a busy
// machine does not decide the mean.
void BM_BakeCityFromCache(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "skyline-bench-navcache";
    std::filesystem::remove_all(dir);
    World world(Quiet());
    auto& nav = world.System<NavigationSystem>();
    nav.SetCacheDirectory(dir);
    nav.Bake({}, City(), "City");
    for (auto _ : state) benchmark::DoNotOptimize(nav.Bake({}, City(), "City").cacheLoaded);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BakeCityFromCache)->Unit(benchmark::kMillisecond)->Iterations(30);

// A World with a city baked once and reused by the agent and path benchmarks.
struct CityWorld {
    explicit CityWorld(const NavMeshGeometry& geometry, float halfSide = 150)
        : world(Quiet()), nav(world.System<NavigationSystem>()), half(halfSide) {
        nav.SetCacheDirectory({});
        nav.Bake({}, geometry);
    }
    Vector3 RandomPoint(std::mt19937& rng) {
        std::uniform_real_distribution<float> d(-half + 10, half - 10);
        for (;;)
            if (auto hit = nav.SamplePosition({d(rng), 0, d(rng)}, 2, NavMesh::AllAreas)) return hit->position;
    }
    World world;
    NavigationSystem& nav;
    float half;  // half the city's side, m
};

CityWorld& SharedCity() {
    static CityWorld city(City());
    return city;
}

// Buildings per walker in the cities of BM_CityWalkersSameDensity: 100 walkers in the shared
// 2,000-box city.
constexpr int kBoxesPerWalker = 20;

// The city for `walkers` at the shared city's density of 100 walkers (its side grows with the
// count); the 100-walker one is the shared city itself. Baked on first use and kept.
CityWorld& CityAtWalkerDensity(int walkers) {
    const int boxes = walkers * kBoxesPerWalker;
    if (boxes == 2000) return SharedCity();
    static std::map<int, std::unique_ptr<CityWorld>> cities;
    auto& city = cities[boxes];
    if (!city) city = std::make_unique<CityWorld>(MakeCity(boxes), 150.0f * std::sqrt(static_cast<float>(boxes) / 2000.0f));
    return *city;
}

// Kept for comparison with earlier figures; BM_CityWalkers below is the like-for-like measure.
// The sizes here measure different things: the benchmark runs each for about half a second
// of wall time, so 10 agents are timed for minutes of game time on walks re-aimed at random
// points anywhere in the city (long paths, many unreachable), while 1,000 are timed for under
// 2 s, nearly all still waiting for their first full path.
void BM_AgentUpdate(benchmark::State& state) {
    RegisterNavigationModule(Registry::Get());
    CityWorld& city = SharedCity();
    std::mt19937 rng(11);
    std::vector<GameObject*> objects;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& go = city.world.CreateGameObject("Agent");
        go.transform().SetPosition(city.RandomPoint(rng));
        auto* a = go.AddComponent<NavMeshAgent>();
        // Walks of 10 to 40 m, like patrols and chases.
        a->SetDestination(go.transform().position() + Vector3(20, 0, 20));
        objects.push_back(&go);
        agents.push_back(a);
    }
    for (int i = 0; i < 30; ++i) city.nav.AnimationStep(1.0f / 60);  // plan everyone's first path
    using Clock = std::chrono::steady_clock;
    double stepping = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        city.nav.AnimationStep(1.0f / 60);
        stepping += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && a->remainingDistance() < 0.5f) a->SetDestination(city.RandomPoint(rng));
        state.ResumeTiming();
    }
    state.counters["agents"] = static_cast<double>(city.nav.activeAgentCount());
    state.counters["us_per_agent"] = stepping / static_cast<double>(state.iterations()) / static_cast<double>(state.range(0)) * 1e6;
    for (GameObject* go : objects) city.world.DestroyImmediate(*go);
}
BENCHMARK(BM_AgentUpdate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// CPU time of this thread: on a machine shared with other work, time the thread waited for
// a core is not time the crowd cost.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A reachable point 10 to 40 m along the mesh from `from`: the first of a few tries whose path
// is complete (the benchmark city's blocks wall off many pockets); `from` when none is.
Vector3 WalkTarget(CityWorld& city, std::mt19937& rng, const Vector3& from) {
    std::uniform_real_distribution<float> turn(0, 6.2831853f), length(10, 40);
    NavMeshPath path;
    for (int i = 0; i < 16; ++i) {
        const float a = turn(rng), l = length(rng);
        const auto hit = city.nav.SamplePosition(from + Vector3(std::cos(a) * l, 0, std::sin(a) * l), 2, NavMesh::AllAreas);
        if (hit && city.nav.CalculatePath(from, hit->position, NavMesh::AllAreas, path) &&
            path.status == NavMeshPathStatus::PathComplete && path.Length() <= 60)
            return hit->position;
    }
    return from;
}

// People walking the city: each agent walks to a reachable point 10 to 40 m away and, on
// arrival, sets off to the next. Every size runs the same stretch of game time (2 s to plan
// and set off, then 600 timed steps of 1/60 s), so the sizes compare like for like, and every
// walk can be finished, so no agent spends the run re-planning toward a walled-off point.
// Kind 0: fighters (the default agent, as the enemies are). Kind 1: passers-by, walking pace
// and low-quality avoidance.
void RunCityWalkers(benchmark::State& state, CityWorld& city) {
    const bool passersBy = state.range(1) == 1;
    RegisterNavigationModule(Registry::Get());
    std::mt19937 rng(11);
    std::vector<GameObject*> objects;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        Vector3 start, goal;
        do {
            start = city.RandomPoint(rng);
            goal = WalkTarget(city, rng, start);
        } while (goal == start);
        GameObject& go = city.world.CreateGameObject("Walker");
        go.transform().SetPosition(start);
        auto* a = go.AddComponent<NavMeshAgent>();
        if (passersBy) {
            a->speed = 1.4f;
            a->obstacleAvoidanceType = ObstacleAvoidanceType::LowQualityObstacleAvoidance;
        }
        a->SetDestination(goal);
        objects.push_back(&go);
        agents.push_back(a);
    }
    const auto nextWalks = [&] {
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && a->remainingDistance() < 0.5f)
                a->SetDestination(WalkTarget(city, rng, a->transform().position()));
    };
    for (int i = 0; i < 120; ++i) {
        city.nav.AnimationStep(1.0f / 60);
        nextWalks();
    }
    double stepping = 0;
    int pending = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        city.nav.AnimationStep(1.0f / 60);
        stepping += ThreadSeconds() - t0;
        state.PauseTiming();
        for (NavMeshAgent* a : agents) pending += a->pathPending();
        nextWalks();
        state.ResumeTiming();
    }
    const double agentSteps = static_cast<double>(state.iterations()) * static_cast<double>(state.range(0));
    state.counters["us_per_agent"] = stepping / agentSteps * 1e6;
    // Share of agent steps spent waiting for a path (the crowd plans a few per step).
    state.counters["pending"] = pending / agentSteps;
    for (GameObject* go : objects) city.world.DestroyImmediate(*go);
}
void BM_CityWalkers(benchmark::State& state) { RunCityWalkers(state, SharedCity()); }
BENCHMARK(BM_CityWalkers)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->ArgNames({"agents", "kind"})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// The same walks with the city growing with the count, so every size meets as many neighbours
// as 100 walkers do in the shared city (BM_CityWalkers crowds ten times as many into it at
// 1,000): what is left of the growth is the size of the crowd and of the mesh it walks, not
// the avoidance work of a denser crowd. The first run of a size bakes its city (20,000 boxes
// for 1,000 walkers), untimed.
void BM_CityWalkersSameDensity(benchmark::State& state) {
    RunCityWalkers(state, CityAtWalkerDensity(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CityWalkersSameDensity)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->ArgNames({"agents", "kind"})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

void BM_PathQuery(benchmark::State& state) {
    CityWorld& city = SharedCity();
    std::mt19937 rng(5);
    std::vector<std::pair<Vector3, Vector3>> pairs;
    for (int i = 0; i < 256; ++i) {
        const Vector3 a = city.RandomPoint(rng);
        // Queries the game asks: to points 20 to 60 m away.
        std::uniform_real_distribution<float> d(-40, 40);
        pairs.emplace_back(a, a + Vector3(d(rng), 0, d(rng)));
    }
    NavMeshPath path;
    size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(city.nav.CalculatePath(from, to, NavMesh::AllAreas, path));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
