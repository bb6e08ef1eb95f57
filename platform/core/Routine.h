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
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace sky {

struct NextFrame {};
struct WaitForSeconds { float seconds = 0; };
struct WaitForSecondsRealtime { float seconds = 0; };
namespace detail {
struct ConditionBox {
    std::function<bool()> condition;
};
}  // namespace detail

// GCC 12 keeps the temporaries of a co_await expression in the coroutine frame as shallow
// copies and destroys both, so a temporary that owns memory is freed twice. The wait objects
// are therefore trivially destructible handles, and a condition written in place must be too:
// a lambda capturing `this`, references or plain values is fine; one capturing an owning value
// (std::shared_ptr, std::string, ...) must be named first and passed as a variable:
//     auto ready = [target] { return target->done; };
//     co_await WaitUntil{ready};
template <class F>
inline constexpr bool kSafeAwaitOperand =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_reference_t<F>>;

// Resumes once condition() is true (checked every frame in the routine stage). Always co_await
// it at once: the routine owns the condition from then on.
struct WaitUntil {
    template <class F>
    WaitUntil(F&& condition) : box(new detail::ConditionBox{std::function<bool()>(std::forward<F>(condition))}) {
        static_assert(kSafeAwaitOperand<F>, "name a condition that captures owning values before awaiting it");
    }
    detail::ConditionBox* box;
};
// Resumes once condition() is false.
struct WaitWhile {
    template <class F>
    WaitWhile(F&& condition) : box(new detail::ConditionBox{std::function<bool()>(std::forward<F>(condition))}) {
        static_assert(kSafeAwaitOperand<F>, "name a condition that captures owning values before awaiting it");
    }
    detail::ConditionBox* box;
};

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

// The awaiter owns nothing: await_transform stores the wait in the promise before the awaiter
// exists, so GCC 12's double destruction of co_await temporaries finds nothing to free.
struct Suspend {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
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

    Suspend await_transform(NextFrame) { return Set(WaitFrame{}); }
    Suspend await_transform(WaitForSeconds w) { return Set(WaitGameTime{RoutineGameTime() + w.seconds}); }
    Suspend await_transform(WaitForSecondsRealtime w) { return Set(WaitRealTime{RoutineRealTime() + w.seconds}); }
    Suspend await_transform(WaitUntil w) {
        std::unique_ptr<ConditionBox> box(w.box);
        return Set(WaitCondition{std::move(box->condition)});
    }
    Suspend await_transform(WaitWhile w) {
        std::unique_ptr<ConditionBox> box(w.box);
        return Set(WaitCondition{[c = std::move(box->condition)] { return !c(); }});
    }
    Suspend await_transform(RoutineHandle h) { return Set(WaitRoutine{h.id}); }
    Suspend await_transform(Routine&& child) { return Set(WaitRoutine{StartNestedRoutine(std::move(child))}); }

private:
    template <class W> Suspend Set(W&& w) {
        wait = std::forward<W>(w);
        return {};
    }
};


}  // namespace detail
}  // namespace sky
