/*
 * Turns an animator's parameters and playing state into the numbers a step needs: which clips play
 * and how strongly, how long a state lasts, and whether a transition may fire. Motions are
 * flattened recursively into weighted clips, and a state's length is the weighted mean over that
 * list. Testing conditions leaves the parameters alone; clearing triggers is a separate call for
 * the transition that is taken.
 */
#include "platform/animation/detail/AnimatorRuntime.h"

#include "platform/animation/AnimatorOverrideController.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace sky::detail {

// Recursive: weights and time scales multiply on the way down, so a clip at weight 0.5 inside a
// child at 0.5 is appended with 0.25. A clip takes precedence over a tree, and a motion with
// neither appends nothing.
void Flatten(const Motion& m, const AnimatorController& ctl, const RuntimeAnimatorController& rt,
             const std::vector<ParamValue>& params, float weight, float timeScale, std::vector<ClipWeight>& out) {
    if (weight <= 0) return;
    if (m.clip) {
        const AnimationClip* c = rt.Resolve(m.clip.get());
        out.push_back({c, weight, c->length / timeScale});
        return;
    }
    if (!m.tree) return;
    const BlendTree& t = *m.tree;
    const size_t n = t.children.size();
    // Trees are small: weights on the stack, on the heap only for very wide trees.
    constexpr size_t kInline = 16;
    float inlineWeights[kInline] = {};
    std::vector<float> heapWeights;
    if (n > kInline) heapWeights.assign(n, 0.0f);
    std::span<float> w(n > kInline ? heapWeights.data() : inlineWeights, n);
    // Relies on ascending thresholds. With thresholds 0, 1, 3 and p = 2, the pair (1, 3) matches
    // and its two children get 0.5 each; outside the range the nearest end child takes the full
    // weight.
    if (t.type == BlendTreeType::Simple1D) {
        float p = params[t.parameterX].f;
        if (n == 1 || p <= t.children.front().threshold) {
            w.front() = 1;
        } else if (p >= t.children.back().threshold) {
            w.back() = 1;
        } else {
            for (size_t i = 0; i + 1 < n; ++i) {
                float a = t.children[i].threshold, b = t.children[i + 1].threshold;
                if (p >= a && p <= b) {
                    // Two equal thresholds would divide by zero, so the first of the pair takes it
                    // all.
                    float u = b > a ? (p - a) / (b - a) : 0.0f;
                    w[i] = 1 - u;
                    w[i + 1] = u;
                    break;
                }
            }
        }
    } else {
        // Gradient band interpolation (freeform cartesian).
        Vector2 p(params[t.parameterX].f, params[t.parameterY].f);
        float total = 0;
        // A child's weight falls from 1 at its own position to 0 at each neighbour, and the
        // strictest neighbour decides. For children at (0,0) and (1,0) with p = (0.25,0) the
        // weights are 0.75 and 0.25.
        for (size_t i = 0; i < n; ++i) {
            Vector2 pi = t.children[i].position;
            float wi = 1;
            for (size_t j = 0; j < n && wi > 0; ++j) {
                if (j == i) continue;
                Vector2 pij = t.children[j].position - pi;
                float len2 = glm::dot(pij, pij);
                // Children at the same position have no direction between them to divide by.
                if (len2 < 1e-12f) continue;
                wi = std::min(wi, 1 - glm::dot(p - pi, pij) / len2);
            }
            w[i] = std::max(0.0f, wi);
            total += w[i];
        }
        // Raw weights need not add up to 1; if they are all zero, the first child plays.
        if (total > 0)
            for (auto& x : w) x /= total;
        else
            w[0] = 1;
    }
    for (size_t i = 0; i < n; ++i)
        Flatten(t.children[i].motion, ctl, rt, params, weight * w[i], timeScale * t.children[i].timeScale, out);
}

// The displacement is first expressed in the root's frame at t0, then turned by what `rot` has
// gathered so far. Consecutive calls therefore chain: after a pass that turns by 90 degrees, the
// next pass walks off in the new direction.
void Segment(const AnimationClip& c, float t0, float t1, Vector3& pos, Quaternion& rot) {
    Quaternion r0 = c.rootRotation.Sample(t0);
    Quaternion inv = glm::inverse(r0);
    pos += rot * (inv * (c.rootPosition.Sample(t1) - c.rootPosition.Sample(t0)));
    rot = rot * (inv * c.rootRotation.Sample(t1));
}

const char* ParamTypeName(PT t) {
    switch (t) {
        case PT::Float: return "float";
        case PT::Int: return "int";
        case PT::Bool: return "bool";
        case PT::Trigger: return "trigger";
    }
    return "?";
}

float Length(const std::vector<ClipWeight>& clips) {
    float total = 0, w = 0;
    for (const auto& c : clips) {
        total += c.length * c.weight;
        w += c.weight;
    }
    // Callers divide by this, so clips of zero total length also get the fallback.
    return w > 0 && total > 0 ? total / w : kEmptyStateLength;
}

float StateSpeed(const AnimatorRuntime& rt, const AnimatorState& s) {
    float v = s.speed;
    if (s.speedParameter >= 0) v *= rt.params[s.speedParameter].f;
    return v;
}

// Conditions are joined by AND, and an empty list passes. Triggers live in the same `b` as bools,
// so If tests both.
bool ConditionsMet(const AnimatorRuntime& rt, const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions) {
        const ParamValue& p = rt.params[c.parameter];
        PT type = rt.ctl->parameters[c.parameter].type;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p.b; break;
            case AnimatorConditionMode::IfNot: ok = !p.b; break;
            case AnimatorConditionMode::Greater: ok = type == PT::Int ? p.i > c.threshold : p.f > c.threshold; break;
            case AnimatorConditionMode::Less: ok = type == PT::Int ? p.i < c.threshold : p.f < c.threshold; break;
            // Equality compares the int value with the threshold rounded to the nearest whole
            // number: 2.6 matches 3.
            case AnimatorConditionMode::Equals: ok = p.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = p.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Kept apart from ConditionsMet so that a transition which is tested but not taken leaves its
// triggers set.
void ConsumeTriggers(AnimatorRuntime& rt, const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions)
        if (rt.ctl->parameters[c.parameter].type == PT::Trigger) rt.params[c.parameter].b = false;
}

double ExitCrossing(double prev, double next, float exitTime) {
    double c;
    if (exitTime >= 1.0f) {
        c = exitTime;
    } else {
        // An exit time below 1 recurs on every loop. For exitTime 0.75 and prev 1.5, k is 1 and
        // the candidate 1.75; from prev 0.2, k is 0 and it is 0.75. From 1 upwards there is a
        // single crossing.
        double k = std::max(0.0, std::floor(prev - exitTime) + 1.0);
        c = exitTime + k;
    }
    return c > prev && c <= next ? c : -1.0;
}

AnimatorStateInfo MakeInfo(const AnimatorRuntime& rt, size_t li, const PlayingState& ps) {
    AnimatorStateInfo info;
    // Without a controller, layer or state the caller gets a default info.
    if (!rt.ctl || li >= rt.ctl->layers.size() || ps.index < 0) return info;
    const auto& layer = rt.ctl->layers[li];
    const auto& st = layer.states[ps.index];
    info.name = st.name;
    info.layerName = layer.name;
    info.tag = st.tag;
    info.normalizedTime = static_cast<float>(ps.norm);
    info.speed = StateSpeed(rt, st);
    ClipList clips(rt, ps.index, layer);
    float len = Length(clips);
    // Playing time at the current speed: 2 seconds of clip at speed 0.5 last 4. Near speed 0 the
    // unscaled length stands in.
    info.length = std::fabs(info.speed) > 1e-6f ? len / std::fabs(info.speed) : len;
    for (const auto& c : clips) info.loop = info.loop || c.clip->loop;
    return info;
}

}  // namespace sky::detail
