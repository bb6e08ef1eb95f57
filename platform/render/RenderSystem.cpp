/*
 * Turns the registered components into draw calls. Components add themselves to lists of plain,
 * non-owning pointers, and leave them when disabled or destroyed. Submit sorts the active cameras,
 * has BuildFrame fill the one shared RenderFrame for each, passes it to the backend before the
 * next camera overwrites it, and finishes with the overlays. Render either submits at once or sets
 * a pending flag that Flush, and through it stats(), acts on later.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

#include <algorithm>

namespace sky {

namespace {
// Keeps insertion order, which decides which light and settings win in BuildFrame.
template <class T> void AddUnique(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
// Compares addresses without dereferencing, so a Component pointer can be matched against lists of
// derived types. That relies on Component sitting at the start of those objects.
template <class T> void Erase(std::vector<T*>& v, const void* p) {
    std::erase_if(v, [p](T* x) { return static_cast<const void*>(x) == p; });
}
}  // namespace

RenderSystem::RenderSystem(World& world) : m_world(world), m_backend(CreateNullRenderBackend()) {
    InstallRenderAssetLoaders(world);
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // Must come before the assignment below, which destroys the old backend that the overlays'
    // resources were made on.
    for (RenderOverlay* o : m_overlays) o->ReleaseBackendResources();
    m_backend = backend ? std::move(backend) : CreateNullRenderBackend();
}

void RenderSystem::Add(Renderer& r) {
    if (r.m_slot >= 0) return;
    r.m_slot = static_cast<int>(m_renderers.size());
    m_renderers.push_back(&r);
}

void RenderSystem::Remove(Renderer& r) {
    // Ignores a renderer that is not registered, or whose slot holds someone else, so a repeated
    // removal does no harm.
    if (r.m_slot < 0 || static_cast<size_t>(r.m_slot) >= m_renderers.size() || m_renderers[r.m_slot] != &r) return;
    // Swap-remove keeps removal constant-time for scenes with thousands of renderers.
    Renderer* last = m_renderers.back();
    // With A, B, C, D, removing B moves D into slot 1 and shortens the list to three. If r is
    // itself the last entry, it is written over itself, which is why its slot is set to -1 at the
    // very end.
    m_renderers[r.m_slot] = last;
    last->m_slot = r.m_slot;
    m_renderers.pop_back();
    r.m_slot = -1;
}

void RenderSystem::Add(Camera& c) { AddUnique(m_cameras, &c); }
void RenderSystem::Remove(Camera& c) { Erase(m_cameras, &c); }
void RenderSystem::Add(Light& l) { AddUnique(m_lights, &l); }
void RenderSystem::Remove(Light& l) { Erase(m_lights, &l); }
void RenderSystem::Add(RenderSettings& s) { AddUnique(m_settings, &s); }
void RenderSystem::Remove(RenderSettings& s) { Erase(m_settings, &s); }

void RenderSystem::AddOverlay(RenderOverlay* o) { AddUnique(m_overlays, o); }
void RenderSystem::RemoveOverlay(RenderOverlay* o) { Erase(m_overlays, o); }

void RenderSystem::OnComponentDestroyed(Component& c) {
    if (auto* r = dynamic_cast<Renderer*>(&c)) Remove(*r);
    Erase(m_cameras, &c);
    Erase(m_lights, &c);
    Erase(m_settings, &c);
}

void RenderSystem::BuildFrame(const Camera& camera, RenderFrame& out) {
    const QualityPreset& q = m_world.System<QualitySettings>().current();
    const Screen& screen = m_world.System<Screen>();
    m_builder.drawDistance = q.drawDistance;
    m_builder.Begin(camera, out);
    m_builder.particleDensity = q.particleDensity;
    out.viewport = {camera.rect.x * screen.width(), camera.rect.y * screen.height(), camera.pixelWidth(), camera.pixelHeight()};
    out.renderScale = q.renderScale;

    // The frame object is reused, so without this reset a light that has gone would keep shining.
    out.hasLight = false;
    out.shadows = false;
    out.lightColor = Color::Black();
    for (Light* l : m_lights) {
        if (!l->isActiveAndEnabled()) continue;
        out.hasLight = true;
        out.lightDirection = Vec::Normalized(l->transform().forward());
        // Intensity can push the light colour above 1, while sunColor below ignores intensity and
        // is capped at 1. Red 1.0 at intensity 1.5 gives 1.5 here and 1.0 there.
        out.lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
        out.shadows = l->shadows && q.shadows && l->intensity > 0;
        out.shadowResolution = q.shadowResolution;
        out.shadowDistance = q.shadowDistance;
        out.softShadows = q.softShadows;
        out.sunColor = {std::min(1.0f, l->color.r), std::min(1.0f, l->color.g), std::min(1.0f, l->color.b), 1};
        break;
    }
    static const RenderEnvironment defaults;
    const RenderEnvironment* rs = &defaults;
    for (RenderSettings* s : m_settings)
        if (s->isActiveAndEnabled()) { rs = s; break; }
    out.ambient = rs->ambientLight;
    // Shifts the enum by one so that 0 can mean no fog: Linear becomes 1 and ExponentialSquared 3,
    // the numbers applyFog tests.
    out.fogMode = rs->fog ? static_cast<int>(rs->fogMode) + 1 : 0;
    out.fogColor = rs->fogColor;
    out.fogDensity = rs->fogDensity;
    out.fogStart = rs->fogStartDistance;
    // Keeps the end beyond the start, because linear fog divides by their difference.
    out.fogEnd = std::max(rs->fogStartDistance + 0.01f, rs->fogEndDistance);
    if (out.fogMode == 1 && out.fogEnd > out.farPlane) {
        // Pull the fog in with the draw distance, keeping its start in proportion.
        float k = out.farPlane / out.fogEnd;
        // With start 60, end 420 and a far plane at 210, k is 0.5 and the fog runs from 30 to 210.
        out.fogStart *= k;
        out.fogEnd = out.farPlane;
    }
    out.sky = rs->skybox && out.hasLight && !camera.orthographic;
    out.skyZenith = rs->skyZenithColor;
    out.skyHorizon = rs->skyHorizonColor;
    out.skyGround = rs->skyGroundColor;
    out.sunAngularRadius = rs->sunSize;

    for (Renderer* r : m_renderers) {
        if (!r->isActiveAndEnabled()) continue;
        m_world.Guard(r, "Render", [&] { r->Collect(m_builder); });
    }
    m_builder.End();
}

void RenderSystem::Render() {
    if (m_backend->gpu()) Submit();
    else m_submissionPending = true;
}

void RenderSystem::Flush() {
    if (m_submissionPending) Submit();
}

void RenderSystem::Submit() {
    // Cleared first, so that a stats() call made during the submission does not start another one
    // through Flush.
    m_submissionPending = false;
    Screen& screen = m_world.System<Screen>();
    m_stats = {};
    std::vector<Camera*> order;
    for (Camera* c : m_cameras)
        if (c->isActiveAndEnabled()) order.push_back(c);
    // Lower depths draw first; the stable sort leaves cameras of equal depth in registration
    // order.
    std::stable_sort(order.begin(), order.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    m_backend->BeginFrame(screen.width(), screen.height(), order.empty() ? Color::Black() : order.front()->backgroundColor);
    for (Camera* c : order) {
        BuildFrame(*c, m_frame);
        m_stats.culled += static_cast<int>(m_builder.culled);
        m_backend->Draw(m_frame, m_stats);
    }
    m_backend->EndScene();
    // Iterates over a copy, so an overlay may add or remove overlays while drawing.
    for (RenderOverlay* o : std::vector<RenderOverlay*>(m_overlays)) o->DrawOverlay(*m_backend, screen.width(), screen.height());
}

}  // namespace sky
