/*
 * Implements the tween handle and the per-world stepper behind it. Both work on one shared
 * TweenState: the handle's setters write its fields and LateStep reads them on its next pass, so a
 * change made in mid-run counts from then on. A state waits out its delay, starts, and ends as
 * completed or killed; it stays in the list until LateStep sweeps it out after its loop. User
 * callbacks go through Call and may add, kill or complete tweens while the list is being walked.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Console.h"
#include "platform/tween/detail/TweenSystem.h"

#include <algorithm>

namespace sky {

using detail::TweenState;
using detail::TweenSystem;

bool Tween::IsActive() const { return m_state && !m_state->killed && !m_state->completed; }
bool Tween::IsPlaying() const { return IsActive() && !m_state->paused; }
bool Tween::IsComplete() const { return m_state && m_state->completed; }

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    // A gone target turns this into a plain kill, since applying the end value would touch a
    // destroyed object.
    if (complete && !m_state->TargetGone()) {
        TweenSystem::Complete(*m_state);
        return;
    }
    m_state->killed = true;
}

void Tween::Pause() {
    if (IsActive()) m_state->paused = true;
}
void Tween::Play() {
    if (IsActive()) m_state->paused = false;
}
float Tween::Elapsed() const { return m_state ? m_state->elapsed : 0.0f; }
float Tween::Duration() const { return m_state ? m_state->duration : 0.0f; }

Tween& Tween::SetEase(Ease ease) {
    if (m_state) m_state->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (m_state) m_state->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    if (m_state) m_state->realTime = ignoreTimeScale;
    return *this;
}
Tween& Tween::SetLink(Object& target) {
    if (m_state) {
        m_state->link.Reset(&target);
        // An empty link alone is ambiguous; this flag tells a tween whose object is gone from one
        // that was never linked.
        m_state->linked = true;
    }
    return *this;
}
Tween& Tween::OnStart(std::function<void()> callback) {
    if (m_state) m_state->onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (m_state) m_state->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (m_state) m_state->onComplete = std::move(callback);
    return *this;
}

namespace detail {

bool TweenSystem::Call(TweenState& t, const std::function<void()>& f) {
    if (!f) return true;
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        LogError(std::string("Tween callback failed, tween killed: ") + e.what());
        t.killed = true;
        return false;
    }
}

// Completing before the first step still runs begin and onStart, because apply needs the start
// value that begin reads. The caller must have checked TargetGone.
void TweenSystem::Complete(TweenState& t) {
    if (!t.started) {
        t.started = true;
        if (!Call(t, t.begin) || !Call(t, t.onStart)) return;
    }
    t.elapsed = t.duration;
    if (!Call(t, [&] { t.apply(1.0f); })) return;
    // Set before onComplete, so a Kill from inside that callback finds the tween inactive and does
    // nothing.
    t.completed = true;
    Call(t, t.onComplete);
}

void TweenSystem::LateStep() {
    // Tweens made by callbacks during this update start at the next one.
    const size_t count = m_tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // A callback may add tweens and make the vector reallocate, hence the index loop and this
        // owning copy.
        std::shared_ptr<TweenState> keep = m_tweens[i];
        TweenState& t = *keep;
        if (t.killed || t.completed) continue;
        if (t.TargetGone()) {
            t.killed = true;
            continue;
        }
        if (t.paused) continue;
        float dt = t.realTime ? m_world.time.unscaledDeltaTime : m_world.time.deltaTime;
        if (t.delayElapsed < t.delay) {
            t.delayElapsed += dt;
            if (t.delayElapsed < t.delay) continue;
            // The step's excess over the delay is played: with delay 0.5, 0.48 waited and dt 0.03,
            // the tween starts with 0.01.
            dt = t.delayElapsed - t.delay;
        }
        if (!t.started) {
            t.started = true;
            if (!Call(t, t.begin) || !Call(t, t.onStart) || t.killed) continue;
        }
        t.elapsed = std::min(t.duration, t.elapsed + dt);
        float progress = t.duration > 0 ? t.elapsed / t.duration : 1.0f;
        // The curve is bypassed at the end, so apply gets exactly 1; a zero duration lands here on
        // its first step.
        float eased = progress >= 1 ? 1.0f : EvaluateEase(t.ease, progress);
        if (!Call(t, [&] { t.apply(eased); })) continue;
        if (!Call(t, t.onUpdate) || t.killed || t.completed) continue;
        if (t.elapsed >= t.duration) {
            t.completed = true;
            Call(t, t.onComplete);
        }
    }
    m_tweens.erase(std::remove_if(m_tweens.begin(), m_tweens.end(),
                                  [](const std::shared_ptr<TweenState>& t) { return t->killed || t->completed; }),
                   m_tweens.end());
}

int TweenSystem::KillLinked(const Object& target, bool complete) {
    int n = 0;
    // The size is read afresh each time, so a tween that an onComplete links to the same target is
    // killed and counted too.
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        auto t = m_tweens[i];
        if (t->killed || t->completed || !t->linked || t->link.Get() != &target) continue;
        Tween(t).Kill(complete);
        ++n;
    }
    return n;
}

int TweenSystem::activeCount() const {
    int n = 0;
    for (const auto& t : m_tweens) n += (!t->killed && !t->completed) ? 1 : 0;
    return n;
}

}  // namespace detail

}  // namespace sky
