/*
 * Makes the enemy components known to the registry by name, and installs the decal loader and a
 * control-console request beside them. The request handler walks the EnemyRoster, which an EnemyAI
 * joins when enabled and leaves when disabled, and writes one JSON record for each entry, plus the
 * player's position.
 */
#include "game/enemies/EnemiesModule.h"

#include "game/enemies/AIController.h"
#include "game/enemies/AIData.h"
#include "game/enemies/AbstractBullet.h"
#include "game/enemies/BulletDecals.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyBullet.h"
#include "game/enemies/EnemyDebugOverlay.h"
#include "game/enemies/EnemyHealthBars.h"
#include "game/enemies/EnemyHealthManager.h"
#include "game/enemies/EnemyRadar.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/HealthPickup.h"
#include "game/enemies/PlayerBullet.h"
#include "game/enemies/TimedDestroy.h"
#include "game/enemies/WaypointCreator.h"
#include "game/enemies/EnemyRoster.h"
#include "game/player/PlayerManager.h"
#include "platform/control/ControlConsole.h"
#include "platform/control/ObjectPath.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Graphic.h"

namespace skyline {

namespace {

nlohmann::json Position(const sky::Transform& t) {
    const sky::Vector3 p = t.position();
    return {p.x, p.y, p.z};
}

// {"op":"enemies"}: every live enemy with where it stands and what it is doing, for scripted
// checks and bug reports.
void EnemiesRequest(sky::World& world, const nlohmann::json&, nlohmann::json& answer) {
    // Indexed by the numeric value of AIState, so the order must follow the enum and a new state
    // needs a name here; Dead = 4 picks the fifth entry.
    static const char* const kStates[] = {"Idle", "Patrol", "Chase", "Attack", "Dead"};
    nlohmann::json list = nlohmann::json::array();
    const EnemyRoster& roster = world.System<EnemyRoster>();
    for (const AIController* e : roster.controllers())
        list.push_back({{"path", sky::control::PathOf(e->gameObject())}, {"kind", "AIController"}, {"position", Position(e->transform())},
                        {"health", e->health}, {"state", kStates[static_cast<int>(e->currentState)]}, {"dead", e->isDead}});
    // Here health is a percentage, so a fraction of 0.25 is reported as 25, while the records
    // above carry the raw health. A body that is still enabled stays in the list with dead set.
    for (const EnemyAI* e : roster.gunmen())
        list.push_back({{"path", sky::control::PathOf(e->gameObject())}, {"kind", "EnemyAI"}, {"position", Position(e->transform())},
                        {"health", e->HealthFraction() * 100}, {"detected", e->playerDetected}, {"seeking", e->isSeeking},
                        {"dead", e->hasKilledEnemy}});
    // The enemies key is written even for an empty list; the player key is left out while there is
    // no current player.
    answer["enemies"] = std::move(list);
    if (PlayerManager* manager = PlayerManager::Instance(); manager && manager->CurrentPlayer)
        answer["player"] = Position(*manager->CurrentPlayer);
}

}  // namespace

void RegisterEnemiesModule(sky::Registry& registry) {
    InstallBulletDecalsLoader();
    sky::ControlConsole::AddGlobalHandler("enemies", &EnemiesRequest);

    registry.Register<AIController>("AIController");
    registry.Register<AIData>("AIData");
    registry.Register<EnemyWeapon>("EnemyWeapon");
    registry.Register<AbstractBullet>("AbstractBullet");
    // The second template argument names the base class, whose own registration comes just before.
    registry.Register<EnemyBullet, AbstractBullet>("EnemyBullet");
    registry.Register<PlayerBullet>("PlayerBullet");
    registry.Register<EnemyHealthManager>("EnemyHealthManager");
    registry.Register<TimedDestroy>("TimedDestroy");

    registry.Register<EnemyRadar>("EnemyRadar");
    registry.Register<WaypointIdentifier>("WaypointIdentifier");
    registry.Register<VexilIdentifier>("VexilIdentifier");
    registry.Register<EnemyAI>("EnemyAI");
    registry.Register<WaypointCreator>("WaypointCreator");
    registry.Register<HealthPickup>("HealthPickup");
    registry.Register<EnemyHealthBars, sky::Graphic>("EnemyHealthBars");
    registry.Register<EnemyDebugOverlay>("EnemyDebugOverlay");
}

}  // namespace skyline
