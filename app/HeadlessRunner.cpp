/*
 * Drives a world on time it makes itself: the world reads the runner's clock, which moves only
 * when a frame runs. Counted runs, runs until quit and the console's frames all pass through
 * Frame(dt), so clock and world advance together.
 */
#include "app/HeadlessRunner.h"

#include "platform/control/ControlConsole.h"
#include "platform/core/World.h"

#include <chrono>
#include <thread>

namespace sky::app {

HeadlessRunner::HeadlessRunner(World& world, float dt)
    : m_world(world), m_previousClock(world.time.clock), m_previousOrigin(world.time.clockOrigin), m_dt(dt) {
    m_world.time.clock = &m_clock;
    // The origin is read from the new clock, since an origin taken from the previous one would not
    // match it.
    m_world.time.clockOrigin = m_clock.Now();
}

HeadlessRunner::~HeadlessRunner() {
    // m_clock dies with the runner, so the world must stop pointing at it first.
    m_world.time.clock = m_previousClock;
    m_world.time.clockOrigin = m_previousOrigin;
}

void HeadlessRunner::Frame(float dt) {
    m_clock.Advance(dt);
    m_world.Frame(dt);
}

int64_t HeadlessRunner::RunFrames(int64_t frames) {
    int64_t ran = 0;
    while (ran < frames && !m_world.application.quitRequested) {
        Frame();
        ++ran;
    }
    return ran;
}

void HeadlessRunner::RunUntilQuit(bool paced, const std::atomic<bool>* stop) {
    using clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(m_dt));
    auto next = clock::now();
    while (!m_world.application.quitRequested && !(stop && stop->load())) {
        Frame();
        if (!paced) continue;
        // Deadlines follow each other by whole steps, so a slightly late frame is made up by
        // shorter sleeps.
        next += step;
        auto now = clock::now();
        // After a long stall (a debugger, a suspended terminal) the game does not race to catch up.
        if (next < now - 10 * step) next = now;
        std::this_thread::sleep_until(next);
    }
}

void HeadlessRunner::Attach(ControlConsole& console) {
    console.SetFrameFunction([this](float dt) { Frame(dt); });
    console.SetDefaultDt(m_dt);
}

}  // namespace sky::app
