#pragma once
// Advances the tweens of a world after LateUpdate (frame stage 7).
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/tween/Ease.h"

#include <functional>
#include <memory>
#include <vector>

namespace sky::detail {

struct TweenState {
    World* world = nullptr;
    float duration = 0;
    float delay = 0;
    float delayElapsed = 0;
    float elapsed = 0;
    Ease ease = kDefaultEase;
    bool realTime = false;
    bool started = false;
    bool completed = false;
    bool killed = false;
    bool paused = false;
    bool linked = false;
    Ref<Object> link;
    bool weakLinked = false;
    std::weak_ptr<void> weakLink;
    std::function<void()> begin;              // reads the start value
    std::function<void(float eased)> apply;   // eased progress, may overshoot 0..1
    std::function<void()> onStart, onUpdate, onComplete;

    bool TargetGone() const { return (linked && !link) || (weakLinked && weakLink.expired()); }
};

class TweenSystem final : public Subsystem {
public:
    explicit TweenSystem(World& world) : m_world(world) {}
    void Add(std::shared_ptr<TweenState> t) { m_tweens.push_back(std::move(t)); }
    void LateStep() override;
    int KillLinked(const Object& target, bool complete);
    int activeCount() const;

    // Runs one tween callback; a throwing one is logged and kills the tween.
    static bool Call(TweenState& t, const std::function<void()>& f);
    static void Complete(TweenState& t);

private:
    World& m_world;
    std::vector<std::shared_ptr<TweenState>> m_tweens;
};

}  // namespace sky::detail
