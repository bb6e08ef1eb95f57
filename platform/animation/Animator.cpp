#include "platform/animation/Animator.h"

#include "platform/animation/AnimatorOverrideController.h"
#include "platform/animation/detail/AnimationSystem.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <algorithm>
#include <span>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace sky {

namespace detail {

namespace {
// Steps of a tiny clip can span many loops; events and root motion look at no more than this.
constexpr int kMaxLoopsPerStep = 64;
// States without motion behave as one second long (exit times and normalised fades need a length).
constexpr float kEmptyStateLength = 1.0f;
}  // namespace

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

namespace {

Quaternion Normalize(const Vector4& v) {
    float len = glm::length(v);
    if (len < 1e-8f) return Quat::Identity();
    return Quaternion(v.w / len, v.x / len, v.y / len, v.z / len);
}

void AddQuat(Vector4& acc, const Quaternion& q, float w) {
    // Same hemisphere as the identity so opposite signs of one rotation do not cancel.
    float s = q.w < 0 ? -w : w;
    acc += Vector4(q.x, q.y, q.z, q.w) * s;
}

void AddQuatTo(Vector4& acc, const Quaternion& q, float w, const Vector4& ref) {
    Vector4 v(q.x, q.y, q.z, q.w);
    if (glm::dot(v, ref) < 0) v = -v;
    acc += v * w;
}

}  // namespace

}  // namespace detail

using namespace detail;

namespace {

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
        for (size_t i = 0; i < n; ++i) {
            Vector2 pi = t.children[i].position;
            float wi = 1;
            for (size_t j = 0; j < n && wi > 0; ++j) {
                if (j == i) continue;
                Vector2 pij = t.children[j].position - pi;
                float len2 = glm::dot(pij, pij);
                if (len2 < 1e-12f) continue;
                wi = std::min(wi, 1 - glm::dot(p - pi, pij) / len2);
            }
            w[i] = std::max(0.0f, wi);
            total += w[i];
        }
        if (total > 0)
            for (auto& x : w) x /= total;
        else
            w[0] = 1;
    }
    for (size_t i = 0; i < n; ++i)
        Flatten(t.children[i].motion, ctl, rt, params, weight * w[i], timeScale * t.children[i].timeScale, out);
}

// Root displacement and turn between two times of one pass (clip seconds, t0 <= t1).
void Segment(const AnimationClip& c, float t0, float t1, Vector3& pos, Quaternion& rot) {
    Quaternion r0 = c.rootRotation.Sample(t0);
    Quaternion inv = glm::inverse(r0);
    pos += rot * (inv * (c.rootPosition.Sample(t1) - c.rootPosition.Sample(t0)));
    rot = rot * (inv * c.rootRotation.Sample(t1));
}

}  // namespace

// Animator ------------------------------------------------------------------------------------

Animator::Animator() : m_rt(std::make_unique<AnimatorRuntime>()) {
    if (World* w = World::Current()) EnsureAnimationAssets(*w);
}
Animator::~Animator() = default;

namespace {

using PT = AnimatorControllerParameterType;

const char* ParamTypeName(PT t) {
    switch (t) {
        case PT::Float: return "float";
        case PT::Int: return "int";
        case PT::Bool: return "bool";
        case PT::Trigger: return "trigger";
    }
    return "?";
}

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

float Length(const std::vector<ClipWeight>& clips) {
    float total = 0, w = 0;
    for (const auto& c : clips) {
        total += c.length * c.weight;
        w += c.weight;
    }
    return w > 0 && total > 0 ? total / w : kEmptyStateLength;
}

float StateSpeed(const AnimatorRuntime& rt, const AnimatorState& s) {
    float v = s.speed;
    if (s.speedParameter >= 0) v *= rt.params[s.speedParameter].f;
    return v;
}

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
            case AnimatorConditionMode::Equals: ok = p.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = p.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

void ConsumeTriggers(AnimatorRuntime& rt, const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions)
        if (rt.ctl->parameters[c.parameter].type == PT::Trigger) rt.params[c.parameter].b = false;
}

// First normalised time of the exit time in (prev, next], or a negative value when none.
double ExitCrossing(double prev, double next, float exitTime) {
    double c;
    if (exitTime >= 1.0f) {
        c = exitTime;
    } else {
        double k = std::max(0.0, std::floor(prev - exitTime) + 1.0);
        c = exitTime + k;
    }
    return c > prev && c <= next ? c : -1.0;
}

}  // namespace

const RuntimeAnimatorController* Animator::runtimeAnimatorController() const { return m_rt->runtime.get(); }

void Animator::Warn(std::string_view key, const std::string& message) {
    if (m_rt->warned.count(key)) return;
    m_rt->warned.emplace(key);
    LogWarning("Animator on '" + gameObject().name() + "': " + message);
}

void Animator::EnsureBound() {
    if (controllerAsset.asset != m_rt->runtime) SetRuntimeAnimatorController(controllerAsset.asset);
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller) {
    AnimatorRuntime& rt = *m_rt;
    controllerAsset.asset = std::const_pointer_cast<RuntimeAnimatorController>(controller);
    controllerAsset.path = controller ? controller->path : std::string();
    const AnimatorController* old = rt.ctl;
    rt.runtime = std::move(controller);
    rt.poseDirty = true;
    if (!rt.runtime) {
        rt.ctl = nullptr;
        rt.params.clear();
        rt.layers.clear();
        return;
    }
    const AnimatorController* ctl = &rt.runtime->controller();
    rt.ctl = ctl;
    bool same = old == ctl || (old && !old->path.empty() && old->path == ctl->path &&
                               old->parameters.size() == ctl->parameters.size() && old->layers.size() == ctl->layers.size());
    if (same && old) return;  // overrides swap clips only: states, times and parameters stay

    std::vector<ParamValue> params(ctl->parameters.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const auto& def = ctl->parameters[i];
        params[i].f = def.defaultFloat;
        params[i].i = def.defaultInt;
        params[i].b = def.defaultBool;
        if (old) {
            int j = old->FindParameter(def.name);
            if (j >= 0 && old->parameters[j].type == def.type) params[i] = rt.params[j];
        }
    }
    std::vector<LayerRuntime> layers(ctl->layers.size());
    for (size_t li = 0; li < layers.size(); ++li) {
        const auto& ldef = ctl->layers[li];
        LayerRuntime& l = layers[li];
        l.weight = li == 0 ? 1.0f : ldef.defaultWeight;
        l.current.index = ldef.defaultState;
        l.behaviours.resize(ldef.states.size());
        for (size_t s = 0; s < ldef.states.size(); ++s)
            for (const auto& proto : ldef.states[s].behaviours) {
                const StateBehaviourType* type = FindStateBehaviourType(proto->typeName());
                if (type) l.behaviours[s].push_back(std::shared_ptr<StateMachineBehaviour>(type->clone(*proto)));
            }
        if (old) {
            int oldLayer = old->FindLayer(ldef.name);
            if (oldLayer >= 0 && oldLayer < static_cast<int>(rt.layers.size())) {
                const LayerRuntime& ol = rt.layers[oldLayer];
                if (ol.current.index >= 0) {
                    int s = ldef.FindState(old->layers[oldLayer].states[ol.current.index].name);
                    if (s >= 0) {
                        l.current = ol.current;
                        l.current.index = s;
                        l.weight = ol.weight;
                        l.needsEnter = false;
                    }
                }
            }
        }
    }
    rt.params = std::move(params);
    rt.layers = std::move(layers);
}

int Animator::Param(std::string_view name, AnimatorControllerParameterType type) {
    EnsureBound();
    if (!m_rt->ctl) {
        Warn(name, "no controller to set parameter '" + std::string(name) + "' on");
        return -1;
    }
    int i = m_rt->ctl->FindParameter(name);
    if (i < 0) {
        Warn(name, "parameter '" + std::string(name) + "' does not exist");
        return -1;
    }
    PT actual = m_rt->ctl->parameters[i].type;
    bool ok = actual == type || (type == PT::Bool && actual == PT::Trigger);
    if (!ok) {
        Warn(name, "parameter '" + std::string(name) + "' is a " + ParamTypeName(actual) + ", not a " + ParamTypeName(type));
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    int i = Param(name, PT::Float);
    if (i < 0) return;
    m_rt->params[i].f = value;
    m_rt->params[i].velocity = 0;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    int i = Param(name, PT::Float);
    if (i < 0) return;
    ParamValue& p = m_rt->params[i];
    if (dampTime <= 0) {
        p.f = value;
        p.velocity = 0;
        return;
    }
    if (deltaTime <= 0) return;
    p.f = Mathf::SmoothDamp(p.f, value, p.velocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) const {
    int i = const_cast<Animator*>(this)->Param(name, PT::Float);
    return i < 0 ? 0.0f : m_rt->params[i].f;
}

void Animator::SetInteger(std::string_view name, int value) {
    int i = Param(name, PT::Int);
    if (i >= 0) m_rt->params[i].i = value;
}

int Animator::GetInteger(std::string_view name) const {
    int i = const_cast<Animator*>(this)->Param(name, PT::Int);
    return i < 0 ? 0 : m_rt->params[i].i;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = Param(name, PT::Bool);
    if (i < 0) return;
    if (m_rt->ctl->parameters[i].type == PT::Trigger) {
        Warn(name, "parameter '" + std::string(name) + "' is a trigger, not a bool");
        return;
    }
    m_rt->params[i].b = value;
}

bool Animator::GetBool(std::string_view name) const {
    int i = const_cast<Animator*>(this)->Param(name, PT::Bool);
    return i < 0 ? false : m_rt->params[i].b;
}

void Animator::SetTrigger(std::string_view name) {
    int i = Param(name, PT::Trigger);
    if (i >= 0) m_rt->params[i].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    int i = Param(name, PT::Trigger);
    if (i >= 0) m_rt->params[i].b = false;
}

bool Animator::HasParameter(std::string_view name) const {
    const_cast<Animator*>(this)->EnsureBound();
    return m_rt->ctl && m_rt->ctl->FindParameter(name) >= 0;
}

int Animator::ResolveLayer(std::string_view state, int layer, int& stateIndex) {
    EnsureBound();
    stateIndex = -1;
    if (!m_rt->ctl) {
        LogWarning("Animator on '" + gameObject().name() + "': no controller to play state '" + std::string(state) + "'");
        return -1;
    }
    const auto& layers = m_rt->ctl->layers;
    if (layer >= static_cast<int>(layers.size()) || layer < -1) {
        LogWarning("Animator on '" + gameObject().name() + "': no layer " + std::to_string(layer));
        return -1;
    }
    for (int li = layer < 0 ? 0 : layer; li < static_cast<int>(layers.size()); ++li) {
        stateIndex = layers[li].FindState(state);
        if (stateIndex >= 0) return li;
        if (layer >= 0) break;
    }
    LogWarning("Animator on '" + gameObject().name() + "': state '" + std::string(state) + "' does not exist" +
               (layer >= 0 ? " in layer '" + layers[layer].name + "'" : std::string()));
    return -1;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int s = -1;
    int li = ResolveLayer(state, layer, s);
    if (li < 0) return;
    Request r;
    r.state = s;
    r.play = true;
    r.normalizedTime = normalizedTime;
    m_rt->layers[li].pending = r;
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTimeOffset) {
    QueueCrossFade(state, normalizedDuration, layer, normalizedTimeOffset, /*fixed=*/false);
}

void Animator::CrossFadeInFixedTime(std::string_view state, float fixedDuration, int layer, float fixedTimeOffset) {
    QueueCrossFade(state, fixedDuration, layer, fixedTimeOffset, /*fixed=*/true);
}

void Animator::QueueCrossFade(std::string_view state, float duration, int layer, float offset, bool fixed) {
    int s = -1;
    int li = ResolveLayer(state, layer, s);
    if (li < 0) return;
    Request r;
    r.state = s;
    r.duration = std::max(0.0f, duration);
    r.fixed = fixed;
    r.offset = std::isfinite(offset) ? offset : 0.0f;
    r.offsetFixed = fixed;
    m_rt->layers[li].pending = r;
}

namespace {

AnimatorStateInfo MakeInfo(const AnimatorRuntime& rt, size_t li, const PlayingState& ps) {
    AnimatorStateInfo info;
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
    info.length = std::fabs(info.speed) > 1e-6f ? len / std::fabs(info.speed) : len;
    for (const auto& c : clips) info.loop = info.loop || c.clip->loop;
    return info;
}

}  // namespace

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= static_cast<int>(m_rt->layers.size())) return {};
    return MakeInfo(*m_rt, layer, m_rt->layers[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= static_cast<int>(m_rt->layers.size()) || !m_rt->layers[layer].inTransition) return {};
    return MakeInfo(*m_rt, layer, m_rt->layers[layer].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(m_rt->layers.size()) && m_rt->layers[layer].inTransition;
}

int Animator::layerCount() const {
    const_cast<Animator*>(this)->EnsureBound();
    return static_cast<int>(m_rt->layers.size());
}

std::string Animator::GetLayerName(int layer) const {
    return m_rt->ctl && layer >= 0 && layer < static_cast<int>(m_rt->ctl->layers.size()) ? m_rt->ctl->layers[layer].name
                                                                                        : std::string();
}

int Animator::GetLayerIndex(std::string_view name) const {
    const_cast<Animator*>(this)->EnsureBound();
    return m_rt->ctl ? m_rt->ctl->FindLayer(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < static_cast<int>(m_rt->layers.size()) ? m_rt->layers[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureBound();
    if (layer <= 0 || layer >= static_cast<int>(m_rt->layers.size())) return;  // the base layer stays at 1
    m_rt->layers[layer].weight = Mathf::Clamp01(weight);
    m_rt->poseDirty = true;
}

// Stepping ------------------------------------------------------------------------------------

namespace {

struct StepContext {
    Animator& animator;
    AnimatorRuntime& rt;
    size_t layerIndex;
    const AnimatorControllerLayer& layer;
};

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

void QueueEvents(StepContext& c, const AnimationClip& clip, double a, double b, bool fresh) {
    if (clip.events.empty() || b < a) return;
    const double len = clip.length;
    Animator* anim = &c.animator;
    AnimatorRuntime* rtp = &c.rt;
    auto fire = [&](const AnimationEvent& e) {
        std::string fn = e.function;
        OpArg arg = e.argument;
        c.rt.notices.push_back([anim, rtp, fn, arg] {
            bool received = false;
            std::vector<Ref<Component>> targets;
            for (const auto& comp : anim->gameObject().components()) targets.emplace_back(comp.get());
            for (auto& ref : targets) {
                Component* t = ref.Get();
                if (!t || !t->IsAlive() || !t->Type() || !t->Type()->FindOperation(fn)) continue;
                received = true;
                CallOperation(*t, "", fn, arg);
            }
            if (!received) {
                auto& missing = rtp->missingReceivers;
                if (!missing.count(fn)) {
                    missing.insert(fn);
                    LogWarning("Animator on '" + anim->gameObject().name() + "': animation event '" + fn +
                               "' has no receiver on the object");
                }
            }
        });
    };
    auto passes = [&](double t) { return (t > a || (fresh && t == a)) && t <= b; };
    if (!clip.loop) {
        a = std::min(a, len);
        b = std::min(b, len);
        for (const auto& e : clip.events)
            if (passes(e.time)) fire(e);
        return;
    }
    double k0 = std::floor(a / len), k1 = std::floor(b / len);
    k1 = std::min(k1, k0 + kMaxLoopsPerStep);
    for (double k = k0; k <= k1; ++k)
        for (const auto& e : clip.events)
            if (passes(k * len + e.time)) fire(e);
}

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
    float effective = std::max(0.0f, dt * StateSpeed(c.rt, st));
    double prev = ps.norm;
    ps.norm += effective / len;
    for (const auto& cw : clips) {
        double a = prev * cw.clip->length, b = ps.norm * cw.clip->length;
        QueueEvents(c, *cw.clip, a, b, ps.fresh);
        AddRootMotion(c, *cw.clip, a, b, weight * cw.weight);
    }
    ps.fresh = false;
    int layer = static_cast<int>(c.layerIndex);
    Animator* a = &c.animator;
    if (!c.rt.layers[c.layerIndex].behaviours[ps.index].empty()) {
        AnimatorStateInfo info = MakeInfo(c.rt, c.layerIndex, ps);
        for (const auto& b : c.rt.layers[c.layerIndex].behaviours[ps.index])
            c.rt.notices.push_back([a, b, info, layer] { b->OnStateUpdate(*a, info, layer); });
    }
    return prev;
}

float StateLengthSeconds(StepContext& c, int index) { return Length(ClipList(c.rt, index, c.layer)); }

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
        l.transElapsed += fixed ? leftover : leftover / StateLengthSeconds(c, l.current.index);
    }
}

void ApplyRequest(StepContext& c, LayerRuntime& l, const Request& r) {
    if (r.play) {
        if (l.inTransition) {
            QueueExit(c, l.next);
            l.next = {};
            l.inTransition = false;
        }
        if (!std::isfinite(r.normalizedTime) && l.current.index == r.state) return;
        QueueExit(c, l.current);
        l.current.index = r.state;
        l.current.norm = std::isfinite(r.normalizedTime) ? r.normalizedTime : 0.0f;
        l.current.fresh = true;
        QueueEnter(c, l.current);
        return;
    }
    if (l.inTransition) FinishTransition(c, l);
    float offset = r.offset;
    if (r.offsetFixed) offset = offset / StateLengthSeconds(c, r.state);
    StartTransition(c, l, r.state, r.duration, r.fixed, offset, 0);
}

}  // namespace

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
        float step = l.transFixed ? dt : dt * std::max(0.0f, StateSpeed(rt, c.layer.states[l.current.index])) / srcLen;
        float elapsed = l.transElapsed + step;
        float w = l.transDuration > 0 ? Mathf::Clamp01(elapsed / l.transDuration) : 1.0f;
        float rootScale = li == 0 ? 1.0f : 0.0f;  // root motion comes from the base layer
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
    notices.swap(m_rt->notices);
    for (auto& n : notices) {
        try {
            n();
        } catch (const std::exception& e) {
            LogError(std::string("Animator callback failed: ") + e.what());
        }
        if (!self) return;
    }
    notices.clear();
    m_rt->spareNotices = std::move(notices);
}

namespace {
bool SameProperty(const PropertyCurve& a, const PropertyCurve& b) {
    return a.field == b.field && a.component == b.component && a.path == b.path;
}
}  // namespace

void Animator::DriveProperties() {
    AnimatorRuntime& rt = *m_rt;
    auto& values = rt.propertyValues;
    values.clear();
    for (size_t li = 0; li < rt.layers.size(); ++li) {
        const auto& l = rt.layers[li];
        if (l.current.index < 0) continue;
        float lw = li == 0 ? 1.0f : l.weight;
        float tw = l.inTransition && l.transDuration > 0 ? Mathf::Clamp01(l.transElapsed / l.transDuration) : 0.0f;
        auto add = [&](const PlayingState& ps, float w) {
            if (w <= 0 || ps.index < 0) return;
            for (const auto& cw : ClipList(rt, ps.index, rt.ctl->layers[li])) {
                if (cw.clip->properties.empty()) continue;
                float t = cw.clip->loop ? static_cast<float>(std::fmod(ps.norm, 1.0)) * cw.clip->length
                                        : static_cast<float>(std::min(ps.norm, 1.0)) * cw.clip->length;
                for (const auto& p : cw.clip->properties) {
                    auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return SameProperty(*v.curve, p); });
                    if (it == values.end()) it = values.insert(values.end(), {&p, 0.0f, 0.0f});
                    it->value += p.curve.Sample(t) * w * cw.weight;
                    it->weight += w * cw.weight;
                }
            }
        };
        add(l.current, lw * (1 - tw));
        if (l.inTransition) add(l.next, lw * tw);
    }
    // Applied in a stable order whatever order the clips name them in.
    std::sort(values.begin(), values.end(), [](const auto& x, const auto& y) {
        return std::tie(x.curve->path, x.curve->component, x.curve->field) < std::tie(y.curve->path, y.curve->component, y.curve->field);
    });
    for (const auto& acc : values) {
        if (acc.weight <= 0) continue;
        const PropertyCurve& key = *acc.curve;
        auto bound = std::find_if(rt.properties.begin(), rt.properties.end(), [&](const auto& b) { return b.first.Names(key); });
        if (bound == rt.properties.end())
            bound = rt.properties.insert(rt.properties.end(), {AnimatorRuntime::PropertyKey{key.path, key.component, key.field}, PropertyBinding{}});
        PropertyBinding& binding = bound->second;
        if (!binding.component) {
            const std::string &path = key.path, &comp = key.component, &field = key.field;
            Transform* target = path.empty() ? &transform() : transform().Find(path);
            Component* cp = target ? target->gameObject().GetComponent(comp) : nullptr;
            const FieldInfo* fi = cp && cp->Type() ? cp->Type()->FindField(field) : nullptr;
            if (!fi || (fi->typeName != "float" && fi->typeName != "double" && fi->typeName != "int" && fi->typeName != "bool")) {
                if (!binding.warned)
                    LogWarning("Animator on '" + gameObject().name() + "': no numeric field '" + field + "' of " + comp +
                               (path.empty() ? "" : " on '" + path + "'") + " for a clip to drive");
                binding.warned = true;
                continue;
            }
            binding.component.Reset(cp);
            binding.field = fi;
        }
        Component* cp = binding.component.Get();
        if (!cp) continue;
        float v = acc.value / acc.weight;
        void* addr = binding.field->address(*cp);
        const std::string& tn = binding.field->typeName;
        if (tn == "float") *static_cast<float*>(addr) = v;
        else if (tn == "double") *static_cast<double*>(addr) = v;
        else if (tn == "int") *static_cast<int*>(addr) = static_cast<int>(std::lround(v));
        else *static_cast<bool*>(addr) = v > 0.5f;
    }
}

void Animator::Step(float deltaTime) {
    EnsureBound();
    AnimatorRuntime& rt = *m_rt;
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
    Quaternion localRot = rt.rootWeight > 0 ? Normalize(rt.rootRot + Vector4(0, 0, 0, 1) * std::max(0.0f, 1 - rt.rootWeight))
                                            : Quat::Identity();
    Transform& tr = transform();
    m_deltaPosition = tr.rotation() * localPos;
    m_deltaRotation = localRot;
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
        if (comp.get() != this && comp.get() != &tr) handlers.emplace_back(comp.get());
    for (auto& h : handlers) {
        Component* cp = h.Get();
        if (!cp || !cp->IsAlive() || !cp->isActiveAndEnabled()) continue;
        world().Guard(cp, "OnAnimatorMove", [&] { handled = cp->OnAnimatorMove() || handled; });
        if (!self) return;
    }
    handlers.clear();
    m_rt->rootMotionHandlers = std::move(handlers);
    if (!handled && applyRootMotion && rt.rootWeight > 0) {
        tr.SetPositionAndRotation(tr.position() + m_deltaPosition, tr.rotation() * m_deltaRotation);
    }
}

const Pose& Animator::pose() const {
    AnimatorRuntime& rt = *m_rt;
    if (!rt.poseDirty) return rt.pose;
    rt.poseDirty = false;
    Pose out;
    if (!rt.ctl) {
        rt.pose = out;
        return rt.pose;
    }
    for (size_t li = 0; li < rt.layers.size(); ++li) {
        const auto& l = rt.layers[li];
        if (l.current.index < 0) continue;
        float lw = li == 0 ? 1.0f : l.weight;
        if (lw <= 0) continue;
        float tw = l.inTransition && l.transDuration > 0 ? Mathf::Clamp01(l.transElapsed / l.transDuration) : 0.0f;
        std::array<Vector4, kBoneCount> acc{};
        std::array<bool, kBoneCount> animated{};
        Vector3 offset(0);
        float offsetWeight = 0;
        bool hasOffset = false;
        auto add = [&](const PlayingState& ps, float w) {
            if (w <= 0 || ps.index < 0) return;
            for (const auto& cw : ClipList(rt, ps.index, rt.ctl->layers[li])) {
                const AnimationClip& clip = *cw.clip;
                float t = clip.loop ? static_cast<float>(std::fmod(ps.norm, 1.0)) * clip.length
                                    : static_cast<float>(std::min(ps.norm, 1.0)) * clip.length;
                float ww = w * cw.weight;
                for (size_t b = 0; b < kBoneCount; ++b) {
                    if (!clip.bones[b].empty()) animated[b] = true;
                    Quaternion q = clip.bones[b].Sample(t);
                    Vector4 ref = acc[b] == Vector4(0) ? Vector4(0, 0, 0, 1) : acc[b];
                    AddQuatTo(acc[b], q, ww, ref);
                }
                if (!clip.rootOffset.empty()) hasOffset = true;
                offset += clip.rootOffset.Sample(t) * ww;
                offsetWeight += ww;
            }
        };
        add(l.current, 1 - tw);
        if (l.inTransition) add(l.next, tw);
        for (size_t b = 0; b < kBoneCount; ++b) {
            if (acc[b] == Vector4(0)) continue;
            if (li > 0 && !animated[b]) continue;
            Quaternion q = Normalize(acc[b]);
            out.rotations[b] = li == 0 ? q : glm::slerp(out.rotations[b], q, lw);
        }
        if (offsetWeight > 0 && (li == 0 || hasOffset)) {
            Vector3 o = offset / offsetWeight;
            out.rootOffset = li == 0 ? o : out.rootOffset + (o - out.rootOffset) * lw;
        }
    }
    rt.pose = out;
    return rt.pose;
}

nlohmann::json Animator::DescribeParameters() const {
    const_cast<Animator*>(this)->EnsureBound();
    nlohmann::json out = nlohmann::json::object();
    if (!m_rt->ctl) return out;
    for (size_t i = 0; i < m_rt->ctl->parameters.size(); ++i) {
        const auto& def = m_rt->ctl->parameters[i];
        const auto& v = m_rt->params[i];
        switch (def.type) {
            case PT::Float: out[def.name] = v.f; break;
            case PT::Int: out[def.name] = v.i; break;
            case PT::Bool:
            case PT::Trigger: out[def.name] = v.b; break;
        }
    }
    return out;
}

void Animator::Awake() { EnsureBound(); }

void Animator::OnEnable() { world().System<AnimationSystem>().Add(this); }

void Animator::OnDisable() {
    if (auto* s = world().FindSystem<AnimationSystem>()) s->Remove(this);
}

void Animator::OnDestroy() {
    if (auto* s = world().FindSystem<AnimationSystem>()) s->Remove(this);
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("runtimeAnimatorController", &Animator::controllerAsset)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Op("SetTrigger", &Animator::OpSetTrigger)
        .Op("ResetTrigger", &Animator::OpResetTrigger)
        .Op("Play", &Animator::OpPlay);
}

// System --------------------------------------------------------------------------------------

namespace detail {

AnimationSystem::AnimationSystem(World& world) : m_world(world) { EnsureAnimationAssets(world); }

void AnimationSystem::Add(Animator* a) {
    if (std::find(m_animators.begin(), m_animators.end(), a) == m_animators.end()) m_animators.push_back(a);
}

void AnimationSystem::Remove(Animator* a) { m_animators.erase(std::remove(m_animators.begin(), m_animators.end(), a), m_animators.end()); }

void AnimationSystem::OnComponentDestroyed(Component& c) {
    if (auto* a = dynamic_cast<Animator*>(&c)) Remove(a);
}

void AnimationSystem::AnimationStep(float deltaTime) {
    m_snapshot.assign(m_animators.begin(), m_animators.end());
    for (auto& ref : m_snapshot) {
        Animator* a = ref.Get();
        if (!a || !a->IsAlive() || !a->isActiveAndEnabled()) continue;
        float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? m_world.time.unscaledDeltaTime : deltaTime;
        m_world.Guard(a, "Animator", [&] { a->Step(dt); });
    }
    m_snapshot.clear();
}

}  // namespace detail

}  // namespace sky
