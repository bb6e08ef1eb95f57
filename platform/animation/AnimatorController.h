#pragma once
// Animator controllers: the state machines an Animator plays, read from JSON files in
// content/ (format: docs/animation.md).
//
// A controller has parameters (float, int, bool, trigger) and layers. Each layer has states
// (name, tag, speed, a motion: a clip or a 1D/2D blend tree), transitions between them (with
// conditions on parameters, an optional exit time and a duration) and transitions from any
// state. An override controller (AnimatorOverrideController.h) plays a controller's state
// machine with some clips replaced. Both are RuntimeAnimatorControllers, the type an Animator
// plays; loaded assets are immutable and shared.
#include "platform/animation/AnimationClip.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Math.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class AnimatorController;
class World;

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into AnimatorController::parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateTransition {
    int destination = -1;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    // Fires when the source's normalised time reaches exitTime (each loop when below 1).
    bool hasExitTime = false;
    float exitTime = 1;
    // Seconds when fixedDuration, else a fraction of the source state's length.
    float duration = 0.25f;
    bool fixedDuration = true;
    // Normalised start time of the destination.
    float offset = 0;
    // Any-state transitions only: whether it may fire while its destination already plays.
    bool canTransitionToSelf = false;
};

struct BlendTree;

// A clip or a blend tree.
struct Motion {
    std::shared_ptr<const AnimationClip> clip;
    std::shared_ptr<const BlendTree> tree;
};

enum class BlendTreeType { Simple1D, FreeformCartesian2D };

struct BlendTreeChild {
    Motion motion;
    float threshold = 0;         // 1D
    Vector2 position{0, 0};      // 2D
    float timeScale = 1;
};

struct BlendTree {
    BlendTreeType type = BlendTreeType::Simple1D;
    int parameterX = -1;  // the 1D parameter, or x of 2D
    int parameterY = -1;
    std::vector<BlendTreeChild> children;  // 1D: sorted by threshold
};

struct AnimatorState {
    std::string name;
    std::string tag;
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying speed, or -1
    Motion motion;
    std::vector<AnimatorStateTransition> transitions;
    std::vector<std::shared_ptr<const StateMachineBehaviour>> behaviours;  // prototypes
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1;  // layer 0 always plays at full weight
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;

    int FindState(std::string_view stateName) const;
};

class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;
    // Content path it was loaded from ("" for controllers made in code).
    std::string path;
    // The state machine played.
    virtual const AnimatorController& controller() const = 0;
    // The clip played in place of `original` (itself unless overridden).
    virtual const AnimationClip* Resolve(const AnimationClip* original) const { return original; }
};

class AnimatorController final : public RuntimeAnimatorController {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    const AnimatorController& controller() const override { return *this; }
    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;
    // Every clip the controller's motions use, once each.
    std::vector<const AnimationClip*> animationClips() const;

    // Loads referenced clips through `loadClip` (content path -> clip, throws LoadError) and
    // behaviours through their registered types; throws LoadError naming file and JSON path.
    using ClipLoader = std::function<std::shared_ptr<const AnimationClip>(const std::string& path, std::string& error)>;
    static std::shared_ptr<AnimatorController> FromJson(World& world, const nlohmann::json& doc, const std::string& file,
                                                        const ClipLoader& loadClip);
};

template <> struct FieldTraits<AssetRef<AnimatorController>> : detail::AnimationAssetFieldTraits<AnimatorController> {};
template <> struct FieldTraits<AssetRef<RuntimeAnimatorController>>
    : detail::AnimationAssetFieldTraits<RuntimeAnimatorController> {};

}  // namespace sky
