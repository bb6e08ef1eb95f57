#include "platform/animation/detail/AnimationSystem.h"

#include "platform/animation/Animator.h"
#include "platform/animation/AnimationClip.h"

#include <algorithm>

namespace sky {

namespace detail {

AnimationSystem::AnimationSystem(World& world) : m_world(world) { EnsureAnimationAssets(world); }

void AnimationSystem::Add(Animator* a) {
    if (std::find(m_animators.begin(), m_animators.end(), a) == m_animators.end()) m_animators.push_back(a);
}

void AnimationSystem::Remove(Animator* a) { m_animators.erase(std::remove(m_animators.begin(), m_animators.end(), a), m_animators.end()); }

void AnimationSystem::OnComponentDestroyed(Component& c) {
    if (auto* a = ComponentCast<Animator>(&c)) Remove(a);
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
