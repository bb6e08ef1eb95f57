#pragma once
// Plays a RuntimeAnimatorController on its object: parameters, layers of state machines with
// transitions and cross-fades, root motion, animation events, state behaviours and the blended
// pose the renderer draws.
//
// Frame: the animation system steps every enabled animator once per frame, after routines
// (stage 6), by deltaTime x speed (or by the real frame time in UnscaledTime mode). A step
//   1. applies the Play/CrossFade requested since the last step,
//   2. advances each layer's states, starts and ends transitions (triggers that fire a
//      transition are consumed by it),
//   3. calls state behaviours and animation events (each event exactly once per pass over its
//      time, also when the step jumps over it),
//   4. writes clip-driven component fields,
//   5. computes deltaPosition/deltaRotation and hands them to OnAnimatorMove of the object's
//      other components; when none takes them and applyRootMotion is on, moves the transform.
// Calls made between steps (SetFloat, CrossFade...) take effect at the next step, so the state
// info read right after a CrossFade still names the old state.
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorStateInfo.h"
#include "platform/animation/Pose.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace sky {

enum class AnimatorUpdateMode { Normal, UnscaledTime };
template <> struct EnumNames<AnimatorUpdateMode> {
    static constexpr const char* names[] = {"Normal", "UnscaledTime"};
};

namespace detail {
struct AnimatorRuntime;
}

class Animator final : public Component {
public:
    Animator();
    ~Animator() override;

    // Fields (scene files) ---------------------------------------------------------------------
    // The controller or override controller played; scene field "runtimeAnimatorController".
    AssetRef<RuntimeAnimatorController> controllerAsset;
    // Whether root motion moves the transform when no component's OnAnimatorMove takes it.
    bool applyRootMotion = false;
    // Playback speed multiplier of every layer; negative values count as 0.
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // Controller -------------------------------------------------------------------------------
    const RuntimeAnimatorController* runtimeAnimatorController() const;
    // Plays another controller. With the same state machine (a controller and its overrides)
    // the playing states, their times, transitions and every parameter are kept; otherwise
    // parameters of the same name and type and each layer's state of the same name are kept,
    // the rest start from the new controller's defaults. Null stops playing.
    void SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller);

    // Parameters -------------------------------------------------------------------------------
    // An unknown name or a parameter of another type logs one warning per name and changes
    // nothing; getters then return 0/false.
    void SetFloat(std::string_view name, float value);
    // Moves the parameter toward `value` like a critically damped spring that gets there in
    // about dampTime seconds; call it every step with that step's deltaTime.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // A trigger stays set until a transition that tests it fires (which resets it) or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;
    // The same by id: hash a name once (StringToHash, e.g. into a static) and pass the id every
    // frame, which saves comparing names. An id no parameter has logs one warning per id.
    static int StringToHash(std::string_view name);
    void SetFloat(int id, float value);
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    float GetFloat(int id) const;
    void SetInteger(int id, int value);
    int GetInteger(int id) const;
    void SetBool(int id, bool value);
    bool GetBool(int id) const;
    void SetTrigger(int id);
    void ResetTrigger(int id);

    // States -----------------------------------------------------------------------------------
    // layer -1: the first layer that has the state. A missing state logs a warning and leaves
    // everything as it was.
    // Switches at once. normalizedTime -inf: keep the time when the state already plays, else 0.
    void Play(std::string_view state, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
    // Blends into the state over a fraction of the current state's length, starting it at
    // normalizedTimeOffset. A cross-fade to the playing state restarts it. Duration 0 switches
    // at the next step.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0);
    // The same with the duration and the offset in seconds.
    void CrossFadeInFixedTime(std::string_view state, float fixedDuration, int layer = -1, float fixedTimeOffset = 0);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The destination of the running transition (empty name when none).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    int layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Root motion of the last step ------------------------------------------------------------
    // World-space movement of the root over the last step, metres (computed whether or not
    // applyRootMotion is on).
    Vector3 deltaPosition() const { return m_deltaPosition; }
    // Rotation of the root over the last step (apply as rotation * deltaRotation).
    Quaternion deltaRotation() const { return m_deltaRotation; }
    // deltaPosition / the step's time; zero after a step of no time.
    Vector3 velocity() const { return m_velocity; }

    // The blended pose of the last step (evaluated when first asked after a step).
    const Pose& pose() const;

    // Advances by `deltaTime` seconds of the animator's clock (speed is applied here). The
    // animation system calls it; tests may call it directly.
    void Step(float deltaTime);

    // Parameter values for the console and debugging: name -> number or bool.
    nlohmann::json DescribeParameters() const;

    // Lifecycle.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Animator>& t);

private:
    friend struct detail::AnimatorRuntime;
    void EnsureBound();
    // Scene-event entry points (operations take one argument by value).
    void OpSetTrigger(std::string name) { SetTrigger(name); }
    void OpResetTrigger(std::string name) { ResetTrigger(name); }
    void OpPlay(std::string state) { Play(state); }
    void Warn(std::string_view key, const std::string& message) const;
    // The parameter's index after binding a controller assigned to the field directly, or -1
    // (warned once) when there is no such parameter of that type.
    int Param(std::string_view name, AnimatorControllerParameterType type);
    // The same lookup on the bound controller (getters never bind).
    int FindParam(std::string_view name, AnimatorControllerParameterType type) const;
    int Param(int id, AnimatorControllerParameterType type);
    int FindParam(int id, AnimatorControllerParameterType type) const;
    // Writes of a parameter by index (from one of the lookups above; -1 does nothing).
    void SetFloatAt(int i, float value);
    void SetFloatAt(int i, float value, float dampTime, float deltaTime);
    void SetBoolAt(int i, bool value, std::string_view key);
    int ResolveLayer(std::string_view state, int layer, int& stateIndex);
    // Queues a cross-fade whose duration and offset are in seconds (fixed) or in state lengths.
    void QueueCrossFade(std::string_view state, float duration, int layer, float offset, bool fixed);
    void StepLayer(size_t li, float dt);
    void RunNotices();
    void DriveProperties();
    Vector3 m_deltaPosition{0, 0, 0};
    Quaternion m_deltaRotation{1, 0, 0, 0};
    Vector3 m_velocity{0, 0, 0};
    std::unique_ptr<detail::AnimatorRuntime> m_rt;
};

}  // namespace sky
