/*
 * Exercises the UI from pointer input to layout: which element gets a press, when the UI is drawn,
 * how the console reaches widgets, and whether the remembered layout keeps up with changes. Events
 * pass through HandlePointer, which offers them to the added layers first and then to the
 * canvases, where a later-drawn raycast target hides what lies under it. The layout tests compare
 * CollectItems, which may reuse earlier work, with WalkItems, which starts afresh. Positions
 * assume the 1920x1080 screen, whose centre is 960, 540.
 */
#include "platform/ui/UiSystem.h"

#include "UiTestWorld.h"
#include "platform/control/ControlConsole.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace sky {
namespace {

struct ButtonFixture : ::testing::Test {
    // Must stay the first member: the initializers of canvas and ui below already use it.
    test::UiWorld w;
    Canvas* canvas = &w.NewCanvas();
    Button* button = nullptr;
    int clicks = 0;
    UiSystem& ui = w.world.System<UiSystem>();
    void SetUp() override {
        // Centred on the screen, the button covers x 760 to 1160 and y 440 to 640; the points
        // tapped in the tests are chosen from these bounds.
        RectTransform& rt = w.Element("Play", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {400, 200});
        rt.gameObject().AddComponent<Image>();
        button = rt.gameObject().AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Sends a press and a release at the same point with the same pointer id. The result tells
    // only whether the press was taken; a click has to be read from clicks.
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
    // The release has the id of the press, so it ends that press even though it happens away from
    // the button.
    ui.HandlePointer({PointerEvent::Kind::Up, 3, {100, 100}});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    button->interactable = false;
    EXPECT_TRUE(Tap({960, 540}));  // still caught by the button's image, but no click
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, AnOverlappingPanelDrawnLaterBlocksTheButton) {
    // The panel covers x 910 to 1210, so 1000 lies on both it and the button, while 780 lies on
    // the button alone.
    RectTransform& panel = w.Element("Panel", canvas->transform(), {0.5f, 0.5f}, {100, 0}, {300, 300});
    auto* img = panel.gameObject().AddComponent<Image>();
    EXPECT_TRUE(Tap({1000, 540}));  // under the panel
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Tap({780, 540}));  // the button's uncovered left part
    EXPECT_EQ(clicks, 1);
    img->raycastTarget = false;    // a see-through panel lets the press through
    Tap({1000, 540});
    EXPECT_EQ(clicks, 2);
    // Made a raycast target again, so that the next click can only be due to the panel being
    // inactive.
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
    // Asking for the count is what draws the UI. The second call must reuse the first result,
    // which is why the probe ends at one draw after three frames and two questions. The probe
    // itself adds no command.
    EXPECT_EQ(ui.lastDrawCommands(), 1);  // the button's rounded panel
    EXPECT_EQ(ui.lastDrawCommands(), 1);
    EXPECT_EQ(probe->draws, 1);
    EXPECT_TRUE(Tap({960, 540})) << "hit-testing needs no drawn frame";

    // With the button hidden only the probe is left to draw, so the new frame's count must drop to
    // 0 rather than repeat the remembered 1.
    button->gameObject().SetActive(false);
    w.world.Frame(1.0f / 60);
    EXPECT_EQ(ui.lastDrawCommands(), 0) << "the count is of the latest frame";
}

// Counts each event it takes, the release as well as the press, so one tap inside the area adds 2
// to taken. Returning false passes the event on to whatever lies below.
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
    // Low covers x from 960 and high from 1040, both to the right edge. So 1100 is in both, 1000
    // only in low, and 900 in neither but still on the button.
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
    // The system was given plain pointers to these local objects, so both have to be taken out
    // before the test ends. The tap that follows also shows that the button is reachable again.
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
    // The label exists but carries no button of its own, and a click on it is not passed up to its
    // parent.
    EXPECT_FALSE(console.Handle({{"op", "click"}, {"path", "Canvas/Play/Label"}})["ok"]);
    button->interactable = false;
    // Here a disabled button is an error, unlike a pointer tap, which the button's image still
    // takes.
    EXPECT_FALSE(console.Handle({{"op", "click"}, {"path", "Canvas/Play"}})["ok"]);
    EXPECT_EQ(clicks, 1);

    auto listing = console.Handle({{"op", "ui"}});
    ASSERT_TRUE(listing["ok"]) << listing.dump();
    bool found = false;
    for (const auto& e : listing["widgets"])
        if (e["path"] == "Canvas/Play/Label") {
            found = true;
            // The listing gives the text as shown, without the bold tags.
            EXPECT_EQ(e["text"], "PLAY");
            // The rect is x, y, width, height: 960 - 400 / 2 = 760 and 540 - 200 / 2 = 440.
            EXPECT_EQ(e["rect"], (nlohmann::json{760, 440, 400, 200}));
        }
    EXPECT_TRUE(found) << listing.dump();
}

// The remembered layout against a fresh walk: a HUD of two canvases with a plain grouping
// object, a canvas group and nested, scaled elements; each case changes one thing the layout
// is made of after the layout has been read, and the next read must match a fresh walk.
struct RememberedLayout : ::testing::Test {
    test::UiWorld w;
    UiSystem& ui = w.world.System<UiSystem>();
    Canvas* back = &w.NewCanvas();
    Canvas* front = &w.NewCanvas();
    GameObject* group = nullptr;  // no RectTransform of its own
    RectTransform* panel = nullptr;
    RectTransform* icon = nullptr;
    RectTransform* label = nullptr;
    RectTransform* badge = nullptr;
    CanvasGroup* fade = nullptr;
    Image* iconImage = nullptr;

    void SetUp() override {
        front->sortingOrder = 1;
        group = &w.world.CreateGameObject("Group", &back->transform());
        group->AddComponent<CanvasGroup>()->alpha = 0.5f;
        panel = &w.Element("Panel", group->transform(), {0.5f, 0.5f}, {0, 0}, {800, 600});
        panel->gameObject().AddComponent<Image>();
        fade = panel->gameObject().AddComponent<CanvasGroup>();
        fade->alpha = 0.8f;
        icon = &w.Element("Icon", panel->transform(), {0, 1}, {60, -60}, {100, 100});
        iconImage = icon->gameObject().AddComponent<Image>();
        icon->gameObject().AddComponent<Button>();
        label = &w.Element("Label", icon->transform(), {0.5f, 0}, {0, -20}, {200, 40});
        label->gameObject().AddComponent<Text>()->text = "Play";
        badge = &w.Element("Badge", front->transform(), {1, 1}, {-100, -100}, {150, 150});
        badge->gameObject().AddComponent<Image>();
        badge->transform().SetLocalScale({0.5f, 0.5f, 1});
    }

    // Writes one line per item in list order, so comparing two strings also catches a changed
    // drawing order, which is all that some cases alter. Numbers are printed with the stream's
    // default six significant digits; a smaller difference would go unnoticed.
    static std::string Describe(const std::vector<UiSystem::Item>& items) {
        std::ostringstream out;
        for (const auto& i : items)
            out << i.graphic->gameObject().name() << " " << i.screenRect.x << "," << i.screenRect.y << " " << i.screenRect.width << "x"
                << i.screenRect.height << " a" << i.alpha << (i.blocksRaycasts ? " blocks" : " passes") << "\n";
        return out.str();
    }
};

TEST_F(RememberedLayout, EveryChangeOfWhatTheLayoutIsMadeOfIsSeenByTheNextRead) {
    // The cases run in this order on one world and build on each other, so moving one can break a
    // later one. Group moves to the front canvas before Badge is destroyed; otherwise that canvas
    // would be empty and disabling it would change nothing. After the destroy cases label,
    // iconImage and badge must not be used again.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"anchored position", [&] { icon->anchoredPosition = {80, -90}; }},
        {"size", [&] { panel->sizeDelta = {700, 500}; }},
        {"anchors", [&] { label->anchorMin = {0, 0}; label->anchorMax = {1, 0}; }},
        {"pivot", [&] { badge->pivot = {0, 1}; }},
        {"scale", [&] { panel->transform().SetLocalScale({1.5f, 1.2f, 1}); }},
        {"panel hidden", [&] { panel->gameObject().SetActive(false); }},
        {"panel shown", [&] { panel->gameObject().SetActive(true); }},
        {"plain parent hidden", [&] { group->SetActive(false); }},
        {"plain parent shown", [&] { group->SetActive(true); }},
        {"graphic disabled", [&] { iconImage->SetEnabled(false); }},
        {"graphic enabled", [&] { iconImage->SetEnabled(true); }},
        {"group alpha", [&] { fade->alpha = 0.3f; }},
        {"group lets raycasts through", [&] { fade->blocksRaycasts = false; }},
        {"group ignores its parents", [&] { fade->ignoreParentGroups = true; }},
        {"group disabled", [&] { fade->SetEnabled(false); }},
        {"element added", [&] { w.Element("New", panel->transform(), {0, 0}, {10, 10}, {50, 50}).gameObject().AddComponent<Image>(); }},
        {"graphic added", [&] { group->AddComponent<Image>(); }},
        {"canvas order", [&] { back->sortingOrder = 2; }},
        {"reference resolution", [&] { front->referenceResolution = {1280, 1024}; }},
        {"match mode", [&] { front->screenMatchMode = ScreenMatchMode::Shrink; }},
        {"screen size", [&] { w.world.System<Screen>().SetSize(1280, 960); }},
        {"plain parent moved to the front canvas", [&] { group->transform().SetParent(&front->transform(), false); }},
        {"rect transform destroyed", [&] { w.world.Destroy(*label); }},
        {"graphic destroyed", [&] { w.world.Destroy(*iconImage); }},
        {"object destroyed", [&] { w.world.Destroy(badge->gameObject()); }},
        {"canvas disabled", [&] { front->SetEnabled(false); }},
        {"canvas enabled", [&] { front->SetEnabled(true); }},
        {"canvas nested under another", [&] { front->transform().SetParent(&back->transform(), false); }},
    };
    ASSERT_EQ(Describe(ui.CollectItems()), Describe(ui.WalkItems()));
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // This read also makes sure that a layout is remembered before the change, so that a
        // missed change would show up as a stale answer below.
        const std::string before = Describe(ui.CollectItems());
        change();
        const std::string fresh = Describe(ui.WalkItems());
        // Without this check a case with no effect would pass even if changes were never noticed.
        EXPECT_NE(fresh, before) << "the case changes nothing";
        EXPECT_EQ(Describe(ui.CollectItems()), fresh);
        w.world.Step(1);  // destroyed objects leave; the layout stays right after the frame too
        EXPECT_EQ(Describe(ui.CollectItems()), Describe(ui.WalkItems()));
    }
}

TEST_F(RememberedLayout, FramesThatChangeNothingDoNotWalkAndHitTestsFollowAChange) {
    // Lets the first layout happen before the counters are read, so that its cost is not charged
    // to the idle frames.
    w.world.Step(1);
    const uint64_t walks = ui.layoutWalks(), passes = ui.layoutPasses();
    w.world.Step(30);
    ui.CollectItems();
    EXPECT_EQ(ui.layoutWalks(), walks);
    EXPECT_EQ(ui.layoutPasses(), passes);
    // Writing a value it already has is no change either.
    icon->anchoredPosition = icon->anchoredPosition;
    // The same alpha that SetUp gave it.
    fade->alpha = 0.8f;
    w.world.Step(1);
    EXPECT_EQ(ui.layoutWalks(), walks);
    EXPECT_EQ(ui.layoutPasses(), passes);

    const Rect before = icon->screenRect();
    const Vector2 centre = before.center();
    ASSERT_EQ(ui.HitTest(centre), iconImage);
    // The icon is 100 wide, so a shift of 300 takes it clear of its old centre but keeps it on the
    // panel, which spans 800. The old centre must therefore hit the panel and the new one the
    // icon.
    icon->anchoredPosition += Vector2(300, 0);
    EXPECT_EQ(ui.HitTest(centre), panel->GetComponent<Image>());
    EXPECT_EQ(ui.HitTest(icon->screenRect().center()), iconImage);
    // A moved rect is laid out again from the remembered list; a changed tree is walked.
    EXPECT_EQ(ui.layoutWalks(), walks);
    // One pass serves both hit tests and the rect read between them, as nothing changed after the
    // move.
    EXPECT_EQ(ui.layoutPasses(), passes + 1);
    // Hiding an object changes which items are in the list, so new rects are not enough and the
    // tree has to be walked.
    icon->gameObject().SetActive(false);
    EXPECT_EQ(ui.HitTest(icon->screenRect().center()), panel->GetComponent<Image>());
    EXPECT_EQ(ui.layoutWalks(), walks + 1);
}

TEST(ToggleTest, ClickFlipsAndShowsTheCheckmark) {
    test::UiWorld w;
    Canvas& c = w.NewCanvas();
    RectTransform& rt = w.Element("Sound", c.transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    rt.gameObject().AddComponent<Image>();
    RectTransform& check = w.Element("On", rt.transform(), {0.5f, 0.5f}, {0, 0}, {80, 80});
    auto* toggle = rt.gameObject().AddComponent<Toggle>();
    // The toggle shows its state by switching this whole object on and off.
    toggle->checkmark.Reset(&check.gameObject());
    int changes = 0;
    toggle->onValueChanged.AddListener([&] { ++changes; });
    auto& ui = w.world.System<UiSystem>();
    ui.HandlePointer({PointerEvent::Kind::Down, -1, {960, 540}});
    ui.HandlePointer({PointerEvent::Kind::Up, -1, {960, 540}});
    // The toggle starts out on, so the first click turns it off and hides the checkmark.
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check.gameObject().activeSelf());
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check.gameObject().activeSelf());
    // Only the click was reported; the silent setter updated the checkmark without calling the
    // listener.
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace sky
