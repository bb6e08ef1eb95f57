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
    std::vector<Ref<Animator>> m_snapshot;
};

}  // namespace sky::detail
