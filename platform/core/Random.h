#pragma once
// The one seedable random source of a World: the same seed reproduces a run.
#include "platform/core/Math.h"

#include <cstdint>
#include <random>

namespace sky {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed) { m_seed = seed; m_engine.seed(seed); }
    uint64_t seed() const { return m_seed; }

    // Uniform in [0, 1].
    float value();
    // Float: uniform in [min, max]. Int: uniform in [min, max), or min when max <= min.
    float Range(float min, float max);
    int Range(int min, int max);
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();
    Quaternion rotation();

    std::mt19937_64& engine() { return m_engine; }

private:
    uint64_t m_seed = 1;
    std::mt19937_64 m_engine;
};

}  // namespace sky
