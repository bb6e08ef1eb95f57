#pragma once
// A controller's state machine with some of its clips replaced: the same states, parameters
// and transitions, other motion. Swapping an animator between a controller and its overrides
// keeps the playing state, its time and the parameters.
#include "platform/animation/AnimatorController.h"

#include <map>
#include <memory>

namespace sky {

class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    std::shared_ptr<const AnimatorController> baseController;
    // Original clip -> replacement.
    std::map<const AnimationClip*, std::shared_ptr<const AnimationClip>> overrides;

    const AnimatorController& controller() const override { return *baseController; }
    const AnimationClip* Resolve(const AnimationClip* original) const override {
        auto it = overrides.find(original);
        return it == overrides.end() ? original : it->second.get();
    }

    using ControllerLoader =
        std::function<std::shared_ptr<const AnimatorController>(const std::string& path, std::string& error)>;
    static std::shared_ptr<AnimatorOverrideController> FromJson(const nlohmann::json& doc, const std::string& file,
                                                                const ControllerLoader& loadController,
                                                                const AnimatorController::ClipLoader& loadClip);
};

template <> struct FieldTraits<AssetRef<AnimatorOverrideController>>
    : detail::AnimationAssetFieldTraits<AnimatorOverrideController> {};

}  // namespace sky
