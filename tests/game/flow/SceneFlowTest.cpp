// Splash, loading screen, fader, main menu, level selection, music player, quality preset.
#include "FlowFixture.h"

#include "game/flow/BGMusic.h"
#include "game/flow/Fader.h"
#include "game/flow/GameData.h"
#include "game/flow/LevelSelection.h"
#include "game/flow/Loading.h"
#include "game/flow/MainMenu.h"
#include "game/flow/QualitySetting.h"
#include "game/flow/Splash.h"
#include "platform/audio/AudioListener.h"
#include "platform/render/QualitySettings.h"

namespace skyline::test {
namespace {

// Checks the screens around play: the loading screen and its timing, the splash, the fader, the
// main menu, level selection, the music player and the quality preset. Scene changes go through
// the shared Loading instance, which waits, loads, and then hides its panel, so tests that change
// scene create it first. Stored values in GameData feed the menu and level buttons, and choices
// made there are written back. This fixture adds a content folder so that a scene can really be
// loaded.
class SceneFlowTest : public FlowTest {
protected:
    SceneFlowTest() : FlowTest(SKYLINE_TEST_DIR "/fixtures/content") {}

    Loading& MakeLoading() {
        return Make<Loading>("Loading", [this](Loading& l) {
            // Under the loading object, so they survive its scene loads with it.
            l.LoadingPanel = &world->CreateGameObject("Panel", &l.transform());
            l.LoadingPanel->SetActive(false);
            l.ProgressText = world->CreateGameObject("Progress", &l.transform()).AddComponent<sky::Text>();
        });
    }
};

TEST_F(SceneFlowTest, LoadingShowsThePanelForFiveRealSecondsAtAnyTimeScale) {
    // The same real-time schedule must hold at full speed and while the game is held, because the
    // loading screen may open from a held level.
    for (float scale : {1.0f, 0.0001f}) {
        SCOPED_TRACE(scale);
        // The object outlives the scene it loads, so the second pass finds the instance from the
        // first and uses it again.
        Loading* existing = Loading::Instance();
        Loading& loading = existing ? *existing : MakeLoading();
        world->time.timeScale = scale;
        // On the second pass this is the finished load of the first. A new load is therefore
        // recognised by being different from it, not by being non-null.
        auto before = loading.currentLoad();
        loading.LoadScene("Next");
        EXPECT_TRUE(loading.LoadingPanel->activeSelf());
        RealSeconds(0.9f);
        EXPECT_EQ(loading.currentLoad(), before) << "the load starts after 1 s of real time";
        RealSeconds(0.2f);
        ASSERT_NE(loading.currentLoad(), before);
        Frames(10);
        ASSERT_TRUE(loading.currentLoad()->isDone);
        // The test does not create Marker itself, so finding it shows that the scene's contents
        // have arrived in the world.
        EXPECT_NE(world->Find("Marker"), nullptr);
        EXPECT_FALSE(loading.ProgressText->text.empty());
        // By now a little over 4.6 s have passed since LoadScene, so the panel is still up. The
        // next second takes it beyond 5 s, when it must be gone.
        RealSeconds(3.5f);
        EXPECT_TRUE(loading.LoadingPanel->activeSelf()) << "3 s settle and 1 s out";
        RealSeconds(1.0f);
        EXPECT_FALSE(loading.LoadingPanel->activeSelf());
        // The loading object survived the single-mode load.
        EXPECT_EQ(Loading::Instance(), &loading);
        world->time.timeScale = 1;
    }
}

TEST_F(SceneFlowTest, LoadingAnUnknownSceneStillHidesThePanel) {
    Loading& loading = MakeLoading();
    // This name matches no scene in the content folder. A load object is still made and marked as
    // failed, and the panel goes through its usual schedule; otherwise the player would be stuck
    // behind it.
    loading.LoadScene("../etc/passwd");
    RealSeconds(6);
    ASSERT_TRUE(loading.currentLoad());
    EXPECT_TRUE(loading.currentLoad()->failed);
    EXPECT_FALSE(loading.LoadingPanel->activeSelf());
}

TEST_F(SceneFlowTest, SplashKeepsTheScreenOnAndLoadsTheMenuAfterItsDelay) {
    // The splash ends by opening the shared loading screen, so one has to exist before its delay
    // runs out.
    MakeLoading();
    Make<Splash>("Splash", [](Splash& s) { s.SplashTime = 2; });
    Frames(1);
    EXPECT_EQ(world->application.sleepTimeout, sky::Application::NeverSleep);
    EXPECT_EQ(world->application.targetFrameRate, 300);
    // This stops just short of the 2 s SplashTime, and the next 0.2 s crosses it, which pins the
    // moment the panel appears.
    RealSeconds(1.9f);
    EXPECT_FALSE(Loading::Instance()->LoadingPanel->activeSelf());
    RealSeconds(0.2f);
    EXPECT_TRUE(Loading::Instance()->LoadingPanel->activeSelf());
}

TEST_F(SceneFlowTest, FaderCoversHoldsAndReveals) {
    auto& group = *world->CreateGameObject("Fade").AddComponent<sky::CanvasGroup>();
    Fader& fader = Make<Fader>("Fader", [&](Fader& f) { f.FadeImage = &group; });
    // The cover is fully opaque as soon as the fader is created, before a frame runs, so the scene
    // does not flash up first. It then clears by itself.
    EXPECT_FLOAT_EQ(group.alpha, 1);
    RealSeconds(1.6f);
    EXPECT_NEAR(group.alpha, 0, 1e-4);

    // The cover takes about 1 s to close, stays closed until 2 s after the call, and takes about 1
    // s to open. The checks fall at 1.05 s, 1.95 s and 3.05 s.
    fader.Fade(2);
    RealSeconds(1.05f);
    EXPECT_NEAR(group.alpha, 1, 1e-3);
    RealSeconds(0.9f);
    EXPECT_NEAR(group.alpha, 1, 1e-3) << "held until 2 s";
    RealSeconds(1.1f);
    EXPECT_NEAR(group.alpha, 0, 1e-3);
}

class MainMenuTest : public FlowTest {
protected:
    // The music and slider volumes start at 0.3 and 0.2, so a later reading of 1 must come from
    // the menu opening. The music player is made first so that the menu finds it.
    MainMenu& MakeMenu() {
        music = &Make<BGMusic>("Music", [this](BGMusic& m) { m.BGSource = m.gameObject().AddComponent<sky::AudioSource>(); });
        music->BGSource->volume = 0.3f;
        slider = world->CreateGameObject("Volume").AddComponent<sky::Slider>();
        slider->SetValue(0.2f);
        return Make<MainMenu>("Menu", [this](MainMenu& m) {
            m.VolumeSldier = slider;
            m.SoundOnBtn = &world->CreateGameObject("SoundOn");
            m.CoinsText = world->CreateGameObject("Coins").AddComponent<sky::Text>();
            m.Env = &world->CreateGameObject("Env");
            m.Env->SetActive(false);
        });
    }
    BGMusic* music = nullptr;
    sky::Slider* slider = nullptr;
};

TEST_F(MainMenuTest, OpeningResetsTheVolumeShowsCoinsAndRewritesOddAudioAsOn) {
    GameData::SetPlayerCoins(1400);
    // Stored audio is 0 for on and 1 for muted. A value of 2 is neither, and the menu stores it
    // again as 0.
    GameData::SetAudio(2);
    MainMenu& menu = MakeMenu();
    Frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_FLOAT_EQ(music->BGSource->volume, 1);
    EXPECT_EQ(menu.CoinsText->text, "1400");
    EXPECT_TRUE(menu.Env->activeSelf());
    EXPECT_EQ(GameData::Audio(), 0);
    EXPECT_TRUE(menu.SoundOnBtn->activeSelf());
    EXPECT_FLOAT_EQ(sky::AudioListener::volume(world.get()), 1);
}

TEST_F(MainMenuTest, StoredMuteOpensMuted) {
    GameData::SetAudio(1);
    MainMenu& menu = MakeMenu();
    Frames(1);
    EXPECT_FALSE(menu.SoundOnBtn->activeSelf());
    EXPECT_FLOAT_EQ(sky::AudioListener::volume(world.get()), 0);
    // The argument runs opposite to the stored value: true means sound on, which is saved as 0.
    menu.SetAudio(true);
    EXPECT_EQ(GameData::Audio(), 0);
    EXPECT_FLOAT_EQ(sky::AudioListener::volume(world.get()), 1);
}

TEST_F(MainMenuTest, LinksOpenOnlyAsConfiguredHttpLinks) {
    // Takes the place of the real link opener and records the addresses, so no browser is started.
    struct Recorder : sky::LinkOpener {
        std::vector<std::string> urls;
        void Open(const std::string& url) override { urls.push_back(url); }
    } links;
    world->application.linkOpener = &links;
    MainMenu& menu = MakeMenu();
    menu.RateUsLink = "https://play.example/store";
    menu.PrivacyPolicyLink = "file:///etc/passwd";
    menu.RateUs();
    menu.PrivacyPolicy();
    // Only the web link arrives. The file link is dropped before it reaches the opener.
    EXPECT_EQ(links.urls, std::vector<std::string>{"https://play.example/store"});
    // The recorder is local to this test while the world belongs to the fixture, so the pointer is
    // cleared before the recorder goes out of scope.
    world->application.linkOpener = nullptr;
}

class LevelSelectionTest : public FlowTest {
protected:
    // The list order is the level order: button i stands for level i, and level 0 comes first.
    LevelSelection& MakeSelection(int buttons) {
        return Make<LevelSelection>("Levels", [this, buttons](LevelSelection& l) {
            l.CoinsText = world->CreateGameObject("Coins").AddComponent<sky::Text>();
            for (int i = 0; i < buttons; ++i)
                l.Levels.emplace_back(world->CreateGameObject("Level" + std::to_string(i)).AddComponent<sky::Button>());
        });
    }
    static int Enabled(const LevelSelection& l) {
        int n = 0;
        for (const auto& b : l.Levels) n += b->interactable ? 1 : 0;
        return n;
    }
};

TEST_F(LevelSelectionTest, OpensTheUnlockedButtonsOnly) {
    struct Case { int unlocked; int enabled; };
    // Levels count from 0, so an unlocked value of n opens n + 1 buttons: 3 opens four. The result
    // is kept between 1 and the number of buttons, so 57 opens ten and -4 still opens one.
    for (Case c : {Case{0, 1}, Case{3, 4}, Case{9, 10}, Case{10, 10}, Case{57, 10}, Case{-4, 1}}) {
        SCOPED_TRACE(c.unlocked);
        GameData::SetUnlockedLevels(c.unlocked);
        GameData::SetPlayerCoins(75);
        LevelSelection& l = MakeSelection(10);
        EXPECT_EQ(Enabled(l), c.enabled);
        // The count alone does not say which buttons are open, so the first is checked separately.
        EXPECT_TRUE(l.Levels[0]->interactable);
        EXPECT_EQ(l.CoinsText->text, "75");
    }
}

TEST_F(LevelSelectionTest, ChoosingALevelStoresItAndLoadsGamePlay) {
    // This loading screen has no panel or text attached, so a load must also work without them.
    Loading& loading = Make<Loading>("Loading");
    LevelSelection& l = MakeSelection(10);
    l.SelectLevel(6);
    EXPECT_EQ(GameData::CurrentActivity(), 6);
    // The load begins 1 s after the choice, so there is nothing to inspect until that wait is
    // over. The chosen level is already stored by then.
    RealSeconds(1.1f);
    ASSERT_TRUE(loading.currentLoad());
    EXPECT_EQ(loading.currentLoad()->sceneName, "GamePlay");
}

TEST_F(FlowTest, SecondMusicPlayerRemovesItselfAndTheFirstSurvivesLoads) {
    BGMusic& first = Make<BGMusic>("Music");
    Make<BGMusic>("Music (copy)");
    // The extra player's removal is checked after a frame, when one instance is left and it is the
    // first.
    Frames(1);
    EXPECT_EQ(BGMusic::Instance(), &first);
    EXPECT_EQ(world->FindObjectsOfType<BGMusic>().size(), 1u);
    // Being in the persistent scene is what keeps the music object alive when another scene
    // replaces the current one.
    EXPECT_EQ(&first.gameObject().scene(), &world->scenes().persistentScene());
}

TEST_F(FlowTest, QualityPresetFollowsMemory) {
    // The two values sit on either side of the limit: 4096 itself already gets the higher preset.
    EXPECT_EQ(QualitySetting::PresetForMemory(4095), 0);
    EXPECT_EQ(QualitySetting::PresetForMemory(4096), 1);
    QualitySetting& q = Make<QualitySetting>("Quality");
    q.SetQuality(0);
    EXPECT_EQ(world->System<sky::QualitySettings>().GetQualityLevel(), 0);
    EXPECT_EQ(world->application.targetFrameRate, 300);
}

}  // namespace
}  // namespace skyline::test
