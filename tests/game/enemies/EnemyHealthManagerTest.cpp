/*
 * Checks that each enemy's health is its own, that death happens once, and that a hit flashes the
 * damage image. Damage is applied straight to the component and changes health and the death flag
 * at once, while the flash and the mirrored health value are read after a frame has run.
 */
#include "game/enemies/EnemyHealthManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"

#include "EnemyFixture.h"

namespace skyline::test {
namespace {

using namespace sky;

struct EnemyHealthTest : EnemyFixture {
    EnemyHealthManager* Enemy(const char* name, float startingHealth = 100) {
        GameObject& g = world.CreateGameObject(name);
        // The object stays inactive while it is put together, so the component starts up with its
        // audio source present and startingHealth set, and current health begins at that value.
        g.SetActive(false);
        g.AddComponent<AudioSource>();
        auto* h = g.AddComponent<EnemyHealthManager>();
        h->startingHealth = startingHealth;
        g.SetActive(true);
        return h;
    }
};

TEST_F(EnemyHealthTest, EachEnemyKeepsItsOwnHealth) {
    EnemyHealthManager* first = Enemy("First");
    EnemyHealthManager* second = Enemy("Second", 50);
    first->TakeDamage(60);
    second->TakeDamage(40);
    EXPECT_FLOAT_EQ(first->currentEnemyHealth, 40);
    EXPECT_FLOAT_EQ(second->currentEnemyHealth, 10);
    EXPECT_FALSE(first->isDead);
    EXPECT_FALSE(second->isDead);
    first->TakeDamage(40);
    EXPECT_TRUE(first->isDead);
    EXPECT_FALSE(second->isDead);
    first->ResetHealth();
    EXPECT_FLOAT_EQ(first->currentEnemyHealth, 100);
    // The reset changes currentEnemyHealth at once; currentHealth is read only after a frame has
    // passed.
    Frames(1);
    EXPECT_FLOAT_EQ(first->currentHealth, 100);
}

TEST_F(EnemyHealthTest, HitsAfterDeathLowerHealthAndReplayTheDeathClipWithoutDyingAgain) {
    EnemyHealthManager* h = Enemy("Gunman", 10);
    h->deathAudio.asset = AudioClip::Tone("Death", 440, 1);
    h->TakeDamage(4);
    EXPECT_FALSE(h->playerAudio->clip);  // before death the source holds no clip yet
    h->TakeDamage(10);
    ASSERT_TRUE(h->isDead);
    EXPECT_EQ(h->playerAudio->clip.get(), h->deathAudio.get());
    h->playerAudio->Stop();
    h->TakeDamage(5);
    // 10 - 4 - 10 - 5 = -9: health is not clamped at zero, and later hits keep lowering it.
    EXPECT_FLOAT_EQ(h->currentEnemyHealth, -9);
    EXPECT_TRUE(h->playerAudio->isPlaying());
}

TEST_F(EnemyHealthTest, FlashShowsOnTheHitFrameThenFades) {
    EnemyHealthManager* h = Enemy("Gunman");
    GameObject& canvas = world.CreateGameObject("Flash");
    h->damageImage.Reset(canvas.AddComponent<Image>());
    h->damageImage->color = Color::Clear();
    h->TakeDamage(1);
    Frames(1);
    // One frame after the hit the image still has the full flash colour; the fade shows only in
    // later frames.
    EXPECT_EQ(h->damageImage->color, (Color{1, 0, 0, 0.1f}));
    Seconds(2);
    EXPECT_LT(h->damageImage->color.a, 0.001f);
    EXPECT_LT(h->damageImage->color.r, 0.001f);
    // Without an overlay a hit still counts.
    h->damageImage.Reset();
    h->TakeDamage(1);
    Frames(1);
    EXPECT_FALSE(h->damaged);
}

}  // namespace
}  // namespace skyline::test
