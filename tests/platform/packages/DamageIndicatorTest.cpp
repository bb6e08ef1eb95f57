#include "platform/packages/DamageIndicator.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/PackagesModule.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct IndicatorFixture : ::testing::Test {
    World world{[] { RegisterPackagesModule(Registry::Get()); return WorldOptions{}; }()};
    Transform* player = nullptr;
    DamageIndicator* hud = nullptr;
    void SetUp() override {
        player = &world.CreateGameObject("Player").transform();
        hud = world.CreateGameObject("Indicator").AddComponent<DamageIndicator>();
        hud->player.Reset(player);
    }
    Transform& Source(Vector3 p) {
        Transform& t = world.CreateGameObject("Enemy").transform();
        t.SetPosition(p);
        return t;
    }
};

TEST_F(IndicatorFixture, PointsTowardsEachSourceRelativeToTheHeading) {
    struct Case { Vector3 at; float angle; };
    const Case cases[] = {{{0, 0, 5}, 0}, {{5, 3, 0}, 90}, {{-5, 0, 0}, -90}, {{0, 0, -5}, 180}, {{5, 0, 5}, 45}};
    for (const auto& c : cases) DamageIndicator::Register(world, Source(c.at));
    ASSERT_EQ(hud->indicators().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(hud->AngleOf(hud->indicators()[i]), cases[i].angle)), 0, 1e-3) << i;
    // Turning the player to face +X moves the arrow of the source on the right to the front.
    player->SetRotation(Quat::Euler(0, 90, 0));
    EXPECT_NEAR(hud->AngleOf(hud->indicators()[1]), 0, 1e-3);
}

TEST_F(IndicatorFixture, FadesOverTwoRealSecondsAndRefreshesOnRepeatHits) {
    Transform& a = Source({0, 0, 5});
    hud->Add(a);
    world.time.timeScale = 0.0001f;  // a held game still fades the arrow
    world.Run(1.0f);
    ASSERT_EQ(hud->indicators().size(), 1u);
    EXPECT_NEAR(hud->AlphaOf(hud->indicators()[0]), 0.5f, 0.05f);
    hud->Add(a);  // hit again: one arrow, full again
    ASSERT_EQ(hud->indicators().size(), 1u);
    EXPECT_FLOAT_EQ(hud->AlphaOf(hud->indicators()[0]), 1.0f);
    world.Run(2.1f);
    EXPECT_TRUE(hud->indicators().empty());
}

TEST_F(IndicatorFixture, ADestroyedSourceKeepsItsLastPosition) {
    Transform& a = Source({5, 0, 0});
    hud->Add(a);
    world.Frame(1.0f / 60);
    world.DestroyImmediate(a.gameObject());
    world.Frame(1.0f / 60);
    ASSERT_EQ(hud->indicators().size(), 1u);
    EXPECT_NEAR(hud->AngleOf(hud->indicators()[0]), 90, 1e-3);
}

}  // namespace
}  // namespace sky
