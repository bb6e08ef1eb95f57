/*
 * Steps an Animator by chosen amounts of time and checks what comes out: states and blends,
 * parameters, clip events, root motion and the pose. Typically a test makes an animator from the
 * fixture, sets a parameter or asks for a state, steps, and then reads the state info or the probe
 * that records event calls and root motion. Play and cross fade requests are applied by the next
 * step, so a test steps before it reads their effect. Some tests step the whole world instead,
 * which brings in the clock, the time scale and the order of several animators.
 */
#include "AnimTestSupport.h"

#include "platform/animation/AnimatorOverrideController.h"
#include "platform/control/ControlConsole.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace sky::test {
namespace {

using ::testing::ElementsAre;

// Counts matching lines, not matches: a line that holds the text twice adds one. It reads the
// whole console log, so messages from earlier in the same test count too.
int CountLines(World& w, const std::string& text) {
    int n = 0;
    for (const auto& l : w.console().Lines()) n += l.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST_F(AnimatorFixture, StartsInTheDefaultStateAndConditionTransitionsBlendOverTheirDuration) {
    Animator& a = Make();
    a.Step(1.0f / 60);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
    // A state answers to its bare name and to the name prefixed with its layer's. A prefix with
    // another layer's name must not match.
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Grounded"));
    EXPECT_FALSE(a.GetCurrentAnimatorStateInfo(0).IsName("Other Layer.Grounded"));

    a.SetBool("OnGround", false);
    a.Step(0.025f);  // the transition starts at the end of this step
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_EQ(a.GetNextAnimatorStateInfo(0).name, "Airborne");
    // Together the next two steps bracket the blend: after 0.05 s it still runs, after 0.1 s it is
    // over. Until then the old state stays the current one and the new state shows up just as the
    // next one.
    a.Step(0.05f);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
    a.Step(0.05f);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsTag("Air"));
}

TEST_F(AnimatorFixture, ExitTimeTransitionFiresAtItsTimeAndCarriesTheRestOfTheStep) {
    Animator& a = Make();
    a.SetTrigger("Jump");
    a.Step(0.1f);
    EXPECT_FALSE(a.GetBool("Jump")) << "the transition that fired consumed the trigger";
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Jumping"));
    // Three steps of 0.25 s read exactly 0.75, so none of the 0.1 s step that took the jump was
    // counted towards the Jumping state: it was entered at the end of that step.
    StepN(a, 3, 0.25f);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    a.Step(0.5f);  // exit time 1 is passed 0.25 s into this step
    AnimatorStateInfo s = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(s.name, "Grounded");
    // From 0.75 the step needs 0.25 s to reach the exit time and has 0.25 s left for Grounded.
    // Over a 2 s clip that is 0.125; dropping the remainder would give 0.
    EXPECT_NEAR(s.normalizedTime, 0.25f / 2.0f, 1e-5f) << "Idle is 2 s long";
}

TEST_F(AnimatorFixture, TriggerWaitsUntilATransitionUsesIt) {
    Animator& a = Make();
    a.Play("Airborne");
    a.SetBool("OnGround", false);
    a.SetTrigger("Jump");
    StepN(a, 10, 0.1f);
    // GetBool also reads triggers and is true while one is pending. Ten steps without a transition
    // that uses the trigger must leave it set, until ResetTrigger clears it.
    EXPECT_TRUE(a.GetBool("Jump")) << "no transition out of Airborne tests Jump";
    a.ResetTrigger("Jump");
    EXPECT_FALSE(a.GetBool("Jump"));
}

TEST_F(AnimatorFixture, FixedTimeCrossFadeTakesItsDurationInSeconds) {
    Animator& a = Make();
    a.Step(0.1f);
    a.CrossFadeInFixedTime("Walk", 0.25f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Grounded")) << "applies at the next step";
    a.Step(0.125f);
    ASSERT_TRUE(a.IsInTransition(0));
    // The target state's clock runs from the start of the blend, not from its end: 0.125 s into
    // the 1 s Walk clip is 0.125.
    EXPECT_FLOAT_EQ(a.GetNextAnimatorStateInfo(0).normalizedTime, 0.125f);
    a.Step(0.125f);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    // Finishing the blend does not restart the state; its time carries on to 0.125 + 0.125 = 0.25.
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimatorFixture, CrossFadeToThePlayingStateRestartsItAndZeroDurationSwitchesAtOnce) {
    Animator& a = Make();
    a.CrossFadeInFixedTime("Attack", 0);
    // Runs past the impact of the 1 s attack, so the first HitEvent is already recorded when the
    // state is restarted below.
    a.Step(0.6f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsTag("Attack"));
    EXPECT_FALSE(a.IsInTransition(0));
    a.CrossFadeInFixedTime("Attack", 0);
    a.Step(0.1f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-5f);
    EXPECT_THAT(probe->calls, ElementsAre("HitEvent")) << "the restarted blow has not reached its impact yet";
    // Brings the restarted attack to 0.1 + 0.5 = 0.6 s, past the impact a second time.
    a.Step(0.5f);
    EXPECT_THAT(probe->calls, ElementsAre("HitEvent", "HitEvent"));
}

TEST_F(AnimatorFixture, NormalizedTimeGrowsPastOneOnALoopingState) {
    Animator& a = Make();
    a.Play("Walk");
    StepN(a, 5, 0.5f);
    AnimatorStateInfo s = a.GetCurrentAnimatorStateInfo(0);
    // The whole part counts finished loops and the fraction is the place in the current one: 2.5 s
    // of a 1 s clip is two loops and a half.
    EXPECT_FLOAT_EQ(s.normalizedTime, 2.5f);
    EXPECT_TRUE(s.loop);
    EXPECT_FLOAT_EQ(s.length, 1.0f);
}

TEST_F(AnimatorFixture, DampedFloatApproachesTheTargetWithoutOvershootAtAnyFrameRate) {
    Animator& a = Make();
    // Starts from 0 with an undamped set, then damps towards 1 for the given number of frames.
    // Each frame must not fall back or pass the target; the last value is returned so that frame
    // rates can be compared.
    auto run = [&](float dt, int frames) {
        a.SetFloat("Forward", 0);
        float last = 0;
        for (int i = 0; i < frames; ++i) {
            a.SetFloat("Forward", 1, 0.1f, dt);
            float v = a.GetFloat("Forward");
            EXPECT_GE(v, last);
            EXPECT_LE(v, 1.0f);
            last = v;
        }
        return last;
    };
    a.SetFloat("Forward", 0);
    a.SetFloat("Forward", 1, 0.1f, 1.0f / 60);
    float first = a.GetFloat("Forward");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.5f);
    // Both runs cover half a second, as 30 frames of 1/60 s and 10 frames of 1/20 s, so a damping
    // that depends on time rather than on frame count must end at nearly the same value.
    float at60 = run(1.0f / 60, 30);  // 0.5 s
    float at20 = run(1.0f / 20, 10);
    EXPECT_GT(at60, 0.95f);
    EXPECT_NEAR(at60, at20, 0.02f);
    a.SetFloat("Forward", 0.3f, 0.1f, 0);  // no time passed: unchanged
    // The 20 fps run was the last to move the parameter, so its result is the value that a zero
    // time step must leave in place.
    EXPECT_FLOAT_EQ(a.GetFloat("Forward"), at20);
}

TEST_F(AnimatorFixture, RootMotionSumsToTheCurveWhateverTheFrameSplit) {
    Animator& a = Make();
    a.applyRootMotion = true;
    a.Play("Walk");
    // Walk moves 2 units per second along Z, so 1.75 s must give 3.5. The first five steps add up
    // to 1.0 s, which puts a step edge right at the loop boundary, where a wrongly handled wrap
    // would lose or repeat a whole loop of travel.
    float steps[] = {0.3f, 0.01f, 0.333f, 0.2f, 0.157f, 0.5f, 0.25f};  // 1.75 s over a loop boundary
    for (float dt : steps) a.Step(dt);
    EXPECT_NEAR(a.transform().position().z, 3.5f, 1e-4f);
    EXPECT_NEAR(probe->rootMotionSeen.z, 3.5f, 1e-4f);
    // One call per step, even for the step of 0.01 s.
    EXPECT_EQ(probe->rootMotionCalls, 7);
}

TEST_F(AnimatorFixture, RootMotionHandlerThatTakesItKeepsTheTransformStill) {
    Animator& a = Make();
    a.applyRootMotion = true;
    probe->takeRootMotion = true;
    a.transform().SetRotation(Quat::Euler(0, 90, 0));
    a.Play("Walk");
    a.Step(0.5f);
    // Half a second at 2 units per second is 1 unit, and the 90 degree turn about Y sends the
    // clip's Z travel along world X. Delta and velocity (1 / 0.5 = 2) are still reported although
    // the handler keeps the transform from moving.
    EXPECT_NEAR(a.deltaPosition().x, 1.0f, 1e-4f) << "delta is in world space: the hero faces +X";
    EXPECT_NEAR(a.velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(glm::length(a.transform().position()), 0.0f, 1e-6f);
}

TEST_F(AnimatorFixture, RootRotationTurnsTheObjectAndStopsAtTheClipEnd) {
    Animator& a = Make();
    a.applyRootMotion = true;
    a.Play("Dodge");
    StepN(a, 12, 0.125f);  // 1.5 s of a 1 s clip
    // The clip's turn ends at 90 degrees after 1 s. The half second beyond it must add nothing,
    // where a looping clip would have turned further.
    EXPECT_NEAR(Quat::Angle(a.transform().rotation(), Quat::Euler(0, 90, 0)), 0.0f, 0.05f);
}

TEST_F(AnimatorFixture, EventsFireOncePerPassAlsoWhenAStepJumpsOverThem) {
    Animator& a = Make();
    a.Play("Walk");
    StepN(a, 60, 1.0f / 60);
    EXPECT_THAT(probe->calls, ElementsAre("Footstep1", "Footstep2"));
    probe->calls.clear();
    // A step longer than the clip must still report both footsteps for each loop it passes, in the
    // order they are reached, not just those around its end point.
    a.Step(2.0f);  // two whole loops in one step
    EXPECT_THAT(probe->calls, ElementsAre("Footstep1", "Footstep2", "Footstep1", "Footstep2"));
    probe->calls.clear();
    a.CrossFadeInFixedTime("Attack", 0);
    a.Step(0.6f);
    StepN(a, 20, 0.1f);  // a non-looping clip fires once, also while it holds its end
    // Counts one name instead of matching the whole list, so other calls recorded during these 2 s
    // do not matter.
    EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "HitEvent"), 1);
}

TEST_F(AnimatorFixture, EventThatDestroysTheAnimatorEndsTheStepSafely) {
    Animator& a = Make();
    probe->destroyOnHit = true;
    a.CrossFadeInFixedTime("Attack", 0);
    a.Step(0.75f);
    // The handler destroyed the hero while its own Step was still running, so the test looks the
    // object up by name and does not touch the animator reference again.
    EXPECT_EQ(world.Find("Hero"), nullptr);
}

TEST_F(AnimatorFixture, EventThatDestroysAnotherAnimatorMidStepSkipsItAndStepsTheRest) {
    Animator& first = Make();
    // Make points probe at the newest object, so the first animator's probe has to be kept before
    // the next call replaces it.
    AnimProbe* firstProbe = probe;
    Animator& second = Make();
    GameObject& secondObject = second.gameObject();
    Animator& third = Make();
    AnimProbe* thirdProbe = probe;
    firstProbe->destroyOtherOnHit.Reset(&secondObject);
    for (Animator* a : {&first, &second, &third}) a->CrossFadeInFixedTime("Attack", 0);
    world.Step(45, 1.0f / 60);  // through the hit, which all three reach in the same frame
    EXPECT_EQ(std::count(firstProbe->calls.begin(), firstProbe->calls.end(), "HitEvent"), 1);
    // Exactly one hit shows that the removal of the second animator in mid-step neither skipped
    // the third nor stepped it past its event twice.
    EXPECT_EQ(std::count(thirdProbe->calls.begin(), thirdProbe->calls.end(), "HitEvent"), 1);
    EXPECT_EQ(world.FindObjectsOfType<Animator>().size(), 2u);
}

TEST_F(AnimatorFixture, OverrideSwapKeepsStateTimeAndParametersAndPlaysTheNewClip) {
    Animator& a = Make();
    a.SetFloat("Forward", 0.3f);
    a.CrossFadeInFixedTime("Attack", 0);
    a.Step(0.1f);
    std::string error;
    auto ov = world.assets().Load<AnimatorOverrideController>("animation/controllers/HeroPunch2.json", &error);
    ASSERT_TRUE(ov) << error;
    a.SetRuntimeAnimatorController(ov);
    // Read without a step in between, so the swap itself must keep state and time. What is kept is
    // the normalized time: 0.1 of the new 0.8 s clip puts the clip at 0.08 s, and that is where
    // the times noted below start from.
    AnimatorStateInfo s = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(s.name, "Attack");
    EXPECT_FLOAT_EQ(s.normalizedTime, 0.1f);
    EXPECT_FLOAT_EQ(s.length, 0.8f);
    EXPECT_FLOAT_EQ(a.GetFloat("Forward"), 0.3f);
    a.Step(0.1f);  // Punch2 clip time 0.18
    EXPECT_TRUE(probe->calls.empty());
    a.Step(0.1f);  // 0.28: its impact at 0.2 is passed
    EXPECT_THAT(probe->calls, ElementsAre("HitEvent"));
}

TEST_F(AnimatorFixture, StateBehaviourOnEnterAndAnyStateTransition) {
    Animator& a = Make();
    a.CrossFadeInFixedTime("Attack", 0);
    a.Step(0.1f);
    // The test does not write 7 itself; the value comes from the behaviour that runs when Attack
    // is entered.
    EXPECT_EQ(a.GetInteger("Exit"), 7);
    // Changing Exit satisfies a transition that can leave from whatever state is playing, so
    // Attack does not have to reach its end first.
    a.SetInteger("Exit", 99);
    a.Step(0.1f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Airborne"));
}

TEST_F(AnimatorFixture, BadRequestsWarnAndChangeNothing) {
    Animator& a = Make();
    a.Play("Walk");
    a.Step(0.1f);
    a.CrossFade("Nowhere", 0.1f);
    a.Play("Wave", 0);  // exists, but in layer 1
    a.Step(0.1f);
    // Neither the unknown state nor the one that belongs to another layer may disturb what layer 0
    // is playing.
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_EQ(CountLines(world, "'Nowhere' does not exist"), 1);
    a.SetFloat("Nope", 1);
    a.SetFloat("Nope", 2);
    EXPECT_FLOAT_EQ(a.GetFloat("Nope"), 0.0f);
    // Two sets and a read of the same unknown name may add just one line, so a mistake made in
    // each frame does not flood the console.
    EXPECT_EQ(CountLines(world, "'Nope' does not exist"), 1) << "one warning per name";
    a.SetFloat("OnGround", 1);
    EXPECT_TRUE(a.GetBool("OnGround"));
    EXPECT_EQ(CountLines(world, "'OnGround' is a bool, not a float"), 1);
}

// Ids are the names hashed once: they reach the same parameters, with the same checks.
TEST_F(AnimatorFixture, ParameterIdsReachTheSameParametersAsNames) {
    Animator& a = Make();
    static const int kForward = Animator::StringToHash("Forward");
    static const int kOnGround = Animator::StringToHash("OnGround");
    a.SetFloat(kForward, 0.4f);
    EXPECT_FLOAT_EQ(a.GetFloat("Forward"), 0.4f);
    a.SetFloat("Forward", 0.7f);
    EXPECT_FLOAT_EQ(a.GetFloat(kForward), 0.7f);
    a.SetBool(kOnGround, false);
    EXPECT_FALSE(a.GetBool("OnGround"));
    a.SetFloat(kOnGround, 1);  // wrong type: refused as by name
    EXPECT_EQ(CountLines(world, "'OnGround' is a bool, not a float"), 1);
    const int unknown = Animator::StringToHash("Nope");
    a.SetFloat(unknown, 1);
    a.SetFloat(unknown, 2);
    EXPECT_FLOAT_EQ(a.GetFloat(unknown), 0.0f);
    // A hash cannot be turned back into its name, so the warning can give just the number.
    EXPECT_EQ(CountLines(world, "no parameter has the id " + std::to_string(unknown)), 1) << "one warning per id";
    EXPECT_EQ(Animator::StringToHash("Forward"), kForward) << "stable";
    EXPECT_NE(kForward, kOnGround);
}

TEST_F(AnimatorFixture, PoseBlendsBoneTracksAndLayersOverrideOnlyWhatTheyAnimate) {
    Animator& a = Make();
    a.Step(0.01f);
    EXPECT_NEAR(a.pose().rootOffset.y, 0.9f, 1e-5f) << "Idle lifts the hips";
    a.Play("Walk");
    // A step of zero length applies the pending Play and evaluates the pose at time 0 without
    // advancing the clip.
    a.Step(0.0f);
    EXPECT_NEAR(Quat::Angle(a.pose()[Bone::LeftUpperLeg], Quat::Euler(30, 0, 0)), 0.0f, 0.05f);
    a.Step(0.25f);
    EXPECT_NEAR(Quat::Angle(a.pose()[Bone::LeftUpperLeg], Quat::Identity()), 0.0f, 0.05f);
    // Gives layer 1 full weight, so that on bones it animates its pose replaces the base layer's
    // completely.
    a.SetLayerWeight(1, 1);
    a.Play("Wave", 1);
    a.Step(0.25f);  // walk at 0.5, wave at 0.25 of its arm raise
    // The wave raises the arm by 90 degrees in a second, so after 0.25 s it stands at -22.5. The
    // leg has no track in that layer, so the walk's -30 degrees must show through unchanged
    // despite the full weight.
    EXPECT_NEAR(Quat::Angle(a.pose()[Bone::RightUpperArm], Quat::Euler(-22.5f, 0, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(Quat::Angle(a.pose()[Bone::LeftUpperLeg], Quat::Euler(-30, 0, 0)), 0.0f, 0.05f);
}

TEST_F(AnimatorFixture, ClipsDriveNumericFieldsOfComponents) {
    Animator& a = Make();
    a.Play("Fade");
    a.Step(0.5f);
    // The probe has no part in this: stepping the clip writes its curve straight into the
    // component's field.
    EXPECT_NEAR(probe->level, 0.5f, 1e-5f);
}

TEST_F(AnimatorFixture, SceneFileFieldLoadsTheControllerAndTheWorldStepsIt) {
    Scene* scene = world.scenes().LoadSceneNow("AnimScene");
    ASSERT_NE(scene, nullptr);
    GameObject* hero = world.Find("Hero");
    ASSERT_NE(hero, nullptr);
    Animator* a = hero->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->runtimeAnimatorController(), nullptr);
    a->Play("Walk");
    // The world drives the animator here, with no direct Step call: 30 frames are 0.5 s, and at 2
    // units per second the hero walks 1 unit. Root motion must come from the scene file, as the
    // test does not switch it on.
    world.Step(30, 1.0f / 60);
    EXPECT_NEAR(hero->transform().position().z, 1.0f, 1e-3f);
}

TEST_F(AnimatorFixture, AnimatorsOnGameTimeFreezeAtTinyTimeScaleUnlessUnscaled) {
    Animator& a = Make();
    Animator& b = Make();
    b.updateMode = AnimatorUpdateMode::UnscaledTime;
    a.Play("Walk");
    b.Play("Walk");
    world.time.timeScale = 0.0001f;
    world.Step(30, 1.0f / 60);
    // Half a second of real time is just 0.00005 s of game time at this scale, so the first
    // animator barely moves while the unscaled one gets the full 0.5 s.
    EXPECT_LT(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.01f);
    EXPECT_NEAR(b.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.02f);
}

TEST_F(AnimatorFixture, ConsoleReportsStateAndParameters) {
    Animator& a = Make();
    a.SetFloat("Forward", 0.5f);
    a.Step(0.1f);
    ControlConsole console(world);
    nlohmann::json r = console.Handle({{"op", "anim"}, {"path", "Hero"}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(r["layers"][0]["state"], "Grounded");
    // With Forward at 0.5 a step of 0.1 s is 0.1 of the state, so Grounded is 1 s long here, not
    // the 2 s of the exit time test: its length follows the parameter.
    EXPECT_NEAR(r["layers"][0]["normalizedTime"].get<float>(), 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(r["parameters"]["Forward"].get<float>(), 0.5f);
    EXPECT_EQ(r["controller"], "animation/controllers/Hero.json");
    // An unknown object and a request without a path must both come back as refusals, not as
    // exceptions.
    EXPECT_FALSE(console.Handle({{"op", "anim"}, {"path", "Nobody"}})["ok"].get<bool>());
    EXPECT_FALSE(console.Handle({{"op", "anim"}})["ok"].get<bool>());
}

}  // namespace
}  // namespace sky::test
