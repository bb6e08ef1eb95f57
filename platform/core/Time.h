#pragma once
// The frame clock. World advances it once per frame; game code reads it through world().time.
#include <cstdint>

namespace sky {

struct Time {
    // Game time in seconds: the sum of deltaTime over all frames.
    double time = 0;
    // Real time in seconds since the world started, frame-stamped (same within a frame).
    double unscaledTime = 0;
    // Real time in seconds since the world started, read live from the clock.
    double realtimeSinceStartup() const;
    // Seconds this frame in game time: min(unscaledDeltaTime, maximumDeltaTime) * timeScale (0 while held).
    // Inside FixedUpdate it equals fixedDeltaTime.
    float deltaTime = 0;
    // Real seconds this frame (headless: the fixed frame step).
    float unscaledDeltaTime = 0;
    // deltaTime smoothed over recent frames, for frame-rate displays.
    float smoothDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    // 0 or more; panels that stop play use 0.0001, never 0.
    float timeScale = 1.0f;
    // While true, game time stands still whatever timeScale says (deltaTime 0, no fixed steps),
    // as a phone holds the game while a full-screen ad covers it; real time goes on. Set by the
    // ad overlay of window worlds; timeScale is left alone, so a pause panel's scale survives.
    bool held = false;
    // Game time of the current fixed step, while fixed steps run.
    double fixedTime = 0;
    uint64_t frameCount = 0;
    bool inFixedTimeStep = false;

    // Source of real time; tests and the headless runner install a fixed-step clock.
    struct Clock {
        virtual ~Clock() = default;
        virtual double Now() const = 0;  // seconds, monotonic
    };
    const Clock* clock = nullptr;
    double clockOrigin = 0;
};

}  // namespace sky
