/*
 * Checks how coroutine routines are started, resumed and stopped by a World. Runner supplies small
 * routines that append to a shared list of steps, and the fixture gives each test a fresh world
 * with one Runner on an object named R. A routine runs inside StartRoutine up to its first wait;
 * from then on the tests drive it with world.Step, so the number of frames stepped serves as the
 * clock.
 */
#include "platform/core/Routine.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace sky {
namespace {

// Owns routines under test; each writes what it reached into `steps`.
class Runner : public Component {
public:
    std::vector<std::string> steps;

    Routine GameWait(float s) {
        steps.push_back("begin");
        co_await WaitForSeconds{s};
        steps.push_back("game");
    }
    Routine RealWait(float s) {
        co_await WaitForSecondsRealtime{s};
        steps.push_back("real");
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            steps.push_back("frame");
        }
    }
    Routine Inner() {
        steps.push_back("inner");
        co_await NextFrame{};
        steps.push_back("inner done");
    }
    Routine NoWait() {
        steps.push_back("nowait");
        co_return;
    }
    Routine Outer() {
        co_await NoWait();
        steps.push_back("after nowait");
        co_await Inner();
        steps.push_back("outer done");
    }
    // The condition keeps a reference to the caller's flag, so the flag must outlive the routine.
    Routine Until(bool& flag) {
        co_await WaitUntil{[&flag] { return flag; }};
        steps.push_back("until");
    }
    // Conditions that own what they capture: the shared count shows every copy is released
    // exactly once (a double release is what the sanitizer build would catch).
    Routine OwningConditions(std::shared_ptr<int> counter) {
        // The condition is a named lambda passed as an lvalue, so the wait has to copy it, and
        // with it the shared pointer.
        auto reached = [counter] { return *counter >= 2; };
        co_await WaitUntil{reached};
        // The same ownership goes through std::function here, whose copies and destruction take
        // another path than a plain lambda.
        std::function<bool()> holding = [counter] { return *counter < 4; };
        co_await WaitWhile{holding};
        steps.push_back("owning done");
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("bad step");
    }
    Routine WaitFor(RoutineHandle other) {
        co_await other;
        steps.push_back("other ended");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    World world;
    // Members are initialised in declaration order, so world must stay above go, and go above r.
    GameObject& go = world.CreateGameObject("R");
    Runner& r = *go.AddComponent<Runner>();
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWait) {
    r.StartRoutine(r.GameWait(0.1f));
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineTest, GameAndRealTimeAtTinyTimeScale) {
    world.time.timeScale = 0.0001f;
    RoutineHandle game = r.StartRoutine(r.GameWait(1.0f));
    RoutineHandle real = r.StartRoutine(r.RealWait(1.0f));
    // A step counts as a sixtieth of a real second here: 59 steps fall just short of the
    // one-second wait and the next one completes it.
    world.Step(59);
    EXPECT_TRUE(world.IsRoutineRunning(real));
    world.Step(1);
    EXPECT_FALSE(world.IsRoutineRunning(real)) << "real seconds ignore the time scale";
    // 600 steps are ten real seconds, and at a scale of 0.0001 that adds only 0.001 s to the game
    // wait.
    world.Step(600);
    EXPECT_TRUE(world.IsRoutineRunning(game)) << "ten real seconds are a millisecond of game time";
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin", "real"}));
    world.time.timeScale = 1;
    // At normal scale 60 steps add a full game second, which ends the wait together with the
    // little already gathered.
    world.Step(60);
    EXPECT_FALSE(world.IsRoutineRunning(game));
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameStartingNextFrame) {
    // Frames waits before it records, so starting it writes nothing. Three loops need three steps,
    // and of the five further steps only two find work.
    r.StartRoutine(r.Frames(3));
    EXPECT_TRUE(r.steps.empty());
    world.Step(1);
    EXPECT_EQ(r.steps.size(), 1u);
    world.Step(5);
    EXPECT_EQ(r.steps.size(), 3u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    RoutineHandle h = r.StartRoutine(r.Frames(100));
    r.SetEnabled(false);
    world.Step(2);
    EXPECT_EQ(r.steps.size(), 2u) << "a disabled component's routines keep running";
    go.SetActive(false);
    EXPECT_FALSE(world.IsRoutineRunning(h));
    go.SetActive(true);
    world.Step(2);
    EXPECT_EQ(r.steps.size(), 2u) << "reactivation does not bring a routine back";

    go.SetActive(false);
    // Clearing first makes sure the message checked below comes from this refused start.
    world.console().Clear();
    EXPECT_FALSE(r.StartRoutine(r.Frames(1)));
    EXPECT_TRUE(world.console().Contains("inactive"));
}

TEST_F(RoutineTest, StopOneOrAllAndDestruction) {
    RoutineHandle a = r.StartRoutine(r.Frames(100));
    RoutineHandle b = r.StartRoutine(r.Frames(100));
    r.StopRoutine(a);
    EXPECT_FALSE(world.IsRoutineRunning(a));
    EXPECT_TRUE(world.IsRoutineRunning(b));
    r.StopAllRoutines();
    EXPECT_FALSE(world.IsRoutineRunning(b));
    r.StopRoutine(a);  // stale handles are inert

    RoutineHandle c = r.StartRoutine(r.Frames(100));
    // Destroy may take effect later in the frame, so the handle is checked after a step.
    world.Destroy(r);
    world.Step(1);
    EXPECT_FALSE(world.IsRoutineRunning(c));
}

TEST_F(RoutineTest, NestedRoutinesRunAsSteps) {
    RoutineHandle h = r.StartRoutine(r.Outer());
    // NoWait ends without suspending, so Outer passes through it within StartRoutine and first
    // stops at the NextFrame inside Inner.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"nowait", "after nowait", "inner"}));
    world.Step(1);
    EXPECT_EQ(r.steps.back(), "outer done") << "the parent goes on as soon as its step ends";
    EXPECT_FALSE(world.IsRoutineRunning(h));

    r.steps.clear();
    h = r.StartRoutine(r.Outer());
    r.StopRoutine(h);
    // Had Inner survived the stop, these steps would have added "inner done" and "outer done"
    // after "inner".
    world.Step(2);
    EXPECT_EQ(r.steps.back(), "inner") << "stopping the parent stops its running step";
}

TEST_F(RoutineTest, WaitForAnotherRoutineAndConditions) {
    RoutineHandle frames = r.StartRoutine(r.Frames(100));
    r.StartRoutine(r.WaitFor(frames));
    bool flag = false;
    r.StartRoutine(r.Until(flag));
    world.Step(3);
    r.StopRoutine(frames);
    flag = true;
    world.Step(1);
    EXPECT_NE(std::find(r.steps.begin(), r.steps.end(), "other ended"), r.steps.end()) << "a stopped routine counts as ended";
    EXPECT_NE(std::find(r.steps.begin(), r.steps.end(), "until"), r.steps.end());
}

TEST_F(RoutineTest, ConditionsThatOwnTheirCapturesAreReleasedOnce) {
    auto counter = std::make_shared<int>(0);
    RoutineHandle h = r.StartRoutine(r.OwningConditions(counter));
    // The counter is raised before each step. WaitUntil is satisfied at 2 and WaitWhile ends at 4,
    // so six rounds leave two to spare.
    for (int i = 0; i < 6; ++i) {
        ++*counter;
        world.Step(1);
    }
    EXPECT_FALSE(world.IsRoutineRunning(h));
    EXPECT_EQ(r.steps, (std::vector<std::string>{"owning done"}));
    // Only the test's own pointer remains, so the routine's parameter and both conditions with
    // their copies have been destroyed.
    EXPECT_EQ(counter.use_count(), 1);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
    RoutineHandle bad = r.StartRoutine(r.Throws());
    RoutineHandle good = r.StartRoutine(r.Frames(5));
    world.Step(2);
    EXPECT_FALSE(world.IsRoutineRunning(bad));
    EXPECT_TRUE(world.IsRoutineRunning(good));
    // The report names the object, the component type and the text of the exception.
    EXPECT_TRUE(world.console().Contains("R/Runner.routine: bad step"));
}

// A routine that stops every routine of its component, itself included, mid-step.
class SelfStopper : public Component {
public:
    int after = 0;
    Routine Run() {
        co_await NextFrame{};
        StopAllRoutines();
        ++after;  // the current step finishes; the frame is freed when it suspends
        co_await NextFrame{};
        ++after;
    }
};

TEST_F(RoutineTest, RoutineMayStopItself) {
    auto& s = *go.AddComponent<SelfStopper>();
    RoutineHandle h = s.StartRoutine(s.Run());
    world.Step(3);
    // The first increment runs because stopping does not cut the current step short; the second
    // sits behind a wait that is not resumed.
    EXPECT_EQ(s.after, 1);
    EXPECT_FALSE(world.IsRoutineRunning(h));
}

}  // namespace
}  // namespace sky
