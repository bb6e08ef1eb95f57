// Injected pointer events (the console's "tap" and "pointer", the bot's entry point) take the
// path of a real touch: layers first, then hit-testing in draw order, widgets and on-screen
// controls, and the input system sees the controls' keys and axes at the next poll.
#include "platform/ui/PointerInput.h"

#include "UiTestWorld.h"
#include "platform/control/ControlConsole.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchJoystick.h"
#include "platform/input/TouchPad.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

using nlohmann::json;

// A game screen in miniature: a look pad over the right half, a stick bottom-left, a jump
// button bottom-right, and on a later canvas a pause button and a hidden full-screen panel.
struct PointerFixture : ::testing::Test {
    test::UiWorld w;
    Canvas& controls = w.NewCanvas();
    Canvas& hud = w.NewCanvas();
    TouchPad* pad = nullptr;
    TouchJoystick* stick = nullptr;
    TouchButton* jump = nullptr;
    Button* pause = nullptr;
    GameObject* panel = nullptr;
    int pauses = 0, resumes = 0;
    InputSystem& input = w.world.System<InputSystem>();

    void SetUp() override {
        hud.sortingOrder = 20;
        controls.sortingOrder = 12;
        RectTransform& look = w.Element("LookPad", controls.transform(), {0.75f, 0.5f}, {0, 0}, {960, 1080});
        look.gameObject().AddComponent<Image>();
        pad = look.gameObject().AddComponent<TouchPad>();
        RectTransform& s = w.Element("Stick", controls.transform(), {0, 0}, {220, 220}, {300, 300});
        s.gameObject().AddComponent<Image>();
        stick = s.gameObject().AddComponent<TouchJoystick>();
        RectTransform& j = w.Element("Jump", controls.transform(), {1, 0}, {-200, 160}, {170, 170});
        j.gameObject().AddComponent<Image>();
        jump = j.gameObject().AddComponent<TouchButton>();
        jump->keyCode = static_cast<int>(KeyCode::Space);
        RectTransform& p = w.Element("Pause", hud.transform(), {1, 1}, {-100, -100}, {120, 120});
        p.gameObject().AddComponent<Image>();
        pause = p.gameObject().AddComponent<Button>();
        pause->onClick.AddListener([this] { ++pauses; });
        RectTransform& full = w.Element("Panel", hud.transform(), {0.5f, 0.5f}, {0, 0}, {1920, 1080});
        full.gameObject().AddComponent<Image>();
        RectTransform& r = w.Element("Resume", full.transform(), {0.5f, 0.5f}, {0, 0}, {400, 120});
        r.gameObject().AddComponent<Image>();
        r.gameObject().AddComponent<Button>()->onClick.AddListener([this] { ++resumes; });
        panel = &full.gameObject();
        panel->SetActive(false);
    }
    void Frame() { w.world.Frame(1.0f / 60.0f); }
};

TEST_F(PointerFixture, TapsNameWhatTookThePressAndActAsATouch) {
    // A button above the look pad takes the press; the pad behind it never sees it.
    PointerOutcome o = Tap(w.world, {1820, 980});
    EXPECT_EQ(o.targetPath, "Canvas/Pause");
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(pad->isPressed());

    // An on-screen button: its key goes down at the next frame, for exactly that frame.
    o = Tap(w.world, {1720, 160});
    EXPECT_EQ(o.targetPath, "Canvas/Jump");
    EXPECT_TRUE(o.taken);
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    Frame();
    EXPECT_FALSE(input.GetKey(KeyCode::Space));

    // Nothing there: no target, and unlike a mouse click it is no Mouse0 press.
    o = Tap(w.world, {700, 800});
    EXPECT_FALSE(o.taken);
    EXPECT_EQ(o.target.Get(), nullptr);
    EXPECT_EQ(o.targetPath, "");
    Frame();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Mouse0));

    // A full-screen panel on the later canvas covers everything below it, buttons included.
    panel->SetActive(true);
    EXPECT_EQ(Tap(w.world, {1720, 160}).targetPath, "Canvas/Panel");
    EXPECT_EQ(Tap(w.world, {1820, 980}).targetPath, "Canvas/Panel");
    EXPECT_EQ(Tap(w.world, {960, 540}).targetPath, "Canvas/Panel/Resume");
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
    Frame();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Space));
}

TEST_F(PointerFixture, TwoFingersDragTheStickAndTheLookPadAtOnce) {
    EXPECT_EQ(InjectPointer(w.world, PointerEvent::Kind::Down, {220, 220}, 1).targetPath, "Canvas/Stick");
    EXPECT_EQ(InjectPointer(w.world, PointerEvent::Kind::Down, {1400, 500}, 2).targetPath, "Canvas/LookPad");
    // The stick keeps its finger wherever it goes, even over the pad.
    EXPECT_EQ(InjectPointer(w.world, PointerEvent::Kind::Move, {220, 420}, 1).targetPath, "Canvas/Stick");
    InjectPointer(w.world, PointerEvent::Kind::Move, {1420, 500}, 2);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse X"), 2.0f);
    InjectPointer(w.world, PointerEvent::Kind::Up, {220, 420}, 1);
    InjectPointer(w.world, PointerEvent::Kind::Up, {1420, 500}, 2);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 0.0f);
    EXPECT_FALSE(pad->isPressed());
}

TEST_F(PointerFixture, TheKnobFollowsTheFingerInCanvasUnitsAtAnyScreenSize) {
    RectTransform& knob = w.Element("Knob", stick->transform(), {0.5f, 0.5f}, {0, 0}, {120, 120});
    knob.gameObject().AddComponent<Image>();
    stick->knob.Reset(&knob.gameObject());
    // At 1280x720 a canvas unit is 2/3 of a pixel: 40 pixels are 60 units, 0.6 of the range.
    w.world.System<Screen>().SetSize(1280, 720);
    InjectPointer(w.world, PointerEvent::Kind::Down, {150, 150}, 1);
    InjectPointer(w.world, PointerEvent::Kind::Move, {190, 150}, 1);
    Frame();
    EXPECT_NEAR(input.GetAxisRaw("Horizontal"), 0.6f, 1e-4f);
    EXPECT_NEAR(knob.anchoredPosition.x, 60.0f, 1e-3f);
    // Past the rim the knob stops at the range.
    InjectPointer(w.world, PointerEvent::Kind::Move, {150, 400}, 1);
    Frame();
    EXPECT_NEAR(knob.anchoredPosition.y, 100.0f, 1e-3f);
    EXPECT_NEAR(knob.anchoredPosition.x, 0.0f, 1e-3f);
    InjectPointer(w.world, PointerEvent::Kind::Up, {150, 400}, 1);
    Frame();
    EXPECT_EQ(knob.anchoredPosition, Vector2(0, 0));
}

TEST_F(PointerFixture, ThePointerMayBeCapturedForPlayOnlyWhileTheLookPadIsUncovered) {
    Frame();
    EXPECT_TRUE(input.pointerCaptureAllowed());
    panel->SetActive(true);  // a held panel over everything
    Frame();
    EXPECT_FALSE(input.pointerCaptureAllowed());
    panel->SetActive(false);
    pad->gameObject().SetActive(false);  // no look pad: a menu, or the car
    Frame();
    EXPECT_FALSE(input.pointerCaptureAllowed());
}

TEST_F(PointerFixture, AHotkeyClicksTheTopmostUncoveredButtonOncePerPress) {
    pause->hotkey = static_cast<int>(KeyCode::Escape);
    pause->onClick.AddListener([this] { panel->SetActive(true); });
    Button* resume = panel->transform().Find("Resume")->gameObject().GetComponent<Button>();
    resume->hotkey = static_cast<int>(KeyCode::Escape);
    resume->onClick.AddListener([this] { panel->SetActive(false); });
    auto escape = [&] {
        input.TapKey(KeyCode::Escape);
        Frame();
    };
    escape();  // opens the panel, and the same press does not also close it
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 0);
    EXPECT_TRUE(panel->activeSelf());
    escape();  // the pause button is covered now: only resume answers
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(panel->activeSelf());
    pause->interactable = false;
    escape();
    EXPECT_EQ(pauses, 1) << "not while it cannot respond";
}

// Takes every event over its area, like a full-screen ad.
struct Cover final : UiLayer {
    void DrawLayer(UiDrawContext&) override {}
    bool HandleLayerPointer(const PointerEvent&) override { return true; }
};

TEST_F(PointerFixture, ConsoleTapAndPointerRequests) {
    ControlConsole console(w.world);
    json a = console.Handle({{"op", "tap"}, {"x", 1820}, {"y", 980}});
    EXPECT_EQ(a, (json{{"ok", true}, {"target", "Canvas/Pause"}})) << a.dump();
    EXPECT_EQ(console.Handle({{"op", "tap"}, {"x", 700.5}, {"y", 800}})["target"], nullptr);

    a = console.Handle({{"op", "pointer"}, {"phase", "down"}, {"x", 220}, {"y", 220}, {"id", 4}});
    EXPECT_EQ(a, (json{{"ok", true}, {"target", "Canvas/Stick"}, {"phase", "down"}, {"id", 4}})) << a.dump();
    console.Handle({{"op", "pointer"}, {"phase", "move"}, {"x", 320}, {"y", 220}, {"id", 4}});
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_TRUE(console.Handle({{"op", "pointer"}, {"phase", "up"}, {"x", 320}, {"y", 220}, {"id", 4}})["ok"]);

    Cover cover;
    w.world.System<UiSystem>().AddLayer(&cover);
    a = console.Handle({{"op", "tap"}, {"x", 1820}, {"y", 980}});
    EXPECT_EQ(a, (json{{"ok", true}, {"target", nullptr}, {"layer", true}})) << a.dump();
    w.world.System<UiSystem>().RemoveLayer(&cover);
    EXPECT_EQ(pauses, 1);

    // Refused, and nothing pressed.
    for (const json& bad : {json{{"op", "tap"}, {"x", 10}},
                            json{{"op", "tap"}, {"x", -1}, {"y", 10}},
                            json{{"op", "tap"}, {"x", 10}, {"y", 1081}},
                            json{{"op", "tap"}, {"x", "left"}, {"y", 10}},
                            json{{"op", "tap"}, {"x", 1820}, {"y", 980}, {"phase", "down"}},
                            json{{"op", "pointer"}, {"x", 1820}, {"y", 980}},
                            json{{"op", "pointer"}, {"phase", "press"}, {"x", 1820}, {"y", 980}},
                            json{{"op", "pointer"}, {"phase", "down"}, {"x", 1820}, {"y", 980}, {"id", 1.5}},
                            json{{"op", "pointer"}, {"phase", "down"}, {"x", 1820}, {"y", 980}, {"id", -2}},
                            json{{"op", "pointer"}, {"phase", "down"}, {"x", 1820}, {"y", 980}, {"id", "a"}}}) {
        json answer = console.Handle(bad);
        EXPECT_EQ(answer["ok"], false) << bad.dump();
        EXPECT_TRUE(answer.contains("error")) << bad.dump();
    }
    EXPECT_EQ(pauses, 1);
}

}  // namespace
}  // namespace sky
