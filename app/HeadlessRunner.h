#pragma once
// Runs a World at a fixed frame step without a window: for scripted checks, automated play
// and the control console.
#include "platform/core/Time.h"

#include <atomic>
#include <cstdint>

namespace sky {
class ControlConsole;
class World;
}  // namespace sky

namespace sky::app {

// Real time of the headless runner: it moves by exactly one frame step per frame, so a run
// with the same seed repeats exactly, however fast the machine is.
class FixedStepClock final : public Time::Clock {
public:
    double Now() const override { return m_now; }
    void Advance(double seconds) { m_now += seconds; }

private:
    double m_now = 0;
};

class HeadlessRunner {
public:
    // Installs the fixed-step clock on `world` (which must outlive the runner) and takes
    // `dt` (real seconds, > 0) as the frame step.
    HeadlessRunner(World& world, float dt);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // One frame of `dt` real seconds (the clock first, then the world).
    void Frame(float dt);
    void Frame() { Frame(m_dt); }
    // Up to `frames` frames, fewer when the game quits. Returns how many ran.
    int64_t RunFrames(int64_t frames);
    // Frames until the game quits or `stop` turns true. Paced: one frame step of wall-clock
    // time per frame, so the game plays at its real speed; otherwise as fast as it goes.
    void RunUntilQuit(bool paced, const std::atomic<bool>* stop = nullptr);
    // Makes `console` run its frames through this runner, with this frame step by default.
    void Attach(ControlConsole& console);

    float dt() const { return m_dt; }

private:
    World& m_world;
    FixedStepClock m_clock;
    const Time::Clock* m_previousClock;
    double m_previousOrigin;
    float m_dt;
};

}  // namespace sky::app
