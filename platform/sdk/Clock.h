#pragma once
// Wall-clock time in UTC for the outside services and the library's ad timers.
//
// The engine's Time is a frame clock that starts at zero; the services need calendar time
// (fetch caches that survive restarts, notification fire times, "seconds since the last ad").
// Everything that reads UTC now goes through a UtcClock so tests and the control console can
// fix and advance it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace sky::sdk {

using UtcTime = std::chrono::system_clock::time_point;

class UtcClock {
public:
    virtual ~UtcClock() = default;
    // Safe to call from any thread.
    virtual UtcTime Now() const = 0;
};

class SystemUtcClock final : public UtcClock {
public:
    UtcTime Now() const override { return std::chrono::system_clock::now(); }
};

// A clock that only moves when told to. Starts at `start` (default 2024-01-01T10:00:00Z).
class ManualUtcClock final : public UtcClock {
public:
    explicit ManualUtcClock(UtcTime start = UtcTime(std::chrono::seconds(1704103200))) { Set(start); }
    UtcTime Now() const override {
        return UtcTime(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::microseconds(m_micros.load(std::memory_order_acquire))));
    }
    void Set(UtcTime t) {
        m_micros.store(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(),
                       std::memory_order_release);
    }
    template <class Rep, class Period> void Advance(std::chrono::duration<Rep, Period> d) {
        m_micros.fetch_add(std::chrono::duration_cast<std::chrono::microseconds>(d).count(), std::memory_order_acq_rel);
    }
    void AdvanceSeconds(double s) { m_micros.fetch_add(static_cast<int64_t>(s * 1e6), std::memory_order_acq_rel); }

private:
    std::atomic<int64_t> m_micros{0};
};

// UTC that moves with the headless runner's real-time clock, for runs driven by requests
// (control console, autoplay): the start time, plus the runner's real seconds since start-up,
// plus whatever the console moved it by. The same requests therefore see the same UTC times,
// and a console script can cross hour-long gates in one request.
//
// The main thread hands it the runner's real time every frame (Follow); Now is safe on any
// thread.
class RunnerUtcClock final : public UtcClock {
public:
    explicit RunnerUtcClock(UtcTime start) : m_startMicros(Micros(start)) {}
    UtcTime Now() const override {
        return FromMicros(m_startMicros + m_runnerMicros.load(std::memory_order_acquire) +
                          m_offsetMicros.load(std::memory_order_acquire));
    }
    UtcTime start() const { return FromMicros(m_startMicros); }
    // Main thread: the runner's real seconds since start-up.
    void Follow(double realtimeSinceStartup) {
        m_runnerMicros.store(static_cast<int64_t>(realtimeSinceStartup * 1e6), std::memory_order_release);
    }
    // Moves UTC on by `seconds` (negative moves it back).
    void AdvanceSeconds(double seconds) {
        m_offsetMicros.fetch_add(static_cast<int64_t>(seconds * 1e6), std::memory_order_acq_rel);
    }
    // UTC reads `t` now and runs on from there.
    void Set(UtcTime t) {
        m_offsetMicros.store(Micros(t) - m_startMicros - m_runnerMicros.load(std::memory_order_acquire),
                             std::memory_order_release);
    }

private:
    static int64_t Micros(UtcTime t) { return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(); }
    static UtcTime FromMicros(int64_t us) {
        return UtcTime(std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::microseconds(us)));
    }
    const int64_t m_startMicros;
    std::atomic<int64_t> m_runnerMicros{0};
    std::atomic<int64_t> m_offsetMicros{0};
};

// Milliseconds since the Unix epoch, the form times are stored in.
inline int64_t ToUnixMillis(UtcTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
inline UtcTime FromUnixMillis(int64_t ms) {
    return UtcTime(std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::milliseconds(ms)));
}
// "2024-01-01T10:00:00.000Z".
std::string FormatIso8601(UtcTime t);
// Reads "2024-01-01T10:00:00Z" or "2024-01-01T10:00:00.250Z" (UTC only); false for anything else.
bool ParseIso8601(const std::string& text, UtcTime& out);

}  // namespace sky::sdk
