/*
 * Loads animation JSON fixtures through the world's assets and checks both outcomes: a broken file
 * must give null plus an error that names the file, the JSON path and the reason, and a good one
 * must give a controller with the expected layers and states. One table of bad files feeds a
 * single parameterised test, which picks the asset type to load from the row's kind. The last test
 * needs no world: it builds rotation curves by hand and compares their samples with glm::slerp.
 */
#include "AnimTestSupport.h"

#include "platform/animation/AnimatorOverrideController.h"

namespace sky::test {
namespace {

struct BadFile {
    const char* path;
    const char* kind;  // clip, controller, override
    // Matched as a substring, so a row may give just the tail of the JSON path:
    // "/conditions/0/mode" fits below whatever layer, state or transition holds it.
    const char* pointer;
    const char* message;
};

class BadAnimationFiles : public ::testing::TestWithParam<BadFile> {
protected:
    // Runs before each row of the table, so the registration has to tolerate being repeated within
    // one process.
    void SetUp() override { RegisterAnimationTestTypes(); }
};

TEST_P(BadAnimationFiles, FailToLoadNamingFileAndJsonPath) {
    World world(FixtureOptions());
    EnsureAnimationAssets(world);
    const BadFile& f = GetParam();
    std::string error;
    bool loaded = false;
    // Copied into a std::string so that == below compares text and not the addresses of two
    // literals.
    std::string kind = f.kind;
    // The kind decides the type asked for. A kind other than "clip" or "controller" falls through
    // to RuntimeAnimatorController, the base type under which an override file can be loaded.
    if (kind == "clip") loaded = world.assets().Load<AnimationClip>(f.path, &error) != nullptr;
    else if (kind == "controller") loaded = world.assets().Load<AnimatorController>(f.path, &error) != nullptr;
    else loaded = world.assets().Load<RuntimeAnimatorController>(f.path, &error) != nullptr;
    EXPECT_FALSE(loaded);
    // The error must hold three pieces at once. For MissingClip that means two file names: the
    // controller being loaded and, as the message, the clip it refers to.
    EXPECT_NE(error.find(f.path), std::string::npos) << error;
    EXPECT_NE(error.find(f.pointer), std::string::npos) << error;
    EXPECT_NE(error.find(f.message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadAnimationFiles,
    ::testing::Values(
        BadFile{"animation/bad/NoLength.json", "clip", "/length", "missing 'length'"},
        BadFile{"animation/bad/KeyOutside.json", "clip", "/rootMotion/position/1", "outside the clip"},
        BadFile{"animation/bad/UnknownBone.json", "clip", "/bones/Tail", "unknown bone 'Tail'"},
        BadFile{"animation/bad/EventLate.json", "clip", "/events/0/time", "outside the clip"},
        BadFile{"animation/bad/MissingState.json", "controller", "/layers/0/states/0/transitions/0/to",
                "unknown state 'Nowhere'"},
        BadFile{"animation/bad/MissingParameter.json", "controller", "/conditions/0/parameter",
                "unknown parameter 'Speed'"},
        BadFile{"animation/bad/MissingClip.json", "controller", "/layers/0/states/0/motion", "animation/clips/Nope.json"},
        BadFile{"animation/bad/WrongMode.json", "controller", "/conditions/0/mode", "does not apply to the bool"},
        BadFile{"animation/bad/NeverFires.json", "controller", "/transitions/0", "never fire"},
        BadFile{"animation/bad/UnknownBehaviour.json", "controller", "/behaviours/0/type", "unknown state behaviour 'Nope'"},
        BadFile{"animation/bad/OverrideUnused.json", "override", "/overrides/0/original", "is not used by controller"}));

TEST(AnimatorControllerLoad, OverrideSharesTheControllerAnAnimatorPlays) {
    RegisterAnimationTestTypes();
    World world(FixtureOptions());
    EnsureAnimationAssets(world);
    std::string error;
    auto ctl = world.assets().Load<RuntimeAnimatorController>("animation/controllers/Hero.json", &error);
    auto ov = world.assets().Load<RuntimeAnimatorController>("animation/controllers/HeroPunch2.json", &error);
    ASSERT_TRUE(ctl && ov) << error;
    // Compares addresses: the override refers to the very controller object that the plain load
    // returned, not to an equal copy of it.
    EXPECT_EQ(&ctl->controller(), &ov->controller());
    const AnimatorController& c = ctl->controller();
    ASSERT_EQ(c.layers.size(), 2u);
    EXPECT_EQ(c.layers[1].name, "Arms");
    // defaultState is an index into the layer's own states, not a name.
    EXPECT_EQ(c.layers[0].states[c.layers[0].defaultState].name, "Grounded");
    EXPECT_EQ(c.animationClips().size(), 6u);
}

// Bone tracks sample with their own interpolation (baked segment angles, or without a bake);
// both must agree with glm::slerp, also across hemispheres and between near-equal keys.
TEST(RotationCurveSample, MatchesSlerpBakedOrNot) {
    const Quaternion a = Quat::Euler(10, 20, 30);
    const Quaternion pairs[][2] = {
        {a, Quat::Euler(-40, 5, 90)},
        {a, -Quat::Euler(-40, 5, 90)},  // second key on the other hemisphere: the short way
        {a, Quat::Euler(10.001f, 20, 30)},
        {a, a},
        {Quat::Identity(), Quat::Euler(179, 0, 0)},
    };
    // Keys stand at 0 and 2 seconds, so the slerp fraction is t / 2: a sample at 0.5 must equal
    // slerp at 0.25. The same curve is sampled first without a bake and then with one, and that
    // order matters because nothing here undoes a bake.
    for (const auto& p : pairs) {
        RotationCurve c;
        c.keys = {{0, p[0]}, {2, p[1]}};
        for (bool baked : {false, true}) {
            if (baked) c.Bake();
            for (float t : {0.1f, 0.5f, 1.0f, 1.7f, 1.999f}) {
                Quaternion want = glm::slerp(p[0], p[1], t / 2), got = c.Sample(t);
                // Compared component by component, which is stricter than comparing angles: q and
                // -q are the same rotation but would fail here, so the sampled sign must follow
                // slerp's as well.
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 2e-6f) << "baked " << baked << " t " << t;
            }
        }
    }
    RotationCurve stale;
    stale.keys = {{0, a}, {1, Quat::Identity()}};
    stale.Bake();
    stale.keys.push_back({2, Quat::Euler(90, 0, 0)});  // changed after the bake: not used
    // Time 1.5 lies halfway between the keys at 1 and 2, a segment the bake did not cover. The
    // expected result is therefore 45 degrees about X.
    Quaternion want = glm::slerp(Quat::Identity(), Quat::Euler(90, 0, 0), 0.5f), got = stale.Sample(1.5f);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 2e-6f);
}

}  // namespace
}  // namespace sky::test
