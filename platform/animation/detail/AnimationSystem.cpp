/*
 * Holds raw pointers to a world's animators and steps them from a copy of the list, so an animator
 * added during a step waits for the next one and a destroyed one drops out of both lists.
 */
#include "platform/animation/detail/AnimationSystem.h"

#include "platform/animation/Animator.h"
#include "platform/animation/AnimationClip.h"

#include <algorithm>

namespace sky {

namespace detail {

AnimationSystem::AnimationSystem(World& world) : m_world(world) { EnsureAnimationAssets(world); }

void AnimationSystem::Add(Animator* a) {
    // Adding an animator twice must not make it step twice in a frame.
    if (std::find(m_animators.begin(), m_animators.end(), a) == m_animators.end()) m_animators.push_back(a);
}

void AnimationSystem::Remove(Animator* a) { m_animators.erase(std::remove(m_animators.begin(), m_animators.end(), a), m_animators.end()); }

void AnimationSystem::OnComponentDestroyed(Component& c) {
    if (auto* a = ComponentCast<Animator>(&c)) {
        Remove(a);
        // Nulled rather than erased: erasing would shift the later entries and the running loop's
        // index would skip one.
        std::replace(m_snapshot.begin(), m_snapshot.end(), a, static_cast<Animator*>(nullptr));
    }
}

void AnimationSystem::AnimationStep(float deltaTime) {
    m_snapshot.assign(m_animators.begin(), m_animators.end());
    // By index: the entries of destroyed animators are cleared while the step runs.
    for (size_t i = 0; i < m_snapshot.size(); ++i) {
        Animator* a = m_snapshot[i];
        if (!a || !a->IsAlive() || !a->isActiveAndEnabled()) continue;
        float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? m_world.time.unscaledDeltaTime : deltaTime;
        m_world.Guard(a, "Animator", [&] { a->Step(dt); });
    }
    m_snapshot.clear();
}

}  // namespace detail

}  // namespace sky
