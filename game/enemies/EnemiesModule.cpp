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
#include "platform/reflect/Registry.h"
#include "platform/ui/Graphic.h"

namespace skyline {

void RegisterEnemiesModule(sky::Registry& registry) {
    InstallBulletDecalsLoader();

    registry.Register<AIController>("AIController");
    registry.Register<AIData>("AIData");
    registry.Register<EnemyWeapon>("EnemyWeapon");
    registry.Register<AbstractBullet>("AbstractBullet");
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
