#include "platform/packages/HudNavigation.h"

#include "platform/packages/detail/ActiveSet.h"
#include "platform/packages/detail/LabelSpread.h"
#include "platform/packages/ScreenPin.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDrawContext.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sky {

namespace {

// The enabled, active navigation targets of one world, in the order they came on.
class HudNavigationTargets final : public Subsystem {
public:
    explicit HudNavigationTargets(World&) {}
    std::vector<HudNavigationElement*> live;
    void OnComponentDestroyed(Component& c) override { std::erase(live, &c); }
};

}  // namespace

void HudNavigationElement::OnEnable() {
    auto& targets = world().System<HudNavigationTargets>().live;
    if (std::find(targets.begin(), targets.end(), this) == targets.end()) targets.push_back(this);
}

void HudNavigationElement::OnDisable() { std::erase(world().System<HudNavigationTargets>().live, this); }

void HudNavigationElement::Reflect(TypeBuilder<HudNavigationElement>& t) {
    t.Field("markerColor", &HudNavigationElement::markerColor)
        .Field("showDistance", &HudNavigationElement::showDistance)
        .Field("maxDistance", &HudNavigationElement::maxDistance)
        .Field("label", &HudNavigationElement::label);
}

void HudNavigationKeepClear::OnEnable() { world().System<detail::ActiveSet<HudNavigationKeepClear>>().Add(*this); }

void HudNavigationKeepClear::OnDisable() { world().System<detail::ActiveSet<HudNavigationKeepClear>>().Remove(*this); }

void HudNavigationKeepClear::Reflect(TypeBuilder<HudNavigationKeepClear>&) {}

std::vector<Rect> ShownKeepClearRects(World& world, float width, float height) {
    std::vector<Rect> out;
    const auto* panels = world.FindSystem<detail::ActiveSet<HudNavigationKeepClear>>();
    if (!panels) return out;
    // Panels are laid out for the world's screen; a refresh for another size scales them along.
    const Screen& screen = world.System<Screen>();
    const float kx = width / static_cast<float>(screen.width()), ky = height / static_cast<float>(screen.height());
    for (const HudNavigationKeepClear* p : panels->items()) {
        const RectTransform* rt = p->gameObject().GetComponent<RectTransform>();
        const Canvas* canvas = rt ? rt->GetComponentInParent<Canvas>() : nullptr;
        if (!rt || (canvas && !canvas->enabled())) continue;  // the set holds only active panels
        const Rect r = rt->screenRect();
        if (r.width > 0 && r.height > 0) out.push_back({r.x * kx, r.y * ky, r.width * kx, r.height * ky});
    }
    return out;
}

void HudNavigationSystem::Refresh(float width, float height, float scaleFactor) {
    m_markers.clear();
    m_keepClear.clear();
    Transform* player = PlayerController.Get();
    Camera* cam = camera ? camera.Get() : Camera::Main(world());
    if (!player || !cam || width <= 0 || height <= 0) return;
    const float margin = borderMargin * scaleFactor;
    // A banner across the top or bottom of the screen hides what lies under it, so markers
    // pin to the border of the screen that is left.
    m_covered = LayerCoveredAreas(world(), {width, height});
    // Under a banner the diamond sits right at its edge: the banner already keeps it off the
    // screen's border, and the HUD's top row (the countdown) starts just below.
    const Rect open = OpenScreenArea({width, height}, margin, markerSize * scaleFactor * 0.6f, m_covered);
    const HudNavigationTargets* targets = world().FindSystem<HudNavigationTargets>();
    if (!targets) return;
    for (HudNavigationElement* e : targets->live) {
        if (!e->enabled() || !e->gameObject().activeInHierarchy()) continue;
        Marker m;
        m.element.Reset(e);
        m.distance = Vec::Distance(player->position(), e->transform().position());
        if (e->maxDistance > 0 && m.distance > e->maxDistance) continue;
        const ScreenPin pin = PinToScreen(cam->WorldToScreenPoint(e->transform().position()), {width, height}, open);
        m.onScreen = pin.inside;
        m.screen = pin.point;
        if (e->showDistance) m.text = std::to_string(static_cast<int>(std::lround(m.distance))) + " m";
        m.caption = e->label.empty() ? m.text : (m.text.empty() ? e->label : e->label + "  " + m.text);
        m_markers.push_back(std::move(m));
    }
    PlaceLabels(width, height, scaleFactor);
}

void HudNavigationSystem::PlaceLabels(float width, float height, float scaleFactor) {
    const float size = markerSize * scaleFactor, text = labelSize * scaleFactor;
    std::vector<Rect> wanted, diamonds;
    std::vector<size_t> order;
    m_keepClear = ShownKeepClearRects(world(), width, height);
    m_keepClear.insert(m_keepClear.end(), m_covered.begin(), m_covered.end());
    for (size_t i = 0; i < m_markers.size(); ++i) {
        const Marker& m = m_markers[i];
        // The font draws no wider than this, bold, so boxes of this width never touch.
        const float w = m.caption.empty() ? 0.0f : text * kLabelCharWidth * static_cast<float>(m.caption.size());
        wanted.push_back({m.screen.x - w * 0.5f, m.screen.y + size * 0.6f, w, m.caption.empty() ? 0.0f : text});
        if (!m.caption.empty()) order.push_back(i);
        diamonds.push_back({m.screen.x - size * 0.5f, m.screen.y - size * 0.5f, size, size});
    }
    std::vector<Rect> blocked = diamonds;
    blocked.insert(blocked.end(), m_keepClear.begin(), m_keepClear.end());
    // The nearest targets keep their labels in place: they matter first in a fight.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m_markers[a].distance < m_markers[b].distance; });
    std::vector<Vector2> anchors;
    for (const Marker& m : m_markers) anchors.push_back(m.screen);
    const std::vector<Rect> placed =
        detail::SpreadLabels(wanted, order, blocked, width, height, size * 1.2f + text, anchors, m_keepClear, size);
    for (size_t i = 0; i < m_markers.size(); ++i) {
        Marker& m = m_markers[i];
        m.label = m.caption.empty() ? Rect{} : placed[i];
        m.tie = m.caption.empty() ? std::vector<Vector2>{} : detail::TieLine(m.screen, m.label, size, m_keepClear);
    }
}

void HudNavigationSystem::LateUpdate() {
    // At the scale the markers are drawn at (the root canvas's), so the markers of a frame are
    // the same whether or not it is drawn (headless frames are not).
    const Canvas* root = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    const Screen& screen = world().System<Screen>();
    Refresh(static_cast<float>(screen.width()), static_cast<float>(screen.height()), root ? root->scaleFactor() : 1.0f);
}

void HudNavigationSystem::Draw(UiDrawContext& ctx, const Rect&, float groupAlpha) {
    Refresh(static_cast<float>(ctx.screenWidth()), static_cast<float>(ctx.screenHeight()), ctx.scaleFactor());
    const float size = markerSize * ctx.scaleFactor();
    for (const Marker& m : m_markers) {
        const HudNavigationElement* e = m.element.Get();
        if (!e) continue;
        Color c = e->markerColor;
        c.a *= groupAlpha * DrawColor(1).a;
        // A diamond on the target.
        std::vector<Vector2> diamond = {{m.screen.x, m.screen.y - size * 0.5f},
                                        {m.screen.x + size * 0.5f, m.screen.y},
                                        {m.screen.x, m.screen.y + size * 0.5f},
                                        {m.screen.x - size * 0.5f, m.screen.y}};
        ctx.FillConvex(diamond, {}, nullptr, c);
        if (m.caption.empty()) continue;
        UiDrawContext::TextLayout layout;
        layout.size = m.label.height;
        layout.alignment = 4;  // middle centre
        layout.wrap = false;
        layout.bold = true;
        const Rect& r = m.label;
        // A label moved off its marker to stay readable is tied back to it by a thin line.
        if (m.tie.size() >= 2) ctx.StrokePolyline(m.tie, false, std::max(1.0f, r.height * 0.06f), Color(c.r, c.g, c.b, 0.7f * c.a));
        // A dark copy under the label keeps it readable over sky and bright facades alike.
        const float drop = std::max(1.0f, r.height * 0.07f);
        ctx.DrawText(Rect{r.x + drop, r.y - drop, r.width, r.height}, {TextRun{m.caption}}, Color(0, 0, 0, 0.6f * c.a), layout);
        ctx.DrawText(r, {TextRun{m.caption}}, c, layout);
    }
}

void HudNavigationSystem::Reflect(TypeBuilder<HudNavigationSystem>& t) {
    t.Field("PlayerController", &HudNavigationSystem::PlayerController)
        .Field("camera", &HudNavigationSystem::camera)
        .Field("borderMargin", &HudNavigationSystem::borderMargin)
        .Field("markerSize", &HudNavigationSystem::markerSize)
        .Field("labelSize", &HudNavigationSystem::labelSize);
}

}  // namespace sky
