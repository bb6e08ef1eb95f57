/*
 * Drives a ParticleSystem by hand with Simulate, so emission, lifetime and play state can be
 * checked at exact times. Each test starts from the quiet system made by SetUp and turns on just
 * the emission it needs.
 */
#include "platform/render/ParticleSystem.h"

#include "TestWorld.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/QualitySettings.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct ParticleFixture : ::testing::Test {
    test::RenderWorld w;
    ParticleSystem* ps = nullptr;
    void SetUp() override {
        ps = w.Object("Fx").AddComponent<ParticleSystem>();
        ps->emissionRate = 0;
        ps->startLifetime = 1;
        // The system starts playing on awake, so it is stopped and emptied here to start each test
        // from zero particles.
        ps->StopAndClear();
    }
};

TEST_F(ParticleFixture, AddsItsRendererAndPlaysOnAwake) {
    EXPECT_NE(ps->GetComponent<ParticleSystemRenderer>(), nullptr);
    auto* other = w.Object("Other").AddComponent<ParticleSystem>();
    EXPECT_TRUE(other->isPlaying());
}

TEST_F(ParticleFixture, EmitsAtItsRateAndBurstsOncePerCycle) {
    ps->emissionRate = 10;
    ps->duration = 1;
    ps->bursts = {{0, 5}, {0.5f, 3}};
    ps->startLifetime = 10;
    ps->Play();
    for (int i = 0; i < 4; ++i) ps->Simulate(0.25f);  // one cycle
    // One second at 10 per second gives 10, plus bursts of 5 and 3. The lifetime of 10 seconds
    // keeps any from dying during the count.
    EXPECT_EQ(ps->particleCount(), 10 + 5 + 3);
    for (int i = 0; i < 2; ++i) ps->Simulate(0.25f);  // half of the next cycle
    // Half a cycle more adds 5 by rate and both bursts again, since the one at 0.5 falls due just
    // as the last step ends: 31 in all.
    EXPECT_EQ(ps->particleCount(), 18 + 5 + 5 + 3);
}

TEST_F(ParticleFixture, ParticlesDieAfterTheirLifetimeAndFallWithGravity) {
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->Emit(4);
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 4);
    EXPECT_LT(ps->particles()[0].position.y, -1.0f);
    // The total age is now 1.1 seconds, past the lifetime of 1.
    ps->Simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleFixture, StopEndsEmissionButLetsParticlesFinish) {
    ps->emissionRate = 100;
    ps->Play();
    ps->Simulate(0.1f);
    int alive = ps->particleCount();
    ASSERT_GT(alive, 0);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    // Stopped means that no particles are left either, so between Stop and the last death both
    // queries are false.
    EXPECT_FALSE(ps->isStopped());
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), alive);
    ps->Simulate(1.0f);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleFixture, NonLoopingSystemStopsPlayingWhenItsLastParticleDies) {
    ps->loop = false;
    ps->duration = 0.5f;
    ps->bursts = {{0, 2}};
    ps->Play();
    ps->Simulate(0.6f);
    // Emission ended at 0.5, but the burst particles live until about 1 second and keep the system
    // playing.
    EXPECT_TRUE(ps->isPlaying());
    ps->Simulate(1.0f);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleFixture, LowQualityHalvesEmission) {
    w.world.System<QualitySettings>().SetQualityLevel(0);
    ps->bursts = {{0, 10}};
    ps->Play();
    ps->Simulate(0.01f);
    // The emission rate is 0, so the count is the burst alone: 10 halved to 5.
    EXPECT_EQ(ps->particleCount(), 5);
}

}  // namespace
}  // namespace sky
