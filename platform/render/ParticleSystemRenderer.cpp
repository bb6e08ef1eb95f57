/*
 * Turns the live particles of the object's ParticleSystem into camera-facing quads. Collect sorts
 * pointers to them by distance from the eye, leaving the system's own list untouched, and appends
 * six vertices apiece to the frame's dynamic batch.
 */
#include "platform/render/ParticleSystemRenderer.h"

#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderFrame.h"

#include <algorithm>

namespace sky {

void ParticleSystemRenderer::Collect(FrameBuilder& frame) {
    const ParticleSystem* ps = GetComponent<ParticleSystem>();
    if (!ps || ps->particles().empty()) return;
    const Material& mat = sharedMaterial();
    Vector3 right = frame.cameraRight(), up = frame.cameraUp(), eye = frame.cameraPosition();

    // Back to front, so alpha blending within one effect looks right.
    std::vector<const Particle*> order;
    order.reserve(ps->particles().size());
    for (const auto& p : ps->particles()) order.push_back(&p);
    std::sort(order.begin(), order.end(), [&](const Particle* a, const Particle* b) {
        return Vec::SqrMagnitude(a->position - eye) > Vec::SqrMagnitude(b->position - eye);
    });

    // Other effects with the same texture and mode may share this list, so it is only appended to.
    auto& out = frame.Dynamic(mat);
    for (const Particle* p : order) {
        // Falls linearly from 1 at birth: age 1 of lifetime 5 gives 0.8.
        float fade = ps->fadeOut ? 1.0f - p->age / p->lifetime : 1.0f;
        Color c{p->color.r * mat.color.r, p->color.g * mat.color.g, p->color.b * mat.color.b,
                p->color.a * mat.color.a * Mathf::Clamp01(fade)};
        float h = p->size * 0.5f;
        Vector3 r = right * h, u = up * h;
        DynamicVertex a{p->position - r - u, c, {0, 0}}, b{p->position + r - u, c, {1, 0}};
        DynamicVertex d{p->position + r + u, c, {1, 1}}, e{p->position - r + u, c, {0, 1}};
        // Two triangles sharing the a-d diagonal.
        out.insert(out.end(), {a, b, d, a, d, e});
    }
}

}  // namespace sky
