/*
 * Binds a controller asset to this animator's own runtime state and turns game calls into changes
 * of that state. Parameter setters write values at once, while Play and the cross-fades leave a
 * request on a layer; nothing in these methods advances time. Setters first make sure the
 * controller named in the asset field is the bound one, whereas the const getters read whatever is
 * bound already. Parameters can be addressed by name or by hashed id, and both routes end in the
 * same index and type check. Enabling and disabling the component adds it to and removes it from
 * the AnimationSystem.
 */
#include "platform/animation/Animator.h"

#include "platform/animation/AnimatorOverrideController.h"
#include "platform/animation/detail/AnimationSystem.h"
#include "platform/animation/detail/AnimatorRuntime.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <algorithm>
#include <cmath>

namespace sky {

using namespace detail;

// Animator ------------------------------------------------------------------------------------

Animator::Animator() : m_rt(std::make_unique<AnimatorRuntime>()) {
    if (World* w = World::Current()) EnsureAnimationAssets(*w);
}
Animator::~Animator() = default;

const RuntimeAnimatorController* Animator::runtimeAnimatorController() const { return m_rt->runtime.get(); }

// Logs once per key for the life of this animator, so a missing parameter used every frame gives
// one line. Since the key is usually the parameter's name, a later and different problem with that
// name stays silent too.
void Animator::Warn(std::string_view key, const std::string& message) const {
    if (m_rt->warned.count(key)) return;
    m_rt->warned.emplace(key);
    LogWarning("Animator on '" + gameObject().name() + "': " + message);
}

// The asset field can change without a call to SetRuntimeAnimatorController, for example when a
// scene fills it. Comparing pointers finds that out and costs little when nothing changed.
void Animator::EnsureBound() {
    if (controllerAsset.asset != m_rt->runtime) SetRuntimeAnimatorController(controllerAsset.asset);
}

// Binds a controller, or unbinds with null. If the underlying controller is the same, the running
// state is left alone; otherwise parameters and layers are rebuilt, carrying over what matches by
// name.
void Animator::SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller) {
    AnimatorRuntime& rt = *m_rt;
    // The field must follow a direct call, or the next EnsureBound would see a difference and bind
    // the field's former controller again.
    controllerAsset.asset = std::const_pointer_cast<RuntimeAnimatorController>(controller);
    controllerAsset.path = controller ? controller->path : std::string();
    const AnimatorController* old = rt.ctl;
    rt.runtime = std::move(controller);
    rt.poseDirty = true;
    // With the layers cleared, layerCount is 0 and layer queries return their empty defaults.
    if (!rt.runtime) {
        rt.ctl = nullptr;
        rt.paramIds.clear();
        rt.params.clear();
        rt.layers.clear();
        return;
    }
    const AnimatorController* ctl = &rt.runtime->controller();
    rt.ctl = ctl;
    rt.paramIds.clear();
    // Kept in the order of ctl->parameters, because lookup by id uses a position in this list as
    // the parameter's index.
    for (const auto& def : ctl->parameters) rt.paramIds.push_back(StringToHash(def.name));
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
            // A value survives only if name and type both match: a float "Speed" at 3.5 stays 3.5,
            // but starts from its default if the new controller declares it as an int. The whole
            // entry is copied, so damping velocity carries over too.
            if (j >= 0 && old->parameters[j].type == def.type) params[i] = rt.params[j];
        }
    }
    std::vector<LayerRuntime> layers(ctl->layers.size());
    for (size_t li = 0; li < layers.size(); ++li) {
        const auto& ldef = ctl->layers[li];
        LayerRuntime& l = layers[li];
        // The base layer has full weight whatever its definition says.
        l.weight = li == 0 ? 1.0f : ldef.defaultWeight;
        l.current.index = ldef.defaultState;
        l.behaviours.resize(ldef.states.size());
        for (size_t s = 0; s < ldef.states.size(); ++s)
            for (const auto& proto : ldef.states[s].behaviours) {
                // Each animator gets its own clones, so behaviours that keep state do not share it
                // between characters. A behaviour whose type cannot be found is left out.
                const StateBehaviourType* type = FindStateBehaviourType(proto->typeName());
                if (type) l.behaviours[s].push_back(std::shared_ptr<StateMachineBehaviour>(type->clone(*proto)));
            }
        if (old) {
            int oldLayer = old->FindLayer(ldef.name);
            if (oldLayer >= 0 && oldLayer < static_cast<int>(rt.layers.size())) {
                const LayerRuntime& ol = rt.layers[oldLayer];
                if (ol.current.index >= 0) {
                    // The state is matched by name because its index may differ in the new
                    // controller. Only the current state and the weight are carried over; a
                    // transition under way or a queued request is not.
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
    // Stored last because the loops above still read the previous values and layers from rt.
    rt.params = std::move(params);
    rt.layers = std::move(layers);
}

// The setters' route: binds first, so a value set right after assigning a controller reaches the
// new one. Getters are const and call FindParam directly.
int Animator::Param(std::string_view name, AnimatorControllerParameterType type) {
    EnsureBound();
    return FindParam(name, type);
}

// Returns an index valid for both ctl->parameters and rt.params, or -1 after a warning. Callers
// treat -1 as "do nothing" or return a zero value.
int Animator::FindParam(std::string_view name, AnimatorControllerParameterType type) const {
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
    // A trigger may be read as a bool, so GetBool can show whether it is set. The reverse is
    // refused: SetTrigger on a bool parameter warns and changes nothing.
    bool ok = actual == type || (type == PT::Bool && actual == PT::Trigger);
    if (!ok) {
        Warn(name, "parameter '" + std::string(name) + "' is a " + ParamTypeName(actual) + ", not a " + ParamTypeName(type));
        return -1;
    }
    return i;
}

void Animator::SetFloatAt(int i, float value) {
    if (i < 0) return;
    m_rt->params[i].f = value;
    // Clears the damping speed, so a later damped call starts from rest instead of continuing an
    // old movement.
    m_rt->params[i].velocity = 0;
}

// Moves the value one step towards the target, so it has to be called repeatedly to arrive.
// Velocity is kept in the parameter between calls.
void Animator::SetFloatAt(int i, float value, float dampTime, float deltaTime) {
    if (i < 0) return;
    ParamValue& p = m_rt->params[i];
    if (dampTime <= 0) {
        p.f = value;
        p.velocity = 0;
        return;
    }
    // With no time elapsed, both value and velocity stay as they are.
    if (deltaTime <= 0) return;
    p.f = Mathf::SmoothDamp(p.f, value, p.velocity, dampTime, deltaTime);
}

void Animator::SetBoolAt(int i, bool value, std::string_view key) {
    if (i < 0) return;
    // FindParam lets triggers through for bool requests, so writing to one has to be stopped here.
    if (m_rt->ctl->parameters[i].type == PT::Trigger) {
        Warn(key, "parameter '" + m_rt->ctl->parameters[i].name + "' is a trigger, not a bool");
        return;
    }
    m_rt->params[i].b = value;
}

void Animator::SetFloat(std::string_view name, float value) { SetFloatAt(Param(name, PT::Float), value); }
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloatAt(Param(name, PT::Float), value, dampTime, deltaTime);
}
float Animator::GetFloat(std::string_view name) const {
    int i = FindParam(name, PT::Float);
    return i < 0 ? 0.0f : m_rt->params[i].f;
}
void Animator::SetInteger(std::string_view name, int value) {
    int i = Param(name, PT::Int);
    if (i >= 0) m_rt->params[i].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    int i = FindParam(name, PT::Int);
    return i < 0 ? 0 : m_rt->params[i].i;
}
void Animator::SetBool(std::string_view name, bool value) { SetBoolAt(Param(name, PT::Bool), value, name); }
bool Animator::GetBool(std::string_view name) const {
    int i = FindParam(name, PT::Bool);
    return i < 0 ? false : m_rt->params[i].b;
}
void Animator::SetTrigger(std::string_view name) {
    int i = Param(name, PT::Trigger);
    // Triggers share the bool slot, which is why GetBool and DescribeParameters report them as
    // true or false.
    if (i >= 0) m_rt->params[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    int i = Param(name, PT::Trigger);
    if (i >= 0) m_rt->params[i].b = false;
}

int Animator::StringToHash(std::string_view name) {
    // FNV-1a: stable across runs and builds, so ids may be stored.
    uint32_t h = 2166136261u;
    for (char c : name) {
        // Without the cast, a platform with signed char would sign-extend bytes from 0x80 up and
        // produce other ids for non-ASCII names.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    // Ids can be negative: "a" hashes to 0xE40C292C, which is -468965076 as an int. No caller may
    // treat a negative id as an error.
    return static_cast<int>(h);
}

int Animator::Param(int id, AnimatorControllerParameterType type) {
    EnsureBound();
    return FindParam(id, type);
}

// Finds the id's position, then repeats the lookup by that parameter's name. If two names share a
// hash, the first one declared wins.
int Animator::FindParam(int id, AnimatorControllerParameterType type) const {
    const auto& ids = m_rt->paramIds;
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) {
        // The "#" prefix keeps warnings about ids apart from those filed under a plain parameter
        // name.
        const std::string key = "#" + std::to_string(id);
        Warn(key, m_rt->ctl ? "no parameter has the id " + std::to_string(id)
                            : "no controller to set parameter id " + std::to_string(id) + " on");
        return -1;
    }
    // The name check reports a wrong type exactly as a lookup by name does.
    return FindParam(m_rt->ctl->parameters[static_cast<size_t>(it - ids.begin())].name, type);
}

void Animator::SetFloat(int id, float value) { SetFloatAt(Param(id, PT::Float), value); }
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    SetFloatAt(Param(id, PT::Float), value, dampTime, deltaTime);
}
float Animator::GetFloat(int id) const {
    int i = FindParam(id, PT::Float);
    return i < 0 ? 0.0f : m_rt->params[i].f;
}
void Animator::SetInteger(int id, int value) {
    int i = Param(id, PT::Int);
    if (i >= 0) m_rt->params[i].i = value;
}
int Animator::GetInteger(int id) const {
    int i = FindParam(id, PT::Int);
    return i < 0 ? 0 : m_rt->params[i].i;
}
void Animator::SetBool(int id, bool value) {
    const int i = Param(id, PT::Bool);
    // The empty key is never used, as SetBoolAt returns at once for a negative index.
    SetBoolAt(i, value, i < 0 ? std::string_view() : std::string_view(m_rt->ctl->parameters[i].name));
}
bool Animator::GetBool(int id) const {
    int i = FindParam(id, PT::Bool);
    return i < 0 ? false : m_rt->params[i].b;
}
void Animator::SetTrigger(int id) {
    int i = Param(id, PT::Trigger);
    if (i >= 0) m_rt->params[i].b = true;
}
void Animator::ResetTrigger(int id) {
    int i = Param(id, PT::Trigger);
    if (i >= 0) m_rt->params[i].b = false;
}

bool Animator::HasParameter(std::string_view name) const {
    return m_rt->ctl && m_rt->ctl->FindParameter(name) >= 0;
}

// Layer -1 searches all layers in order and takes the first that has the state; any other value
// searches that layer alone. Returns the layer and sets stateIndex, or returns -1. Failures are
// logged on every call, not once as with Warn.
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
    // A layer holds one pending request, so a second Play or cross-fade made before the first is
    // taken up replaces it.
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
    // Negative durations become 0, and so does NaN, because std::max keeps its first argument when
    // the comparison is false.
    r.duration = std::max(0.0f, duration);
    r.fixed = fixed;
    // An infinite or NaN offset would give the target state a meaningless start time, so it falls
    // back to 0.
    r.offset = std::isfinite(offset) ? offset : 0.0f;
    // Duration and offset share one unit: seconds for CrossFadeInFixedTime, normalized time for
    // CrossFade.
    r.offsetFixed = fixed;
    m_rt->layers[li].pending = r;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(m_rt->layers.size())) return {};
    return MakeInfo(*m_rt, layer, m_rt->layers[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    // Outside a transition the result is a default info, so callers should ask IsInTransition
    // first.
    if (layer < 0 || layer >= static_cast<int>(m_rt->layers.size()) || !m_rt->layers[layer].inTransition) return {};
    return MakeInfo(*m_rt, layer, m_rt->layers[layer].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(m_rt->layers.size()) && m_rt->layers[layer].inTransition;
}

int Animator::layerCount() const {
    return static_cast<int>(m_rt->layers.size());
}

std::string Animator::GetLayerName(int layer) const {
    return m_rt->ctl && layer >= 0 && layer < static_cast<int>(m_rt->ctl->layers.size()) ? m_rt->ctl->layers[layer].name
                                                                                        : std::string();
}

int Animator::GetLayerIndex(std::string_view name) const {
    return m_rt->ctl ? m_rt->ctl->FindLayer(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < static_cast<int>(m_rt->layers.size()) ? m_rt->layers[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureBound();
    if (layer <= 0 || layer >= static_cast<int>(m_rt->layers.size())) return;  // the base layer stays at 1
    // Weights are limited to 0..1, so 1.5 is stored as 1.
    m_rt->layers[layer].weight = Mathf::Clamp01(weight);
    m_rt->poseDirty = true;
}

nlohmann::json Animator::DescribeParameters() const {
    nlohmann::json out = nlohmann::json::object();
    if (!m_rt->ctl) return out;
    for (size_t i = 0; i < m_rt->ctl->parameters.size(); ++i) {
        const auto& def = m_rt->ctl->parameters[i];
        // Definitions and values are parallel lists, so the same index serves both.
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
    // FindSystem may return null, in which case there is no list to leave.
    if (auto* s = world().FindSystem<AnimationSystem>()) s->Remove(this);
}

void Animator::OnDestroy() {
    // Repeats the removal so that the system keeps no pointer to a destroyed animator. Remove may
    // therefore be called for an animator that OnDisable has already taken out.
    if (auto* s = world().FindSystem<AnimationSystem>()) s->Remove(this);
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
    // Scene data writes straight into controllerAsset under this name, without binding; Awake or
    // the next setter does that through EnsureBound.
    t.Field("runtimeAnimatorController", &Animator::controllerAsset)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Op("SetTrigger", &Animator::OpSetTrigger)
        .Op("ResetTrigger", &Animator::OpResetTrigger)
        .Op("Play", &Animator::OpPlay);
}

}  // namespace sky
