/*
 * Places a camera on an orbit round its target. LateUpdate and SnapToTarget both go through Place,
 * which turns input into angles, asks how far back the way is free, then sets position and aim.
 * The angles and m_current carry over from frame to frame, so a snap starts from the angles last
 * reached.
 */
#include "platform/packages/OrbitCameraRig.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"

#if SKY_HAS_PHYSICS
#include "platform/physics/Physics.h"
#endif

namespace sky {

namespace {
// Without physics this reports no obstacle, so the camera keeps its full distance. Triggers are
// ignored, so a trigger volume doesn't pull it in.
std::optional<float> PhysicsObstruction([[maybe_unused]] const Vector3& origin, [[maybe_unused]] const Vector3& dir,
                                        [[maybe_unused]] float maxDistance, [[maybe_unused]] float radius,
                                        [[maybe_unused]] int mask) {
#if SKY_HAS_PHYSICS
    RaycastHit hit;
    if (Physics::SphereCast(origin, radius, dir, hit, maxDistance, LayerMask(static_cast<uint32_t>(mask)),
                            QueryTriggerInteraction::Ignore))
        return hit.distance;
#endif
    return std::nullopt;
}
}  // namespace

// With a time step of 0 the input turns nothing; only the distance jumps.
void OrbitCameraRig::SnapToTarget() { Place(0, true); }

void OrbitCameraRig::LateUpdate() { Place(world().time.deltaTime, false); }

void OrbitCameraRig::Place(float dt, bool snap) {
    // Done before the target check, so the lens applies even with nothing to follow.
    if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
    Transform* target = follow.Get();
    if (!target) return;
    // Wraps at a full turn: 350 plus 180 * 0.1 s is 368, kept as 8.
    yaw = Mathf::Repeat(yaw + horizontalInput * xSpeed * dt, 360.0f);
    // Positive input lowers the pitch unless invertY is set. Sorting the limits keeps std::clamp
    // valid when they are entered the wrong way round.
    pitch = std::clamp(pitch + (invertY ? 1.0f : -1.0f) * verticalInput * ySpeed * dt, std::min(minPitch, maxPitch),
                       std::max(minPitch, maxPitch));

    Vector3 centre = target->position() + targetOffset;
    Quaternion rot = Quat::Euler(pitch, yaw, 0);
    Vector3 back = -(rot * Vec3::Forward);
    float want = std::max(minDistance, distance);
    // A custom obstruction replaces the sphere cast entirely; collisionRadius and collisionMask
    // then play no part.
    std::optional<float> hit = obstruction ? obstruction(centre, back, want)
                                           : PhysicsObstruction(centre, back, want, collisionRadius, collisionMask);
    // want is never below minDistance, so the bounds are in order. With 0.6 and 5, a hit at 3
    // gives 3 and one at 0.2 gives 0.6.
    float allowed = hit ? std::clamp(*hit, minDistance, want) : want;
    // Pull in at once so the wall never covers the view; ease out so the view does not jump.
    if (snap || m_current < 0 || allowed < m_current) m_current = allowed;
    else m_current = Mathf::MoveTowards(m_current, allowed, recoverSpeed * dt);

    Vector3 pos = centre + back * m_current;
    Transform* look = lookAt ? lookAt.Get() : target;
    // The follow target is aimed at through the orbit centre, so targetOffset shifts the aim too;
    // another lookAt is aimed at by its own position.
    Vector3 aim = look == target ? centre : look->position();
    transform().SetPositionAndRotation(pos, Quat::LookRotation(aim - pos));
}

void OrbitCameraRig::Reflect(TypeBuilder<OrbitCameraRig>& t) {
    t.Field("follow", &OrbitCameraRig::follow)
        .Field("lookAt", &OrbitCameraRig::lookAt)
        .Field("targetOffset", &OrbitCameraRig::targetOffset)
        .Field("horizontalInput", &OrbitCameraRig::horizontalInput)
        .Field("verticalInput", &OrbitCameraRig::verticalInput)
        .Field("xSpeed", &OrbitCameraRig::xSpeed)
        .Field("ySpeed", &OrbitCameraRig::ySpeed)
        .Field("invertY", &OrbitCameraRig::invertY)
        .Field("yaw", &OrbitCameraRig::yaw)
        .Field("pitch", &OrbitCameraRig::pitch)
        .Field("minPitch", &OrbitCameraRig::minPitch)
        .Field("maxPitch", &OrbitCameraRig::maxPitch)
        .Field("distance", &OrbitCameraRig::distance)
        .Field("minDistance", &OrbitCameraRig::minDistance)
        .Field("collisionRadius", &OrbitCameraRig::collisionRadius)
        .Field("collisionMask", &OrbitCameraRig::collisionMask)
        .Field("recoverSpeed", &OrbitCameraRig::recoverSpeed)
        .Field("fieldOfView", &OrbitCameraRig::fieldOfView)
        .Op("SnapToTarget", &OrbitCameraRig::SnapToTarget);
}

}  // namespace sky
