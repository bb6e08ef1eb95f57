#include "platform/packages/HudNavigation.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDrawContext.h"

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

void HudNavigationSystem::Refresh(float width, float height, float scaleFactor) {
    m_markers.clear();
    Transform* player = PlayerController.Get();
    Camera* cam = camera ? camera.Get() : Camera::Main(world());
    if (!player || !cam || width <= 0 || height <= 0) return;
    const float margin = borderMargin * scaleFactor;
    const Vector2 centre{width * 0.5f, height * 0.5f};
    const HudNavigationTargets* targets = world().FindSystem<HudNavigationTargets>();
    if (!targets) return;
    for (HudNavigationElement* e : targets->live) {
        if (!e->enabled() || !e->gameObject().activeInHierarchy()) continue;
        Marker m;
        m.element.Reset(e);
        m.distance = Vec::Distance(player->position(), e->transform().position());
        if (e->maxDistance > 0 && m.distance > e->maxDistance) continue;
        Vector3 p = cam->WorldToScreenPoint(e->transform().position());
        Vector2 s{p.x, p.y};
        const bool behind = p.z <= 0;
        if (behind) s = centre - (s - centre);  // mirrored: the projection flips behind the camera
        m.onScreen = !behind && s.x >= margin && s.x <= width - margin && s.y >= margin && s.y <= height - margin;
        if (!m.onScreen) {
            // Pin to the border along the direction from the screen centre.
            Vector2 d = s - centre;
            if (glm::length(d) < 1e-3f) d = {0, -1};
            const float halfW = centre.x - margin, halfH = centre.y - margin;
            const float k = std::min(halfW / std::max(std::fabs(d.x), 1e-6f), halfH / std::max(std::fabs(d.y), 1e-6f));
            s = centre + d * k;
        }
        m.screen = s;
        if (e->showDistance) m.text = std::to_string(static_cast<int>(std::lround(m.distance))) + " m";
        m_markers.push_back(std::move(m));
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
        std::string text = e->label.empty() ? m.text : (m.text.empty() ? e->label : e->label + "  " + m.text);
        if (text.empty()) continue;
        UiDrawContext::TextLayout layout;
        const float label = labelSize * ctx.scaleFactor();
        layout.size = label;
        layout.alignment = 4;  // middle centre
        layout.wrap = false;
        layout.bold = true;
        const Rect r{m.screen.x - label * 5, m.screen.y + size * 0.6f, label * 10, label};
        // A dark copy under the label keeps it readable over sky and bright facades alike.
        const float drop = std::max(1.0f, label * 0.07f);
        ctx.DrawText(Rect{r.x + drop, r.y - drop, r.width, r.height}, {TextRun{text}}, Color(0, 0, 0, 0.6f * c.a), layout);
        ctx.DrawText(r, {TextRun{text}}, c, layout);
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
