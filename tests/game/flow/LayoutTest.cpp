// The shipped screens as the player sees them: nothing the player must press or read sits
// under the standard banner at the top of the screen, and the HUD's full-screen panels do not
// collide with the instruction bar or a mission's countdown, which stay up behind them.
#include "FlowFixture.h"
#include "game/flow/UiManager.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"

#include "platform/control/ObjectPath.h"
#include "platform/input/InputSystem.h"
#include "platform/packages/HudNavigation.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/sdk/AdTypes.h"
#include "platform/sdk/ads/AdOverlay.h"
#include "platform/input/TouchButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VectorIcon.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

namespace skyline::test {
namespace {

// The adaptive banner is at most 15% of the screen height (the sandbox's rule, like AdMob's).
constexpr float kBannerShare = 0.15f;

bool Overlap(const sky::Rect& a, const sky::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Under(const std::string& path, const std::string& root) { return path.rfind(root + "/", 0) == 0; }

class LayoutTest : public FlowTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    LayoutTest() : FlowTest(SKYLINE_CONTENT_DIR) {}

    void Load(const char* scene) {
        ASSERT_NE(world->scenes().LoadSceneNow(scene), nullptr) << scene;
        world->System<sky::Screen>().SetSize(GetParam().first, GetParam().second);
        Frames(2);
    }
    struct Shown {
        std::string path;
        sky::Rect rect;
        bool widget = false;  // a button, slider or toggle (a graphic under one)
        bool text = false;
    };
    std::vector<Shown> Visible() {
        std::vector<Shown> out;
        for (const auto& item : world->System<sky::UiSystem>().CollectItems()) {
            Shown s{sky::control::PathOf(item.graphic->gameObject()), item.screenRect};
            s.widget = item.graphic->GetComponentInParent<sky::Selectable>() != nullptr;
            s.text = dynamic_cast<sky::Text*>(item.graphic) != nullptr;
            out.push_back(s);
        }
        return out;
    }
    void Show(const std::string& path, bool on) {
        sky::GameObject* go = sky::control::FindObject(*world, path);
        ASSERT_NE(go, nullptr) << path;
        go->SetActive(on);
    }
    void ExpectClearOfBanner(const std::string& screen) {
        const float bannerBottom = GetParam().second * (1 - kBannerShare);
        int checked = 0;
        for (const Shown& s : Visible()) {
            if (!s.widget && !(s.text && s.path.find("Coins") != std::string::npos)) continue;
            ++checked;
            EXPECT_LE(s.rect.y + s.rect.height, bannerBottom) << screen << ": " << s.path << " lies under the top banner";
        }
        EXPECT_GT(checked, 0) << screen;
    }
};

TEST_P(LayoutTest, MenusKeepTheirControlsClearOfTheTopBanner) {
    Load("MainMenu");
    ExpectClearOfBanner("main menu");
    Load("LevelSelection");
    ExpectClearOfBanner("level selection");
}

TEST_P(LayoutTest, HudPanelsKeepClearOfTheBannerTheInstructionBarAndTheCountdown) {
    Load("GamePlay");
    const std::string hud = "HUD/HudCanvas/";
    const std::vector<std::string> panels = {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"};
    // A mission with a countdown, its timer up, and an instruction showing.
    Show("Missions/Mission6", true);
    for (const std::string& p : panels) Show(hud + p, false);
    Show(hud + "InstructionPanel", true);
    ExpectClearOfBanner("playing");

    std::vector<Shown> behind;
    for (const Shown& s : Visible())
        if (Under(s.path, "HUD/HudCanvas/InstructionPanel") || s.path == "HUD/HudCanvas/InstructionPanel" ||
            Under(s.path, "Missions/Mission6/TimerCanvas"))
            behind.push_back(s);
    ASSERT_GE(behind.size(), 2u);

    for (const std::string& panel : panels) {
        for (const std::string& p : panels) Show(hud + p, p == panel);
        ExpectClearOfBanner(panel);
        int parts = 0;
        for (const Shown& s : Visible()) {
            if (!Under(s.path, hud + panel)) continue;  // the panel's own full-screen backdrop is meant to cover
            ++parts;
            for (const Shown& b : behind) {
                EXPECT_FALSE(Overlap(s.rect, b.rect)) << s.path << " collides with " << b.path;
            }
            for (const Shown& o : Visible()) {
                bool siblings = o.widget && s.widget && Under(o.path, hud + panel) && o.path < s.path &&
                                !Under(s.path, o.path) && !Under(o.path, s.path);
                if (siblings) {
                    EXPECT_FALSE(Overlap(s.rect, o.rect)) << s.path << " collides with " << o.path;
                }
            }
        }
        EXPECT_GT(parts, 2) << panel;
    }
}

// The reference 16:9 landscape and a tall phone in landscape (20:9).
INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest, ::testing::Values(std::pair{1920, 1080}, std::pair{2400, 1080}));

// GamePlay as it is played: its loader has added Controller, so the hero's on-screen controls
// (stick, look pad, action buttons) are up with the HUD, and taps go through hit-testing.
class LayeredTapTest : public LayoutTest {
protected:
    void SetUp() override {
        Load("GamePlay");
        for (int i = 0; i < 600 && !sky::control::FindObject(*world, "HeroControls/Jump"); ++i) Frames(1);
        ASSERT_NE(sky::control::FindObject(*world, "HeroControls/Jump"), nullptr) << "Controller was not added";
        RealSeconds(0.5f);  // the hero rig switches on 0.25 s after the manager
        ASSERT_TRUE(sky::control::FindObject(*world, "HeroControls")->activeInHierarchy());
    }
    // The centre of the graphic drawn on `go`, as the "ui" answer gives it.
    std::optional<sky::Vector2> CentreOf(const sky::GameObject& go) {
        for (const auto& item : world->System<sky::UiSystem>().CollectItems())
            if (&item.graphic->gameObject() == &go)
                return sky::Vector2(item.screenRect.x + item.screenRect.width / 2, item.screenRect.y + item.screenRect.height / 2);
        return std::nullopt;
    }
    std::vector<sky::GameObject*> Below(const std::string& root, auto&& want) {
        std::vector<sky::GameObject*> out;
        auto walk = [&](auto& self, sky::GameObject& go) -> void {
            if (!go.activeInHierarchy()) return;
            if (want(go)) out.push_back(&go);
            for (sky::Transform* c : go.transform().children()) self(self, c->gameObject());
        };
        sky::GameObject* top = sky::control::FindObject(*world, root);
        if (top) walk(walk, *top);
        return out;
    }
};

TEST_P(LayeredTapTest, EveryButtonOfEveryHeldPanelTakesATapAtItsCentreAboveTheControls) {
    const std::string hud = "HUD/HudCanvas/";
    const std::vector<std::string> panels = {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"};
    auto controls = Below("HeroControls", [](sky::GameObject& go) { return go.GetComponent<sky::Graphic>() && go.transform().parent() &&
                                                                           go.transform().parent()->gameObject().name() == "HeroControls"; });
    ASSERT_GE(controls.size(), 5u);
    for (const std::string& panel : panels) {
        auto show = [&] {
            for (const std::string& p : panels) Show(hud + p, p == panel);
        };
        show();
        auto buttons = Below(hud + panel, [](sky::GameObject& go) { return go.GetComponent<sky::Button>() != nullptr; });
        ASSERT_FALSE(buttons.empty()) << panel;
        for (sky::GameObject* b : buttons) {
            show();
            std::string path = sky::control::PathOf(*b);
            auto centre = CentreOf(*b);
            ASSERT_TRUE(centre) << path << " is not drawn";
            int clicks = 0;
            b->GetComponent<sky::Button>()->onClick.AddListener([&] { ++clicks; });
            sky::PointerOutcome o = sky::Tap(*world, *centre);
            EXPECT_EQ(o.targetPath, path) << panel << ": the tap at the centre of " << path << " went to '" << o.targetPath << "'";
            EXPECT_EQ(clicks, 1) << path;
        }
        // Where the controls are, the panel takes the touch: none of them reacts.
        show();
        for (sky::GameObject* c : controls) {
            auto centre = CentreOf(*c);
            if (!centre) continue;
            sky::PointerOutcome o = sky::Tap(*world, *centre);
            EXPECT_TRUE(o.targetPath == hud + panel || Under(o.targetPath, hud + panel)) << panel << " does not cover " << sky::control::PathOf(*c) << ": '"
                                                          << o.targetPath << "' took the tap";
        }
    }
}

TEST_P(LayeredTapTest, InPlayEveryControlAndHudButtonTakesItsOwnTapNotThePadBehindIt) {
    auto play = [&] {
        for (const char* p : {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"}) Show(std::string("HUD/HudCanvas/") + p, false);
    };
    play();
    auto mine = [](sky::GameObject& go) {
        return go.GetComponent<sky::Graphic>() && (go.GetComponent<sky::Selectable>() || go.transform().parent()->gameObject().name() == "HeroControls");
    };
    auto targets = Below("HeroControls", mine);
    for (sky::GameObject* go : Below("HUD/HudCanvas/Hud", mine)) targets.push_back(go);
    ASSERT_GE(targets.size(), 9u);
    for (sky::GameObject* go : targets) {
        if (go->name() == "LookPad") continue;  // the pad lies under the buttons on purpose
        play();  // the pause button brings its panel up
        auto centre = CentreOf(*go);
        ASSERT_TRUE(centre) << sky::control::PathOf(*go);
        EXPECT_EQ(sky::Tap(*world, *centre).targetPath, sky::control::PathOf(*go));
    }
}

// A result or pause card holds its own words: each line of its title and figures (a line is
// about 1.17 times the font size tall, centred in its box) lies inside the card, clear of the
// card's edge and of the other lines beside or under it.
TEST_P(LayoutTest, EachCardsLinesSitInsideItAndApart) {
    Load("GamePlay");
    for (const char* name : {"PausePanel", "LevelCompletePanel", "LevelFailPanel"}) {
        const std::string panel = std::string("HUD/HudCanvas/") + name;
        for (const char* p : {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"}) Show(std::string("HUD/HudCanvas/") + p, p == std::string(name));
        Frames(1);
        sky::GameObject* card = sky::control::FindObject(*world, panel + "/Card");
        ASSERT_NE(card, nullptr) << panel;
        const sky::Rect cardRect = card->GetComponent<sky::RectTransform>()->screenRect();
        const float k = cardRect.height / card->GetComponent<sky::RectTransform>()->sizeDelta.y;  // pixels per canvas unit
        std::vector<std::pair<std::string, sky::Rect>> lines;
        for (sky::Transform* child : sky::control::FindObject(*world, panel)->transform().children()) {
            const auto* text = child->gameObject().GetComponent<sky::Text>();
            if (!text || !child->gameObject().activeInHierarchy()) continue;
            const sky::Rect box = child->gameObject().GetComponent<sky::RectTransform>()->screenRect();
            const float h = text->fontSize * 1.17f * k;
            lines.emplace_back(sky::control::PathOf(child->gameObject()), sky::Rect{box.x, box.center().y - h / 2, box.width, h});
        }
        ASSERT_GE(lines.size(), 1u) << panel;
        const float margin = 8 * k;
        for (size_t i = 0; i < lines.size(); ++i) {
            const sky::Rect& l = lines[i].second;
            EXPECT_GE(l.y, cardRect.y + margin) << lines[i].first << " runs off the bottom of its card";
            EXPECT_LE(l.y + l.height, cardRect.y + cardRect.height - margin) << lines[i].first << " runs off the top of its card";
            for (size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(Overlap(l, lines[j].second)) << lines[i].first << " runs into " << lines[j].first;
            }
        }
    }
}

// A card's button with an icon reads as one centred unit: the icon stands just left of its
// label's text and the pair sits in the middle of the button, whatever the label's length.
TEST_P(LayoutTest, CardButtonsCentreTheirIconAndLabelTogether) {
    Load("GamePlay");
    int buttons = 0;
    for (const char* name : {"PausePanel", "LevelCompletePanel", "LevelFailPanel"}) {
        const std::string panel = std::string("HUD/HudCanvas/") + name;
        for (const char* p : {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"}) Show(std::string("HUD/HudCanvas/") + p, p == std::string(name));
        Frames(1);
        for (sky::Transform* child : sky::control::FindObject(*world, panel)->transform().children()) {
            sky::GameObject* icon = sky::control::FindObject(*world, sky::control::PathOf(child->gameObject()) + "/Icon");
            sky::GameObject* label = sky::control::FindObject(*world, sky::control::PathOf(child->gameObject()) + "/Label");
            if (!icon || !label || !child->gameObject().activeInHierarchy()) continue;
            ++buttons;
            const std::string path = sky::control::PathOf(child->gameObject());
            const sky::Rect button = child->gameObject().GetComponent<sky::RectTransform>()->screenRect();
            const sky::Rect iconRect = icon->GetComponent<sky::RectTransform>()->screenRect();
            const sky::Rect box = label->GetComponent<sky::RectTransform>()->screenRect();
            const auto* text = label->GetComponent<sky::Text>();
            ASSERT_NE(text, nullptr) << path;
            const float k = button.height / child->gameObject().GetComponent<sky::RectTransform>()->sizeDelta.y;  // pixels per canvas unit
            // Bold glyphs run about half the font size wide; the check allows for a wide word.
            const float textWidth = 0.55f * text->fontSize * k * static_cast<float>(text->text.size());
            const bool leftAligned = text->alignment == sky::TextAnchor::MiddleLeft || text->alignment == sky::TextAnchor::UpperLeft ||
                                     text->alignment == sky::TextAnchor::LowerLeft;
            const float textLeft = leftAligned ? box.x : box.center().x - textWidth * 0.5f;
            const float gap = textLeft - (iconRect.x + iconRect.width);
            EXPECT_GE(gap, -0.1f * text->fontSize * k) << path << ": the icon runs into its label";
            EXPECT_LE(gap, 0.75f * text->fontSize * k) << path << ": the icon stands apart from its label";
            const float unitCentre = (iconRect.x + textLeft + textWidth) * 0.5f;
            EXPECT_LT(std::fabs(unitCentre - button.center().x), 0.05f * button.width) << path << ": icon and label sit off the button's middle";
        }
    }
    EXPECT_GE(buttons, 6) << "the cards' icon buttons";
}

// The context button (get in the car, use what is at hand) pops up among the thumb buttons:
// it is one of them, a round disc with an icon and a caption, and covers none of them.
TEST_P(LayeredTapTest, TheActionButtonIsARoundThumbButtonClearOfTheOthers) {
    for (const char* p : {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"}) Show(std::string("HUD/HudCanvas/") + p, false);
    const std::string action = "HUD/HudCanvas/Controls/ActionButton";
    Show(action, true);
    Frames(1);
    auto thumb = [](sky::GameObject& go) {
        return go.GetComponent<sky::Image>() && (go.GetComponent<sky::TouchButton>() || go.GetComponent<sky::Button>());
    };
    auto buttons = Below("HeroControls", thumb);
    ASSERT_GE(buttons.size(), 5u);
    sky::GameObject* actionButton = sky::control::FindObject(*world, action);
    ASSERT_NE(actionButton, nullptr);
    buttons.push_back(actionButton);
    auto rectOf = [&](const sky::GameObject& go) { return go.GetComponent<sky::RectTransform>()->screenRect(); };
    for (sky::GameObject* go : buttons) {
        const std::string path = sky::control::PathOf(*go);
        const sky::Image& image = *go->GetComponent<sky::Image>();
        const sky::Vector2 size = go->GetComponent<sky::RectTransform>()->sizeDelta;
        EXPECT_FLOAT_EQ(size.x, size.y) << path;
        EXPECT_FLOAT_EQ(image.cornerRadius, size.x / 2) << path << " is not a disc";
        EXPECT_GT(image.outlineWidth, 0) << path;
        EXPECT_LT(image.color.a, 1) << path << ": the thumb buttons let the city show through";
        EXPECT_NE(go->GetComponentInChildren<sky::VectorIcon>(), nullptr) << path << " has no icon";
        if (go == actionButton) continue;
        EXPECT_FALSE(Overlap(rectOf(*go), rectOf(*actionButton))) << action << " covers " << path;
    }
}

// A marker whose label would fall on the stick or a thumb button has its label moved off it:
// the label must read beside the thumb, not under it.
TEST_P(LayeredTapTest, MarkerLabelsKeepOffTheStickAndTheButtons) {
    for (const char* p : {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"}) Show(std::string("HUD/HudCanvas/") + p, false);
    Frames(1);
    auto* hud = world->FindObjectOfType<sky::HudNavigationSystem>();
    ASSERT_NE(hud, nullptr);
    sky::Camera* cam = sky::Camera::Main(*world);
    ASSERT_NE(cam, nullptr);
    auto controls = Below("HeroControls", [](sky::GameObject& go) {
        return go.GetComponent<sky::Image>() && go.name() != "LookPad" && go.transform().parent()->gameObject().name() == "HeroControls";
    });
    ASSERT_GE(controls.size(), 6u);
    for (sky::GameObject* control : controls) {
        SCOPED_TRACE(sky::control::PathOf(*control));
        const sky::Rect area = control->GetComponent<sky::RectTransform>()->screenRect();
        // A target ahead whose marker stands just under the control's middle, so its label,
        // placed above the marker, would cover the control.
        sky::GameObject& target = world->CreateGameObject("Target");
        auto* element = target.AddComponent<sky::HudNavigationElement>();
        element->label = "PHONE";
        target.transform().SetPosition(cam->ScreenToWorldPoint({area.center().x, area.center().y - area.height * 0.3f, 25}));
        Frames(1);
        const auto& markers = hud->markers();
        auto mine = std::find_if(markers.begin(), markers.end(), [&](const auto& m) { return m.element.Get() == element; });
        ASSERT_NE(mine, markers.end());
        EXPECT_FALSE(Overlap(mine->label, area)) << "the label lies on the control";
        world->DestroyImmediate(target);
    }
}

// The zip button tells a player whether a zip is there to take: faded while no rooftop edge is
// marked ahead, as at the first level's start on the plaza.
TEST_P(LayeredTapTest, TheZipButtonFadesWhileNoRooftopEdgeIsMarked) {
    for (const char* p : {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"}) Show(std::string("HUD/HudCanvas/") + p, false);
    Frames(2);
    sky::GameObject* cursor = sky::control::FindObject(*world, "Hero/HeroCanvas/AimCursor");
    sky::GameObject* zip = sky::control::FindObject(*world, "HeroControls/Zip");
    sky::GameObject* jump = sky::control::FindObject(*world, "HeroControls/Jump");
    ASSERT_TRUE(cursor && zip && jump);
    ASSERT_FALSE(cursor->activeInHierarchy()) << "the start faces no zip target";
    EXPECT_LT(sky::CanvasGroup::EffectiveAlpha(*zip), 0.6f);
    EXPECT_FLOAT_EQ(sky::CanvasGroup::EffectiveAlpha(*jump), 1) << "only the zip button fades";
    // What is faded is still pressed by a tap at its centre.
    auto centre = CentreOf(*zip);
    ASSERT_TRUE(centre);
    EXPECT_EQ(sky::Tap(*world, *centre).targetPath, "HeroControls/Zip");
}

// A hint shows while the player runs and fights: it never covers the stick or a button.
TEST_P(LayeredTapTest, TheInstructionBarLeavesTheControlsUncovered) {
    for (const char* p : {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"}) Show(std::string("HUD/HudCanvas/") + p, false);
    Show("HUD/HudCanvas/InstructionPanel", true);
    std::vector<Shown> bar, controls;
    for (const Shown& s : Visible()) {
        if (s.path == "HUD/HudCanvas/InstructionPanel" || Under(s.path, "HUD/HudCanvas/InstructionPanel")) bar.push_back(s);
        else if (Under(s.path, "HeroControls") && s.path != "HeroControls/LookPad") controls.push_back(s);
    }
    ASSERT_FALSE(bar.empty());
    ASSERT_GE(controls.size(), 5u);
    for (const Shown& b : bar)
        for (const Shown& c : controls) {
            EXPECT_FALSE(Overlap(b.rect, c.rect)) << GetParam().first << "x" << GetParam().second << ": " << b.path << " covers " << c.path;
        }
}

// In play every part of the HUD a player reads or presses stands on its own: the countdown, the
// pause and help buttons, the health bar with its icon and refill button, the hint, the thumb
// buttons. None sits on the edge of another.
TEST_P(LayeredTapTest, InPlayNoHudPartOverlapsAnother) {
    Show("Missions/Mission6", true);
    Frames(1);
    for (const char* p : {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"}) Show(std::string("HUD/HudCanvas/") + p, false);
    Show("HUD/HudCanvas/InstructionPanel", true);
    Show("Hero/HeroCanvas/RegenerateButton", true);
    Show("HUD/HudCanvas/Controls/ActionButton", true);
    Frames(1);
    std::vector<std::pair<std::string, sky::Rect>> parts;
    for (const sky::HudNavigationKeepClear* k : world->FindObjectsOfType<sky::HudNavigationKeepClear>())
        if (const auto* rt = k->gameObject().GetComponent<sky::RectTransform>(); rt && k->gameObject().activeInHierarchy())
            parts.emplace_back(sky::control::PathOf(k->gameObject()), rt->screenRect());
    ASSERT_GE(parts.size(), 12u);
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(Overlap(parts[i].second, parts[j].second))
                << GetParam().first << "x" << GetParam().second << ": " << parts[i].first << " overlaps " << parts[j].first;
        }
}

TEST_P(LayeredTapTest, EnterAndEscapeWorkThePanelsFromTheKeyboard) {
    auto& input = world->System<sky::InputSystem>();
    auto key = [&](sky::KeyCode k) {
        input.TapKey(k);
        Frames(2);
    };
    auto up = [&](const char* panel) { return sky::control::FindObject(*world, std::string("HUD/HudCanvas/") + panel)->activeSelf(); };
    ASSERT_TRUE(up("ObjectivePanel"));
    key(sky::KeyCode::Return);
    EXPECT_FALSE(up("ObjectivePanel")) << "Enter accepts the objective";
    key(sky::KeyCode::Escape);
    EXPECT_TRUE(up("PausePanel")) << "Escape pauses";
    key(sky::KeyCode::Escape);
    EXPECT_FALSE(up("PausePanel")) << "and resumes";
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.0f);
}

// Where the game's ads can sit, for both networks at one pixel per dp: the top banner (the
// adaptive one as tall as the sandbox makes it) and the double banner at the top right while
// playing, and with a held panel also the medium rectangle in either bottom corner.
std::vector<std::pair<std::string, sky::Rect>> AdAreas(int w, int h, bool withMediumRectangles) {
    using sky::sdk::AdFormat;
    using sky::sdk::AdNetwork;
    const int adaptive = std::clamp(static_cast<int>(std::lround(h * 0.15)), 50, 90);
    struct View {
        const char* name;
        AdNetwork network;
        AdFormat format;
        int position, width, height;
    };
    std::vector<View> views = {
        {"AdMob top banner", AdNetwork::AdMob, AdFormat::Banner, static_cast<int>(sky::admob::AdPosition::Top), w, adaptive},
        {"AdMob top-right banner", AdNetwork::AdMob, AdFormat::Banner, static_cast<int>(sky::admob::AdPosition::TopRight), 320, 50},
        {"MAX top banner", AdNetwork::Max, AdFormat::Banner, static_cast<int>(sky::max::BannerPosition::TopCenter), w, adaptive},
        {"MAX top-right banner", AdNetwork::Max, AdFormat::Banner, static_cast<int>(sky::max::BannerPosition::TopRight), 320, 50},
    };
    if (withMediumRectangles)
        for (auto [name, network, position] : {std::tuple{"AdMob MREC bottom-left", AdNetwork::AdMob, static_cast<int>(sky::admob::AdPosition::BottomLeft)},
                                               std::tuple{"AdMob MREC bottom-right", AdNetwork::AdMob, static_cast<int>(sky::admob::AdPosition::BottomRight)},
                                               std::tuple{"MAX MREC bottom-left", AdNetwork::Max, static_cast<int>(sky::max::AdViewPosition::BottomLeft)},
                                               std::tuple{"MAX MREC bottom-right", AdNetwork::Max, static_cast<int>(sky::max::AdViewPosition::BottomRight)}})
            views.push_back({name, network, AdFormat::MRec, position, 300, 250});
    std::vector<std::pair<std::string, sky::Rect>> out;
    for (const View& v : views) {
        sky::sdk::BannerAdView b;
        b.network = v.network;
        b.format = v.format;
        b.position = v.position;
        b.width = v.width;
        b.height = v.height;
        auto r = sky::sdk::BannerScreenRect(b, w, h, 1.0f);
        EXPECT_TRUE(r) << v.name;
        if (r) out.emplace_back(v.name, *r);
    }
    return out;
}

TEST_P(LayeredTapTest, TheHudAndEveryHeldPanelKeepClearOfEveryAdArea) {
    const auto [w, h] = GetParam();
    const std::string hud = "HUD/HudCanvas/";
    const std::vector<std::string> panels = {"ObjectivePanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel"};
    auto check = [&](const std::string& screen, bool heldPanel, const std::string& only) {
        int checked = 0;
        for (const Shown& s : Visible()) {
            if (!only.empty() && !Under(s.path, only)) continue;  // a panel's own backdrop is meant to cover
            if (only.empty() && !(Under(s.path, "HUD") || Under(s.path, "HeroControls") || Under(s.path, "Hero"))) continue;
            if (only.empty() && s.path == "HeroControls/LookPad") continue;  // the invisible look area under everything
            ++checked;
            for (const auto& [ad, area] : AdAreas(w, h, heldPanel))
                EXPECT_FALSE(Overlap(s.rect, area)) << w << "x" << h << " " << screen << ": " << s.path << " lies under the " << ad;
        }
        EXPECT_GT(checked, 3) << screen;
    };
    for (const std::string& p : panels) Show(hud + p, false);
    check("playing", false, "");
    // Nor does the HUD crowd a mission's countdown at the top centre.
    Show("Missions/Mission6", true);  // the ambush: a mission with a countdown
    std::vector<Shown> countdown, mine;
    for (const Shown& s : Visible()) {
        if (Under(s.path, "Missions/Mission6/TimerCanvas")) countdown.push_back(s);
        else if (Under(s.path, "HUD/HudCanvas/Hud") || Under(s.path, "Hero/HeroCanvas")) mine.push_back(s);
    }
    ASSERT_FALSE(countdown.empty());
    for (const Shown& s : mine)
        for (const Shown& c : countdown) {
            EXPECT_FALSE(Overlap(s.rect, c.rect)) << w << "x" << h << ": " << s.path << " collides with " << c.path;
        }
    for (const std::string& panel : panels) {
        for (const std::string& p : panels) Show(hud + p, p == panel);
        check(panel, true, hud + panel);
    }
}

// 16:9 at the two common desktop sizes, 4:3 at two sizes, and a tall phone.
INSTANTIATE_TEST_SUITE_P(Screens, LayeredTapTest,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{1280, 720}, std::pair{1440, 1080}, std::pair{1024, 768},
                                           std::pair{2400, 1080}));

// Every level opens with somewhere to go on the HUD: the objective names a place or a person,
// and a marker shows the way to it from where the hero starts, however far it is.
class LevelStartTest : public FlowTest {
protected:
    LevelStartTest() : FlowTest(SKYLINE_CONTENT_DIR) {}
};

TEST_F(LevelStartTest, EveryLevelMarksWhereToGoFromItsStart) {
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        settings().SetInt("Activity", level);
        ASSERT_NE(world->scenes().LoadSceneNow("GamePlay"), nullptr);
        sky::GameObject* go = nullptr;
        for (int i = 0; i < 600 && !(go = sky::control::FindObject(*world, "HudNavigation")); ++i) Frames(1);
        ASSERT_NE(go, nullptr) << "Controller was not added";
        RealSeconds(1);
        const auto* hud = go->GetComponent<sky::HudNavigationSystem>();
        ASSERT_NE(hud, nullptr);
        EXPECT_FALSE(hud->markers().empty()) << "nothing on the HUD says where to go";
    }
}

// The hero is placed at each level's start on his feet, in the open: a start inside a building
// or against a wall's climb volume had him climbing, "LET GO" showing, before the player had
// touched anything.
TEST_F(LevelStartTest, EveryLevelStartsTheHeroGroundedAndNotClimbing) {
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        settings().SetInt("Activity", level);
        ASSERT_NE(world->scenes().LoadSceneNow("GamePlay"), nullptr);
        UiManager* hud = nullptr;
        for (int i = 0; i < 600; ++i) {
            hud = UiManager::Instance();
            if (hud && hud->ObjectivePanel && hud->ObjectivePanel->activeSelf()) break;
            Frames(1);
        }
        ASSERT_TRUE(hud && hud->ObjectivePanel && hud->ObjectivePanel->activeSelf()) << "no objective shown";
        hud->AcceptObjective();
        const ThirdPersonCharacter* hero = nullptr;
        const ThirdPersonUserControl* control = nullptr;
        for (int frame = 0; frame < 60; ++frame) {
            Frames(1);
            if (!hero) {
                const auto heroes = world->FindObjectsOfType<ThirdPersonCharacter>();
                if (heroes.empty()) continue;
                hero = heroes.front();
                control = hero->gameObject().GetComponent<ThirdPersonUserControl>();
                ASSERT_NE(control, nullptr);
            }
            ASSERT_FALSE(control->IsClimbing) << "climbing " << frame << " frames after the objective was accepted";
        }
        ASSERT_NE(hero, nullptr) << "no hero in the level";
        EXPECT_TRUE(hero->m_IsGrounded);
    }
}

}  // namespace
}  // namespace skyline::test
