#pragma once
// The playing state of one Animator (parameters, layers, the work of a step) and the helpers
// its step, pose and API share: blend-tree flattening, state lengths, transition conditions.
// Module internal.
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sky::detail {

// Steps of a tiny clip can span many loops; events and root motion look at no more than this.
inline constexpr int kMaxLoopsPerStep = 64;
// States without motion behave as one second long (exit times and normalised fades need a length).
inline constexpr float kEmptyStateLength = 1.0f;

struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
    float velocity = 0;  // damping state of SetFloat
};

struct PlayingState {
    int index = -1;
    double norm = 0;
    bool fresh = true;  // nothing played yet: an event at the start time still fires
};

struct ClipWeight {
    const AnimationClip* clip;
    float weight;
    float length;  // seconds of one pass at the child's time scale
};

struct Request {
    int state = -1;
    bool play = false;
    float normalizedTime = 0;  // Play: -inf keeps the time
    float duration = 0;
    bool fixed = true;
    float offset = 0;
    bool offsetFixed = true;
};

struct LayerRuntime {
    PlayingState current;
    PlayingState next;
    bool inTransition = false;
    float transElapsed = 0;
    float transDuration = 0;
    bool transFixed = true;
    float weight = 1;
    bool needsEnter = true;  // the state was set without entering it (binding a controller)
    std::optional<Request> pending;
    std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> behaviours;  // per state
};

struct PropertyBinding {
    Ref<Component> component;
    const FieldInfo* field = nullptr;
    bool warned = false;
};

struct AnimatorRuntime {
    std::shared_ptr<const RuntimeAnimatorController> runtime;
    const AnimatorController* ctl = nullptr;
    std::vector<ParamValue> params;
    std::vector<int> paramIds;  // Animator::StringToHash of each parameter's name
    std::vector<LayerRuntime> layers;
    std::set<std::string, std::less<>> warned;
    // Fields driven by clips, bound on first use; few per animator, so found by a linear walk.
    struct PropertyKey {
        std::string path, component, field;
        bool Names(const PropertyCurve& c) const { return field == c.field && component == c.component && path == c.path; }
    };
    std::vector<std::pair<PropertyKey, PropertyBinding>> properties;
    struct PropertyValue {
        const PropertyCurve* curve;  // names the field (path, component, field)
        float value, weight;
    };
    std::vector<PropertyValue> propertyValues;  // one step's blend, reused
    // Spare lists of one step: borrowed and handed back so a step allocates nothing.
    mutable std::vector<std::vector<ClipWeight>> clipPool;
    std::vector<Ref<Component>> rootMotionHandlers;
    std::vector<std::function<void()>> spareNotices;
    std::set<std::string, std::less<>> missingReceivers;
    mutable Pose pose;
    mutable bool poseDirty = true;
    // Work of one step, reset each step.
    Vector3 rootPos{0};
    Vector4 rootRot{0};  // weighted quaternion sum (x, y, z, w)
    float rootWeight = 0;
    std::vector<std::function<void()>> notices;
    bool stepping = false;
};

inline Quaternion Normalize(const Vector4& v) {
    float len = glm::length(v);
    if (len < 1e-8f) return Quat::Identity();
    return Quaternion(v.w / len, v.x / len, v.y / len, v.z / len);
}

inline void AddQuat(Vector4& acc, const Quaternion& q, float w) {
    // Same hemisphere as the identity so opposite signs of one rotation do not cancel.
    float s = q.w < 0 ? -w : w;
    acc += Vector4(q.x, q.y, q.z, q.w) * s;
}

inline void AddQuatTo(Vector4& acc, const Quaternion& q, float w, const Vector4& ref) {
    Vector4 v(q.x, q.y, q.z, q.w);
    if (glm::dot(v, ref) < 0) v = -v;
    acc += v * w;
}

using PT = AnimatorControllerParameterType;

const char* ParamTypeName(PT t);

// Appends the clips a motion plays with their weights for the parameters now.
void Flatten(const Motion& m, const AnimatorController& ctl, const RuntimeAnimatorController& rt,
             const std::vector<ParamValue>& params, float weight, float timeScale, std::vector<ClipWeight>& out);

// The clips a state plays now with their blend weights, in a list borrowed from the runtime's
// pool for as long as the ClipList lives (lists nest: a step may ask for several at once).
class ClipList {
public:
    ClipList(const AnimatorRuntime& rt, int stateIndex, const AnimatorControllerLayer& layer) : m_rt(rt) {
        if (!rt.clipPool.empty()) {
            m_list = std::move(rt.clipPool.back());
            rt.clipPool.pop_back();
            m_list.clear();
        }
        if (stateIndex >= 0) Flatten(layer.states[stateIndex].motion, *rt.ctl, *rt.runtime, rt.params, 1.0f, 1.0f, m_list);
    }
    ~ClipList() { m_rt.clipPool.push_back(std::move(m_list)); }
    ClipList(const ClipList&) = delete;
    ClipList& operator=(const ClipList&) = delete;
    operator const std::vector<ClipWeight>&() const { return m_list; }
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    const AnimatorRuntime& m_rt;
    std::vector<ClipWeight> m_list;
};

// Weighted mean length of the clips, seconds (kEmptyStateLength without clips).
float Length(const std::vector<ClipWeight>& clips);
float StateSpeed(const AnimatorRuntime& rt, const AnimatorState& s);
bool ConditionsMet(const AnimatorRuntime& rt, const AnimatorStateTransition& t);
void ConsumeTriggers(AnimatorRuntime& rt, const AnimatorStateTransition& t);
// First normalised time of the exit time in (prev, next], or a negative value when none.
double ExitCrossing(double prev, double next, float exitTime);
// Root displacement and turn between two times of one pass (clip seconds, t0 <= t1).
void Segment(const AnimationClip& c, float t0, float t1, Vector3& pos, Quaternion& rot);
AnimatorStateInfo MakeInfo(const AnimatorRuntime& rt, size_t li, const PlayingState& ps);

}  // namespace sky::detail
