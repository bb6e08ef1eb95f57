/*
 * Maps points between world, viewport and screen space, and keeps the render system's camera list
 * in step with enabling and disabling. A world point passes through the view and projection
 * matrices to the viewport, then through the camera's rect to pixels; the way back inverts the
 * same steps. The matrices are rebuilt from the current fields, transform and screen size on every
 * call, with no cached copy to refresh.
 */
#include "platform/render/Camera.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sky {

// Searches the list that OnEnable fills, so a camera that was never enabled is not found. Also
// null when the world has no render system.
Camera* Camera::Main(World& world) {
    auto* rs = world.FindSystem<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

int Camera::pixelWidth() const {
    const auto& s = world().System<Screen>();
    // The minimum of one pixel keeps ScreenToViewportPoint from dividing by zero on an empty rect.
    // A 1920-wide screen with rect.z 0.5 gives 960.
    return std::max(1, static_cast<int>(std::lround(s.width() * Mathf::Clamp01(rect.z))));
}

int Camera::pixelHeight() const {
    const auto& s = world().System<Screen>();
    return std::max(1, static_cast<int>(std::lround(s.height() * Mathf::Clamp01(rect.w))));
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Scale is left out, so a scaled parent cannot stretch the view or change depths.
    Matrix4x4 m = glm::translate(Matrix4x4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(m);
}

Matrix4x4 Camera::projectionMatrix() const {
    float n = std::max(0.01f, nearClipPlane);
    // Keeps the planes apart: equal ones would make the projection divide by zero.
    float f = std::max(n + 0.01f, farClipPlane);
    if (orthographic) {
        float h = std::max(0.001f, orthographicSize), w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
    Vector4 v = worldToCameraMatrix() * Vector4(p, 1);
    Vector4 c = projectionMatrix() * v;
    // Points on the camera plane have no projection; keep them finite.
    float w = std::fabs(c.w) < 1e-6f ? 1e-6f : c.w;
    // z is the camera-space depth, not the projected one, so ViewportToWorldPoint can take the
    // result back. Behind a perspective camera w is negative and mirrors x and y, so callers
    // should check z first.
    return {c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    Matrix4x4 inv = glm::inverse(projectionMatrix());
    // The camera-space point at depth z on the ray through the viewport point.
    Vector4 ndc(vp.x * 2 - 1, vp.y * 2 - 1, -1, 1);
    Vector4 nearCam = inv * ndc;
    nearCam /= nearCam.w;
    Vector3 camPoint;
    if (orthographic) {
        camPoint = Vector3(nearCam.x, nearCam.y, vp.z);
    } else {
        // nearCam.z is the near distance, at least 0.01. At depth 0 the viewport points all land
        // on the camera's position.
        Vector3 dir = Vector3(nearCam) / nearCam.z;  // z = 1
        camPoint = dir * vp.z;
    }
    return Vector3(glm::inverse(worldToCameraMatrix()) * Vector4(camPoint, 1));
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& vp) const {
    const auto& s = world().System<Screen>();
    // With rect x and width both 0.5 on a 1920-wide screen, viewport x 0.5 gives 960 + 480 = 1440.
    return {rect.x * s.width() + vp.x * pixelWidth(), rect.y * s.height() + vp.y * pixelHeight(), vp.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& sp) const {
    const auto& s = world().System<Screen>();
    return {(sp.x - rect.x * s.width()) / pixelWidth(), (sp.y - rect.y * s.height()) / pixelHeight(), sp.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }
Vector3 Camera::ScreenToWorldPoint(const Vector3& sp) const { return ViewportToWorldPoint(ScreenToViewportPoint(sp)); }

// Joins two points one unit of depth apart, which serves both projections. The ray starts on the
// near plane, not at the camera's position.
Ray Camera::ViewportPointToRay(const Vector3& vp) const {
    float n = std::max(0.01f, nearClipPlane);
    Vector3 a = ViewportToWorldPoint({vp.x, vp.y, n});
    Vector3 b = ViewportToWorldPoint({vp.x, vp.y, n + 1});
    return {a, Vec::Normalized(b - a)};
}

Ray Camera::ScreenPointToRay(const Vector3& sp) const { return ViewportPointToRay(ScreenToViewportPoint(sp)); }

void Camera::OnEnable() { world().System<RenderSystem>().Add(*this); }
void Camera::OnDisable() { world().System<RenderSystem>().Remove(*this); }

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("rect", &Camera::rect)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace sky
