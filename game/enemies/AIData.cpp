/*
 * Holds a gunman's tunable settings and keeps two values derived from them up to date. Awake and
 * every Update go through Refresh, which rewrites the retreat distance and copies the removal
 * delay into a static that all records share, so the record refreshed last decides it. Reflect
 * exposes the settings by name.
 */
#include "game/enemies/AIData.h"

#include "game/enemies/EnemyWeapon.h"
#include "game/player/PlayerManager.h"
#include "platform/core/Transform.h"

namespace skyline {

void AIData::Awake() {
    Refresh();
    // With no current player yet the target stays unset; EnemyAI::FindPlayer can fill it in later.
    if (PlayerManager* manager = PlayerManager::Instance(); manager && manager->CurrentPlayer)
        player.Reset(&manager->CurrentPlayer->gameObject());
}

void AIData::Update() { Refresh(); }

void AIData::Refresh() {
    // One third more than the sight distance: 12 m of sight gives 12 + 4 = 16 m. A value entered
    // for retreatDistance is overwritten here.
    retreatDistance = sightDistance + sightDistance / 3;
    delayB4Destroy = delayBeforeDestroy;
}

void AIData::Reflect(sky::TypeBuilder<AIData>& t) {
    t.Field("player", &AIData::player)
        .Field("m_EnemyWeapon", &AIData::m_EnemyWeapon)
        .Field("walkSpeed", &AIData::walkSpeed)
        .Field("runSpeed", &AIData::runSpeed)
        .Field("maxPatrolWaitTime", &AIData::maxPatrolWaitTime)
        .Field("maxAttackDistance", &AIData::maxAttackDistance)
        .Field("minAttackDistance", &AIData::minAttackDistance)
        .Field("retreatDistance", &AIData::retreatDistance)
        .Field("enemyBehavior", &AIData::enemyBehavior)
        .Field("randomPatroler", &AIData::randomPatroler)
        .Field("sightDistance", &AIData::sightDistance)
        .Field("viewAngle", &AIData::viewAngle)
        .Field("canHear", &AIData::canHear)
        .Field("hearingRadius", &AIData::hearingRadius)
        .Field("audibilityThreshold", &AIData::audibilityThreshold)
        .Field("aiVolume", &AIData::aiVolume)
        .Field("gunfireSound", &AIData::gunfireSound)
        .Field("enemyAlertSound", &AIData::enemyAlertSound)
        .Field("enemyDeathSound", &AIData::enemyDeathSound)
        .Field("enemyTakeDamageValue", &AIData::enemyTakeDamageValue)
        .Field("deathSpawnItems", &AIData::deathSpawnItems)
        .Field("delayBeforeDestroy", &AIData::delayBeforeDestroy)
        .Field("drawRays", &AIData::drawRays)
        .Field("drawOverlapSphere", &AIData::drawOverlapSphere)
        .Field("switchOffRadarDistance", &AIData::switchOffRadarDistance);
}

}  // namespace skyline
