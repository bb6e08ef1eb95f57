/*
 * Checks how scenes are loaded, activated, replaced and unloaded over time. Asynchronous loads
 * move forward only as the tests step the world, so most tests request a load, step some frames
 * and then read the operation, the scene list and the journal. Others cover refused and missing
 * names, the persistent scene, and the release of assets. The last two check that replacing a
 * scene cancels loads it had requested, and that thousands of scene changes do not make the heap
 * grow.
 */
#include "platform/core/SceneManager.h"

#include "TestComponents.h"

#include <gmock/gmock.h>

namespace sky::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Records activations through the subsystem hook, so that this route can be compared with the
// listener registered on the scene manager.
struct ActivationLog : Subsystem {
    explicit ActivationLog(World&) {}
    void OnSceneActivated(Scene& scene) override { scenes.push_back(scene.name()); }
    std::vector<std::string> scenes;
};

TEST_F(ReflectTest, AsyncLoadReportsHonestProgressAndNotifiesOnce) {
    // Requested before the load starts, so the log already exists when the scene is activated.
    auto& systems = world.System<ActivationLog>();
    std::vector<std::string> loaded;
    world.scenes().AddSceneLoadedListener([&](Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });

    auto op = world.scenes().LoadSceneAsync("Good");
    EXPECT_EQ(op->progress, 0.0f);
    std::vector<float> seen;
    // The limit of 10 frames ends the loop if a load gets stuck; the isDone assertion after it
    // then reports the failure.
    for (int frame = 0; frame < 10 && !op->isDone; ++frame) {
        // Checked before each step, while the load is still unfinished; the step that completes it
        // also ends the loop.
        EXPECT_EQ(world.Find("Runner"), nullptr) << "live before its load was done";
        world.Step(1);
        seen.push_back(op->progress);
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_GE(seen.size(), 3u) << "the load should take several frames";
    // Progress must rise in every frame, so even a single frame without movement fails.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_NE(world.Find("Runner"), nullptr);
    EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Good");
    // The extra frames give a repeated notification time to show up; both lists must still hold
    // one name.
    world.Step(3);
    EXPECT_EQ(loaded, std::vector<std::string>{"Good"});
    EXPECT_EQ(systems.scenes, std::vector<std::string>{"Good"});
}

TEST_F(ReflectTest, HeldActivationWaitsAtNinetyPercent) {
    auto op = world.scenes().LoadSceneAsync("Good");
    // Set before the first step, so the load cannot activate earlier. Ten steps are more than it
    // needs, which shows that it is held and not merely slow.
    op->allowSceneActivation = false;
    world.Step(10);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(world.Find("Runner"), nullptr);
    EXPECT_TRUE(Journal().empty());
    op->allowSceneActivation = true;
    // One step is enough, because everything except the activation was finished while the load was
    // held.
    world.Step(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_NE(world.Find("Runner"), nullptr);

    // A world that ends with a built scene still held frees it cleanly.
    auto held = world.scenes().LoadSceneAsync("Second", LoadSceneMode::Additive);
    held->allowSceneActivation = false;
    world.Step(5);
    EXPECT_FLOAT_EQ(held->progress, 0.9f);
}

TEST_F(ReflectTest, SingleLoadReplacesScenesButKeepsSurvivors) {
    ASSERT_NE(world.scenes().LoadSceneNow("Good"), nullptr);
    GameObject& keeper = world.CreateGameObject("Keeper");
    keeper.AddComponent<Ticker>();
    world.DontDestroyOnLoad(keeper);
    ASSERT_NE(world.scenes().LoadSceneNow("Second", LoadSceneMode::Additive), nullptr);
    // A Ref turns false once its object is destroyed, whereas a raw pointer could not be tested
    // after the load.
    Ref<GameObject> runner(world.Find("Runner"));
    world.Step(1);
    Journal().clear();

    auto op = world.scenes().LoadSceneAsync("Fields", LoadSceneMode::Single);
    world.Step(5);
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(runner) << "objects of replaced scenes are destroyed";
    EXPECT_THAT(Journal(), Contains("OnDestroy Ticker Runner"));
    EXPECT_THAT(Journal(), Contains("OnDestroy Ticker Level"));
    EXPECT_EQ(world.Find("Level"), nullptr);
    EXPECT_NE(world.Find("Keeper"), nullptr);
    std::vector<std::string> names;
    for (const auto& s : world.scenes().scenes()) names.push_back(s->name());
    // Both the "Good" scene and the additive "Second" are gone; only the persistent scene, which
    // holds Keeper, outlives a single load.
    EXPECT_EQ(names, (std::vector<std::string>{"DontDestroyOnLoad", "Fields"}));
    EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Fields");
    int updates = keeper.GetComponent<Ticker>()->updates;
    world.Step(1);
    EXPECT_EQ(keeper.GetComponent<Ticker>()->updates, updates + 1);
}

TEST_F(ReflectTest, AdditiveLoadAddsAndKeepsTheActiveScene) {
    Scene* first = world.scenes().LoadSceneNow("Good");
    auto op = world.scenes().LoadSceneAsync("Second", LoadSceneMode::Additive);
    world.Step(5);
    ASSERT_TRUE(op->isDone);
    EXPECT_EQ(world.scenes().GetActiveScene(), first);
    EXPECT_NE(world.Find("Runner"), nullptr);
    EXPECT_NE(world.Find("Level/Spawn"), nullptr);
    ASSERT_NE(world.scenes().GetSceneByName("Second"), nullptr);
    world.scenes().SetActiveScene(*world.scenes().GetSceneByName("Second"));
    EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Second");

    // Unloading the active scene hands the role to what is left.
    world.scenes().UnloadScene(*world.scenes().GetSceneByName("Second"));
    EXPECT_EQ(world.Find("Level"), nullptr);
    EXPECT_THAT(Journal(), Contains("OnDestroy Ticker Level"));
    // The active scene may not be left pointing at the unloaded one, so the role returns to
    // "Good".
    EXPECT_EQ(world.scenes().GetActiveScene(), first);
}

TEST_F(ReflectTest, SingleLoadReleasesUnusedAssets) {
    struct Blob {};
    world.assets().RegisterLoader<Blob>([](const std::filesystem::path&, std::string&) { return std::make_shared<Blob>(); });
    // The returned handle is dropped at the end of the statement, so the test holds no reference
    // and the asset counts as unused at the scene change.
    ASSERT_NE(world.assets().Load<Blob>("scenes/Good.json"), nullptr);
    EXPECT_EQ(world.assets().cachedCount(), 1u);
    ASSERT_NE(world.scenes().LoadSceneNow("Good"), nullptr);
    EXPECT_EQ(world.assets().cachedCount(), 0u);
}

TEST_F(ReflectTest, RefusedSceneNames) {
    // Path separators, dots, control characters and non-ASCII letters are all refused, so a name
    // cannot lead out of the scenes folder.
    for (const char* name : {"", "../Good", "scenes/Good", "Good.json", "a\\b", "..", "Good\n", "/etc/passwd", "Gööd"}) {
        SCOPED_TRACE(name);
        world.console().Clear();
        EXPECT_FALSE(SceneManager::IsValidSceneName(name));
        auto op = world.scenes().LoadSceneAsync(name);
        // A refused name fails within the call itself, with no step needed; the missing file in
        // the next test passes the name check and is given frames to fail.
        EXPECT_TRUE(op->isDone);
        EXPECT_TRUE(op->failed);
        EXPECT_EQ(world.scenes().LoadSceneNow(name), nullptr);
        // One error from the asynchronous call and one from the immediate call.
        ASSERT_EQ(Errors().size(), 2u);
        EXPECT_THAT(Errors()[0], HasSubstr("refused"));
    }
    for (const char* name : {"MainMenu", "Level 2", "Game_Play-1"}) EXPECT_TRUE(SceneManager::IsValidSceneName(name)) << name;
    EXPECT_TRUE(world.scenes().scenes().empty());
}

TEST_F(ReflectTest, MissingSceneFailsWithItsFileName) {
    auto op = world.scenes().LoadSceneAsync("NoSuchScene");
    world.Step(3);
    EXPECT_TRUE(op->failed);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("scenes/NoSuchScene.json"));
}

TEST_F(ReflectTest, PersistentSceneComesFirstAndIsNamed) {
    world.scenes().LoadSceneNow("Good");
    // First asked for after "Good" is loaded, yet it must stand at the front of the list, and it
    // must not take over the active role.
    Scene& p = world.scenes().persistentScene();
    EXPECT_EQ(p.name(), "DontDestroyOnLoad");
    EXPECT_EQ(world.scenes().scenes().front().get(), &p);
    EXPECT_EQ(&world.scenes().persistentScene(), &p);
    EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Good");
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// "Asker" adds "Second" when it wakes, the way a level adds its player rigs. A single load
// asked for one frame after Asker replaces it before Second arrives, and must call Second off.
TEST_F(ReflectTest, ASingleLoadCancelsTheLoadsOfTheScenesItReplaces) {
    struct Case {
        const char* what;
        const char* second;  // the single load that follows "Asker" one frame later
        int expectedLevels;  // objects named "Level" (from Second) in the end
    };
    const Case cases[] = {
        {"another scene replaces the asker", "Good", 0},
        {"the asker replaced by itself", "Asker", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so no scene or pending load of the previous case can add to
        // the count.
        World w(FixtureOptions());
        w.console().SetEcho(false);
        w.scenes().LoadSceneAsync("Asker");
        w.Step(1);
        auto replacing = w.scenes().LoadSceneAsync(c.second);
        // Far more frames than the loads need, so a "Second" that was not cancelled would have
        // arrived and be counted.
        w.Step(30);
        ASSERT_TRUE(replacing->isDone);
        int levels = 0;
        for (const auto& s : w.scenes().scenes())
            for (const auto& go : s->objects()) levels += go->name() == "Level";
        // In the second case Asker wakes twice and requests Second each time. The first request is
        // cancelled and the other completes, giving 1; without the cancelling it would be 2, and 1
        // instead of 0 in the first case.
        EXPECT_EQ(levels, c.expectedLevels);
        EXPECT_EQ(w.scenes().GetActiveScene()->name(), c.second);
    }
}

}  // namespace
}  // namespace sky::test

#include <malloc.h>

namespace sky::test {
namespace {

// A long session changes scenes thousands of times; what a scene change leaves behind must not
// add up (every unloaded scene used to stay allocated with its object list).
TEST_F(ReflectTest, SceneChangesLeaveNothingBehind) {
    // uordblks is glibc's count of heap bytes currently allocated, so memory that was freed but
    // kept by the allocator does not count as growth.
    auto heap = [] { return mallinfo2().uordblks; };
    // Warms up first: containers and caches that grow once and are then reused should reach their
    // size before the baseline is taken.
    for (int i = 0; i < 50; ++i) world.scenes().LoadSceneNow(i % 2 ? "Good" : "Second");
    Journal().clear();
    // clear() keeps the vector's capacity; this asks for that memory back as well, so the test's
    // own record weighs little in the baseline.
    Journal().shrink_to_fit();
    const size_t before = heap();
    for (int i = 0; i < 2000; ++i) {
        world.scenes().LoadSceneNow(i % 2 ? "Good" : "Second");
        Journal().clear();  // the test components' own record
    }
    const size_t after = heap();
    // 64 KiB over 2000 changes is just under 33 bytes each, so even one small block left behind at
    // every change fails. The unsigned difference in the message is computed only on failure, when
    // after is the larger value.
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) / 2000 << " bytes a scene change";
}

}  // namespace
}  // namespace sky::test
