#pragma once
// Counts enemy deaths (each enemy's death event is wired to OnEnemyDead) and fires
// AllEnemiesDead once, when the count reaches the number of enemies listed.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace skyline {

class EnemyManager : public sky::Component {
public:
    // The enemies to count (their objects; only the number of entries matters here).
    std::vector<sky::Ref<sky::GameObject>> Enemies;
    // Set from Enemies when the scene starts.
    int TotalEnemies = 0;
    sky::SceneEvent AllEnemiesDead;
    // Deaths reported so far.
    int Counter = 0;

    void OnEnemyDead();

    void Start() override;
    static void Reflect(sky::TypeBuilder<EnemyManager>& t);
};

}  // namespace skyline
