#pragma once
// Behaviours attached to animator states in controller files: code that runs when the state is
// entered, updated and left.
//
//   struct AnimationExit : sky::StateMachineBehaviour {
//       std::string ParameterName;
//       int OnExitMinValue = 0, OnExitMaxValue = 0;
//       void OnStateEnter(sky::Animator& a, const sky::AnimatorStateInfo&, int layer) override;
//       static void Reflect(sky::RecordBuilder<AnimationExit>& r) {
//           r.Field("ParameterName", &AnimationExit::ParameterName) ...;
//       }
//   };
//   sky::RegisterStateBehaviour<AnimationExit>("AnimationExit");   // at module registration
//
// A controller file names the behaviour by its registered name with field values; each
// animator playing the controller gets its own copy, so a behaviour may keep state.
#include "platform/reflect/FieldTraits.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sky {

class Animator;
class LoadContext;
struct AnimatorStateInfo;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    // When the state starts playing (a transition into it begins, or Play/CrossFade reaches it).
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    // Every animator step while the state plays (also during a transition out of it).
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    // When the state stops playing (a transition out of it ends).
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    // Registered type name.
    const std::string& typeName() const { return m_typeName; }

private:
    friend struct StateBehaviourType;
    std::string m_typeName;
};

struct StateBehaviourType {
    std::string name;
    // Reads the behaviour's "fields" object; throws LoadError.
    std::function<std::unique_ptr<StateMachineBehaviour>(const nlohmann::json& fields, LoadContext& ctx)> read;
    std::function<std::unique_ptr<StateMachineBehaviour>(const StateMachineBehaviour& prototype)> clone;

    static void SetName(StateMachineBehaviour& b, const std::string& n) { b.m_typeName = n; }
};

namespace detail {
void AddStateBehaviourType(StateBehaviourType type);
[[noreturn]] void FailBehaviourFields(LoadContext& ctx, const std::string& type);
}  // namespace detail

// The registered behaviour type of that name, or nullptr.
const StateBehaviourType* FindStateBehaviourType(std::string_view name);

// Registers a behaviour type; T is copyable and default-constructible, with an optional
// static Reflect(RecordBuilder<T>&) naming its fields. Registering a name twice keeps the first.
template <class T> void RegisterStateBehaviour(std::string name) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
    StateBehaviourType t;
    t.name = name;
    t.read = [name](const nlohmann::json& fields, LoadContext& ctx) -> std::unique_ptr<StateMachineBehaviour> {
        auto b = std::make_unique<T>();
        if constexpr (sky::detail::IsRecord<T>::value) {
            FieldTraits<T>::Read(*b, fields, ctx);
        } else if (!fields.is_null() && !fields.empty()) {
            detail::FailBehaviourFields(ctx, name);
        }
        StateBehaviourType::SetName(*b, name);
        return b;
    };
    t.clone = [](const StateMachineBehaviour& p) -> std::unique_ptr<StateMachineBehaviour> {
        return std::make_unique<T>(static_cast<const T&>(p));
    };
    detail::AddStateBehaviourType(std::move(t));
}

}  // namespace sky
