/*
 * Checks easing curves against known values, drives tweens by stepping a world in fixed slices of
 * time, and reveals typed text by fraction. A plain tween gets a getter, a setter, an end value
 * and a duration; stepping the world advances it, and its setter writes into a local the test then
 * reads. Steps are sized so that checks fall partway through a tween or clearly past its end. The
 * last test joins both halves, typing a tagged string through a tween.
 */
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sky::test {
namespace {

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

class EaseValues : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, MatchTheStandardCurves) {
    const auto& c = GetParam();
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-4f);
}

// Each expected value can be worked by hand: InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and InExpo
// at 0.5 is 2^-5 = 0.03125. InBack goes below zero on purpose, because it pulls back before moving
// forward.
INSTANTIATE_TEST_SUITE_P(
    KnownPoints, EaseValues,
    ::testing::Values(EaseCase{Ease::Linear, 0.3f, 0.3f}, EaseCase{Ease::InQuad, 0.5f, 0.25f},
                      EaseCase{Ease::OutQuad, 0.5f, 0.75f}, EaseCase{Ease::InOutQuad, 0.25f, 0.125f},
                      EaseCase{Ease::InOutQuad, 0.75f, 0.875f}, EaseCase{Ease::InCubic, 0.5f, 0.125f},
                      EaseCase{Ease::OutCubic, 0.5f, 0.875f}, EaseCase{Ease::InSine, 0.5f, 0.29289f},
                      EaseCase{Ease::OutSine, 0.5f, 0.70711f}, EaseCase{Ease::InExpo, 0.5f, 0.03125f},
                      EaseCase{Ease::OutExpo, 0.5f, 0.96875f}, EaseCase{Ease::InCirc, 0.6f, 0.2f},
                      EaseCase{Ease::InBack, 0.5f, -0.0876975f}, EaseCase{Ease::OutBounce, 0.5f, 0.765625f},
                      EaseCase{Ease::InOutCubic, 0.5f, 0.5f}));

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndTheDefaultIsOutQuad) {
    // The cast relies on the enumerators running from 0 to InOutBounce without gaps, in the same
    // order as the names. A curve added after InOutBounce would not be visited.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 0), 0.0f, 1e-6f) << EnumNames<Ease>::names[e];
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 1), 1.0f, 1e-6f) << EnumNames<Ease>::names[e];
        // Just short of the end, this catches a curve that reaches 1 only through a special case
        // at t = 1 and jumps there.
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 0.999999f), 1.0f, 0.01f) << EnumNames<Ease>::names[e];
    }
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.0f) << "back overshoots";
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

class TweenFixture : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no tween carries over from one to the
    // next.
    World world;
};

TEST_F(TweenFixture, RealTimeTweenRunsWhileGameTimeTweenBarelyMovesAtTinyTimeScale) {
    float real = 0, game = 0;
    DOTweenTo([&] { return real; }, [&](float v) { real = v; }, 1, 1).SetUpdate(true).SetEase(Ease::Linear);
    DOTweenTo([&] { return game; }, [&](float v) { game = v; }, 1, 1).SetEase(Ease::Linear);
    world.time.timeScale = 0.0001f;
    // 30 steps make 0.5 s of real time, half of the linear tween, while the scaled clock advances
    // only 0.00005 s.
    world.Step(30, 1.0f / 60);
    EXPECT_NEAR(real, 0.5f, 0.02f);
    EXPECT_LT(game, 0.001f);
    world.Step(40, 1.0f / 60);
    EXPECT_FLOAT_EQ(real, 1.0f);
}

TEST_F(TweenFixture, CallbacksElapsedAndDurationAndDelay) {
    float v = 10;
    int starts = 0, updates = 0, completes = 0;
    float startSeen = -1;
    Tween t = DOTweenTo([&] { return v; }, [&](float x) { v = x; }, 20, 0.5f)
                  .SetDelay(0.25f)
                  .SetUpdate(true)
                  .OnStart([&] { ++starts; startSeen = v; })
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completes; });
    v = 12;  // read when the tween starts, not when it is made
    world.Step(10, 0.025f);  // 0.25 s: the delay just ran out
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(startSeen, 12);
    // Another 0.25 s brings the tween to half of its 0.5 s. Elapsed leaves out the delay, so it
    // reads 0.25 and not 0.5.
    world.Step(10, 0.025f);
    EXPECT_NEAR(t.Elapsed(), 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(t.Duration(), 0.5f);
    EXPECT_NEAR(v, 12 + 8 * 0.75f, 1e-3f) << "out-quad at half time";
    world.Step(20, 0.025f);
    EXPECT_FLOAT_EQ(v, 20);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 1);
    // After the delay, 0.5 s in steps of 0.025 s gives at least 20 updates.
    EXPECT_GE(updates, 20);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(ActiveTweenCount(&world), 0);
}

TEST_F(TweenFixture, KillStopsWithoutCompletingUnlessAsked) {
    float a = 0, b = 0;
    bool aDone = false, bDone = false;
    Tween ta = DOTweenTo([&] { return a; }, [&](float v) { a = v; }, 1, 1).OnComplete([&] { aDone = true; });
    Tween tb = DOTweenTo([&] { return b; }, [&](float v) { b = v; }, 1, 1).OnComplete([&] { bDone = true; });
    // 0.3 s into a one-second tween, so both are still running when they are killed.
    world.Step(6, 0.05f);
    float frozen = a;
    ta.Kill();
    tb.Kill(true);
    // 1.5 s is longer than the whole tween, so a tween that survived Kill() would have moved a and
    // set aDone.
    world.Step(30, 0.05f);
    EXPECT_FLOAT_EQ(a, frozen);
    EXPECT_FALSE(aDone);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_TRUE(bDone);
    ta.Kill();  // harmless on a dead tween
    Tween().Kill();
}

TEST_F(TweenFixture, ZeroDurationSetsTheEndValueAtTheFirstUpdateThenTheNextTweenStartsFromIt) {
    float alpha = 0.2f;
    DOTweenTo([&] { return alpha; }, [&](float v) { alpha = v; }, 1, 0);
    DOTweenTo([&] { return alpha; }, [&](float v) { alpha = v; }, 0, 1).SetEase(Ease::InExpo);
    // Both tweens share alpha, so order matters: the first must write 1 before the second reads
    // its start value. InExpo has hardly moved after 0.01 s, so alpha stays near 1; a start read
    // too early would leave it near 0.2.
    world.Step(1, 0.01f);
    EXPECT_GT(alpha, 0.99f);
    world.Step(60, 1.0f / 60);
    EXPECT_FLOAT_EQ(alpha, 0);
}

TEST_F(TweenFixture, TweenOfADestroyedObjectStopsWithoutTouchingIt) {
    GameObject& go = world.CreateGameObject("Mover");
    bool completed = false;
    Tween t = DOMove(go.transform(), Vector3(10, 0, 0), 1).OnComplete([&] { completed = true; });
    world.Step(10, 0.05f);
    EXPECT_GT(go.transform().position().x, 0);
    world.DestroyImmediate(go);
    // go is a dangling reference from here on, so only the tween handle and the flag are checked.
    world.Step(30, 0.05f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);
}

TEST_F(TweenFixture, MoveSnapsAndFadeOfASharedTargetStopsOnceItIsGone) {
    GameObject& go = world.CreateGameObject("Mover");
    DOMove(go.transform(), Vector3(3.4f, 0, 0), 0.5f, true).SetEase(Ease::Linear);
    world.Step(5, 0.05f);
    // The linear path is at about 1.7 after 0.25 s, so a whole number here can only come from
    // snapping.
    EXPECT_FLOAT_EQ(go.transform().position().x, std::round(go.transform().position().x));
    struct Mat : AlphaTarget {
        float a = 1;
        float GetAlpha() const override { return a; }
        void SetAlpha(float v) override { a = v; }
    };
    auto mat = std::make_shared<Mat>();
    // The weak pointer leaves mat as the only owner, so the reset below really destroys the target
    // and the fade has to notice.
    Tween fade = DOFade(std::weak_ptr<AlphaTarget>(mat), 0, 1);
    world.Step(5, 0.05f);
    EXPECT_LT(mat->a, 1);
    mat.reset();
    world.Step(5, 0.05f);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenFixture, ThrowingCallbackKillsOnlyItsTween) {
    float v = 0, w = 0;
    Tween bad = DOTweenTo([&] { return v; }, [&](float x) { v = x; }, 1, 1).OnUpdate([] { throw std::runtime_error("boom"); });
    Tween good = DOTweenTo([&] { return w; }, [&](float x) { w = x; }, 1, 0.5f);
    // The exception must not escape Step: the other tween still has to finish its 0.5 s, and the
    // message has to reach the world's console.
    world.Step(40, 1.0f / 60);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FLOAT_EQ(w, 1);
    EXPECT_TRUE(world.console().Contains("boom"));
}

// Typed text ---------------------------------------------------------------------------------

struct Label : TextTarget {
    std::string text;
    std::string GetText() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
};

// Drops everything from '<' to the next '>'. A '<' that is never closed is kept as text, so "a<b"
// comes back unchanged.
std::string StripTags(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            size_t j = s.find('>', i);
            if (j != std::string::npos) { i = j; continue; }
        }
        out += s[i];
    }
    return out;
}

TEST(TypedText, NeverBreaksATagAndScramblesWhatIsNotRevealed) {
    const std::string text = "Go <color=#FF0000>up</color> <b>now</b>!";
    float r = 0;
    // A repeatable sequence in [0, 1), beginning 0.37, 0.74, 0.11, so a failure recurs identically
    // on every run.
    auto rnd = [&] { r = std::fmod(r + 0.37f, 1.0f); return r; };
    std::string lastRevealed;
    for (int i = 0; i <= 100; ++i) {
        float p = i / 100.0f;
        std::string shown = TypedText(text, p, true, ScrambleMode::Uppercase, "", rnd);
        // Every tag of the text appears whole, in order, at every step.
        std::string tags;
        // If a tag lost its '>', find returns npos and substr takes the rest of the string, so the
        // comparison below fails.
        for (size_t k = 0; k < shown.size(); ++k)
            if (shown[k] == '<') tags += shown.substr(k, shown.find('>', k) - k + 1);
        EXPECT_EQ(tags, "<color=#FF0000></color><b></b>") << shown;
        std::string visible = StripTags(shown);
        // An ASSERT, because the loop below compares position by position against the ten visible
        // characters.
        ASSERT_EQ(visible.size(), 10u) << shown;  // "Go up now!" with scrambled letters
        // Progress counts visible characters only and rounds down: p = 0.37 reveals three of the
        // ten.
        size_t revealed = static_cast<size_t>(std::floor(p * 10));
        EXPECT_EQ(visible.substr(0, revealed), std::string("Go up now!").substr(0, revealed));
        for (size_t k = revealed; k < visible.size(); ++k) {
            char want = "Go up now!"[k];
            if (want == ' ') EXPECT_EQ(visible[k], ' ');
            else EXPECT_TRUE(visible[k] >= 'A' && visible[k] <= 'Z') << shown;
        }
    }
    EXPECT_EQ(TypedText(text, 1, true, ScrambleMode::Uppercase, "", rnd), text);
    // Half of four characters stays as "30"; the rest becomes digits, with 0.5 picking '5', and
    // even '$' is replaced.
    EXPECT_EQ(TypedText("300$", 0.5f, true, ScrambleMode::Numerals, "", [] { return 0.5f; }), "3055");
    // Without scrambling the hidden "cd" is left out, but its tags stay so that the markup remains
    // balanced.
    EXPECT_EQ(TypedText("ab<b>cd</b>", 0.5f, true, ScrambleMode::None, "", rnd), "ab<b></b>");
    EXPECT_EQ(TypedText("a<b", 0.34f, false, ScrambleMode::None, "", rnd), "a") << "plain text: '<' is a character";
    EXPECT_EQ(TypedText("é€x", 0.67f, true, ScrambleMode::None, "", rnd), "é€") << "UTF-8 characters stay whole";
}

TEST_F(TweenFixture, DOTextTypesOverItsDurationOnRealTime) {
    Label label;
    DOText(label, "<b>Hello</b>", 0.5f, true, ScrambleMode::Uppercase).SetUpdate(true).SetEase(Ease::Linear);
    world.time.timeScale = 0.0001f;
    // 0.25 s is half the duration, and 2.5 of five letters rounds down to "He"; scrambled letters
    // fill the other three places.
    world.Step(15, 1.0f / 60);
    EXPECT_EQ(StripTags(label.text).substr(0, 2), "He");
    EXPECT_EQ(StripTags(label.text).size(), 5u);
    world.Step(20, 1.0f / 60);
    EXPECT_EQ(label.text, "<b>Hello</b>");
}

}  // namespace
}  // namespace sky::test
