#pragma once
// A world with every module the enemies need, a flat static ground and helpers to place a
// stand-in hero (tagged "Player", with PlayerHealthManager) and plain boxes.
#include "game/player/PlayerHealthManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

namespace skyline::test {

inline sky::WorldOptions EnemyWorldOptions() { return GameWorldOptions(); }

struct EnemyFixture : ::testing::Test {
    sky::World world{EnemyWorldOptions()};

    sky::GameObject& Box(const char* name, sky::Vector3 at, sky::Vector3 size) {
        sky::GameObject& g = world.CreateGameObject(name);
        g.transform().SetPosition(at);
        g.AddComponent<sky::BoxCollider>()->SetSize(size);
        return g;
    }

    // A kinematic capsule tagged "Player" standing at `at`, with the hero's health.
    sky::GameObject& Hero(sky::Vector3 at) {
        sky::GameObject& g = world.CreateGameObject("Hero");
        g.SetTag("Player");
        g.transform().SetPosition(at);
        auto* body = g.AddComponent<sky::Rigidbody>();
        body->isKinematic = true;
        auto* capsule = g.AddComponent<sky::CapsuleCollider>();
        capsule->center = {0, 0.9f, 0};
        capsule->height = 1.8f;
        capsule->radius = 0.3f;
        g.AddComponent<PlayerHealthManager>();
        return g;
    }

    void Frames(int n) { world.Step(n); }
    void Seconds(float s) { world.Run(s); }
};

}  // namespace skyline::test
