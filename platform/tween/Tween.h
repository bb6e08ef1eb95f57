#pragma once
// A handle to a running tween: a value driven from its start to its end over a duration,
// along an easing curve, on game time (the default) or real time.
//
// Tweens start by themselves: the first tween update after creation (frame stage 7, after
// LateUpdate) reads the start value, calls OnStart, and moves on; a delay postpones that.
// A tween ends by completing (end value set, OnComplete called) or by being killed (nothing
// more is set or called). A tween linked to an object (SetLink; tweens of a component's or
// transform's own value link it automatically) is killed when that object is destroyed,
// without touching it. Handles are cheap to copy; an empty or finished handle ignores calls.
#include "platform/tween/Ease.h"

#include <functional>
#include <memory>

namespace sky {

class Object;

namespace detail {
struct TweenState;
}

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> state) : m_state(std::move(state)) {}

    // Not killed and not completed.
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    bool IsComplete() const;
    explicit operator bool() const { return IsActive(); }

    // Stops the tween. With complete true, first sets the end value and calls OnComplete.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    // Seconds played, 0..Duration (the delay not included).
    float Elapsed() const;
    float Duration() const;

    Tween& SetEase(Ease ease);
    // Seconds (in the tween's own time) before it starts.
    Tween& SetDelay(float seconds);
    // true: real time, unaffected by the time scale; false (default): game time.
    Tween& SetUpdate(bool ignoreTimeScale);
    // Kills the tween when `target` is destroyed.
    Tween& SetLink(Object& target);
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);

    const std::shared_ptr<detail::TweenState>& state() const { return m_state; }

private:
    std::shared_ptr<detail::TweenState> m_state;
};

}  // namespace sky
