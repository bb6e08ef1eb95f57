#pragma once
// Every enabled enemy of a World, kept by the enemies themselves (they join in OnEnable and
// leave in OnDisable), so HUD widgets, the debug overlay and benchmarks walk a short list
// instead of searching the loaded scenes every frame. Reach it with
// world.System<EnemyRoster>(). Pointers stay valid while listed: a component leaves the list
// before it is deleted.
#include "platform/core/World.h"

#include <algorithm>
#include <vector>

namespace skyline {

class AIController;
class EnemyAI;

class EnemyRoster final : public sky::Subsystem {
public:
    explicit EnemyRoster(sky::World&) {}

    const std::vector<AIController*>& controllers() const { return m_controllers; }
    const std::vector<EnemyAI*>& gunmen() const { return m_gunmen; }

    void Join(AIController* enemy) { JoinList(m_controllers, enemy); }
    void Join(EnemyAI* enemy) { JoinList(m_gunmen, enemy); }
    void Leave(AIController* enemy) { LeaveList(m_controllers, enemy); }
    void Leave(EnemyAI* enemy) { LeaveList(m_gunmen, enemy); }

    void OnComponentDestroyed(sky::Component& component) override;

private:
    template <class T> static void JoinList(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T> static void LeaveList(std::vector<T*>& list, T* item) { std::erase(list, item); }

    std::vector<AIController*> m_controllers;
    std::vector<EnemyAI*> m_gunmen;
};

}  // namespace skyline
