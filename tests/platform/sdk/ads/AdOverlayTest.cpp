/*
 * Checks where test ads are placed, what they draw, and which presses and how much game time they
 * take from the game. The layout and label functions are tested as plain calculations from sizes
 * and times. The rest puts an AdOverlay by hand on the sandbox of a headless world, sends pointer
 * events through the Screen, and records drawing in a fake context. The sandbox holds the ads and
 * their click and close hooks, and the overlay turns presses into calls on those hooks. Rectangles
 * and pointer positions are in pixels with y growing upwards.
 */
#include "platform/sdk/ads/AdOverlay.h"
#include "platform/ui/UiSystem.h"

#include "platform/core/Transform.h"
#include "platform/render/Screen.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/ads/AdNetworks.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace sky::sdk {
namespace {

// Marks the view as loaded but leaves its other fields at their defaults; a test that wants a
// hidden banner clears shown itself.
BannerAdView View(AdNetwork n, AdFormat f, int position, int width, int height) {
    BannerAdView v;
    v.network = n;
    v.format = f;
    v.position = position;
    v.width = width;
    v.height = height;
    v.loaded = true;
    return v;
}

// ---------------------------------------------------------------------------------------------
// Layout

struct PlaceCase {
    const char* name;
    AdNetwork network;
    AdFormat format;
    // Cast from the network's own enum, so the number has a meaning only together with the
    // network.
    int position;
    Rect landscape;  // on 1280x720
    Rect portrait;   // on 720x1280
};

// Works the anchors out on a wide and a tall screen. With y growing upwards, a 320x50 banner at
// the top of 1280x720 starts at y = 720 - 50 = 670 and, centred, at x = (1280 - 320) / 2 = 480. A
// MAX view in the middle row starts at y = (720 - 250) / 2 = 235.
TEST(AdOverlayLayout, EveryPositionKindAnchorsAtBothScreenSizes) {
    using AP = admob::AdPosition;
    using MP = max::AdViewPosition;
    const AdNetwork A = AdNetwork::AdMob, M = AdNetwork::Max;
    const AdFormat B = AdFormat::Banner, R = AdFormat::MRec;
    // AdMob banners are 320x50; MAX views here are MRECs (300x250), which share the banners' order.
    const PlaceCase cases[] = {
        {"admob Top", A, B, int(AP::Top), {480, 670, 320, 50}, {200, 1230, 320, 50}},
        {"admob Bottom", A, B, int(AP::Bottom), {480, 0, 320, 50}, {200, 0, 320, 50}},
        {"admob TopLeft", A, B, int(AP::TopLeft), {0, 670, 320, 50}, {0, 1230, 320, 50}},
        {"admob TopRight", A, B, int(AP::TopRight), {960, 670, 320, 50}, {400, 1230, 320, 50}},
        {"admob BottomLeft", A, B, int(AP::BottomLeft), {0, 0, 320, 50}, {0, 0, 320, 50}},
        {"admob BottomRight", A, B, int(AP::BottomRight), {960, 0, 320, 50}, {400, 0, 320, 50}},
        {"admob Center", A, B, int(AP::Center), {480, 335, 320, 50}, {200, 615, 320, 50}},
        {"max TopLeft", M, R, int(MP::TopLeft), {0, 470, 300, 250}, {0, 1030, 300, 250}},
        {"max TopCenter", M, R, int(MP::TopCenter), {490, 470, 300, 250}, {210, 1030, 300, 250}},
        {"max TopRight", M, R, int(MP::TopRight), {980, 470, 300, 250}, {420, 1030, 300, 250}},
        {"max Centered", M, R, int(MP::Centered), {490, 235, 300, 250}, {210, 515, 300, 250}},
        {"max CenterLeft", M, R, int(MP::CenterLeft), {0, 235, 300, 250}, {0, 515, 300, 250}},
        {"max CenterRight", M, R, int(MP::CenterRight), {980, 235, 300, 250}, {420, 515, 300, 250}},
        {"max BottomLeft", M, R, int(MP::BottomLeft), {0, 0, 300, 250}, {0, 0, 300, 250}},
        {"max BottomCenter", M, R, int(MP::BottomCenter), {490, 0, 300, 250}, {210, 0, 300, 250}},
        {"max BottomRight", M, R, int(MP::BottomRight), {980, 0, 300, 250}, {420, 0, 300, 250}},
    };
    for (const auto& c : cases) {
        // The size follows from the format, so the table does not repeat it: 320x50 for a banner,
        // 300x250 for an MREC.
        BannerAdView v = View(c.network, c.format, c.position, c.format == B ? 320 : 300, c.format == B ? 50 : 250);
        EXPECT_EQ(BannerScreenRect(v, 1280, 720, 1), c.landscape) << c.name;
        EXPECT_EQ(BannerScreenRect(v, 720, 1280, 1), c.portrait) << c.name;
    }
    // MAX banners read the same positions as its MRECs.
    BannerAdView bottom = View(M, B, int(max::BannerPosition::BottomCenter), 320, 50);
    EXPECT_EQ(BannerScreenRect(bottom, 1280, 720, 1), (Rect{480, 0, 320, 50}));
}

TEST(AdOverlayLayout, DensityScalesSizesAndUnknownPositionsHaveNoPlace) {
    // dp sizes become pixels; the anchor still holds.
    BannerAdView admob = View(AdNetwork::AdMob, AdFormat::Banner, int(admob::AdPosition::Bottom), 320, 50);
    // At 2 pixels per dp the 320x50 banner covers 640x100 pixels, and centring it gives x = (1280
    // - 640) / 2 = 320.
    EXPECT_EQ(BannerScreenRect(admob, 1280, 720, 2), (Rect{320, 0, 640, 100}));
    BannerAdView max = View(AdNetwork::Max, AdFormat::Banner, int(max::BannerPosition::TopRight), 320, 50);
    // Right and top edges hold after scaling: x = 2560 - 640 = 1920 and y = 1440 - 100 = 1340.
    EXPECT_EQ(BannerScreenRect(max, 2560, 1440, 2), (Rect{1920, 1340, 640, 100}));
    // A full-width view made for a wider screen stays centred on a narrower one.
    BannerAdView wide = View(AdNetwork::AdMob, AdFormat::Banner, int(admob::AdPosition::Top), 1280, 90);
    // Centring may give a negative x: (800 - 1280) / 2 = -240, so the view hangs over both sides
    // by the same 240 pixels.
    EXPECT_EQ(BannerScreenRect(wide, 800, 600, 1), (Rect{-240, 510, 1280, 90}));

    // A position without a place, negative ones included, and a density of 0 give an empty result
    // and not a rectangle at some default spot.
    EXPECT_FALSE(BannerScreenRect(View(AdNetwork::AdMob, AdFormat::Banner, 7, 320, 50), 1280, 720, 1));
    EXPECT_FALSE(BannerScreenRect(View(AdNetwork::Max, AdFormat::MRec, 9, 300, 250), 1280, 720, 1));
    EXPECT_FALSE(BannerScreenRect(View(AdNetwork::Max, AdFormat::Banner, -1, 320, 50), 1280, 720, 1));
    EXPECT_FALSE(BannerScreenRect(admob, 1280, 720, 0));
}

// Shared edges count as inside, so a control flush with the screen border passes.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}
// Strict comparisons: two rectangles that only touch along an edge do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(AdOverlayLayout, FullScreenCardIsCentredAndTheCloseControlSitsClearInTheCorner) {
    // The last size is a very small screen, where the close control still has to keep its minimum
    // width and stay off the card.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{320, 240}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        FullScreenAdLayout l = LayoutFullScreenAd(w, h);
        EXPECT_EQ(l.screen, (Rect{0, 0, float(w), float(h)}));
        // Half a pixel of slack allows for a card whose edges are rounded to whole pixels.
        EXPECT_NEAR(l.card.center().x, w / 2.0f, 0.5f);
        EXPECT_NEAR(l.card.center().y, h / 2.0f, 0.5f);
        EXPECT_TRUE(Inside(l.close, l.screen));
        EXPECT_FALSE(Overlap(l.close, l.card));
        // Right of the middle and, since y grows upwards, above it: the upper right corner.
        EXPECT_GT(l.close.x, w / 2.0f);
        EXPECT_GT(l.close.y, h / 2.0f);
        EXPECT_GE(l.close.width, 32);
    }
}

TEST(AdOverlayLayout, CardNamesNetworkAndKindAndCountsDownToTheReward) {
    FullScreenAdView ad;
    ad.network = AdNetwork::Max;
    ad.format = AdFormat::Rewarded;
    ad.shownAt = 100;
    ad.watchSeconds = 10;
    // The second argument is the current time on the same scale as shownAt, so here nothing has
    // been watched yet and all 10 seconds remain.
    FullScreenAdLabels at0 = LabelFullScreenAd(ad, 100);
    EXPECT_EQ(at0.title, "Test Ad");
    EXPECT_EQ(at0.network, "AppLovin MAX");
    EXPECT_EQ(at0.kind, "Rewarded video");
    EXPECT_EQ(at0.countdown, "Reward in 10 s");
    // Half a second is left and is rounded up, so the label never reads 0 s while the reward is
    // still to come. At 110 the full time is watched and the text changes.
    EXPECT_EQ(LabelFullScreenAd(ad, 109.5).countdown, "Reward in 1 s");
    EXPECT_EQ(LabelFullScreenAd(ad, 110).countdown, "Reward earned");

    // The same view is reused and still has watchSeconds at 10, so the empty countdown below comes
    // from the format and not from a missing time.
    ad.network = AdNetwork::AdMob;
    for (auto [format, kind] : {std::pair{AdFormat::Interstitial, "Interstitial"}, std::pair{AdFormat::AppOpen, "App open"}}) {
        ad.format = format;
        FullScreenAdLabels l = LabelFullScreenAd(ad, 100);
        EXPECT_EQ(l.network, "AdMob");
        EXPECT_EQ(l.kind, kind);
        EXPECT_EQ(l.countdown, "");  // nothing to earn
    }
}

// ---------------------------------------------------------------------------------------------
// Presses and screen size, headless (the overlay made by hand on the world's sandbox)

struct OverlayFixture : ::testing::Test {
    // The world comes first because the two references after it are bound to objects that belong
    // to it. Being headless, it makes no overlay of its own that would compete with the one each
    // test creates.
    World world;
    AdSandbox& sandbox = AdNetworks::Of(world).sandbox();
    Screen& screen = Screen::Get(world);
    int clicks = 0, closes = 0;
    // One entry per close, in order: true when the ad was watched to its end.
    std::vector<bool> watched;

    OverlayFixture() {
        screen.SetSize(1280, 720);
        AdDisplayBehaviour d = sandbox.display();
        d.autoClose = false;  // as in a window: only the close control ends the ad
        // The tests that wait for the close control run the world for a little more than these 3
        // seconds.
        d.closeDelaySeconds = 3;
        sandbox.SetDisplay(d);
    }
    void Show(AdFormat format, double watchSeconds) {
        FullScreenAdView v;
        // The network is left at its default, which the drawing test expects to see named as
        // AdMob.
        v.format = format;
        v.watchSeconds = watchSeconds;
        // The two hooks are the click and the close, in that order. A failed ASSERT here leaves
        // only this helper, so the calling test goes on.
        ASSERT_TRUE(sandbox.BeginFullScreen(v, {[this] { ++clicks; },
                                                [this](bool w) {
                                                    ++closes;
                                                    watched.push_back(w);
                                                }}));
    }
    // The hook keeps the bare pointer, so the counter has to outlive the presses sent to this
    // banner.
    uint64_t AddBanner(BannerAdView v, int* counter) {
        uint64_t id = sandbox.AddBanner(v);
        sandbox.SetBannerClickHook(id, [counter] { ++*counter; });
        return id;
    }
    // Returns whether anything took the event; false means the press is left for the game. The
    // pointer number ties a release to its press.
    bool Press(Vector2 p, int pointer = -1) { return screen.DispatchPointer({PointerEvent::Kind::Down, pointer, p}); }
    bool Release(Vector2 p, int pointer = -1) { return screen.DispatchPointer({PointerEvent::Kind::Up, pointer, p}); }
    // Reports only whether the press was taken. Tests that care about the release call Release
    // themselves.
    bool Tap(Vector2 p) {
        bool took = Press(p);
        Release(p);
        return took;
    }
    // Fixed to the size set in the constructor, so it does not follow a test that resizes the
    // screen.
    FullScreenAdLayout layout() const { return LayoutFullScreenAd(1280, 720); }
};

TEST_F(OverlayFixture, CloseControlClosesOnlyOnceShownAndTheCardSendsClicks) {
    AdOverlay overlay(world, sandbox);
    Show(AdFormat::Rewarded, 10);
    // The backdrop point is near the bottom left corner, away from both the card and the close
    // control.
    Vector2 close = layout().close.center(), card = layout().card.center(), backdrop{20, 20};

    // Before the close control appears its corner is plain backdrop: taken, nothing happens.
    EXPECT_TRUE(Tap(close));
    EXPECT_TRUE(Tap(backdrop));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(sandbox.fullScreen());

    EXPECT_TRUE(Tap(card));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(sandbox.fullScreen());  // a click leaves the ad on screen

    // Just past the 3 second delay, so the close control is up while the 10 second video is still
    // far from its end.
    world.Run(3.1f);
    ASSERT_TRUE(sandbox.closeControlVisible());
    // A press that slides between the close control and the card does neither.
    Press(close);
    // The release is still taken although it does nothing, so the game never receives half of a
    // press that began on the ad.
    EXPECT_TRUE(Release(card));
    Press(card);
    Release(close);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closes, 0);

    EXPECT_TRUE(Tap(close));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(watched, std::vector<bool>{false});  // closed at 3 s of a 10 s video: no reward
    EXPECT_FALSE(sandbox.fullScreen());
    EXPECT_FALSE(Tap(card));  // gone: the press goes on to the game
}

TEST_F(OverlayFixture, AFullScreenAdHoldsGameTimeUntilItIsClosed) {
    AdOverlay overlay(world, sandbox);
    // The hold is synced before each frame, so the frame that follows already runs with the right
    // game time. Syncing afterwards would let one frame through when an ad opens.
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            overlay.SyncGameHold();  // AdNetworks does this each frame in a window world
            world.Frame(1.0f / 60);
        }
    };
    // Half a second of frames, which gives the clocks a value other than zero to be frozen at.
    frames(30);
    const double gameBefore = world.time.time, fixedBefore = world.time.fixedTime, realBefore = world.time.unscaledTime;
    EXPECT_GT(gameBefore, 0.4);

    Show(AdFormat::Rewarded, 2);
    // 240 frames at 1/60 s are 4 seconds, more than both the 2 second video and the 3 second close
    // delay.
    frames(240);  // four real seconds: the video plays out and its close control shows
    EXPECT_DOUBLE_EQ(world.time.time, gameBefore);
    EXPECT_DOUBLE_EQ(world.time.fixedTime, fixedBefore);
    EXPECT_EQ(world.time.deltaTime, 0.0f);
    // Real time goes on during the hold. The ad depends on that: its video and close delay would
    // otherwise never finish, and the game would stay held.
    EXPECT_NEAR(world.time.unscaledTime - realBefore, 4.0, 0.05);
    ASSERT_TRUE(sandbox.closeControlVisible());

    Tap(layout().close.center());
    EXPECT_EQ(watched, std::vector<bool>{true});
    // Closing the ad does not restart the clock by itself; the next sync lifts the hold, and the
    // frame after it moves game time.
    frames(2);
    EXPECT_GT(world.time.time, gameBefore);
    EXPECT_FALSE(world.time.held);

    // A pause panel's scale is the panel's: the hold neither changes nor ends it.
    world.time.timeScale = 0.0001f;
    Show(AdFormat::Interstitial, 1);
    frames(10);
    sandbox.CloseFullScreen();
    frames(1);
    EXPECT_FLOAT_EQ(world.time.timeScale, 0.0001f);
    EXPECT_FALSE(world.time.held);
}

TEST_F(OverlayFixture, PressStartedOnOneAdNeverActsOnTheNext) {
    AdOverlay overlay(world, sandbox);
    Show(AdFormat::Interstitial, 5);
    // Both ads have the same layout, so press and release land on the same point of the card. Only
    // remembering which ad was pressed keeps the second one from counting a click.
    Press(layout().card.center());
    sandbox.CloseFullScreen();
    Show(AdFormat::Interstitial, 5);
    Release(layout().card.center());
    EXPECT_EQ(clicks, 0);
}

TEST_F(OverlayFixture, FullScreenAdShieldsTheUiButLetsEarlierPressesFinish) {
    AdOverlay overlay(world, sandbox);
    GameObject& canvasObject = world.CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    GameObject& menu = world.CreateGameObject("Menu", &canvasObject.transform());
    auto* rt = menu.AddComponent<RectTransform>();
    // Anchors and pivot at the bottom left put the 200x200 button in that corner of the canvas,
    // where onMenu falls on it.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->sizeDelta = {200, 200};
    menu.AddComponent<Image>();
    int menuClicks = 0;
    menu.AddComponent<Button>()->onClick.AddListener([&] { ++menuClicks; });
    Vector2 onMenu{40, 40};  // bottom-left: under the ad's backdrop, not its card

    // Pressed before the ad appears: the release still belongs to the button.
    Press(onMenu, 5);
    // The ad appears between press and release of pointer 5. If it took the release too, the
    // button would stay pressed and never get its click.
    Show(AdFormat::AppOpen, 5);
    Release(onMenu, 5);
    EXPECT_EQ(menuClicks, 1);

    // The tap counts as taken because the backdrop swallows it: neither the button below nor the
    // ad's card gets a click.
    EXPECT_TRUE(Tap(onMenu));
    EXPECT_EQ(menuClicks, 1);
    EXPECT_EQ(clicks, 0);

    sandbox.CloseFullScreen();
    // With the ad gone the button takes presses again, so the shield leaves nothing behind.
    EXPECT_TRUE(Tap(onMenu));
    EXPECT_EQ(menuClicks, 2);
}

TEST_F(OverlayFixture, BannersTakeTheirOwnPressesTopmostFirst) {
    AdOverlay overlay(world, sandbox);
    int under = 0, over = 0, hidden = 0;
    // Two views in the middle of the screen, the later one drawn on top, and a hidden one.
    AddBanner(View(AdNetwork::AdMob, AdFormat::MRec, int(admob::AdPosition::Center), 300, 250), &under);
    // Added second, so it lies over the MREC. At the centre it covers y 335 to 385, while the MREC
    // covers y 235 to 485.
    AddBanner(View(AdNetwork::Max, AdFormat::Banner, int(max::BannerPosition::Centered), 320, 50), &over);
    BannerAdView off = View(AdNetwork::Max, AdFormat::Banner, int(max::BannerPosition::TopLeft), 320, 50);
    off.shown = false;
    AddBanner(off, &hidden);

    // This point lies on both views, and only the upper one gets the click.
    EXPECT_TRUE(Tap({640, 360}));
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    EXPECT_TRUE(Tap({640, 460}));  // only the MREC is there
    EXPECT_EQ(under, 1);
    // The point is inside the rectangle the banner would have, x 0 to 320 and y 670 to 720, so
    // being hidden is the only reason it is passed over.
    EXPECT_FALSE(Tap({20, 700}));  // the hidden banner takes nothing
    EXPECT_EQ(hidden, 0);
    EXPECT_FALSE(Tap({20, 20}));
    // The sandbox counts clicks for all banners together: one for each of the two visible views,
    // and none for the taps that missed.
    EXPECT_EQ(sandbox.counters().clicks, 2);

    // Under a full-screen ad the banners are out of reach.
    Show(AdFormat::Interstitial, 5);
    Tap({640, 200});
    EXPECT_EQ(under, 1);
}

TEST_F(OverlayFixture, ScreenSizeReachesTheSandboxInDpOnStartAndResize) {
    AdOverlay overlay(world, sandbox);
    // Creating the overlay already passes the screen size on, with no sync call.
    EXPECT_EQ(sandbox.screenWidth(), 1280);
    EXPECT_EQ(sandbox.screenHeight(), 720);
    screen.SetSize(800, 1200);
    // After a resize the new size gets through only with this call.
    overlay.SyncScreenSize();
    EXPECT_EQ(sandbox.screenWidth(), 800);
    EXPECT_EQ(sandbox.screenHeight(), 1200);
    EXPECT_EQ(sandbox.AdaptiveBannerHeight(), 90);

    EXPECT_TRUE(overlay.SetPixelsPerDp(2));
    // The same 800x1200 pixels are now 400x600 dp, and the sandbox has the new size without a
    // further sync.
    EXPECT_EQ(sandbox.screenWidth(), 400);
    EXPECT_EQ(sandbox.screenHeight(), 600);
    // Zero, negative, too large and NaN are refused. NaN needs care, since every ordering
    // comparison with it is false and a test for values out of range lets it pass. The earlier 2
    // stays in force.
    for (float bad : {0.0f, -1.0f, 9.0f, std::numeric_limits<float>::quiet_NaN()}) EXPECT_FALSE(overlay.SetPixelsPerDp(bad));
    EXPECT_EQ(overlay.pixelsPerDp(), 2);
    EXPECT_NE(world.console().Lines().back().text.find("pixels per dp"), std::string::npos);
}

TEST(AdOverlayHeadless, NoOverlayAndTheSandboxKeepsItsScreen) {
    World world;  // headless
    AdNetworks& networks = AdNetworks::Of(world);
    // Without an overlay nothing passes the new 640x480 on, so the sandbox keeps the 1280x720 it
    // started with, even after frames have run.
    EXPECT_EQ(networks.overlay(), nullptr);
    Screen::Get(world).SetSize(640, 480);
    world.Step(3);
    EXPECT_EQ(networks.sandbox().screenWidth(), 1280);
    EXPECT_EQ(networks.sandbox().screenHeight(), 720);
}

// ---------------------------------------------------------------------------------------------
// Drawing

// Keeps what was drawn, as text runs and filled shapes.
struct RecordingContext final : UiDrawContext {
    int width = 1280, height = 720;
    // Plain fills and images go into one list in drawing order, so the first entry is whatever
    // lies furthest back.
    std::vector<Rect> fills;
    std::vector<std::string> texts;
    // Only counted. The overlay draws quads for the close control, so a test can tell from the
    // number whether it is on screen.
    int quads = 0;
    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    float scaleFactor() const override { return 1; }
    void FillRect(const Rect& r, const Color&) override { fills.push_back(r); }
    void DrawImage(const Rect& r, const std::shared_ptr<Texture>&, Vector2, Vector2, const Color&) override { fills.push_back(r); }
    void DrawQuad(const Vector2[4], const Vector2[4], const std::shared_ptr<Texture>&, const Color&) override { ++quads; }
    void FillConvex(const std::vector<Vector2>&, const std::vector<Vector2>&, const std::shared_ptr<Texture>&, const Color&) override {}
    // Joins the runs of one call, so a text drawn in several styles can be looked up as a single
    // string.
    void DrawText(const Rect&, const std::vector<TextRun>& runs, const Color&, const TextLayout&) override {
        std::string s;
        for (const auto& r : runs) s += r.text;
        texts.push_back(s);
    }
    void BeginDissolve(const DissolveParams&) override {}
    void EndDissolve() override {}
    // Matches a whole drawn text and not a part of one.
    bool Drew(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
};

TEST_F(OverlayFixture, DrawsTheCardItsCountdownAndTheCloseControlOnceDue) {
    AdOverlay overlay(world, sandbox);
    RecordingContext empty;
    // With no ad and no banner the overlay must leave the frame untouched.
    overlay.DrawLayer(empty);
    EXPECT_TRUE(empty.fills.empty() && empty.texts.empty());

    Show(AdFormat::Rewarded, 10);
    RecordingContext before;
    overlay.DrawLayer(before);
    EXPECT_TRUE(before.Drew("Test Ad"));
    EXPECT_TRUE(before.Drew("AdMob"));
    EXPECT_TRUE(before.Drew("Rewarded video"));
    EXPECT_TRUE(before.Drew("Reward in 10 s"));
    EXPECT_EQ(before.fills.front(), layout().screen);  // the game is covered
    // The 3 second delay has not passed, so there is no close control yet.
    EXPECT_EQ(before.quads, 0);

    world.Run(3.1f);
    RecordingContext after;
    overlay.DrawLayer(after);
    // After 3.1 of 10 seconds 6.9 are left, which rounds up to 7. The close control is due by then
    // too, hence the quads.
    EXPECT_TRUE(after.Drew("Reward in 7 s"));
    EXPECT_GT(after.quads, 0);
}

TEST_F(OverlayFixture, DrawsVisibleBannersWhereTheyArePlacedAndReportsAnUnplaceableOneOnce) {
    AdOverlay overlay(world, sandbox);
    // Adding a banner needs a counter for its click hook; nothing is pressed here, so its value is
    // not looked at.
    int n = 0;
    AddBanner(View(AdNetwork::AdMob, AdFormat::Banner, int(admob::AdPosition::Bottom), 320, 50), &n);
    BannerAdView hidden = View(AdNetwork::Max, AdFormat::MRec, int(max::AdViewPosition::TopLeft), 300, 250);
    hidden.shown = false;
    AddBanner(hidden, &n);
    // 42 is no position of this network, so the banner is loaded and shown but has nowhere to go.
    AddBanner(View(AdNetwork::Max, AdFormat::Banner, 42, 320, 50), &n);

    RecordingContext ctx;
    overlay.DrawLayer(ctx);
    // The second pass goes into the same context: the visible banner's text is recorded twice,
    // while the error about position 42 must not be logged again each frame.
    overlay.DrawLayer(ctx);
    EXPECT_EQ(ctx.fills[0], (Rect{480, 0, 320, 50}));
    // The two escaped bytes are the UTF-8 form of a middle dot.
    EXPECT_TRUE(ctx.Drew("Test Ad \xC2\xB7 AdMob banner 320x50"));
    EXPECT_EQ(ctx.texts.size(), 2u);  // one banner, twice
    int errors = 0;
    for (const auto& line : world.console().Lines())
        if (line.text.find("has no position 42") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    // What it drew over the canvases is what the HUD's markers keep off; the hidden and the
    // unplaceable banners cover nothing.
    EXPECT_EQ(world.System<UiSystem>().LayerCoveredAreas(), (std::vector<Rect>{{480, 0, 320, 50}}));
}

}  // namespace
}  // namespace sky::sdk
