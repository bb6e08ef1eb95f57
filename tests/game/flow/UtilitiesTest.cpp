// Billboard, particle fade, self-removal and the frame-rate label.
#include "FlowFixture.h"

#include "game/flow/DeleteThisObject.h"
#include "game/flow/FPSCounter.h"
#include "game/flow/LookAtCamera.h"
#include "game/flow/ParticleSystemScript.h"
#include "platform/core/Transform.h"

namespace skyline::test {
namespace {

// Two seconds of frames at 60 per second, with a list that grows only when the text changes.
// Starting text and early samples may add entries, but a label recomputed on each frame with
// wavering values would soon pass three.
TEST_F(FlowTest, FrameRateLabelSamplesAboutTwiceASecond) {
    auto& fps = Make<FPSCounter>("Fps", [](FPSCounter& f) {
        f.gameObject().AddComponent<sky::Text>();
        f.refresh = 0.5f;
    });
    std::vector<std::string> labels;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        if (labels.empty() || labels.back() != fps.m_Text->text) labels.push_back(fps.m_Text->text);
    }
    EXPECT_EQ(fps.m_Text->text, "60 FPS");
    EXPECT_LE(labels.size(), 3u);
    // Both placeholders must be filled, not just the first. Label() builds its text from the
    // current display string, so no frame is needed.
    fps.display = "{0} fps / {0}";
    EXPECT_EQ(fps.Label(), "60 fps / 60");

    // A panel holds the game: the label still counts real frames.
    fps.display = "{0} FPS";
    // Counted in game time, the rate would be wrong both ways: at scale 3 a frame lasts 0.05 s and
    // would read as 20 FPS. Ninety frames are 1.5 real seconds, three refresh periods, so the
    // label has been sampled anew.
    for (float scale : {0.0001f, 3.0f}) {
        world->time.timeScale = scale;
        Frames(90);
        EXPECT_EQ(fps.m_Text->text, "60 FPS") << "time scale " << scale;
    }
}

TEST_F(FlowTest, FrameRateLabelShowsOnlyAsADeveloperOption) {
    for (int setting : {0, 1}) {
        settings().SetInt("developer.showFps", setting);
        // A new counter for each value, made after the option is stored. With the option off the
        // text component is still found but disabled, which is why m_Text is asserted in both
        // rounds.
        auto& fps = Make<FPSCounter>("Fps" + std::to_string(setting), [](FPSCounter& f) { f.gameObject().AddComponent<sky::Text>(); });
        Frames(2);
        ASSERT_TRUE(fps.m_Text);
        EXPECT_EQ(fps.m_Text->enabled(), setting == 1) << "developer.showFps = " << setting;
    }
}

TEST_F(FlowTest, BillboardFacesTheMainCameraOnceWhenAsked) {
    auto& cam = world->CreateGameObject("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<sky::Camera>();
    cam.transform().SetPosition({0, 0, 10});
    auto& once = Make<LookAtCamera>("Once", [](LookAtCamera& l) { l.lookOnlyOnAwake = true; });
    auto& always = Make<LookAtCamera>("Always");
    Frames(1);
    // Forward points at the camera, not away from it: the board is at the origin and the camera at
    // z = 10. Once the camera moves to x = 10, only the board without lookOnlyOnAwake turns.
    EXPECT_NEAR((once.transform().rotation() * sky::Vec3::Forward).z, 1, 1e-4);
    cam.transform().SetPosition({10, 0, 0});
    Frames(1);
    EXPECT_NEAR((once.transform().rotation() * sky::Vec3::Forward).z, 1, 1e-4) << "does not follow";
    EXPECT_NEAR((always.transform().rotation() * sky::Vec3::Forward).x, 1, 1e-4);
}

TEST_F(FlowTest, ParticleFadeRestartsFromOpaque) {
    auto& go = world->CreateGameObject("Spark");
    auto* ps = go.AddComponent<sky::ParticleSystem>();
    ps->startLifetime = 1;
    ps->playOnAwake = false;
    go.AddComponent<sky::ParticleSystemRenderer>();
    auto* fx = go.AddComponent<ParticleSystemScript>();
    // The script has its particleMaterial only after it has started, so a frame must pass before
    // the test reads it.
    Frames(1);
    ASSERT_NE(fx->particleMaterial, nullptr);
    fx->PlayParticle();
    RealSeconds(0.8f);
    float mid = fx->particleMaterial->color.a;
    EXPECT_LT(mid, 1);
    EXPECT_GT(mid, 0.05f) << "exponential ease-in: slow at first";
    // Played again in the middle of a fade: the alpha jumps back to 1 at once, and the new fade
    // takes its full second from here, ending near 0 by 1.1 s.
    fx->PlayParticle();
    EXPECT_FLOAT_EQ(fx->particleMaterial->color.a, 1);
    RealSeconds(1.1f);
    EXPECT_NEAR(fx->particleMaterial->color.a, 0, 1e-4);
}

TEST_F(FlowTest, DeleteThisObjectRemovesItsObject) {
    auto& go = world->CreateGameObject("Marker");
    go.AddComponent<DeleteThisObject>();
    // Adding the component is enough, no call is needed. The object is gone after this frame, so
    // the reference go must not be used again.
    Frames(1);
    EXPECT_EQ(world->Find("Marker"), nullptr);
}

}  // namespace
}  // namespace skyline::test
