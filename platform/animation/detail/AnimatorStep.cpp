// The state machine's step: playing states advance, transitions start and finish, events,
// state callbacks and root motion are gathered, then handed over once the step is done.
#include "platform/animation/Animator.h"

#include "platform/animation/detail/AnimatorRuntime.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace sky {

using namespace detail;

namespace {

// Holds references for the length of one StepLayer call. Queued notices outlive it, so they
// capture the animator pointer and the layer number, not the context.
struct StepContext {
    Animator& animator;
    AnimatorRuntime& rt;
    size_t layerIndex;
    const AnimatorControllerLayer& layer;
};

// The info is a snapshot taken when the notice is queued, so the callback sees the state as it was
// at entry even if the layer has moved on. The lambda holds its own shared pointer to the
// behaviour, which keeps it alive until the call. ps.index indexes the behaviours directly and
// must name a state.
void QueueEnter(StepContext& c, const PlayingState& ps) {
    AnimatorStateInfo info = MakeInfo(c.rt, c.layerIndex, ps);
    int layer = static_cast<int>(c.layerIndex);
    Animator* a = &c.animator;
    for (const auto& b : c.rt.layers[c.layerIndex].behaviours[ps.index])
        c.rt.notices.push_back([a, b, info, layer] { b->OnStateEnter(*a, info, layer); });
}

void QueueExit(StepContext& c, const PlayingState& ps) {
    AnimatorStateInfo info = MakeInfo(c.rt, c.layerIndex, ps);
    int layer = static_cast<int>(c.layerIndex);
    Animator* a = &c.animator;
    for (const auto& b : c.rt.layers[c.layerIndex].behaviours[ps.index])
        c.rt.notices.push_back([a, b, info, layer] { b->OnStateExit(*a, info, layer); });
}

// Queues the clip's events in the interval (a, b], given in clip seconds that keep counting across
// loops. The blend weight plays no part, so during a transition the clips of both states fire
// their events.
void QueueEvents(StepContext& c, const AnimationClip& clip, double a, double b, bool fresh) {
    if (clip.events.empty() || b < a) return;
    const double len = clip.length;
    Animator* anim = &c.animator;
    AnimatorRuntime* rtp = &c.rt;
    auto fire = [&](const AnimationEvent& e) {
        // Copied because the notice runs after the step and must not depend on the clip's event
        // list.
        std::string fn = e.function;
        OpArg arg = e.argument;
        c.rt.notices.push_back([anim, rtp, fn, arg] {
            bool received = false;
            std::vector<Ref<Component>> targets;
            // The receivers are collected as Refs first, since an operation may destroy components
            // or change the object's list while it is being walked.
            for (const auto& comp : anim->gameObject().components()) targets.emplace_back(comp.get());
            for (auto& ref : targets) {
                Component* t = ref.Get();
                if (!t || !t->IsAlive() || !t->Type() || !t->Type()->FindOperation(fn)) continue;
                received = true;
                CallOperation(*t, "", fn, arg);
            }
            if (!received) {
                // Warns once per event name for this animator, not on each loop of the clip.
                auto& missing = rtp->missingReceivers;
                if (!missing.count(fn)) {
                    missing.insert(fn);
                    LogWarning("Animator on '" + anim->gameObject().name() + "': animation event '" + fn +
                               "' has no receiver on the object");
                }
            }
        });
    };
    // The start is excluded because the previous step already included it as its end; only a fresh
    // state has no previous step and takes the start as well.
    auto passes = [&](double t) { return (t > a || (fresh && t == a)) && t <= b; };
    if (!clip.loop) {
        // A clip that does not loop stops at its end. Once both bounds are clamped to it the
        // interval is empty, so an event at the very end fires once and not again while the state
        // is held.
        a = std::min(a, len);
        b = std::min(b, len);
        for (const auto& e : clip.events)
            if (passes(e.time)) fire(e);
        return;
    }
    // With length 2, a = 1.5 and b = 4.5, passes 0 to 2 are searched. An event at 0.5 falls at
    // 0.5, 2.5 and 4.5, and the last two fire.
    double k0 = std::floor(a / len), k1 = std::floor(b / len);
    k1 = std::min(k1, k0 + kMaxLoopsPerStep);
    for (double k = k0; k <= k1; ++k)
        for (const auto& e : clip.events)
            if (passes(k * len + e.time)) fire(e);
}

// Adds the clip's root movement over [a, b] to the step's weighted sums. A clip without root
// motion still adds an identity turn and its weight, so it dilutes the clips blended with it.
void AddRootMotion(StepContext& c, const AnimationClip& clip, double a, double b, float weight) {
    if (weight <= 0 || b <= a) return;
    Vector3 pos(0);
    Quaternion rot = Quat::Identity();
    if (clip.hasRootMotion()) {
        const double len = clip.length;
        if (!clip.loop) {
            Segment(clip, static_cast<float>(std::min(a, len)), static_cast<float>(std::min(b, len)), pos, rot);
        } else {
            double k0 = std::floor(a / len), k1 = std::floor(b / len);
            float ta = static_cast<float>(a - k0 * len), tb = static_cast<float>(b - k1 * len);
            if (k0 == k1) {
                Segment(clip, ta, tb, pos, rot);
            } else {
                // The rest of the first pass, the whole passes between, then the start of the last
                // one. With length 2, a = 1.5 and b = 4.5 that is 1.5 to 2, one full pass, and 0
                // to 0.5: 3 seconds in total.
                Segment(clip, ta, clip.length, pos, rot);
                int full = static_cast<int>(std::min<double>(k1 - k0 - 1, kMaxLoopsPerStep));
                for (int i = 0; i < full; ++i) Segment(clip, 0, clip.length, pos, rot);
                Segment(clip, 0, tb, pos, rot);
            }
        }
    }
    c.rt.rootPos += pos * weight;
    AddQuat(c.rt.rootRot, rot, weight);
    c.rt.rootWeight += weight;
}

// Advances one playing state by dt seconds (animator clock) with its blend weight this step.
// Returns the normalised time before the step.
double Advance(StepContext& c, PlayingState& ps, float dt, float weight) {
    const AnimatorState& st = c.layer.states[ps.index];
    ClipList clips(c.rt, ps.index, c.layer);
    float len = Length(clips);
    // A negative speed is held at zero, so a state stands still instead of playing backwards.
    float effective = std::max(0.0f, dt * StateSpeed(c.rt, st));
    double prev = ps.norm;
    // Normalised time counts passes: 0.1 s at speed 2 in a state 0.5 s long adds 0.4.
    ps.norm += effective / len;
    for (const auto& cw : clips) {
        // Each clip is placed by the shared normalised time and its own length, which keeps
        // blended clips of different lengths in phase.
        double a = prev * cw.clip->length, b = ps.norm * cw.clip->length;
        QueueEvents(c, *cw.clip, a, b, ps.fresh);
        AddRootMotion(c, *cw.clip, a, b, weight * cw.weight);
    }
    ps.fresh = false;
    int layer = static_cast<int>(c.layerIndex);
    Animator* a = &c.animator;
    if (!c.rt.layers[c.layerIndex].behaviours[ps.index].empty()) {
        // Built after the time has moved, so OnStateUpdate sees the new normalised time; events of
        // this advance are queued ahead of it.
        AnimatorStateInfo info = MakeInfo(c.rt, c.layerIndex, ps);
        for (const auto& b : c.rt.layers[c.layerIndex].behaviours[ps.index])
            c.rt.notices.push_back([a, b, info, layer] { b->OnStateUpdate(*a, info, layer); });
    }
    return prev;
}

// The temporary list goes back to the pool at the end of the statement. The state's speed is not
// included.
float StateLengthSeconds(StepContext& c, int index) { return Length(ClipList(c.rt, index, c.layer)); }

// Only the exit is queued here, because the destination's enter was queued when the transition
// started. The destination keeps the time it has already played.
void FinishTransition(StepContext& c, LayerRuntime& l) {
    QueueExit(c, l.current);
    l.current = l.next;
    l.next = {};
    l.inTransition = false;
}

// Starts a transition (or a switch, for duration 0) whose destination then plays `leftover`
// seconds of this step.
void StartTransition(StepContext& c, LayerRuntime& l, int dest, float duration, bool fixed, float offsetNorm, float leftover) {
    PlayingState ps;
    ps.index = dest;
    ps.norm = offsetNorm;
    ps.fresh = true;
    if (duration <= 0) {
        QueueExit(c, l.current);
        l.current = ps;
        l.inTransition = false;
        QueueEnter(c, l.current);
        // Weight 0 keeps the leftover out of root motion: the source state has already contributed
        // for the whole step. Events in the leftover still fire.
        if (leftover > 0) Advance(c, l.current, leftover, 0.0f);
        return;
    }
    l.next = ps;
    l.inTransition = true;
    l.transElapsed = 0;
    l.transDuration = duration;
    l.transFixed = fixed;
    QueueEnter(c, l.next);
    if (leftover > 0) {
        Advance(c, l.next, leftover, 0.0f);
        // Elapsed time is in seconds for a fixed duration, otherwise in passes of the source
        // state, matching the unit of transDuration.
        l.transElapsed += fixed ? leftover : leftover / StateLengthSeconds(c, l.current.index);
    }
}

void ApplyRequest(StepContext& c, LayerRuntime& l, const Request& r) {
    if (r.play) {
        // Play cuts a running transition short: its destination is left, and the source is then
        // replaced or kept below.
        if (l.inTransition) {
            QueueExit(c, l.next);
            l.next = {};
            l.inTransition = false;
        }
        // A non-finite time asks to keep the current time, so a state that is already playing
        // simply goes on, without exit or enter.
        if (!std::isfinite(r.normalizedTime) && l.current.index == r.state) return;
        QueueExit(c, l.current);
        l.current.index = r.state;
        l.current.norm = std::isfinite(r.normalizedTime) ? r.normalizedTime : 0.0f;
        l.current.fresh = true;
        QueueEnter(c, l.current);
        return;
    }
    // A new fade starts from the destination of the running one, which is completed at once.
    if (l.inTransition) FinishTransition(c, l);
    float offset = r.offset;
    // Converts seconds to normalised time: 0.5 s into a 2 s state is 0.25.
    if (r.offsetFixed) offset = offset / StateLengthSeconds(c, r.state);
    // No leftover is passed, since StepLayer advances the layer by the full dt right after the
    // request.
    StartTransition(c, l, r.state, r.duration, r.fixed, offset, 0);
}

}  // namespace

// Order matters: the owed enter, then the pending request, then time. A layer in transition
// advances both states and does not look for other transitions; otherwise the current state
// advances first and its transitions are tested against the interval it covered.
void Animator::StepLayer(size_t li, float dt) {
    AnimatorRuntime& rt = *m_rt;
    LayerRuntime& l = rt.layers[li];
    StepContext c{*this, rt, li, rt.ctl->layers[li]};
    if (l.needsEnter) {
        l.needsEnter = false;
        if (l.current.index >= 0) QueueEnter(c, l.current);
    }
    if (l.pending) {
        Request r = *l.pending;
        l.pending.reset();
        ApplyRequest(c, l, r);
    }
    if (l.current.index < 0) return;
    if (l.inTransition) {
        float srcLen = StateLengthSeconds(c, l.current.index);
        // A duration that is not fixed counts passes of the source: with a 2 s source at speed 1,
        // a dt of 0.1 adds 0.05, so a duration of 0.25 takes half a second.
        float step = l.transFixed ? dt : dt * std::max(0.0f, StateSpeed(rt, c.layer.states[l.current.index])) / srcLen;
        float elapsed = l.transElapsed + step;
        float w = l.transDuration > 0 ? Mathf::Clamp01(elapsed / l.transDuration) : 1.0f;
        float rootScale = li == 0 ? 1.0f : 0.0f;  // root motion comes from the base layer
        // The two root weights add up to 1 on the base layer, using the blend at the end of the
        // step.
        Advance(c, l.current, dt, (1 - w) * rootScale);
        Advance(c, l.next, dt, w * rootScale);
        l.transElapsed = elapsed;
        if (elapsed >= l.transDuration) FinishTransition(c, l);
        return;
    }
    float rootScale = li == 0 ? 1.0f : 0.0f;
    double prev = Advance(c, l.current, dt, rootScale);
    double now = l.current.norm;
    const AnimatorState& st = c.layer.states[l.current.index];
    const AnimatorStateTransition* fired = nullptr;
    float leftover = 0;
    // Any-state transitions come before the state's own, and within a list the first match wins.
    // They have no exit time here, so leftover stays 0.
    for (const auto& t : c.layer.anyStateTransitions) {
        if (!t.canTransitionToSelf && t.destination == l.current.index) continue;
        if (ConditionsMet(rt, t)) {
            fired = &t;
            break;
        }
    }
    if (!fired) {
        for (const auto& t : st.transitions) {
            if (t.hasExitTime) {
                double cross = ExitCrossing(prev, now, t.exitTime);
                if (cross < 0 || !ConditionsMet(rt, t)) continue;
                // The part of dt that lies past the exit time belongs to the destination. From 0.7
                // to 0.9 with an exit at 0.75, three quarters of dt is left over.
                leftover = now > prev ? static_cast<float>((now - cross) / (now - prev)) * dt : 0.0f;
            } else if (!ConditionsMet(rt, t)) {
                continue;
            }
            fired = &t;
            break;
        }
    }
    if (fired) {
        ConsumeTriggers(rt, *fired);
        float offset = fired->offset;
        StartTransition(c, l, fired->destination, fired->duration, fired->fixedDuration, offset, leftover);
    }
}

void Animator::RunNotices() {
    // Callbacks may change this animator (cross-fades, parameters) or destroy it: they run
    // after the state update, and stop as soon as the animator is gone.
    Ref<Animator> self(this);
    if (m_rt->notices.empty()) return;
    std::vector<std::function<void()>> notices = std::move(m_rt->spareNotices);
    notices.clear();
    // Leaves the spare list's storage in the runtime for whatever the callbacks queue, while this
    // loop walks a list nobody else can grow.
    notices.swap(m_rt->notices);
    for (auto& n : notices) {
        try {
            n();
        } catch (const std::exception& e) {
            LogError(std::string("Animator callback failed: ") + e.what());
        }
        // The runtime must not be touched once the animator is gone, so the list is then not
        // handed back.
        if (!self) return;
    }
    notices.clear();
    m_rt->spareNotices = std::move(notices);
}

void Animator::Step(float deltaTime) {
    EnsureBound();
    AnimatorRuntime& rt = *m_rt;
    // Cleared before the early return, so a step that does nothing reports no movement instead of
    // the last one.
    m_deltaPosition = Vector3(0);
    m_deltaRotation = Quat::Identity();
    m_velocity = Vector3(0);
    if (!rt.ctl || rt.stepping) return;
    float dt = std::max(0.0f, deltaTime * std::max(0.0f, speed));
    rt.rootPos = Vector3(0);
    rt.rootRot = Vector4(0);
    rt.rootWeight = 0;
    rt.stepping = true;
    for (size_t li = 0; li < rt.layers.size(); ++li) {
        StepLayer(li, dt);
    }
    rt.stepping = false;
    rt.poseDirty = true;

    Vector3 localPos = rt.rootWeight > 0 ? rt.rootPos : Vector3(0);
    // If the weights add up to less than 1, the identity fills the rest: at 0.6 it joins the sum
    // with 0.4, which weakens the turn in step with the position.
    Quaternion localRot = rt.rootWeight > 0 ? Normalize(rt.rootRot + Vector4(0, 0, 0, 1) * std::max(0.0f, 1 - rt.rootWeight))
                                            : Quat::Identity();
    Transform& tr = transform();
    // The displacement is turned by the transform's rotation, while the turn stays local and is
    // multiplied on the right when applied.
    m_deltaPosition = tr.rotation() * localPos;
    m_deltaRotation = localRot;
    // Divides by the unscaled deltaTime, so the animator's speed shows up in the velocity.
    m_velocity = deltaTime > 0 ? m_deltaPosition / deltaTime : Vector3(0);

    Ref<Animator> self(this);
    RunNotices();
    if (!self) return;

    // Clip-driven fields of components.
    if (rt.ctl) DriveProperties();

    // Root motion hand-off.
    bool handled = false;
    // Taken out of the runtime while the callbacks run: one may step this animator again.
    std::vector<Ref<Component>> handlers = std::move(rt.rootMotionHandlers);
    handlers.clear();
    for (const auto& comp : gameObject().components())
        if (comp.get() != this && comp.get() != &tr && comp->mayTakeRootMotion()) handlers.emplace_back(comp.get());
    for (auto& h : handlers) {
        Component* cp = h.Get();
        if (!cp || !cp->IsAlive() || !cp->isActiveAndEnabled()) continue;
        // The call stands before `|| handled` so that a later handler still runs after an earlier
        // one has returned true.
        world().Guard(cp, "OnAnimatorMove", [&] { handled = cp->OnAnimatorMove() || handled; });
        if (!self) return;
    }
    handlers.clear();
    m_rt->rootMotionHandlers = std::move(handlers);
    // The built-in movement applies only if no handler claimed it.
    if (!handled && applyRootMotion && rt.rootWeight > 0) {
        tr.SetPositionAndRotation(tr.position() + m_deltaPosition, tr.rotation() * m_deltaRotation);
    }
}

}  // namespace sky
