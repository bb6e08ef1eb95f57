/*
 * Each test gets a world with walkable ground and a published hero, and then asks for gunmen.
 * SetUp has to come before Make, because it bakes the navigation mesh and hands the hero's
 * transform to PlayerManager. Make assembles a gunman under an inactive container, so its
 * components wake together once all settings and waypoints are in place.
 */
#pragma once
// A baked 80 m floor, a stand-in hero named by a PlayerManager, and gunmen built the way a level
// builds them: a container with AIData holding the enemy (EnemyAI, collider, animator) and its
// waypoint markers.
#include "game/enemies/AIData.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyRadar.h"
#include "game/player/PlayerManager.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"

#include "EnemyFixture.h"

namespace skyline::test {

class FlatFloor final : public sky::NavMeshGeometrySource {
public:
    void Collect(sky::World&, const sky::NavMeshBuildSettings&, sky::NavMeshGeometry& out) override {
        // Centre and half extents: the box spans -40 to 40 in x and z with its top at y 0, the
        // same block as the physical Ground box in SetUp. Keep the two in step.
        out.AddBox({0, -0.5f, 0}, {40, 0.5f, 40});
    }
};

struct GunmanFixture : EnemyFixture {
    sky::GameObject* hero = nullptr;
    PlayerHealthManager* heroHealth = nullptr;

    void SetUp() override {
        auto& nav = world.System<sky::NavigationSystem>();
        nav.SetGeometrySource(std::make_shared<FlatFloor>());
        nav.SetCacheDirectory({});
        nav.Bake({});
        Box("Ground", {0, -0.5f, 0}, {80, 1, 80});
        hero = &Hero({0, 0, 35});
        heroHealth = hero->GetComponent<PlayerHealthManager>();
        world.CreateGameObject("PlayerManager").AddComponent<PlayerManager>()->CurrentPlayer.Reset(&hero->transform());
    }

    struct Gunman {
        AIData* info;
        EnemyAI* ai;
        EnemyRadar* radar() const { return ai->sightObject->GetComponent<EnemyRadar>(); }
    };

    // A gunman at `at` facing +z with `waypoints` markers; `configure` edits the settings
    // before anything wakes.
    template <class F = void (*)(AIData&)>
    Gunman Make(sky::Vector3 at, std::vector<sky::Vector3> waypoints = {}, F configure = [](AIData&) {}) {
        sky::GameObject& container = world.CreateGameObject("Gunman");
        // Activated again only as the last step; without this the enemy could wake before its
        // waypoints and settings exist.
        container.SetActive(false);
        auto* info = container.AddComponent<AIData>();
        sky::GameObject& enemy = world.CreateGameObject("Enemy", &container.transform());
        enemy.transform().SetPosition(at);
        auto* capsule = enemy.AddComponent<sky::CapsuleCollider>();
        // A centre at 0.9 with height 1.8 puts the capsule's bottom at the object's origin, so
        // `at` is where the feet stand.
        capsule->center = {0, 0.9f, 0};
        capsule->height = 1.8f;
        capsule->radius = 0.35f;
        auto* animator = enemy.AddComponent<sky::Animator>();
        animator->controllerAsset.asset = world.assets().Load<sky::RuntimeAnimatorController>("animation/enemies/Gunman.json");
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing
        // controller is recorded and building goes on.
        EXPECT_TRUE(animator->controllerAsset.asset);
        auto* ai = enemy.AddComponent<EnemyAI>();
        for (sky::Vector3 p : waypoints) {
            // Markers are siblings of the enemy, not its children, so they stay put while it
            // walks.
            sky::GameObject& w = world.CreateGameObject("waypoint", &container.transform());
            w.transform().SetPosition(p);
            w.AddComponent<WaypointIdentifier>();
        }
        configure(*info);
        container.SetActive(true);
        return {info, ai};
    }
    float Blend(const Gunman& g) { return g.ai->animator->GetFloat("Blend"); }
};

}  // namespace skyline::test
