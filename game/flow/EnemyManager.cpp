/*
 * Compares a running count of deaths with a total taken once in Start, so entries added to Enemies
 * later do not raise it.
 */
#include "game/flow/EnemyManager.h"

#include "platform/core/World.h"

namespace skyline {

void EnemyManager::Start() { TotalEnemies = static_cast<int>(Enemies.size()); }

void EnemyManager::OnEnemyDead() {
    ++Counter;
    // Equality fires this once: with 3 enemies the third death does, a fourth does not.
    if (Counter == TotalEnemies) AllEnemiesDead.Invoke();
}

void EnemyManager::Reflect(sky::TypeBuilder<EnemyManager>& t) {
    t.Field("Enemies", &EnemyManager::Enemies)
        .Field("TotalEnemies", &EnemyManager::TotalEnemies)
        .Field("AllEnemiesDead", &EnemyManager::AllEnemiesDead)
        .Field("Counter", &EnemyManager::Counter)
        .Op("OnEnemyDead", &EnemyManager::OnEnemyDead);
}

}  // namespace skyline
