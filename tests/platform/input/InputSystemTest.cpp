#include "platform/control/ControlConsole.h"
#include "platform/core/World.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchJoystick.h"
#include "platform/input/TouchPad.h"
#include "platform/reflect/Registry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sky::test {
namespace {

// Records, for every frame, what its readers saw: fixed steps and Update.
class EdgeRecorder : public Component {
public:
    KeyCode key = KeyCode::Space;
    std::vector<int> fixedDowns;  // per fixed step: 1 when GetKeyDown
    std::vector<std::string> frames;
    void FixedUpdate() override { fixedDowns.push_back(Input::GetKeyDown(key) ? 1 : 0); }
    void Update() override {
        std::string s;
        s += Input::GetKeyDown(key) ? 'D' : '-';
        s += Input::GetKey(key) ? 'H' : '-';
        s += Input::GetKeyUp(key) ? 'U' : '-';
        frames.push_back(s);
    }
};

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInputModule(Registry::Get());
        RegisterInputModule(Registry::Get());
        recorder = world.CreateGameObject("Recorder").AddComponent<EdgeRecorder>();
    }
    InputSystem& input() { return world.System<InputSystem>(); }
    World world;
    EdgeRecorder* recorder = nullptr;
};

TEST_F(InputFixture, EdgesLastExactlyOneFrameForEveryReader) {
    input().PressKey(KeyCode::Space, InputSource::Keyboard);
    world.Step(3, 1.0f / 60);
    input().ReleaseKey(KeyCode::Space, InputSource::Keyboard);
    world.Step(2, 1.0f / 60);
    EXPECT_EQ(recorder->frames, (std::vector<std::string>{"DH-", "-H-", "-H-", "--U", "---"}));
}

TEST_F(InputFixture, EveryFixedStepOfTheFrameSeesTheDownEdge) {
    input().TapKey(KeyCode::Space);
    world.Frame(0.05f);  // two fixed steps of 0.02 s
    world.Frame(0.05f);
    ASSERT_GE(recorder->fixedDowns.size(), 4u);
    EXPECT_EQ(recorder->fixedDowns[0] + recorder->fixedDowns[1], 2);
    EXPECT_EQ(recorder->fixedDowns[2] + recorder->fixedDowns[3], 0);
    EXPECT_EQ(recorder->frames, (std::vector<std::string>{"DH-", "--U"})) << "a tap holds for one frame";
}

TEST_F(InputFixture, AKeyIsHeldWhileAnySourceHoldsIt) {
    input().PressKey(KeyCode::Space, InputSource::Touch, 1);
    input().PressKey(KeyCode::Space, InputSource::Touch, 2);
    input().PressKey(KeyCode::Space, InputSource::Keyboard);
    world.Step(1);
    input().ReleaseKey(KeyCode::Space, InputSource::Touch, 1);
    input().ReleaseKey(KeyCode::Space, InputSource::Keyboard);
    world.Step(1);
    input().ReleaseKey(KeyCode::Space, InputSource::Touch, 2);
    world.Step(1);
    EXPECT_EQ(recorder->frames, (std::vector<std::string>{"DH-", "-H-", "--U"}));
}

TEST_F(InputFixture, AxesMergeSourcesKeyboardIsSmoothedAndMotionLastsOneFrame) {
    input().PressKey(KeyCode::D, InputSource::Keyboard);
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), 1);
    EXPECT_GT(input().GetAxis("Horizontal"), 0);
    EXPECT_LT(input().GetAxis("Horizontal"), 0.2f);
    world.Step(30);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1);

    input().SetAxis("Vertical", -0.4f, InputSource::Touch, 7);
    input().SetAxis("Vertical", 0.9f, InputSource::Script);
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Vertical"), 0.9f) << "the larger deflection wins";
    input().SetAxis("Vertical", 0, InputSource::Script);
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Vertical"), -0.4f);

    input().AddAxisDelta("Mouse X", 2.5f, InputSource::Mouse);
    input().AddAxisDelta("Mouse X", 1.0f, InputSource::Mouse);
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 3.5f) << "unbounded, summed";
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(input().GetAxis("No Such Axis"), 0);
    EXPECT_TRUE(world.console().Contains("'No Such Axis' is not defined"));
}

TEST_F(InputFixture, SdlEventsFromTheWindowFeedKeysButtonsAndMouse) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LCTRL;
    input().HandleSdlEvent(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    input().HandleSdlEvent(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 10;
    e.motion.yrel = 5;
    input().HandleSdlEvent(e);
    world.Step(1);
    EXPECT_TRUE(input().GetKeyDown(KeyCode::LeftControl));
    EXPECT_TRUE(input().GetButton("Fire1"));
    EXPECT_TRUE(input().GetKey(KeyCode::Mouse1));
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse Y"), -0.5f) << "screen y grows downward, the axis upward";
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input().HandleSdlEvent(e);
    world.Step(1);
    EXPECT_FALSE(input().GetKey(KeyCode::LeftControl));
    EXPECT_TRUE(input().GetKeyUp(KeyCode::Mouse1));
}

TEST_F(InputFixture, OnScreenControlsWriteAxesAndKeysAndLetGoWhenHidden) {
    GameObject& hud = world.CreateGameObject("Hud");
    auto* stick = hud.AddComponent<TouchJoystick>();
    auto* jump = hud.AddComponent<TouchButton>();
    auto* pad = hud.AddComponent<TouchPad>();
    jump->keyCode = 32;
    jump->buttonName = "Jump";
    stick->OnPointerDown(Vector2(100, 100));
    stick->OnDrag(Vector2(250, 100));  // 1.5 ranges to the right: clamped to the unit circle
    jump->SetDownState();
    pad->OnPointerDown(Vector2(0, 0));
    pad->OnDrag(Vector2(20, -10));
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(input().GetAxis("Vertical"), 0);
    EXPECT_TRUE(input().GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input().GetButtonDown("Jump"));
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 2);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse Y"), -1);
    hud.SetActive(false);
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 0);
    EXPECT_TRUE(input().GetKeyUp(KeyCode::Space));
}

TEST_F(InputFixture, ConsoleSetsAxesAndKeysAndRefusesBadRequests) {
    ControlConsole console(world);
    EXPECT_TRUE(console.Handle({{"op", "axis"}, {"name", "Horizontal"}, {"value", 1.0}})["ok"].get<bool>());
    auto r = console.Handle({{"op", "key"}, {"key", "Space"}, {"action", "tap"}});
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(r["code"], 32);
    EXPECT_TRUE(console.Handle({{"op", "key"}, {"key", 99}, {"action", "down"}})["ok"].get<bool>());
    world.Step(2);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1);
    EXPECT_TRUE(input().GetKey(KeyCode::C));
    EXPECT_EQ(recorder->frames, (std::vector<std::string>{"DH-", "--U"}));

    const std::vector<nlohmann::json> bad = {
        {{"op", "axis"}, {"name", "Sideways"}, {"value", 1}},
        {{"op", "axis"}, {"name", "Horizontal"}, {"value", 2}},
        {{"op", "axis"}, {"name", "Horizontal"}, {"value", "1"}},
        {{"op", "key"}, {"key", "Spacebar"}, {"action", "tap"}},
        {{"op", "key"}, {"key", 5000}, {"action", "tap"}},
        {{"op", "key"}, {"key", "Space"}, {"action", "hold"}},
        {{"op", "key"}, {"key", "Space"}},
    };
    for (const auto& req : bad) {
        auto a = console.Handle(req);
        EXPECT_FALSE(a["ok"].get<bool>()) << req.dump();
        EXPECT_TRUE(a.contains("error")) << req.dump();
    }
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1) << "refused requests changed nothing";
    EXPECT_FALSE(input().GetKey(KeyCode::Space));
}

TEST(KeyCodes, NamesAndNumbersOfTheGamesKeys) {
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName("Space")), 32);
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName("c")), 99);
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName("Y")), 121);
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName("P")), 112);
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName("Mouse0")), 323);
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName("Mouse1")), 324);
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName("LeftControl")), 306);
    EXPECT_EQ(KeyCodeName(KeyCode::UpArrow), "UpArrow");
    EXPECT_FALSE(KeyCodeFromName("space bar"));
    EXPECT_FALSE(KeyCodeFromInt(12345));
}

}  // namespace
}  // namespace sky::test
