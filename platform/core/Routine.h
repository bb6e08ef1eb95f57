#pragma once
// Timed routines on C++20 coroutines.
//
//   Routine Blink() {
//       for (int i = 0; i < 3; ++i) {
//           SetVisible(false);
//           co_await WaitForSeconds{0.2f};        // game time: slows with the time scale
//           SetVisible(true);
//           co_await WaitForSecondsRealtime{0.2f}; // real time: ignores the time scale
//       }
//       co_await NextFrame{};
//       co_await WaitUntil{[this] { return ready; }};
//       co_await OtherStep();                     // runs a nested routine to its end
//   }
//   StartRoutine(Blink());
//
// A started routine runs at once up to its first wait, then resumes in the routine stage of
// the frame when its wait is over. A routine belongs to the component that started it and is
// destroyed (its frame freed, no further code run) when that component is destroyed, its object
// is deactivated, or StopRoutine/StopAllRoutines is called. Capture `this` only: the routine
// never outlives its component.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

namespace sky {

struct NextFrame {};
struct WaitForSeconds { float seconds = 0; };
struct WaitForSecondsRealtime { float seconds = 0; };
struct WaitUntil { std::function<bool()> condition; };
struct WaitWhile { std::function<bool()> condition; };

// Identifies a started routine; 0 is "none". Stays valid (and inert) after the routine ends.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class Routine;

namespace detail {
// What a suspended routine waits for. Times are absolute clock values in seconds.
struct WaitFrame {};
struct WaitGameTime { double until; };
struct WaitRealTime { double until; };
struct WaitCondition { std::function<bool()> ready; };
struct WaitRoutine { uint64_t id; };
using Wait = std::variant<std::monostate, WaitFrame, WaitGameTime, WaitRealTime, WaitCondition, WaitRoutine>;

// Hooks into the owning World's routine scheduler (implemented in World.cpp).
double RoutineGameTime();
double RoutineRealTime();
uint64_t StartNestedRoutine(Routine&& child);

struct RoutinePromise;
}  // namespace detail

class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); m_handle = std::exchange(o.m_handle, {}); }
        return *this;
    }
    ~Routine() { Reset(); }

    // Gives the coroutine frame to the scheduler, which destroys it when the routine ends.
    Handle Release() { return std::exchange(m_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(m_handle); }

private:
    void Reset() { if (m_handle) { m_handle.destroy(); m_handle = {}; } }
    Handle m_handle;
};

namespace detail {

template <class W> struct SetWait {
    RoutinePromise& promise;
    W wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) noexcept;
    void await_resume() const noexcept {}
};

struct RoutinePromise {
    Wait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    SetWait<WaitFrame> await_transform(NextFrame) { return {*this, {}}; }
    SetWait<WaitGameTime> await_transform(WaitForSeconds w) { return {*this, {RoutineGameTime() + w.seconds}}; }
    SetWait<WaitRealTime> await_transform(WaitForSecondsRealtime w) { return {*this, {RoutineRealTime() + w.seconds}}; }
    SetWait<WaitCondition> await_transform(WaitUntil w) { return {*this, {std::move(w.condition)}}; }
    SetWait<WaitCondition> await_transform(WaitWhile w) {
        return {*this, {[c = std::move(w.condition)] { return !c(); }}};
    }
    SetWait<WaitRoutine> await_transform(RoutineHandle h) { return {*this, {h.id}}; }
    SetWait<WaitRoutine> await_transform(Routine&& child) { return {*this, {StartNestedRoutine(std::move(child))}}; }
};

template <class W> void SetWait<W>::await_suspend(std::coroutine_handle<>) noexcept { promise.wait = std::move(wait); }

}  // namespace detail
}  // namespace sky
