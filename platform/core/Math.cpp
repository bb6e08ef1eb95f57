/*
 * Implements the engine's smoothing, angle and rotation helpers on glm, taking and returning
 * degrees while glm works in radians. Inputs without a direction are caught before any division,
 * and cosines are limited before acos. The Euler conversions are a matched pair built on one
 * rotation order, and the rotation stepping is built from the angle and interpolation helpers.
 */
#include "platform/core/Math.h"

#include <glm/gtx/quaternion.hpp>

namespace sky {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    // Game Programming Gems 4, ch. 1.10: a critically damped spring, stable for any step.
    smoothTime = std::max(0.0001f, smoothTime);
    // The lower bound on smoothTime keeps this division finite. Velocity is both input and output,
    // so the caller must hand the same variable back on each step.
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    // Limits speed by limiting the distance the spring sees: maxSpeed 10 with smoothTime 0.5 pulls
    // as if the target were at most 5 away. An infinite maxSpeed leaves it unlimited.
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the original target.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        // Output now equals originalTo, so velocity becomes zero and the next call starts from
        // rest.
        output = originalTo;
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

Vector3 Vec::MoveTowards(const Vector3& cur, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - cur;
    float dist = glm::length(d);
    // Also keeps the division below away from a zero distance. A negative maxDistanceDelta passes
    // this test and moves away from the target.
    if (dist <= maxDistanceDelta || dist < Mathf::Epsilon) return target;
    return cur + d / dist * maxDistanceDelta;
}

float Vec::Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(glm::length2(from) * glm::length2(to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos returns NaN.
    float dot = Mathf::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vec::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float unsignedAngle = Angle(from, to);
    // Forward to Right about Up gives +90, since their cross product is Up. A zero dot product
    // counts as positive, so opposite vectors give +180.
    float sign = Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
    return unsignedAngle * sign;
}

Vector3 Vec::SmoothDamp(const Vector3& cur, const Vector3& target, Vector3& velocity, float smoothTime,
                        float deltaTime, float maxSpeed) {
    Vector3 out;
    for (int i = 0; i < 3; ++i) out[i] = Mathf::SmoothDamp(cur[i], target[i], velocity[i], smoothTime, deltaTime, maxSpeed);
    // Clamp the combined speed, not each axis alone.
    Vector3 step = out - cur;
    float maxStep = maxSpeed * smoothTime;
    // An infinite maxSpeed makes maxStep non-finite, and the step is then left as it is.
    if (std::isfinite(maxStep) && glm::length(step) > maxStep) out = cur + Normalized(step) * maxStep;
    return out;
}

Quaternion Quat::Euler(const Vector3& d) {
    Quaternion qx = glm::angleAxis(d.x * Mathf::Deg2Rad, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(d.y * Mathf::Deg2Rad, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(d.z * Mathf::Deg2Rad, Vector3(0, 0, 1));
    // The rightmost factor acts first. EulerAngles inverts exactly this product, so the two must
    // change together.
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself; such values become 0, while -90
    // becomes 270.
    if (r >= 360.0f - 1e-4f) r = 0;
    return r;
}

Vector3 Quat::EulerAngles(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    // Inverse of q = qy * qx * qz: read the rotation matrix's entries.
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; the forward axis is column 2, up is column 1.
    float sinX = -m[2][1];
    sinX = Mathf::Clamp(sinX, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    // Holds up to a pitch of about 89.2 degrees. Both arguments of each atan2 share the factor
    // cos(x), which is positive here and cancels out; nearer the pole it is too small to rely on.
    if (std::fabs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole remaining turn into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion Quat::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Vec::Normalized(axis);
    // Normalized returns length 1 or 0, so 0.5 separates a usable axis from none.
    if (glm::length2(n) < 0.5f) return Identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Quat::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Vec::Normalized(forward);
    if (glm::length2(f) < 0.5f) return Identity();
    Vector3 r = glm::cross(up, f);
    // Also catches a zero up vector.
    if (glm::length2(r) < 1e-8f) {
        // Forward parallel to up: pick any perpendicular right axis.
        r = glm::cross(std::fabs(f.y) < 0.99f ? Vec3::Up : Vec3::Forward, f);
    }
    r = glm::normalize(r);
    // Recomputed from f and r, so the three axes are perpendicular even when the given up was
    // tilted towards forward.
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Quat::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Vec::Normalized(from), b = Vec::Normalized(to);
    if (glm::length2(a) < 0.5f || glm::length2(b) < 0.5f) return Identity();
    return glm::rotation(a, b);
}

Quaternion Quat::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}

float Quat::Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value. The dot is the cosine of half the
    // angle: 0.7071 gives 45, doubled to 90.
    float dot = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    dot = std::min(dot, 1.0f);
    return 2.0f * std::acos(dot) * Mathf::Rad2Deg;
}

Quaternion Quat::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Avoids dividing by a zero angle. Otherwise 30 degrees allowed out of 90 gives a Slerp
    // fraction of one third, and a negative allowance is clamped to no turn.
    if (angle < 1e-4f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

}  // namespace sky
