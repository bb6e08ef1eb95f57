#pragma once
// A perspective (or orthographic) view of the world and the projections between world, view-
// port and screen space.
//
// Screen points are pixels from the bottom-left corner of the screen (see Screen.h); viewport
// points run 0..1 over the camera's rect. A screen or viewport point's z is the distance in
// world units in front of the camera, along its forward axis.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
// Ray is shared with the physics queries (header only: no link to the physics library).
#include "platform/physics/RaycastHit.h"

namespace sky {

template <class T> class TypeBuilder;


class Camera : public Component {
public:
    // Vertical field of view in degrees, clamped to 1..179 when used.
    float fieldOfView = 60;
    // World units; near is at least 0.01 and far beyond near when used.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    // Half the vertical view height in world units, for orthographic cameras.
    float orthographicSize = 5;
    // Part of the screen drawn into, as x, y, width, height in 0..1 (bottom-left origin).
    Vector4 rect{0, 0, 1, 1};
    // Cameras draw in increasing depth; the later one draws over the earlier.
    float depth = 0;
    Color backgroundColor{0.47f, 0.62f, 0.80f, 1};

    // The first enabled, active camera tagged "MainCamera" in the world, or nullptr.
    static Camera* Main(World& world);

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to camera space (x right, y up, z forward; left-handed like the world).
    Matrix4x4 worldToCameraMatrix() const;
    // Camera space to OpenGL clip space (depth -1 at the near plane, 1 at the far plane).
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // The ray from the camera through a screen point (its z is ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Camera>& t);
};

}  // namespace sky
