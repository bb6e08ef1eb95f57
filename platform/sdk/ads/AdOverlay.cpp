/*
 * Draws the sandbox's banners and full-screen ad as a UI layer and turns presses on them into
 * closes and clicks. Drawing and hit testing take their rectangles from the same layout functions,
 * so a press lands on what is seen. A release counts only if it hits the target recorded at its
 * press. The overlay also gives the sandbox the screen size in density-independent pixels and
 * holds game time while a full-screen ad is up; its owner runs these two steps each frame, before
 * and after the sandbox's tick.
 */
#include "platform/sdk/ads/AdOverlay.h"

#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace sky::sdk {

namespace {

// Anchors as fractions of the free space: x from the left, y from the top (as the SDKs place).
struct Anchor {
    float x, y;
};
// In admob::AdPosition order.
constexpr std::array<Anchor, 7> kAdMobAnchors = {{{0.5f, 0}, {0.5f, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}}};
// In max::BannerPosition and max::AdViewPosition order (the two share it).
constexpr std::array<Anchor, 9> kMaxAnchors = {
    {{0, 0}, {0.5f, 0}, {1, 0}, {0.5f, 0.5f}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}}};

// The position is an index whose meaning depends on the network: 1 is bottom centre for AdMob but
// top centre for MAX. A negative or too large index gives no anchor, and the banner is then
// neither drawn nor pressable.
std::optional<Anchor> AnchorOf(const BannerAdView& b) {
    if (b.position < 0) return std::nullopt;
    auto i = static_cast<size_t>(b.position);
    if (b.network == AdNetwork::AdMob) return i < kAdMobAnchors.size() ? std::optional(kAdMobAnchors[i]) : std::nullopt;
    return i < kMaxAnchors.size() ? std::optional(kMaxAnchors[i]) : std::nullopt;
}

const char* NetworkLabel(AdNetwork n) { return n == AdNetwork::AdMob ? "AdMob" : "AppLovin MAX"; }

const char* KindLabel(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded video";
        case AdFormat::AppOpen: return "App open";
        case AdFormat::Banner: return "banner";
        case AdFormat::MRec: return "MREC";
    }
    return "";
}

// The networks' own brand colours, so two sandboxes on screen are told apart at a glance.
Color NetworkColor(AdNetwork n) { return n == AdNetwork::AdMob ? Color{0.26f, 0.52f, 0.96f, 1} : Color{0.05f, 0.62f, 0.55f, 1}; }

std::vector<TextRun> Runs(std::string text, bool bold = false, std::optional<Color> color = std::nullopt) {
    TextRun r;
    r.text = std::move(text);
    r.bold = bold;
    r.color = color;
    return {r};
}

constexpr int kMiddleCenter = 4;  // TextAnchor::MiddleCenter

void Label(UiDrawContext& ctx, const Rect& r, std::string text, float size, const Color& c, bool bold = false) {
    UiDrawContext::TextLayout layout;
    layout.size = size;
    layout.alignment = kMiddleCenter;
    layout.bold = bold;
    ctx.DrawText(r, Runs(std::move(text)), c, layout);
}

// A bar of the close control's cross, centred on `c` along the unit direction `d`.
void Bar(UiDrawContext& ctx, Vector2 c, Vector2 d, float halfLength, float halfThickness, const Color& color) {
    // The normal of `d`. As `d` has unit length, both half sizes come out in pixels.
    Vector2 n(-d.y, d.x);
    Vector2 a = d * halfLength, t = n * halfThickness;
    const Vector2 corners[4] = {c - a - t, c + a - t, c + a + t, c - a + t};
    const Vector2 uvs[4] = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    ctx.DrawQuad(corners, uvs, nullptr, color);
}

}  // namespace

// The anchor shares out the space the view leaves free. A 320x50 banner at AdMob's bottom centre,
// on a 1080x1920 screen with 3 pixels per dp, is 960x150: x is 0.5 * (1080 - 960) = 60 and top is
// 1920 - 150 = 1770.
std::optional<Rect> BannerScreenRect(const BannerAdView& banner, int screenWidth, int screenHeight, float pixelsPerDp) {
    auto anchor = AnchorOf(banner);
    if (!anchor || pixelsPerDp <= 0) return std::nullopt;
    float w = static_cast<float>(banner.width) * pixelsPerDp, h = static_cast<float>(banner.height) * pixelsPerDp;
    float sw = static_cast<float>(screenWidth), sh = static_cast<float>(screenHeight);
    // Whole pixels keep the edges sharp; a view wider than the screen stays centred on it.
    float x = std::round(anchor->x * (sw - w));
    float top = std::round(anchor->y * (sh - h));
    // Turns the distance from the top edge into a y that grows upwards; in the example above, 1920
    // - 1770 - 150 = 0, the bottom edge.
    return Rect{x, sh - top - h, w, h};
}

// The card takes 60% of each side, centred, and the close control sits in the top right corner,
// half its own side from both edges. On 1080x1920 the card is 648x1152 at (216, 384) and the
// control 86 pixels square at (951, 1791). Sizes below 1 are raised to 1.
FullScreenAdLayout LayoutFullScreenAd(int screenWidth, int screenHeight) {
    float sw = static_cast<float>(std::max(1, screenWidth)), sh = static_cast<float>(std::max(1, screenHeight));
    FullScreenAdLayout l;
    l.screen = {0, 0, sw, sh};
    float cw = std::round(sw * 0.6f), ch = std::round(sh * 0.6f);
    l.card = {std::round((sw - cw) * 0.5f), std::round((sh - ch) * 0.5f), cw, ch};
    // Big enough for a thumb on a phone, never a large part of a small window.
    float side = std::max(32.0f, std::round(std::min(sw, sh) * 0.08f));
    float margin = std::round(side * 0.5f);
    l.close = {sw - margin - side, sh - margin - side, side, side};
    return l;
}

FullScreenAdLabels LabelFullScreenAd(const FullScreenAdView& ad, double now) {
    FullScreenAdLabels l{"Test Ad", NetworkLabel(ad.network), KindLabel(ad.format), ""};
    if (ad.format == AdFormat::Rewarded) {
        // Rounded up, so the count never reads 0: with 5 s to watch and 3.4 s gone it shows 2 s,
        // and the reward text takes over once nothing is left.
        double left = ad.watchSeconds - (now - ad.shownAt);
        l.countdown = left > 0 ? "Reward in " + std::to_string(static_cast<long long>(std::ceil(left))) + " s" : "Reward earned";
    }
    return l;
}

AdOverlay::AdOverlay(World& world, AdSandbox& sandbox) : m_world(world), m_sandbox(sandbox) {
    world.System<UiSystem>().AddLayer(this);
    // Gives the sandbox a size at once, before the first frame's sync.
    SyncScreenSize();
}

AdOverlay::~AdOverlay() {
    // A hold still in place would otherwise outlive the overlay that took it.
    if (m_holding) m_world.time.held = false;
    if (auto* ui = m_world.FindSystem<UiSystem>()) ui->RemoveLayer(this);
}

bool AdOverlay::SetPixelsPerDp(float k) {
    // Written as a negated range so that NaN is refused too, since every comparison with it is
    // false. A refused value leaves the old scale in place.
    if (!(k >= 0.25f && k <= 8.0f)) {
        m_world.console().Error("Ad overlay: pixels per dp must be between 0.25 and 8, not " + std::to_string(k));
        return false;
    }
    m_pixelsPerDp = k;
    SyncScreenSize();
    return true;
}

// Runs after the sandbox's tick, so what the tick changed shows in the same frame. The hold is
// written only when the covered state flips.
void AdOverlay::SyncGameHold() {
    const bool covered = m_sandbox.fullScreen().has_value();
    // Only a hold this overlay took is let go, so nothing else's hold is cut short.
    if (covered != m_holding) m_world.time.held = covered;
    m_holding = covered;
}

void AdOverlay::SyncScreenSize() {
    const Screen& s = Screen::Get(m_world);
    // Whole dp, at least 1: 1080 pixels at 3 per dp are 360. A larger scale therefore makes the
    // screen smaller to the sandbox.
    int w = std::max(1, static_cast<int>(std::lround(s.width() / m_pixelsPerDp)));
    int h = std::max(1, static_cast<int>(std::lround(s.height() / m_pixelsPerDp)));
    // Called every frame, so only a change in the rounded size is passed on.
    if (w == m_sentWidth && h == m_sentHeight) return;
    m_sentWidth = w;
    m_sentHeight = h;
    m_sandbox.SetScreenSize(w, h);
}

// While a full-screen ad is up, banners are not tested at all. The close control goes before the
// card because its 32-pixel minimum lets them overlap in small windows: at 100x100 the card ends
// at x = 80 and the control starts at 52.
AdOverlay::Press AdOverlay::PressAt(const Vector2& p) const {
    const Screen& s = Screen::Get(m_world);
    if (auto ad = m_sandbox.fullScreen()) {
        FullScreenAdLayout l = LayoutFullScreenAd(s.width(), s.height());
        if (m_sandbox.closeControlVisible() && l.close.Contains(p)) return {Target::Close, ad->id};
        if (l.card.Contains(p)) return {Target::Card, ad->id};
        return {Target::None, ad->id};
    }
    auto banners = m_sandbox.banners();
    // The last drawn is on top.
    for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
        if (!it->visible()) continue;
        auto r = BannerScreenRect(*it, s.width(), s.height(), m_pixelsPerDp);
        if (r && r->Contains(p)) return {Target::Banner, it->id};
    }
    return {};
}

// Each pointer keeps the target found at its press until it is released, so several fingers are
// tracked apart. False means the overlay has no part in the event.
bool AdOverlay::HandleLayerPointer(const PointerEvent& e) {
    using K = PointerEvent::Kind;
    if (e.kind == K::Down) {
        Press press = PressAt(e.position);
        // Over a full-screen ad every press is the ad's, even one on its backdrop.
        if (press.target == Target::None && !m_sandbox.fullScreen()) return false;
        m_presses[e.pointerId] = press;
        return true;
    }
    auto it = m_presses.find(e.pointerId);
    // Pointers pressed before an ad appeared finish where they started (a held button or stick).
    if (it == m_presses.end()) return false;
    if (e.kind == K::Move) return true;
    // Copied because the erase below invalidates the iterator. The press is forgotten whether or
    // not it ends in a click.
    Press down = it->second;
    m_presses.erase(it);
    Press up = PressAt(e.position);
    // Sliding off the target cancels the click. The id is compared as well, so a press begun on
    // one ad cannot click another that took its place meanwhile. The release is still consumed.
    if (up.target != down.target || up.id != down.id) return true;
    switch (down.target) {
        case Target::Close: m_sandbox.CloseFullScreen(); break;
        case Target::Card: m_sandbox.ClickFullScreen(); break;
        case Target::Banner: m_sandbox.ClickBanner(down.id); break;
        case Target::None: break;
    }
    return true;
}

// Appends to `out` without clearing it. Hidden banners and those without a valid position add
// nothing, and a full-screen ad is not included.
void AdOverlay::AddCoveredAreas(int sw, int sh, std::vector<Rect>& out) const {
    for (const BannerAdView& b : m_sandbox.banners()) {
        if (!b.visible()) continue;
        auto r = BannerScreenRect(b, sw, sh, m_pixelsPerDp);
        if (!r) continue;
        // Must match the row DrawLayer paints: a MAX banner with a background colour covers the
        // full screen width, while an MREC covers just its own rectangle.
        if (b.network == AdNetwork::Max && b.format == AdFormat::Banner && b.background) r = Rect{0, r->y, static_cast<float>(sw), r->height};
        out.push_back(*r);
    }
}

// Banners are painted in list order, which PressAt walks backwards to find the topmost, and the
// full-screen ad goes over them all.
void AdOverlay::DrawLayer(UiDrawContext& ctx) {
    int sw = ctx.screenWidth(), sh = ctx.screenHeight();
    for (const BannerAdView& b : m_sandbox.banners()) {
        if (!b.visible()) continue;
        auto r = BannerScreenRect(b, sw, sh, m_pixelsPerDp);
        if (!r) {
            // The insert succeeds once per banner id, so a bad position is logged once and not on
            // every frame.
            if (m_reportedBad.insert(b.id).second)
                m_world.console().Error(std::string("Ad overlay: ") + NetworkLabel(b.network) + " " + KindLabel(b.format) + " \"" +
                                        b.adUnitId + "\" has no position " + std::to_string(b.position) + "; not drawn");
            continue;
        }
        // MAX paints its background colour across the whole row behind a banner.
        if (b.network == AdNetwork::Max && b.format == AdFormat::Banner && b.background)
            ctx.FillRect({0, r->y, static_cast<float>(sw), r->height}, *b.background);
        // The frame is 2 dp wide but at least one pixel. It is what remains of the coloured
        // rectangle after the lighter one is laid inside it.
        float edge = std::max(1.0f, std::round(m_pixelsPerDp * 2));
        ctx.FillRect(*r, NetworkColor(b.network));
        ctx.FillRect({r->x + edge, r->y + edge, r->width - 2 * edge, r->height - 2 * edge}, Color{0.97f, 0.97f, 0.97f, 1});
        // The tighter side sets the text size: 960x150 pixels gives min(45, 57.6) = 45, which the
        // upper limit cuts to 28.
        float size = std::clamp(std::min(r->height * 0.3f, r->width * 0.06f), 11.0f, 28.0f);
        std::string text = std::string("Test Ad \xC2\xB7 ") + NetworkLabel(b.network) + " " + KindLabel(b.format) + " " +
                           std::to_string(b.width) + "x" + std::to_string(b.height);
        Label(ctx, {r->x + edge, r->y + edge, r->width - 2 * edge, r->height - 2 * edge}, text, size, Color{0.15f, 0.15f, 0.18f, 1});
    }

    auto ad = m_sandbox.fullScreen();
    if (!ad) return;
    FullScreenAdLayout l = LayoutFullScreenAd(sw, sh);
    FullScreenAdLabels text = LabelFullScreenAd(*ad, m_sandbox.now());
    ctx.FillRect(l.screen, Color{0.04f, 0.04f, 0.06f, 1});
    const Rect& c = l.card;
    ctx.FillRect(c, Color{0.96f, 0.96f, 0.97f, 1});
    float band = std::round(c.height * 0.24f);
    // y grows upwards, so the band hangs from the card's top edge and the rows after it move down
    // by lowering y.
    Rect header{c.x, c.y + c.height - band, c.width, band};
    ctx.FillRect(header, NetworkColor(ad->network));
    Label(ctx, header, text.title, std::clamp(band * 0.5f, 14.0f, 72.0f), Color::White(), true);
    float line = std::clamp(c.height * 0.1f, 12.0f, 48.0f);
    Color ink{0.12f, 0.12f, 0.15f, 1}, muted{0.42f, 0.42f, 0.47f, 1};
    // A row's y is its bottom edge. With a line of 48 the first row lies 76.8 below the header and
    // is 67.2 tall, leaving a gap of 9.6.
    float y = header.y - line * 1.6f;
    Label(ctx, {c.x, y, c.width, line * 1.4f}, text.network, line, ink, true);
    y -= line * 1.4f;
    Label(ctx, {c.x, y, c.width, line * 1.4f}, text.kind, line * 0.85f, ink);
    if (!text.countdown.empty()) {
        y -= line * 1.8f;
        Label(ctx, {c.x, y, c.width, line * 1.6f}, text.countdown, line * 1.1f, NetworkColor(ad->network), true);
    }
    // Placed from the card's bottom edge, so it stays put with or without a countdown.
    Label(ctx, {c.x, c.y + line * 0.4f, c.width, line * 1.2f}, ad->adUnitId, std::max(11.0f, line * 0.55f), muted);

    // The same condition as in PressAt, so the control can be pressed exactly when it is drawn.
    if (m_sandbox.closeControlVisible()) {
        const Rect& x = l.close;
        ctx.FillRect(x, Color{0.2f, 0.2f, 0.24f, 0.9f});
        Vector2 mid = x.center();
        float half = x.width * 0.3f, thick = std::max(1.5f, x.width * 0.05f);
        // One over the square root of two, which makes both diagonals unit vectors, as Bar needs.
        const float s = 0.70710678f;
        Bar(ctx, mid, Vector2(s, s), half, thick, Color::White());
        Bar(ctx, mid, Vector2(s, -s), half, thick, Color::White());
    }
}

}  // namespace sky::sdk
