// Each game event starts its sound, in the shipped content: the hero's moves in the test
// district, the car's engine, tyres, crash and doors, and the gameplay music in place of the
// menu music with a sting at the end of a level.
#include "../flow/FlowFixture.h"

#include "game/audio/CarSounds.h"
#include "game/audio/GameMusic.h"
#include "game/audio/HeroSounds.h"
#include "game/flow/BGMusic.h"
#include "game/player/PlayerManager.h"
#include "game/player/SwingController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/SwitchToCar.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/packages/OrbitCameraRig.h"
#include "platform/packages/VehicleController.h"
#include "platform/physics/Collision.h"

#include <set>
#include <string>

namespace skyline::test {
namespace {

// Loads shipped scenes and listens to them frame by frame. `hero` stays null until LoadDistrict
// has run, so the tests that load GamePlay do not use it.
class GameSoundsTest : public FlowTest {
protected:
    GameSoundsTest() : FlowTest(SKYLINE_CONTENT_DIR) {}

    // Runs frames and returns the content paths of every clip that started on any source (a
    // one-shot counts in the frame it starts, a played clip while it plays).
    std::set<std::string> Heard(int frames) {
        std::set<std::string> heard;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            for (const auto& playing : world->System<sky::AudioSystem>().PlayingSources()) {
                // The longest play time at which a one-shot still counts as new: 1.5 frames at
                // pitch 1, 3 frames at pitch 2, where the clip runs twice as fast. At pitch 1 a
                // shot two frames old is past the limit and is not counted again.
                const float firstFrame = 1.5f * kDt * std::max(1.0f, playing.source->pitch);
                for (const auto& shot : playing.source->oneShots())
                    if (shot.clip && shot.time <= firstFrame) heard.insert(shot.clip->path);
                // Unlike a one-shot, a clip begun before this call counts as well, so a looping
                // sound is reported by every call made while it plays.
                if (playing.source->playingClip() && playing.source->clip) heard.insert(playing.source->clip.path);
            }
        }
        return heard;
    }
    // The added half rounds to the nearest frame: a quotient of 59.9999 gives 60 frames, where the
    // bare cast would give 59.
    std::set<std::string> HeardSeconds(float s) { return Heard(static_cast<int>(s / kDt + 0.5f)); }

    void LoadDistrict() {
        ASSERT_NE(world->scenes().LoadSceneNow("TestDistrict"), nullptr);
        RealSeconds(1);
        hero = world->Find("Hero");
        ASSERT_NE(hero, nullptr);
    }
    sky::InputSystem& input() { return world->System<sky::InputSystem>(); }
    void Axis(const char* name, float v) { input().SetAxis(name, v, sky::InputSource::Script); }

    sky::GameObject* hero = nullptr;
};

TEST_F(GameSoundsTest, TheHerosMovesEachStartTheirSound) {
    LoadDistrict();
    Axis("Vertical", 1);
    EXPECT_TRUE(HeardSeconds(1).count("audio/sfx/Footstep.wav")) << "running";
    Axis("Vertical", 0);
    // A one-shot step begun while running does not count here, because Heard takes one-shots only
    // when they are new.
    EXPECT_FALSE(HeardSeconds(1).count("audio/sfx/Footstep.wav")) << "standing still (once the last step faded)";

    input().TapKey(sky::KeyCode::Space);
    // One listening period spans both the take-off and the landing; the set keeps the two sounds
    // apart but not their order.
    auto jump = HeardSeconds(1.5f);
    EXPECT_TRUE(jump.count("audio/sfx/Jump.wav"));
    EXPECT_TRUE(jump.count("audio/sfx/Land.wav"));

    std::set<std::string> dodge;
    // The dodge key is read in the physics step: tap until a frame with a step sees it.
    for (int i = 0; i < 3 && !dodge.count("audio/sfx/Dodge.wav"); ++i) {
        input().TapKey(sky::KeyCode::Y);
        dodge.merge(Heard(2));
    }
    EXPECT_TRUE(dodge.count("audio/sfx/Dodge.wav"));
    RealSeconds(1.5f);

    // A straight move to the zip tower's roof: aim the camera at it and press P.
    auto* camera = world->Find("HeroCamera")->GetComponent<sky::OrbitCameraRig>();
    // The angles fit the place where the moves above leave the hero, so a change to those moves
    // may mean aiming again.
    camera->yaw = -32;
    camera->pitch = -20;
    RealSeconds(0.5f);
    input().TapKey(sky::KeyCode::P);
    auto zip = HeardSeconds(2);
    EXPECT_TRUE(zip.count("audio/sfx/RopeShoot.wav"));
    EXPECT_TRUE(zip.count("audio/sfx/Zip.wav"));
}

TEST_F(GameSoundsTest, AClimbSoundsTheFirstGripAndTheHandholdsOnTheWayUp) {
    LoadDistrict();
    // The climb tower's wall is straight ahead of the spawn point.
    Axis("Vertical", 1);
    EXPECT_FALSE(HeardSeconds(0.8f).count("audio/sfx/ClimbGrip.wav")) << "running on the street";
    int grips = 0;
    bool climbed = false;
    // Listens one frame at a time because Heard returns a set: a single four-second call would
    // report the grip once however often it sounded. `climbed` latches, since the hero may have
    // left the wall by the last frame.
    for (int i = 0; i < static_cast<int>(4 / kDt); ++i) {
        grips += static_cast<int>(Heard(1).count("audio/sfx/ClimbGrip.wav"));
        climbed = climbed || hero->GetComponent<ThirdPersonCharacter>()->m_Climbing;
    }
    // Checked before the count, so that a hero who never got onto the wall is not reported as
    // missing grip sounds.
    ASSERT_TRUE(climbed);
    EXPECT_GE(grips, 3) << "the grip and a few handholds";
}

TEST_F(GameSoundsTest, ReachingAMissionsGoalThatOpensTheNextChimes) {
    struct Case {
        int level;
        const char* goal;
    };
    for (const Case& c : {Case{0, "Missions/Mission0/Contact"}, Case{1, "Missions/Mission1/Goal"}, Case{8, "Missions/Mission8/Checkpoint1"}}) {
        SCOPED_TRACE(c.goal);
        // Has to come before the load, as nothing later in the loop picks the level.
        settings().SetInt("Activity", c.level);
        ASSERT_NE(world->scenes().LoadSceneNow("GamePlay"), nullptr);
        // Waits up to 600 frames for the player and goes on as soon as he is there.
        for (int i = 0; i < 600 && !world->Find("PlayerManager"); ++i) Frames(1);
        RealSeconds(0.5f);
        sky::GameObject* accept = world->Find("HUD/HudCanvas/ObjectivePanel/Accept");
        ASSERT_NE(accept, nullptr);
        accept->GetComponent<sky::Button>()->Press();
        // Silence here shows that the start of the mission does not chime, so the sound expected
        // below can be put down to the goal.
        EXPECT_FALSE(HeardSeconds(1).count("audio/sfx/GoalReached.wav")) << "at the start";
        sky::GameObject* goal = world->Find(c.goal);
        ASSERT_TRUE(goal && goal->activeInHierarchy());
        // Puts the player on the goal directly, so the case does not depend on a walk there.
        world->Find("PlayerManager")->GetComponent<PlayerManager>()->SetPosition(&goal->transform());
        EXPECT_TRUE(HeardSeconds(1).count("audio/sfx/GoalReached.wav"));
    }
}

TEST_F(GameSoundsTest, ARopeSwingStartsTheRopeSound) {
    LoadDistrict();
    auto* swing = hero->GetComponent<SwingController>();
    ASSERT_NE(swing, nullptr);
    // Sets the flag by hand, so the test covers the sound's reaction to it and not the swing
    // itself. The flag stays true through the five frames below, so a sound tied to its value
    // rather than its change would be heard again.
    swing->IsSwinging = true;
    EXPECT_TRUE(Heard(1).count("audio/sfx/RopeShoot.wav"));
    EXPECT_FALSE(Heard(5).count("audio/sfx/RopeShoot.wav")) << "once per swing, not every frame";
}

TEST_F(GameSoundsTest, TheCarSoundsFollowTheDriving) {
    LoadDistrict();
    world->Find("StreetCar/ActionPoint")->GetComponent<SwitchToCar>()->SwitchPlayer();
    auto entering = HeardSeconds(1.5f);
    EXPECT_TRUE(entering.count("audio/sfx/CarDoor.wav"));
    EXPECT_TRUE(entering.count("audio/sfx/CarEngine.wav"));

    sky::GameObject* car = world->Find("Car");
    ASSERT_NE(car, nullptr);
    auto* engine = car->GetComponent<sky::AudioSource>();
    // Read before the throttle opens, so the check below compares with the car's own idle pitch
    // instead of a fixed number.
    const float idle = engine->pitch;
    Axis("Vertical", 1);
    RealSeconds(2.5f);
    EXPECT_GT(engine->pitch, idle + 0.3f) << "the engine revs with the throttle and the speed";
    EXPECT_GT(engine->volume, 0.8f);
    // The precondition of the skid check: below skidSpeed a silent brake would prove nothing. The
    // speed is signed, hence the abs.
    ASSERT_GT(std::abs(car->GetComponent<sky::VehicleController>()->forwardSpeed()), car->GetComponent<CarSounds>()->skidSpeed);

    // Full brake at speed skids the tyres.
    Axis("Vertical", 0);
    // Held rather than tapped, so the brake stays on for the whole half second, then released for
    // the same input source.
    input().PressKey(sky::KeyCode::Space, sky::InputSource::Script);
    EXPECT_TRUE(HeardSeconds(0.5f).count("audio/sfx/TyreSkid.wav"));
    input().ReleaseKey(sky::KeyCode::Space, sky::InputSource::Script);

    auto* sounds = car->GetComponent<CarSounds>();
    // The contacts carry only a relative velocity and go straight to the handler, so no real
    // impact is needed. Speeds of 1 and 12 pin the crash threshold somewhere between them; the
    // soft one comes first, while no crash has sounded yet.
    sky::Collision soft, hard;
    soft.relativeVelocity = {0, 0, 1};
    hard.relativeVelocity = {0, 0, 12};
    sounds->OnCollisionEnter(soft);
    EXPECT_FALSE(Heard(1).count("audio/sfx/Crash.wav")) << "a nudge is not a crash";
    sounds->OnCollisionEnter(hard);
    EXPECT_TRUE(Heard(1).count("audio/sfx/Crash.wav"));

    PlayerManager::Instance()->ExitCar();
    RealSeconds(1.5f);
    EXPECT_FALSE(engine->isPlaying()) << "the engine stops with the player out of the car";
}

TEST_F(GameSoundsTest, GameplayMusicReplacesTheMenuMusicAndEachEndingHasItsSting) {
    // The menu music as the splash scene starts it: a surviving BGMusic object.
    sky::GameObject& menu = world->CreateGameObject("BGMusic");
    // Inactive until its clip, volume and BGSource are set, so the object becomes active fully
    // wired.
    menu.SetActive(false);
    auto* menuSource = menu.AddComponent<sky::AudioSource>();
    menuSource->SetClip(world->assets().Load<sky::AudioClip>("audio/flow/MenuMusic.wav"));
    menuSource->loop = true;
    // The gameplay music is expected to take over this very value below, so the two numbers must
    // change together.
    menuSource->volume = 0.4f;
    menu.AddComponent<BGMusic>()->BGSource.Reset(menuSource);
    menu.SetActive(true);
    menuSource->Play();
    Frames(1);

    ASSERT_NE(world->scenes().LoadSceneNow("GamePlay"), nullptr);
    auto playing = Heard(30);
    EXPECT_FALSE(menuSource->playingClip()) << "the menu music stops in the gameplay";
    EXPECT_TRUE(playing.count("audio/music/GameplayMusic.wav"));
    EXPECT_TRUE(playing.count("audio/music/CityAmbience.wav"));
    auto* music = world->FindObjectOfType<GameMusic>();
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->Music->volume, 0.4f) << "the player's music volume carries over";

    struct Case {
        const char* panel;
        const char* sting;
    };
    for (const Case& c : {Case{"HUD/HudCanvas/LevelFailPanel", "audio/music/LevelFailed.wav"},
                          Case{"HUD/HudCanvas/LevelCompletePanel", "audio/music/LevelComplete.wav"}}) {
        SCOPED_TRACE(c.panel);
        // The previous sting has stopped the music. Without this restart the second case would
        // find it silent whether or not its own sting stops it.
        music->Music->Play();
        // The path picks the panel: "LevelFailPanel" contains "Fail" and "LevelCompletePanel" does
        // not, so a new case must keep to this naming.
        sky::GameObject* panel = std::string(c.panel).find("Fail") != std::string::npos ? music->LevelFailPanel.Get()
                                                                                          : music->LevelCompletePanel.Get();
        ASSERT_NE(panel, nullptr);
        panel->SetActive(true);
        EXPECT_TRUE(Heard(2).count(c.sting));
        EXPECT_FALSE(music->Music->playingClip()) << "the sting plays alone";
        panel->SetActive(false);
    }

    // `menuSource` is used again after this second scene load, so the menu object has to outlive
    // both loads.
    ASSERT_NE(world->scenes().LoadSceneNow("MainMenu"), nullptr);
    Frames(2);
    EXPECT_TRUE(menuSource->playingClip()) << "back in the menus the menu music resumes";
}

}  // namespace
}  // namespace skyline::test
