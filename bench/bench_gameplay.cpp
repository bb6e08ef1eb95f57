// A gameplay frame: the hero in the test district with enemies around it (two punching enemies
// for every gunman, the templates a level places) and 8 traffic cars, all awake and fighting
// (enemies see, chase, punch and shoot; bullets fly), measured per frame headless. Arguments:
// the number of enemies. Targets: 30 enemies <= 0.6 ms per frame; 100 enemies <= 2 ms, growing
// linearly with the count.
#include "app/Modules.h"
#include "game/enemies/EnemyRoster.h"
#include "game/player/PlayerHealthManager.h"
#include "game/player/PlayerManager.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/reflect/Registry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace sky;

WorldOptions Options() {
    static const bool registered = [] {
        app::RegisterModules(Registry::Get());
        return true;
    }();
    (void)registered;
    WorldOptions o;
    o.contentRoot = SKYLINE_CONTENT_DIR;
    return o;
}

struct Fight {
    World world{Options()};

    explicit Fight(int enemies) {
        world.scenes().LoadSceneNow("TestDistrict");
        // The loader adds the hero rig; the rig is switched on a moment later.
        world.Run(1.0f);
        GameObject& nav = world.CreateGameObject("NavMesh");
        auto* surface = nav.AddComponent<NavMeshSurface>();
        surface->agentRadius = 0.4f;
        surface->layerMask = 1;
        surface->useCache = false;
        surface->BuildNavMesh();

        // An immortal hero, so the fight goes on for as long as the benchmark runs.
        auto* manager = skyline::PlayerManager::Instance();
        Transform& hero = *manager->CurrentPlayer;
        hero.gameObject().GetComponent<skyline::PlayerHealthManager>()->m_IsDodging = true;
        const Vector3 at = hero.position();
        for (int i = 0; i < enemies; ++i) {
            // Rings around the hero, 4 to 14 m away, facing it.
            const float angle = static_cast<float>(i) * 2.399963f;  // golden angle
            const float radius = 4 + 10 * std::sqrt(static_cast<float>(i + 1) / static_cast<float>(enemies));
            const Vector3 p = at + Vector3(std::cos(angle) * radius, 0, std::sin(angle) * radius);
            const bool gunman = i % 3 == 2;
            const Template t{gunman ? "templates/enemies/Gunman.json" : "templates/enemies/PunchingEnemy.json"};
            const Quaternion facing = gunman ? Quat::Identity() : Quat::LookRotation(at - p, Vec3::Up);
            world.Instantiate(t, p, facing);
        }
        for (int i = 0; i < 8; ++i)
            world.Instantiate(Template{"templates/player/TrafficCar.json"}, Vector3(-40.0f + 10.0f * i, 0.2f, -12), Quat::Identity());
        // Everyone awake and engaged before timing starts.
        world.Run(3.0f);
    }
};

void BM_GameplayFrame(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    Fight fight(enemies);
    for (auto _ : state) fight.world.Frame(1.0f / 60.0f);
    state.counters["enemies"] = static_cast<double>(fight.world.System<skyline::EnemyRoster>().controllers().size() +
                                                    fight.world.System<skyline::EnemyRoster>().gunmen().size());
    state.counters["s_per_enemy"] =
        benchmark::Counter(static_cast<double>(enemies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameplayFrame)->Arg(0)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
