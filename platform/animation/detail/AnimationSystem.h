#pragma once
// Steps every enabled Animator of a world once per frame (frame stage 6).
#include "platform/core/World.h"

#include <vector>

namespace sky {
class Animator;
}

namespace sky::detail {

class AnimationSystem final : public Subsystem {
public:
    explicit AnimationSystem(World& world);
    void Add(Animator* a);
    void Remove(Animator* a);
    void AnimationStep(float deltaTime) override;
    void OnComponentDestroyed(Component& c) override;
    size_t count() const { return m_animators.size(); }

private:
    World& m_world;
    std::vector<Animator*> m_animators;
    // The animators of the step under way, taken at its start: an animation event may add,
    // remove or destroy animators. A destroyed one is cleared from it at once.
    std::vector<Animator*> m_snapshot;
};

}  // namespace sky::detail
