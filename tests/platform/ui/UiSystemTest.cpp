#include "platform/ui/UiSystem.h"

#include "UiTestWorld.h"
#include "platform/control/ControlConsole.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayer.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct ButtonFixture : ::testing::Test {
    test::UiWorld w;
    Canvas* canvas = &w.NewCanvas();
    Button* button = nullptr;
    int clicks = 0;
    UiSystem& ui = w.world.System<UiSystem>();
    void SetUp() override {
        RectTransform& rt = w.Element("Play", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {400, 200});
        rt.gameObject().AddComponent<Image>();
        button = rt.gameObject().AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    bool Tap(Vector2 p) {
        bool took = ui.HandlePointer({PointerEvent::Kind::Down, 3, p});
        ui.HandlePointer({PointerEvent::Kind::Up, 3, p});
        return took;
    }
};

TEST_F(ButtonFixture, PressAndReleaseOverTheButtonClicks) {
    EXPECT_TRUE(Tap({960, 540}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Tap({10, 10}));  // nothing there: the game gets the touch
    EXPECT_EQ(clicks, 1);
    // Dragging off the button before release cancels the click.
    ui.HandlePointer({PointerEvent::Kind::Down, 3, {960, 540}});
    EXPECT_TRUE(button->isPressed());
    ui.HandlePointer({PointerEvent::Kind::Move, 3, {100, 100}});
    ui.HandlePointer({PointerEvent::Kind::Up, 3, {100, 100}});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    button->interactable = false;
    EXPECT_TRUE(Tap({960, 540}));  // still caught by the button's image, but no click
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, AnOverlappingPanelDrawnLaterBlocksTheButton) {
    RectTransform& panel = w.Element("Panel", canvas->transform(), {0.5f, 0.5f}, {100, 0}, {300, 300});
    auto* img = panel.gameObject().AddComponent<Image>();
    EXPECT_TRUE(Tap({1000, 540}));  // under the panel
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Tap({780, 540}));  // the button's uncovered left part
    EXPECT_EQ(clicks, 1);
    img->raycastTarget = false;    // a see-through panel lets the press through
    Tap({1000, 540});
    EXPECT_EQ(clicks, 2);
    img->raycastTarget = true;
    panel.gameObject().SetActive(false);
    Tap({1000, 540});
    EXPECT_EQ(clicks, 3);
    // Text labels are not raycast targets by default: a label on the button does not block it.
    RectTransform& label = w.Element("Label", button->transform(), {0.5f, 0.5f}, {0, 0}, {400, 200});
    label.gameObject().AddComponent<Text>()->text = "PLAY";
    Tap({960, 540});
    EXPECT_EQ(clicks, 4);
}

// Takes every event inside its area.
// Counts the frames it is drawn in; draws nothing.
struct DrawCounter final : Graphic {
    int draws = 0;
    void Draw(UiDrawContext&, const Rect&, float) override { ++draws; }
};

TEST_F(ButtonFixture, HeadlessFramesDrawTheUiOnlyWhenItsDrawCommandsAreAsked) {
    auto* probe = w.Element("Probe", canvas->transform(), {0, 0}, {50, 50}, {10, 10}).gameObject().AddComponent<DrawCounter>();
    for (int i = 0; i < 3; ++i) w.world.Frame(1.0f / 60);
    EXPECT_EQ(probe->draws, 0);
    EXPECT_EQ(ui.lastDrawCommands(), 1);  // the button's rounded panel
    EXPECT_EQ(ui.lastDrawCommands(), 1);
    EXPECT_EQ(probe->draws, 1);
    EXPECT_TRUE(Tap({960, 540})) << "hit-testing needs no drawn frame";

    button->gameObject().SetActive(false);
    w.world.Frame(1.0f / 60);
    EXPECT_EQ(ui.lastDrawCommands(), 0) << "the count is of the latest frame";
}

struct AreaLayer final : UiLayer {
    explicit AreaLayer(Rect r) : area(r) {}
    Rect area;
    int taken = 0;
    void DrawLayer(UiDrawContext&) override {}
    bool HandleLayerPointer(const PointerEvent& e) override {
        if (!area.Contains(e.position)) return false;
        ++taken;
        return true;
    }
};

TEST_F(ButtonFixture, LayersAnswerBeforeTheCanvasesTopmostFirst) {
    AreaLayer low({960, 0, 960, 1080}), high({1040, 0, 880, 1080});
    ui.AddLayer(&low);
    ui.AddLayer(&high);
    EXPECT_TRUE(Tap({1100, 540}));  // over the button and both layers: the later one has it
    EXPECT_EQ(high.taken, 2);
    EXPECT_EQ(low.taken, 0);
    EXPECT_TRUE(Tap({1000, 540}));
    EXPECT_EQ(low.taken, 2);
    EXPECT_EQ(clicks, 0);
    Tap({900, 540});  // no layer there: the button answers
    EXPECT_EQ(clicks, 1);
    ui.RemoveLayer(&high);
    ui.RemoveLayer(&low);
    Tap({1100, 540});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(high.taken, 2);
}

TEST_F(ButtonFixture, ConsoleClicksByPathAndListsLabels) {
    RectTransform& label = w.Element("Label", button->transform(), {0.5f, 0.5f}, {0, 0}, {400, 200});
    label.gameObject().AddComponent<Text>()->text = "<b>PLAY</b>";
    ControlConsole console(w.world);
    auto answer = console.Handle({{"op", "click"}, {"path", "Canvas/Play"}});
    EXPECT_TRUE(answer["ok"]) << answer.dump();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(console.Handle({{"op", "click"}, {"path", "Canvas/Nothing"}})["ok"]);
    EXPECT_FALSE(console.Handle({{"op", "click"}, {"path", "Canvas/Play/Label"}})["ok"]);
    button->interactable = false;
    EXPECT_FALSE(console.Handle({{"op", "click"}, {"path", "Canvas/Play"}})["ok"]);
    EXPECT_EQ(clicks, 1);

    auto listing = console.Handle({{"op", "ui"}});
    ASSERT_TRUE(listing["ok"]) << listing.dump();
    bool found = false;
    for (const auto& e : listing["widgets"])
        if (e["path"] == "Canvas/Play/Label") {
            found = true;
            EXPECT_EQ(e["text"], "PLAY");
            EXPECT_EQ(e["rect"], (nlohmann::json{760, 440, 400, 200}));
        }
    EXPECT_TRUE(found) << listing.dump();
}

TEST(ToggleTest, ClickFlipsAndShowsTheCheckmark) {
    test::UiWorld w;
    Canvas& c = w.NewCanvas();
    RectTransform& rt = w.Element("Sound", c.transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    rt.gameObject().AddComponent<Image>();
    RectTransform& check = w.Element("On", rt.transform(), {0.5f, 0.5f}, {0, 0}, {80, 80});
    auto* toggle = rt.gameObject().AddComponent<Toggle>();
    toggle->checkmark.Reset(&check.gameObject());
    int changes = 0;
    toggle->onValueChanged.AddListener([&] { ++changes; });
    auto& ui = w.world.System<UiSystem>();
    ui.HandlePointer({PointerEvent::Kind::Down, -1, {960, 540}});
    ui.HandlePointer({PointerEvent::Kind::Up, -1, {960, 540}});
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check.gameObject().activeSelf());
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check.gameObject().activeSelf());
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace sky
