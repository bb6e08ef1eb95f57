// The pieces a player sees and a designer uses around a fight: health bars over hurt enemies,
// the debug overlay, the waypoint tool, health drops and the blows' hit reactions.
#include "game/enemies/AIController.h"
#include "game/enemies/EnemyDebugOverlay.h"
#include "game/enemies/EnemyHealthManager.h"
#include "game/enemies/EnemyHealthBars.h"
#include "game/enemies/HealthPickup.h"
#include "game/enemies/WaypointCreator.h"
#include "game/player/Attack.h"

#include "platform/animation/Animator.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Slider.h"

#include "GunmanFixture.h"

namespace skyline::test {
namespace {

using namespace sky;

// Adds a motionless puncher and a tagged camera to the gunman world. Both helpers return
// references to objects that the world owns.
struct CombatFeedbackTest : GunmanFixture {
    // A state-machine enemy standing still at `at`, made from the shipped template.
    AIController& Puncher(Vector3 at) {
        GameObject* g = world.Instantiate(Template{"templates/enemies/PunchingEnemy.json"}, at, Quat::Identity());
        EXPECT_TRUE(g);
        auto* ai = g->GetComponent<AIController>();
        // Turned off before the caller runs a frame, so the puncher has not left the position a
        // test relies on.
        ai->canPatrol = false;
        return *ai;
    }
    Camera& MainCamera(Vector3 at) {
        GameObject& g = world.CreateGameObject("Camera");
        g.SetTag("MainCamera");
        g.transform().SetPosition(at);
        return *g.AddComponent<Camera>();
    }
};

TEST_F(CombatFeedbackTest, HealthBarsShowOverHurtLivingEnemiesInViewForAWhile) {
    // The camera keeps its default rotation and looks along +z, so from z = -10 it has the enemies
    // near z = 0 in front of it and the one at z = -20 behind it.
    MainCamera({0, 1.6f, -10});
    AIController& hurt = Puncher({0, 0, 0});
    AIController& whole = Puncher({3, 0, 0});
    AIController& behind = Puncher({0, 0, -20});
    Gunman gunman = Make({-3, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    auto* gunmanHealth = gunman.ai->gameObject().AddComponent<EnemyHealthManager>();
    auto* bars = world.CreateGameObject("Bars").AddComponent<EnemyHealthBars>();
    Frames(2);
    // The enemies start with 100 health: 40 off leaves the puncher a bar of 0.6, and 75 off leaves
    // the gunman one of 0.25. The enemy behind loses as much as the first, so only its place can
    // deny it a bar.
    hurt.ReceiveDamage(40, {});
    behind.ReceiveDamage(40, {});
    gunmanHealth->TakeDamage(75);
    bars->Refresh(1280, 720);
    ASSERT_EQ(bars->bars().size(), 2u) << "the enemy behind the camera and the unhurt one get none";
    std::vector<float> fractions{bars->bars()[0].fraction, bars->bars()[1].fraction};
    std::sort(fractions.begin(), fractions.end());
    EXPECT_NEAR(fractions[0], 0.25f, 1e-4f);
    EXPECT_NEAR(fractions[1], 0.6f, 1e-4f);
    EXPECT_GT(bars->bars()[0].screen.y, 360) << "above the heads, in the upper half";
    (void)whole;

    Seconds(bars->showSeconds + 0.5f);
    bars->Refresh(1280, 720);
    EXPECT_TRUE(bars->bars().empty()) << "bars fade out when no more health is lost";
    // This blow takes more than the remaining 60 and is itself a fresh loss of health that would
    // bring a bar back, so the empty list now comes from the death and not from the display time.
    hurt.ReceiveDamage(100, {});
    Frames(2);
    bars->Refresh(1280, 720);
    EXPECT_TRUE(bars->bars().empty()) << "a dead enemy has no bar";
}

TEST_F(CombatFeedbackTest, DebugOverlayIsOffUntilItsKeyAndDrawsWhatEachEnemyAsksFor) {
    AIController& puncher = Puncher({0, 0, 10});
    Make({5, 0, 20}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    auto* overlay = world.CreateGameObject("EnemyDebug").AddComponent<EnemyDebugOverlay>();
    Frames(3);
    EXPECT_EQ(overlay->lineCount(), 0);
    auto& input = world.System<InputSystem>();
    // The key is held for one frame and then released, so the overlay gets a single press and
    // switches once.
    input.PressKey(KeyCode::F3, InputSource::Script);
    Frames(1);
    input.ReleaseKey(KeyCode::F3, InputSource::Script);
    Frames(1);
    ASSERT_TRUE(overlay->showing);
    // The puncher: four rings, its cone and its state post; the gunman: at least its hearing
    // ring and its post (sight rays when anything is in its cone).
    EXPECT_GE(overlay->lineCount(), 6 + 2);
    // The gunman's share can vary with its sight rays, so the actual total is kept, and the next
    // check asks for a drop of exactly the puncher's six lines: four rings, one cone and one post.
    const int both = overlay->lineCount();
    puncher.EnableDebug = false;
    Frames(1);
    EXPECT_EQ(overlay->lineCount(), both - 6);
    overlay->Toggle();
    Frames(1);
    EXPECT_EQ(overlay->lineCount(), 0);
    // Passing true takes in inactive children. Without it the switched-off lines would be left out
    // and the loop would have nothing to test.
    for (LineRenderer* line : overlay->GetComponentsInChildren<LineRenderer>(true))
        EXPECT_FALSE(line->gameObject().activeSelf()) << "off means nothing drawn";
}

TEST_F(CombatFeedbackTest, WaypointCreatorAddsAMarkerANewGunmanPatrols) {
    auto* tool = world.CreateGameObject("Tools").AddComponent<WaypointCreator>();
    EXPECT_EQ(tool->CreateNewWaypoint(nullptr), nullptr);
    Gunman g = Make({0, 0, 0}, {{4, 0, 0}});
    GameObject& container = g.ai->transform().parent()->gameObject();
    GameObject* marker = tool->CreateNewWaypoint(&container);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->name(), "waypoint");
    EXPECT_EQ(marker->transform().parent(), &container.transform());
    EXPECT_TRUE(marker->GetComponent<WaypointIdentifier>());
    EXPECT_TRUE(marker->GetComponent<SphereCollider>()->isTrigger);
    // The position is checked in the container's space: at most 5 metres either way on x and z, at
    // a fixed height of 0.25.
    const Vector3 local = marker->transform().localPosition();
    EXPECT_LE(std::fabs(local.x), 5);
    EXPECT_LE(std::fabs(local.z), 5);
    EXPECT_FLOAT_EQ(local.y, 0.25f);
    EXPECT_NEAR(marker->GetComponent<MeshRenderer>()->material().color.g, 0.92156863f, 1e-6f);
    // A gunman made now counts both markers as its route.
    Gunman next = Make({10, 0, 0}, {{14, 0, 0}});
    tool->CreateNewWaypoint(&next.ai->transform().parent()->gameObject());
    world.DestroyImmediate(next.ai->transform().parent()->gameObject());
    Gunman rebuilt = Make({0, 0, 0}, {{4, 0, 0}, {4, 0, 4}});
    EXPECT_EQ(rebuilt.ai->waypointCount, 2);
}

TEST_F(CombatFeedbackTest, HealthPackHealsUpToFullOnceAndNotTheDead) {
    // The body now takes part in the simulation, so gravity is switched off to keep it from
    // pulling the hero away from the pack.
    hero->GetComponent<Rigidbody>()->isKinematic = false;
    hero->GetComponent<Rigidbody>()->useGravity = false;
    heroHealth->currentPlayerHealth = 90;
    GameObject* pack = world.Instantiate(Template{"templates/enemies/items/HealthPack.json"}, hero->transform().position(),
                                         Quat::Identity());
    ASSERT_TRUE(pack);
    // The Ref turns false once its object is destroyed, so it can still be tested after the pack
    // is used up, when the raw pointer would dangle.
    Ref<GameObject> packRef(pack);
    Frames(3);
    EXPECT_FLOAT_EQ(heroHealth->currentPlayerHealth, 100) << "capped at startingHealth without a bar";
    EXPECT_FALSE(packRef);

    // Health is below zero and the death flag is set: a pack that healed would move the value off
    // -5, and one that was used up would clear the Ref.
    heroHealth->currentPlayerHealth = -5;
    heroHealth->isDead = true;
    Ref<GameObject> second(world.Instantiate(Template{"templates/enemies/items/HealthPack.json"}, hero->transform().position(),
                                             Quat::Identity()));
    Frames(3);
    EXPECT_FLOAT_EQ(heroHealth->currentPlayerHealth, -5);
    EXPECT_TRUE(second);
}

TEST_F(CombatFeedbackTest, EachBlowPlaysItsOwnReactionOnPunchersAndGunmenKeepTheirController) {
    AIController& puncher = Puncher({0, 0, 0});
    Gunman gunman = Make({5, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    Frames(2);
    EnsureAttackAssets(world);
    for (const char* blow : {"Jab", "Cross", "Hook", "Uppercut"}) {
        auto attack = world.assets().Load<Attack>(std::string("animation/hero/attacks/") + blow + ".json");
        ASSERT_TRUE(attack && attack->EnemyAnimatorOV) << blow;
        // Zero damage plays the reaction without costing health, so four blows in a row cannot
        // kill either enemy and have a death hide the result.
        puncher.ReceiveDamage(0, attack->EnemyAnimatorOV);
        EXPECT_EQ(puncher.m_Animator->controllerAsset.path, attack->EnemyAnimatorOV.path) << blow;
        gunman.ai->ReceiveDamage(0, attack->EnemyAnimatorOV);
        EXPECT_EQ(gunman.ai->animator->controllerAsset.path, "animation/enemies/Gunman.json")
            << "an override of the punchers' controller would replace the gunman's state machine";
        Frames(1);
        EXPECT_EQ(puncher.m_Animator->GetCurrentAnimatorStateInfo(0).name, "Damage") << blow;
    }
    // The gunman's reaction is looked up by tag, since it comes from a state in its own
    // controller.
    EXPECT_EQ(gunman.ai->animator->GetCurrentAnimatorStateInfo(0).tag, "Damage");
}

}  // namespace
}  // namespace skyline::test
