/*
 * Checks how key, axis and pointer input from several sources is merged and shown to components
 * frame by frame. Tests feed the input system directly, through SDL events, through on-screen
 * controls or through console requests, then step the world and read the result. Input has to be
 * given before the step that should see it. The fixture adds a recorder component whose per-frame
 * strings show the down, held and up states exactly as game code reads them.
 */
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
        // One frame becomes three characters for down, held and up, with a dash where the answer
        // is no. A fresh press reads "DH-", a held key "-H-" and a release "--U".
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
        // SetUp runs for each test against the one shared registry, so registering must bear
        // repetition. The second call checks this even when a test runs alone.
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
    // Three frames with the key held give one down edge and two plain holds; the release gives one
    // up edge, and the frame after it is empty.
    EXPECT_EQ(recorder->frames, (std::vector<std::string>{"DH-", "-H-", "-H-", "--U", "---"}));
}

TEST_F(InputFixture, EveryFixedStepOfTheFrameSeesTheDownEdge) {
    input().TapKey(KeyCode::Space);
    world.Frame(0.05f);  // two fixed steps of 0.02 s
    world.Frame(0.05f);
    // The first frame of 0.05 s runs two steps and leaves 0.01 s over. The second then has 0.06 s
    // to spend and may run a third, so only a minimum of four is asked for.
    ASSERT_GE(recorder->fixedDowns.size(), 4u);
    // Both steps of the first frame see the edge, so a fixed-step reader can't miss a press, but
    // it may react twice to one.
    EXPECT_EQ(recorder->fixedDowns[0] + recorder->fixedDowns[1], 2);
    EXPECT_EQ(recorder->fixedDowns[2] + recorder->fixedDowns[3], 0);
    EXPECT_EQ(recorder->frames, (std::vector<std::string>{"DH-", "--U"})) << "a tap holds for one frame";
}

TEST_F(InputFixture, AKeyIsHeldWhileAnySourceHoldsIt) {
    // The last argument tells apart holders within one source, here two fingers. Each hold has to
    // be released with the same source and number.
    input().PressKey(KeyCode::Space, InputSource::Touch, 1);
    input().PressKey(KeyCode::Space, InputSource::Touch, 2);
    input().PressKey(KeyCode::Space, InputSource::Keyboard);
    world.Step(1);
    input().ReleaseKey(KeyCode::Space, InputSource::Touch, 1);
    input().ReleaseKey(KeyCode::Space, InputSource::Keyboard);
    // Finger 2 still holds the key, so two of three releases cause no up edge.
    world.Step(1);
    input().ReleaseKey(KeyCode::Space, InputSource::Touch, 2);
    world.Step(1);
    EXPECT_EQ(recorder->frames, (std::vector<std::string>{"DH-", "-H-", "--U"}));
}

TEST_F(InputFixture, AxesMergeSourcesKeyboardIsSmoothedAndMotionLastsOneFrame) {
    input().PressKey(KeyCode::D, InputSource::Keyboard);
    world.Step(1);
    // The raw axis jumps to 1 at once, while the smoothed one has only begun to climb after a
    // single frame. Thirty more frames bring it to the full 1.
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), 1);
    EXPECT_GT(input().GetAxis("Horizontal"), 0);
    EXPECT_LT(input().GetAxis("Horizontal"), 0.2f);
    world.Step(30);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1);

    // A set axis keeps its value until the same source writes again. That is why -0.4 comes back
    // once the script's 0.9 is set to zero: sizes are compared without their sign.
    input().SetAxis("Vertical", -0.4f, InputSource::Touch, 7);
    input().SetAxis("Vertical", 0.9f, InputSource::Script);
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Vertical"), 0.9f) << "the larger deflection wins";
    input().SetAxis("Vertical", 0, InputSource::Script);
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Vertical"), -0.4f);

    // Deltas work differently from set values: those of one frame are added up, 2.5 + 1.0 = 3.5,
    // may pass 1, and are gone a frame later.
    input().AddAxisDelta("Mouse X", 2.5f, InputSource::Mouse);
    input().AddAxisDelta("Mouse X", 1.0f, InputSource::Mouse);
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 3.5f) << "unbounded, summed";
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 0);
    // An unknown axis reads as zero and leaves a message in the console, so a misspelt name does
    // not stop the game.
    EXPECT_FLOAT_EQ(input().GetAxis("No Such Axis"), 0);
    EXPECT_TRUE(world.console().Contains("'No Such Axis' is not defined"));
}

// The `which` field names the device. SDL_TOUCH_MOUSEID there marks a mouse event that SDL derived
// from a touch.
SDL_Event MouseButton(bool down, Uint8 button, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    return e;
}
SDL_Event MouseMotion(int dx, int dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.which = which;
    return e;
}
SDL_Event Key(bool down, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    return e;
}

TEST_F(InputFixture, SdlEventsFromTheWindowFeedKeysButtonsAndMouse) {
    input().HandleSdlEvent(Key(true, SDLK_LCTRL));
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_RIGHT));
    input().HandleSdlEvent(MouseMotion(10, 5));
    world.Step(1);
    EXPECT_TRUE(input().GetKeyDown(KeyCode::LeftControl));
    EXPECT_TRUE(input().GetButton("Fire1"));
    // Ten pixels give 1.0, a factor of 0.1. By the same factor 5 pixels down give -0.5 on the
    // other axis.
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 1.0f) << "the right button held turns the view";
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse Y"), -0.5f) << "screen y grows downward, the axis upward";
    EXPECT_FALSE(input().GetKey(KeyCode::Mouse1)) << "a free pointer's right button only looks";
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input().HandleSdlEvent(e);
    // Sent after the focus loss but before the step, to show that the look ends at once and not
    // with the next frame.
    input().HandleSdlEvent(MouseMotion(10, 5));
    world.Step(1);
    EXPECT_FALSE(input().GetKey(KeyCode::LeftControl));
    // Losing focus releases the held key with a proper up edge, so readers waiting for one are not
    // left hanging.
    EXPECT_TRUE(input().GetKeyUp(KeyCode::LeftControl));
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 0.0f) << "focus lost ends the right-button look";
}

TEST_F(InputFixture, TheMouseLooksOnlyWithTheRightButtonOrWhileCapturedForPlay) {
    // Moves the mouse sideways, runs one frame and returns the raw axis. At 0.1 per pixel a move
    // of 20 reads 2.0 when the view may turn, and 0 when it may not.
    auto frame = [&](int dx) {
        input().HandleSdlEvent(MouseMotion(dx, 0));
        world.Step(1);
        return input().GetAxisRaw("Mouse X");
    };
    EXPECT_FLOAT_EQ(frame(30), 0.0f) << "a pointer moving to a button does not turn the view";

    // Where capture is not allowed (a menu, a panel over the look pad) a click is Mouse0.
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_LEFT));
    world.Step(1);
    EXPECT_TRUE(input().GetKeyDown(KeyCode::Mouse0));
    input().HandleSdlEvent(MouseButton(false, SDL_BUTTON_LEFT));
    EXPECT_FALSE(input().pointerCaptured());

    // In play the first click captures the pointer and presses nothing.
    input().SetPointerCaptureAllowed(true);
    world.Step(1);
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_LEFT));
    world.Step(1);
    EXPECT_TRUE(input().pointerCaptured());
    // The capturing click is swallowed, so that clicking into the game does not also set off an
    // attack.
    EXPECT_FALSE(input().GetKeyDown(KeyCode::Mouse0));
    input().HandleSdlEvent(MouseButton(false, SDL_BUTTON_LEFT));
    // Once captured, plain motion turns the view with no button held.
    EXPECT_FLOAT_EQ(frame(20), 2.0f);
    // Captured, both buttons attack.
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_LEFT));
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_RIGHT));
    world.Step(1);
    EXPECT_TRUE(input().GetKeyDown(KeyCode::Mouse0));
    // The right button reaches Mouse1 only under capture; with a free pointer it merely turns the
    // view.
    EXPECT_TRUE(input().GetKeyDown(KeyCode::Mouse1));
    // F1 lets go, and what the captured buttons held is released.
    input().HandleSdlEvent(Key(true, SDLK_F1));
    world.Step(1);
    EXPECT_FALSE(input().pointerCaptured());
    EXPECT_FALSE(input().GetKey(KeyCode::Mouse0));
    EXPECT_FLOAT_EQ(frame(20), 0.0f);

    // A panel coming up (capture no longer allowed) lets go too; so does Escape.
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_LEFT));
    input().HandleSdlEvent(MouseButton(false, SDL_BUTTON_LEFT));
    // Without a capture in place the next check would hold for no reason, so the test stops here
    // if there is none.
    ASSERT_TRUE(input().pointerCaptured());
    input().SetPointerCaptureAllowed(false);
    // Withdrawing permission frees the pointer within the call; no frame has to pass.
    EXPECT_FALSE(input().pointerCaptured());
    input().SetPointerCaptureAllowed(true);
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_LEFT));
    input().HandleSdlEvent(Key(true, SDLK_ESCAPE));
    EXPECT_FALSE(input().pointerCaptured());

    // Mouse events SDL makes up from touches press and turn nothing: fingers reach the UI.
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    input().HandleSdlEvent(MouseButton(true, SDL_BUTTON_RIGHT, SDL_TOUCH_MOUSEID));
    world.Step(1);
    // Capture is still allowed at this point, so a real left click would have taken the pointer.
    // That it stays free shows the event was ignored.
    EXPECT_FALSE(input().pointerCaptured());
    EXPECT_FALSE(input().GetKey(KeyCode::Mouse1));
    EXPECT_FLOAT_EQ(frame(20), 0.0f);
}

TEST_F(InputFixture, OnScreenControlsWriteAxesAndKeysAndLetGoWhenHidden) {
    GameObject& hud = world.CreateGameObject("Hud");
    auto* stick = hud.AddComponent<TouchJoystick>();
    auto* jump = hud.AddComponent<TouchButton>();
    auto* pad = hud.AddComponent<TouchPad>();
    // 32 is the code of KeyCode::Space, which is how the press is read back below.
    jump->keyCode = 32;
    jump->buttonName = "Jump";
    stick->OnPointerDown(Vector2(100, 100));
    stick->OnDrag(Vector2(250, 100));  // 1.5 ranges to the right: clamped to the unit circle
    jump->SetDownState();
    pad->OnPointerDown(Vector2(0, 0));
    pad->OnDrag(Vector2(20, -10));
    world.Step(1);
    // A drag of 150 pixels is cut to length 1, so the axis never leaves the range a key could
    // give.
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(input().GetAxis("Vertical"), 0);
    EXPECT_TRUE(input().GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input().GetButtonDown("Jump"));
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 2);
    // The pad passes y on with its sign, -10 to -1, unlike SDL mouse motion, which is flipped.
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse Y"), -1);
    // The controls get no pointer-up when their object is hidden. They have to let go by
    // themselves, or the stick would stay at 1 and Space would stay down.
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
    // A key can be given by number as well as by name; 99 is C. "down" holds it until a release,
    // while "tap" lets go by itself.
    EXPECT_TRUE(console.Handle({{"op", "key"}, {"key", 99}, {"action", "down"}})["ok"].get<bool>());
    world.Step(2);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1);
    EXPECT_TRUE(input().GetKey(KeyCode::C));
    // The recorder follows Space alone, so the held C does not appear here.
    EXPECT_EQ(recorder->frames, (std::vector<std::string>{"DH-", "--U"}));

    // Each request breaks one rule: unknown axis, value out of range, value of the wrong type,
    // unknown key name, unknown key number, unknown action, and no action at all.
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
    // Input shows only after a step, so a frame is run before checking that nothing slipped
    // through. The 1 is still the value set by the first request.
    world.Step(1);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1) << "refused requests changed nothing";
    EXPECT_FALSE(input().GetKey(KeyCode::Space));
}

TEST(KeyCodes, NamesAndNumbersOfTheGamesKeys) {
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName("Space")), 32);
    // Letters are accepted in either case and give the lower-case character code: "c" is 99 and
    // "Y" is 121.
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
