/*
 * Checks the world as a whole: the order of stages within a frame, its clock, when objects are
 * destroyed, how they are found, how focus is passed on and which world is current on a thread.
 * Small components and a subsystem write down the calls they receive, and the tests compare those
 * records with the expected order. Stage notes go through one global journal pointer, while
 * lifecycle notes go to a journal handed to each probe. A journal written to during shutdown has
 * to be declared before its world.
 */
#include "platform/core/World.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sky {
namespace {

using test::AddProbe;
using test::Journal;
using test::Probe;

// Shared by the stage component and the stage subsystem. While it is null, notes are dropped, so
// these classes can also be used in tests that don't look at the order.
Journal* g_order = nullptr;
void Note(std::string s) {
    if (g_order) g_order->push_back(std::move(s));
}

// Records every frame stage it takes part in.
class StageProbe : public Component {
public:
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        // Update runs every frame, but the routine must be started just once, or each frame would
        // add another "routine" entry.
        if (!started) {
            started = true;
            StartRoutine(Loop());
        }
    }
    void LateUpdate() override { Note("LateUpdate"); }
    Routine Loop() {
        for (;;) {
            // Waits before its first note, so the frame that starts the routine gets no entry from
            // it.
            co_await NextFrame{};
            Note("routine");
        }
    }
    bool started = false;
};

class StageSystem : public Subsystem {
public:
    explicit StageSystem(World&) {}
    void PollInput() override { Note("PollInput"); }
    // The step length is part of the note, so the order check also proves which value was passed
    // in.
    void FixedStep(float dt) override { Note("FixedStep " + std::to_string(dt)); }
    void AnimationStep(float) override { Note("AnimationStep"); }
    void LateStep() override { Note("LateStep"); }
    void Render() override { Note("Render"); }
    // Keeps the type's name and not the component, which is about to go away.
    void OnComponentDestroyed(Component& c) override { destroyed.push_back(c.TypeName()); }
    std::vector<std::string> destroyed;
};

TEST(WorldFrame, StagesRunInOrder) {
    Journal order;
    g_order = &order;
    World world;
    world.System<StageSystem>();
    world.CreateGameObject("S").AddComponent<StageProbe>();
    // These frames get the component and its routine going. Their notes are then thrown away, so
    // the measured frame is an ordinary one without first-time work.
    world.Step(2, 0.02f);
    order.clear();
    world.Frame(0.02f);
    // A frame of 0.02 s holds exactly one fixed step, hence the single FixedUpdate and FixedStep.
    // The routine resumes after Update and before the animation step.
    EXPECT_EQ(order, (Journal{"PollInput", "FixedUpdate", "FixedStep " + std::to_string(0.02f), "Update", "routine",
                              "AnimationStep", "LateUpdate", "LateStep", "Render"}));
    // The journal is a local of this test, so the global pointer must let go of it before it goes
    // out of scope.
    g_order = nullptr;
}

TEST(WorldFrame, TimeValues) {
    World world;
    world.Step(60);
    // Sixty default frames add up to one second, so a default frame lasts 1/60 s.
    EXPECT_EQ(world.time.frameCount, 60u);
    EXPECT_NEAR(world.time.time, 1.0, 1e-5);
    EXPECT_NEAR(world.time.unscaledTime, 1.0, 1e-5);

    world.time.timeScale = 0.5f;
    world.Frame(1.0f);  // capped at maximumDeltaTime before scaling
    EXPECT_FLOAT_EQ(world.time.unscaledDeltaTime, 1.0f);
    // The one-second frame is first cut to maximumDeltaTime and then halved by the time scale. The
    // unscaled delta keeps the full second.
    EXPECT_FLOAT_EQ(world.time.deltaTime, world.time.maximumDeltaTime * 0.5f);
    EXPECT_NEAR(world.time.time, 1.0 + world.time.maximumDeltaTime * 0.5, 1e-5);
    EXPECT_GT(world.time.smoothDeltaTime, 0);
    // The smoothed value trails the sudden jump: sixty short frames came before it, so it has to
    // lie below the new delta.
    EXPECT_LT(world.time.smoothDeltaTime, world.time.deltaTime);
    world.Frame(-1.0f);
    EXPECT_FLOAT_EQ(world.time.deltaTime, 0) << "a bad frame time is taken as zero";
}

// Counts fixed steps and checks the clock seen inside them.
class FixedCounter : public Component {
public:
    int steps = 0;
    bool sawFixedDelta = true;
    void FixedUpdate() override {
        ++steps;
        // The flag is carried through the condition, so a single bad step keeps it false whatever
        // the later steps see.
        sawFixedDelta = sawFixedDelta && world().time.inFixedTimeStep && world().time.deltaTime == world().time.fixedDeltaTime;
    }
};

TEST(WorldFrame, FixedStepsFollowGameTime) {
    World world;
    auto& f = *world.CreateGameObject("F").AddComponent<FixedCounter>();
    world.Run(1.0f);
    // One second in fixed steps of 0.02 s makes 50.
    EXPECT_EQ(f.steps, 50);
    EXPECT_TRUE(f.sawFixedDelta);
    EXPECT_FALSE(world.time.inFixedTimeStep);
    world.time.timeScale = 0.0001f;
    world.Run(10.0f);
    // 10 s * 0.0001 = 0.001 s, far less than the 0.02 s one more step needs.
    EXPECT_EQ(f.steps, 50) << "at time scale 0.0001 ten seconds are a millisecond of game time";
}

TEST(WorldDestroy, DelayedAndSubtreeDestruction) {
    Journal j;  // outlives the world, whose shutdown still reports to it
    World world;
    auto& sys = world.System<StageSystem>();
    GameObject& parent = world.CreateGameObject("P");
    GameObject& child = world.CreateGameObject("C", &parent.transform());
    AddProbe(parent, j);
    AddProbe(child, j);
    Ref<GameObject> childRef(&child);

    world.Destroy(parent, 0.5f);
    // 29 frames of 1/60 s come to about 0.483 s, short of the 0.5 s delay; the next frame reaches
    // it.
    world.Step(29);
    EXPECT_TRUE(childRef);
    EXPECT_TRUE(parent.IsAlive()) << "alive until the delay has run out";
    world.Step(1);
    EXPECT_FALSE(childRef) << "the subtree goes with its root";
    // Update notes repeat with every frame and would bury the lifecycle order, so they are taken
    // out.
    std::erase_if(j, [](const std::string& s) { return s.ends_with(".Update"); });
    // Awake and OnEnable run as each probe is added, Start waits for a frame. On the way out the
    // whole subtree is disabled before the first OnDestroy, parent ahead of child both times.
    EXPECT_EQ(j, (Journal{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "P.Start", "C.Start", "P.OnDisable",
                          "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
    EXPECT_EQ(std::count(sys.destroyed.begin(), sys.destroyed.end(), "Probe"), 2);
    EXPECT_TRUE(world.scenes().GetActiveScene()->objects().empty());
}

TEST(WorldDestroy, ImmediateAndComponentDestruction) {
    Journal j;  // outlives the world, whose shutdown still reports to it
    World world;
    GameObject& go = world.CreateGameObject("A");
    Probe& p = AddProbe(go, j);
    Ref<Probe> ref(&p);
    world.Destroy(p);
    EXPECT_FALSE(p.IsAlive());
    EXPECT_EQ(go.GetComponent<Probe>(), nullptr) << "a Destroy()ed component no longer counts";
    EXPECT_TRUE(ref) << "but it exists until the end of the frame";
    world.Step(1);
    EXPECT_FALSE(ref);
    // The one component left is the transform, which can't be destroyed on its own, as the next
    // call shows.
    EXPECT_EQ(go.components().size(), 1u);

    world.Destroy(go.transform());
    EXPECT_TRUE(world.console().Contains("can't be destroyed"));
    Ref<GameObject> goRef(&go);
    world.DestroyImmediate(go);
    // No frame runs in between: the immediate form clears references before it returns.
    EXPECT_FALSE(goRef);
}

TEST(WorldObjects, DontDestroyOnLoadMovesTheRoot) {
    World world;
    Scene& level = world.scenes().CreateScene("Level");
    GameObject& root = world.CreateGameObject("Keep", nullptr, &level);
    GameObject& child = world.CreateGameObject("Child", &root.transform());
    // Called on the child, yet the root moves and takes its subtree along, so the hierarchy is
    // never split between two scenes.
    world.DontDestroyOnLoad(child);
    Scene& persistent = world.scenes().persistentScene();
    EXPECT_EQ(&root.scene(), &persistent);
    EXPECT_EQ(&child.scene(), &persistent);
    // An assertion that stops the test, because the next line indexes into the list.
    ASSERT_EQ(persistent.objects().size(), 2u);
    EXPECT_EQ(persistent.objects()[0].get(), &root) << "parents before children";
    EXPECT_TRUE(level.objects().empty());

    Ref<GameObject> kept(&root);
    world.scenes().UnloadScene(level);
    EXPECT_TRUE(kept);
    EXPECT_EQ(world.Find("Keep/Child"), &child);
}

TEST(WorldObjects, FindByPathNameAndTag) {
    Journal j;
    World world;
    GameObject& canvas = world.CreateGameObject("Canvas");
    GameObject& coins = world.CreateGameObject("Coins", &canvas.transform());
    coins.SetTag("Player");
    GameObject& hidden = world.CreateGameObject("Hidden");
    hidden.SetTag("Player");
    hidden.SetActive(false);
    EXPECT_EQ(world.Find("Canvas/Coins"), &coins);
    // A bare name matches at any depth, while a name with slashes is followed as a path.
    EXPECT_EQ(world.Find("Coins"), &coins);
    EXPECT_EQ(world.Find("Hidden"), nullptr) << "only active objects";
    EXPECT_EQ(world.Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(world.FindWithTag("Player"), &coins);
    EXPECT_EQ(world.FindGameObjectsWithTag("Player").size(), 1u);
    AddProbe(hidden, j);
    // The search skips components on inactive objects unless told to include them, as the next
    // line does.
    EXPECT_EQ(world.FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<Probe>(true), nullptr);
}

class FocusProbe : public Component {
public:
    std::vector<std::string> calls;
    void OnApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
};

TEST(WorldObjects, ApplicationFocusReachesActiveComponents) {
    World world;
    auto& active = *world.CreateGameObject("A").AddComponent<FocusProbe>();
    GameObject& off = world.CreateGameObject("B");
    auto& inactive = *off.AddComponent<FocusProbe>();
    off.SetActive(false);
    world.SetApplicationFocus(false);
    // Repeats the current state, so it must not produce a second "blur" and "pause".
    world.SetApplicationFocus(false);
    world.SetApplicationFocus(true);
    EXPECT_FALSE(!world.application.isFocused);
    // Gaining focus mirrors losing it: the pause, which came last, is undone first. The component
    // on the inactive object hears nothing.
    EXPECT_EQ(active.calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_TRUE(inactive.calls.empty());
}

TEST(WorldCurrent, IsPerThreadStack) {
    EXPECT_EQ(World::Current(), nullptr);
    {
        World a;
        EXPECT_EQ(World::Current(), &a);
        {
            World b;
            EXPECT_EQ(World::Current(), &b);
            LogWarning("to b");
            EXPECT_TRUE(b.console().Contains("to b"));
        }
        // Destroying the inner world brings the outer one back as current, so nested worlds must
        // end in the reverse order of their creation.
        EXPECT_EQ(World::Current(), &a);
    }
    EXPECT_EQ(World::Current(), nullptr);
}

// A world kept in a function-local static outlives the thread's own thread_local objects: it is
// destroyed at exit after them, and must not touch the thread's list of worlds by then.
TEST(WorldCurrentDeathTest, AStaticWorldIsDestroyedCleanlyAtExit) {
    // The statement runs in a child process, so neither the static world nor the exit touches the
    // other tests. Code 3 tells a wrong current world apart from a crash during exit.
    EXPECT_EXIT(
        {
            static World kept;
            kept.CreateGameObject("survivor");
            std::exit(World::Current() == &kept ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sky
