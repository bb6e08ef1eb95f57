/*
 * Turns the raw output of one seeded 64-bit engine into floats, ints, vectors and rotations. Each
 * result advances that engine, and the rejection loops take a varying number of draws, so an added
 * or reordered call shifts the results that follow for the same seed.
 */
#include "platform/core/Random.h"

namespace sky {

float Random::value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes both ends reachable.
    constexpr uint64_t kMax = (uint64_t{1} << 24) - 1;
    return static_cast<float>(static_cast<double>(m_engine() >> 40) / static_cast<double>(kMax));
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The width is computed in 64 bits because max - min can overflow an int. Range(3, 6) draws 0
    // to 2 and returns 3, 4 or 5.
    std::uniform_int_distribution<int64_t> d(0, static_cast<int64_t>(max) - min - 1);
    return static_cast<int>(min + d(m_engine));
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::length2(v) <= 1.0f) return v;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        float sq = glm::length2(v);
        // Points almost at the centre are redrawn, which keeps the division away from zero.
        if (sq > 1e-6f) return v / std::sqrt(sq);
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

Quaternion Random::rotation() {
    // Shoemake's method: uniform over the rotation group.
    float u1 = value(), u2 = value() * 2 * Mathf::PI, u3 = value() * 2 * Mathf::PI;
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return glm::normalize(Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace sky
