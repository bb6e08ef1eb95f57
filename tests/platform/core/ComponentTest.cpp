/*
 * Pins down the order of component callbacks, the containment of exceptions thrown in them, and
 * calls scheduled by name. The lifecycle tests let probes write each callback to a journal and
 * compare the whole sequence, so an extra call fails as surely as a missing one. The Invoke tests
 * step the world and read counters on a registered component instead.
 */
#include "platform/core/Component.h"

#include "Probe.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

using test::AddProbe;
using test::Journal;
using test::Probe;

TEST(ComponentLifecycle, RunsInEngineOrderOverFrames) {
    Journal j;  // outlives the world, whose shutdown still reports to it
    World world;
    GameObject& go = world.CreateGameObject("A");
    Probe& p = AddProbe(go, j);
    // Awake and OnEnable have run before any step; Start waits for the first frame.
    EXPECT_EQ(j, (Journal{"A.Awake", "A.OnEnable"}));
    world.Step(2);
    EXPECT_EQ(j, (Journal{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.Update"}));
    j.clear();
    p.SetEnabled(false);
    world.Step(1);
    p.SetEnabled(true);
    world.Step(1);
    // The step taken while disabled adds nothing, and enabling again brings OnEnable but no second
    // Start.
    EXPECT_EQ(j, (Journal{"A.OnDisable", "A.OnEnable", "A.Update"}));
    j.clear();
    world.Destroy(go);
    EXPECT_TRUE(j.empty()) << "Destroy waits for the end of the frame";
    world.Step(1);
    EXPECT_EQ(j, (Journal{"A.OnDisable", "A.OnDestroy"})) << "no Update for an object already marked destroyed";
}

TEST(ComponentLifecycle, InactiveObjectsWaitForActivation) {
    Journal j;  // outlives the world, whose shutdown still reports to it
    World world;
    GameObject& parent = world.CreateGameObject("P");
    parent.SetActive(false);
    GameObject& child = world.CreateGameObject("C", &parent.transform());
    AddProbe(child, j);
    world.Step(3);
    EXPECT_TRUE(j.empty()) << "no Awake while the parent is inactive";
    // The child's own flag was never touched; the inactive parent alone decides this.
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    // Activation delivers both callbacks inside SetActive, without a step.
    EXPECT_EQ(j, (Journal{"C.Awake", "C.OnEnable"}));
    world.Step(1);
    parent.SetActive(false);
    parent.SetActive(true);
    world.Step(1);
    EXPECT_EQ(j, (Journal{"C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.OnDisable", "C.OnEnable", "C.Update"}))
        << "Awake and Start run once only";
}

TEST(ComponentLifecycle, DisabledComponentIsAwokenButNotStarted) {
    Journal j;  // outlives the world, whose shutdown still reports to it
    World world;
    GameObject& go = world.CreateGameObject("A");
    go.SetActive(false);
    Probe& p = AddProbe(go, j);
    p.SetEnabled(false);
    go.SetActive(true);
    world.Step(2);
    EXPECT_EQ(j, (Journal{"A.Awake"}));
    world.Destroy(go);
    world.Step(1);
    // No OnDisable appears, because the component never received OnEnable.
    EXPECT_EQ(j, (Journal{"A.Awake", "A.OnDestroy"})) << "OnDestroy for every awoken component";
}

TEST(ComponentLifecycle, NeverAwokenComponentGetsNoOnDestroy) {
    Journal j;  // outlives the world, whose shutdown still reports to it
    World world;
    GameObject& go = world.CreateGameObject("A");
    go.SetActive(false);
    AddProbe(go, j);
    world.DestroyImmediate(go);
    EXPECT_TRUE(j.empty());
}

// A component made during Update gets its Start before its first Update, one frame later.
class Spawner : public Component {
public:
    Journal* journal = nullptr;
    void Update() override {
        // Without this guard the second step would create another B and add its callbacks to the
        // journal.
        if (spawned) return;
        spawned = true;
        GameObject& go = world().CreateGameObject("B");
        // Awake runs inside AddComponent, so a journal set on the returned probe would miss it.
        // The default is cleared afterwards so that later probes do not pick it up.
        Probe::defaultJournal = journal;
        go.AddComponent<Probe>();
        Probe::defaultJournal = nullptr;
    }
    bool spawned = false;
};

TEST(ComponentLifecycle, ComponentCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    Journal j;  // outlives the world, whose shutdown still reports to it
    World world;
    // Setting the journal after AddComponent is early enough here, since Spawner first reads it in
    // Update.
    world.CreateGameObject("S").AddComponent<Spawner>()->journal = &j;
    world.Step(1);
    EXPECT_EQ(j, (Journal{"B.Awake", "B.OnEnable"}));
    world.Step(1);
    EXPECT_EQ(j, (Journal{"B.Awake", "B.OnEnable", "B.Start", "B.Update"}));
}

TEST(ComponentGuard, ThrowingOrMissingReferenceCostsOneCallback) {
    Journal j;  // outlives the world, whose shutdown still reports to it
    World world;
    GameObject& root = world.CreateGameObject("Root");
    GameObject& hero = world.CreateGameObject("Hero", &root.transform());
    Probe& bad = AddProbe(hero, j);
    GameObject& victim = world.CreateGameObject("Victim");
    bad.target.Reset(&victim.transform());
    // The error message is expected to quote this name, so whoever reads the log can tell which
    // reference was empty.
    bad.target.SetFieldName("target");
    bad.readTarget = true;
    Probe& after = AddProbe(world.CreateGameObject("After"), j);

    // The target is still alive in this frame, so reading it must log nothing.
    world.Step(1);
    EXPECT_FALSE(world.console().Contains("Probe"));
    world.DestroyImmediate(victim);
    EXPECT_FALSE(bad.target) << "the reference empties when its target dies";
    EXPECT_THROW((void)bad.target->position(), MissingReferenceError);

    // Emptied so that the single line expected below belongs to the next frame alone.
    world.console().Clear();
    world.Step(1);
    auto lines = world.console().Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find("Root/Hero/Probe.Update: "), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("'target'"), std::string::npos) << "names the field: " << lines[0].text;
    EXPECT_EQ(after.updates, 2) << "the rest of the frame ran";

    bad.readTarget = false;
    bad.throwInUpdate = true;
    world.Step(2);
    // Steps of 1, 1 and 2 make four frames. The count reaches 4 because Update is entered, and
    // counted, even in the frames where it throws.
    EXPECT_EQ(bad.updates, 4) << "a throwing component is called again next frame";
    EXPECT_TRUE(world.console().Contains("Root/Hero/Probe.Update: boom"));
}

// Counts calls of operations invoked by name.
class Ticker : public Component {
public:
    // Shared by all instances, so it can still be read once the component that ticked has been
    // destroyed.
    static inline int allTicks = 0;
    int ticks = 0, pings = 0;
    void Tick() {
        ++ticks;
        ++allTicks;
    }
    void Ping() { ++pings; }
    // Exists to be refused: Invoke accepts only operations without an argument.
    void Take(int) {}
    static void Reflect(TypeBuilder<Ticker>& t) { t.Op("Tick", &Ticker::Tick).Op("Ping", &Ticker::Ping).Op("Take", &Ticker::Take); }
};

// Members are initialised in declaration order, so the registration must stay above the world and
// the ticker. The comma expression lets a field initialiser perform it.
class InvokeTest : public ::testing::Test {
protected:
    // Registered before the component is made, so it carries its type record.
    bool registered = (Registry::Get().Register<Ticker>("CoreTestTicker"), true);
    World world;
    Ticker& ticker = *world.CreateGameObject("T").AddComponent<Ticker>();
};

TEST_F(InvokeTest, DelayedCallRunsOnceInGameTime) {
    ticker.Invoke("Tick", 0.5f);
    EXPECT_TRUE(ticker.IsInvoking("Tick"));
    // The delay of 0.5 seconds takes 30 steps, at 60 steps per second, so after 29 the call is
    // still pending.
    world.Step(29);
    EXPECT_EQ(ticker.ticks, 0);
    world.Step(1);
    EXPECT_EQ(ticker.ticks, 1);
    EXPECT_FALSE(ticker.IsInvoking("Tick"));
    world.Step(60);
    EXPECT_EQ(ticker.ticks, 1);

    world.time.timeScale = 0.0001f;
    ticker.Invoke("Tick", 0.5f);
    // 600 steps are 10 unscaled seconds, which is only 0.001 seconds of game time and far short of
    // the 0.5 second delay.
    world.Step(600);
    EXPECT_EQ(ticker.ticks, 1) << "game time barely moves at time scale 0.0001";
}

TEST_F(InvokeTest, RepeatingCallAndCancellation) {
    ticker.InvokeRepeating("Tick", 0.1f, 0.25f);
    ticker.Invoke("Ping", 10);
    world.Run(1.0f);  // due at 0.1, 0.35, 0.6, 0.85
    // The fifth call would be due at 1.1 seconds, just after this run ends.
    EXPECT_EQ(ticker.ticks, 4);
    ticker.CancelInvoke("Tick");
    EXPECT_FALSE(ticker.IsInvoking("Tick"));
    EXPECT_TRUE(ticker.IsInvoking("Ping")) << "cancelling by name leaves other calls";
    world.Run(1.0f);
    EXPECT_EQ(ticker.ticks, 4);
    ticker.InvokeRepeating("Tick", 0, 0.1f);
    ticker.CancelInvoke();
    // Long enough to pass the 10 second mark at which Ping was due, so a surviving Ping would
    // raise the sum above 4.
    world.Run(11.0f);
    EXPECT_EQ(ticker.ticks + ticker.pings, 4) << "CancelInvoke() drops every call";
}

// Each request must log its own reason and leave nothing queued. The refused Tick has a delay of
// 0, so if it had been queued the steps at the end would run it.
TEST_F(InvokeTest, BadRequestsScheduleNothing) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* error;
    };
    Case cases[] = {
        {"unknown operation", [&] { ticker.Invoke("Nope", 0); }, "no such operation"},
        {"operation with an argument", [&] { ticker.Invoke("Take", 0); }, "takes an argument"},
        {"zero repeat", [&] { ticker.InvokeRepeating("Tick", 0, 0); }, "repeat interval"},
        {"unregistered type", [&] { world.CreateGameObject("P").AddComponent<Probe>()->Invoke("Update", 0); }, "not registered"},
    };
    for (const Case& c : cases) {
        world.console().Clear();
        c.call();
        EXPECT_TRUE(world.console().Contains(c.error)) << c.what;
    }
    world.Step(5);
    EXPECT_EQ(ticker.ticks, 0);
}

TEST_F(InvokeTest, CallOfDestroyedComponentIsDropped) {
    // The counter is static and keeps ticks from tests run earlier in the same process.
    Ticker::allTicks = 0;
    ticker.Invoke("Tick", 0.1f);
    world.Destroy(ticker.gameObject());
    // Runs well past the due time of 0.1 seconds, about 6 steps. The component is gone by then,
    // and the call must vanish without an error in the log.
    world.Step(30);
    EXPECT_EQ(Ticker::allTicks, 0);
    EXPECT_TRUE(world.console().Lines().empty());
}

}  // namespace
}  // namespace sky
