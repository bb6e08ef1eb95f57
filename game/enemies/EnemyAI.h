#pragma once
// A perception-driven gunman, steered by flags. It patrols the waypoint markers beside it in its
// container (in order or at random, pausing at each) or stands still; its senses (EnemyRadar on
// a child "EnemyRadar" object it creates) raise playerDetected and isSeeking. A detected player
// is run down to a per-enemy attack distance and shot at in bursts (2 s of attempts, 3 s of
// pause); a path to the player longer than retreatDistance makes it give up. Settings live in
// the container's AIData and are re-read every frame.
//
// Arrangement: container (AIData) > enemy (this, Animator, collider) and waypoint markers
// (WaypointIdentifier). A NavMeshAgent and an AudioSource are added when missing. The hero's
// fist reaches it as a MeleeTarget; the player's bullets lower the EnemyHealthManager on the
// same object, whose death ends this enemy's life too. OnDead is raised once, at death.
//
// The player is taken from PlayerManager.CurrentPlayer as soon as there is one (an enemy that
// wakes before the player rig is loaded finds it later), and a player whose rig has not been
// switched on yet is not dead: its health is only read once the rig is live.
#include "game/player/MeleeTarget.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace sky {
class Animator;
class AudioSource;
class NavMeshAgent;
class ParticleSystem;
}  // namespace sky

namespace skyline {

class AIData;
class PlayerHealthManager;

// Marks an object in an enemy's container as one of its patrol points.
class WaypointIdentifier : public sky::Component {
public:
    static void Reflect(sky::TypeBuilder<WaypointIdentifier>&) {}
};

// Marks an object as a perception-driven enemy.
class VexilIdentifier : public sky::Component {
public:
    static void Reflect(sky::TypeBuilder<VexilIdentifier>&) {}
};

class EnemyAI : public sky::Component, public MeleeTarget {
public:
    sky::Ref<sky::ParticleSystem> HitParticle;
    std::vector<sky::Ref<sky::Transform>> patrolPoints;
    sky::Ref<sky::GameObject> player;
    sky::AssetRef<sky::AudioClip> gunfireSound;
    sky::AssetRef<sky::AudioClip> enemyAlertSound;
    sky::AssetRef<sky::AudioClip> enemyDeathSound;
    float walkSpeed = 1.8f;
    float runSpeed = 3.5f;
    float maxPatrolWaitTime = 4;
    float maxAttackDistance = 8;
    float minAttackDistance = 4;
    // 1 patrolling, 2 standing.
    int enemyType = 1;
    sky::Ref<sky::NavMeshAgent> agent;
    sky::Vector3 defaultPos{0, 0, 0};
    sky::Vector3 enemySize{1, 1, 1};
    // Where the player was last heard.
    sky::Vector3 positionToInvestigate{0, 0, 0};
    sky::Ref<sky::Animator> animator;
    sky::Ref<sky::AudioSource> mSource;
    sky::Ref<sky::GameObject> sightObject;
    std::vector<sky::Template> deathSpawnItems;
    int destPoint = 0;
    // Drawn once at start in [minAttackDistance, maxAttackDistance].
    float distanceToAttackFrom = 6;
    float switchOffRadarDistance = 30;
    float retreatDistance = 16;
    float delayBeforeDestroy = 3;
    bool isWaiting = false;
    int waypointCount = 0;
    bool playerIsDead = false;
    bool playerDetected = false;
    bool patrolReset = false;
    bool isSeeking = false;
    bool enemyRetreating = false;
    bool hasKilledEnemy = false;
    float currentPlayerHealth = 0;
    float currentEnemyHealth = 100;
    bool randomPatroler = false;
    bool hasPlayedDetectSound = false;
    bool hasPlayedShootingSound = false;
    // Aim scatter: each axis offset is uniform in [x, y] metres.
    sky::Vector2 ScatterRange{0, 0};
    sky::Ref<PlayerHealthManager> m_PlayerHealthManager;
    sky::Ref<AIData> info;
    // Remaining seconds of the current burst and of the pause after it.
    float Timer = 2;
    float wait = 3;
    // Raised once, when the enemy dies (wire it to EnemyManager.OnEnemyDead).
    sky::SceneEvent OnDead;
    // The HUD marker over this enemy, switched off at death: the body stays until it is removed
    // (seconds later) and a marker on it would still point the player at a fight that is over.
    sky::Ref<sky::GameObject> Hud;

    static constexpr float kSenseReturnSeconds = 10;

    // One blow: `DamageAction` picks the hit-reaction clips (empty keeps the controller).
    void enemyTakeDamage(float Damage, const sky::AssetRef<sky::AnimatorOverrideController>& DamageAction);
    void KillEnemy();
    void setPlayerDetected() { playerDetected = true; }
    void setPlayerNotDetected() { playerDetected = false; }
    void setResetPatrolBool() { patrolReset = true; }
    // One burst step whatever the distance.
    void attackFromElsewhere() { shoot(); }
    float getDistanceToPlayer() const;

    // A blow from the hero's fist: the reaction of enemyTakeDamage; the damage goes to the
    // EnemyHealthManager when the enemy has one (one health for blows and bullets).
    void ReceiveDamage(float damageAmount, const sky::AssetRef<sky::AnimatorOverrideController>& EnemyAO) override;
    bool IsDeadTarget() const override { return hasKilledEnemy; }
    // Health left, 0..1, for health bars.
    float HealthFraction() const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<EnemyAI>& t);

private:
    void FindPlayer();
    sky::Routine pauseAndContinuePatrol();
    sky::Routine returnSight();
    sky::Routine killEnemyAfterDeathAnim(float lnth);
    void resetPatrol();
    void NextPatrolPoint();
    void shoot();
    void SetBlend(float value);
    void SetSight(bool on);
    void OpTakeDamage(float damage) { enemyTakeDamage(damage, {}); }
};

}  // namespace skyline
