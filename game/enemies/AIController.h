#pragma once
// A humanoid enemy driven by an explicit state machine: it patrols (waypoints or random points
// on the navigation mesh, resting patrolWaitTime before each leg), notices the player inside a
// sphere and a view cone, chases inside chaseRadius and attacks within its attack range (a punch
// whose impact arms its fist volume, or its gun). Blows from the hero's fist volume arrive
// through ReceiveDamage; at zero health it raises OnDead once, plays "Dead" (or goes ragdoll),
// drops items and removes itself deathDuration seconds later.
//
// Sits on the enemy's root with a NavMeshAgent, an Animator and a collider (normally an
// AudioSource too), and needs the player to exist when it starts. Distances in metres, times in
// game seconds, angles in degrees. The sight test has no line of sight: detectionLayer must hold
// only the player's layer.
#include "game/player/MeleeTarget.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/physics/Layers.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace sky {
class Animator;
class AudioSource;
class NavMeshAgent;
class ParticleSystem;
class Rigidbody;
class Slider;
}  // namespace sky

namespace skyline {

class EnemyWeapon;
class HitCollider;
class PlayerHealthManager;

enum class AIState { Idle = 0, Patrol = 1, Chase = 2, Attack = 3, Dead = 4 };
// The enemy's fighting style.
enum class PlayerType { Shooting = 0, Punching = 1, Other = 2 };

class AIController : public sky::Component, public MeleeTarget {
public:
    // Plays the one-shot sounds; the object's own source when unset.
    sky::Ref<sky::AudioSource> SoundSource;
    std::vector<sky::AssetRef<sky::AudioClip>> DamageSound;
    std::vector<sky::AssetRef<sky::AudioClip>> AttackSound;
    std::vector<sky::AssetRef<sky::AudioClip>> DeathSound;
    AIState currentState = AIState::Patrol;
    sky::LayerMask detectionLayer = sky::LayerMask::Nothing();
    PlayerType playerType = PlayerType::Shooting;
    float detectionRange = 10;
    float chaseRadius = 20;
    float shootingRange = 10;
    float punchingRange = 2;
    float WalkSpeed = 3;  // m/s
    float RunSpeed = 5;   // m/s
    // False: stand idle instead of patrolling.
    bool canPatrol = true;
    bool usingWaypoints = false;
    // Visited cyclically in order.
    std::vector<sky::Ref<sky::Transform>> patrolWaypoints;
    float randomPatrolRadius = 10;
    float patrolWaitTime = 5;
    // Full opening of the view cone.
    float fieldOfViewAngle = 45;
    int currentWaypointIndex = 0;
    bool isWaiting = false;
    float AttackDamage = 0;
    // Minimum time between punches, and how long a punch holds the enemy in Attack.
    float attackCooldown = 2;
    // The enemy's fist volume (IsPlayer false).
    sky::Ref<skyline::HitCollider> HitCollider;
    // Time of the last punch or of the last blow received.
    float lastAttackTime = 0;
    float attackEndTime = 0;
    sky::Ref<sky::ParticleSystem> DamageParticles;
    // The gun of a shooting enemy.
    sky::Ref<EnemyWeapon> Weapon;
    float ShootingCooldown = 1;
    float lastShotTime = 0;
    sky::Ref<sky::Animator> m_Animator;
    // The player character's object, taken once at start.
    sky::Ref<sky::GameObject> player;
    sky::Ref<sky::NavMeshAgent> navMeshAgent;
    float maxHealth = 100;
    // May go below zero.
    float health = 100;
    // Holder of the health bar: faces the camera, hidden on death.
    sky::Ref<sky::GameObject> SliderCanvas;
    sky::Ref<sky::Slider> healthSlider;
    bool isDead = false;
    bool isRagdollAI = false;
    float deathDuration = 2;
    // Every rigid body of the object and its children, collected at start for a ragdoll enemy.
    std::vector<sky::Ref<sky::Rigidbody>> ragdollRigidbodies;
    bool spawnItemsOnDeath = true;
    // Consumed as items drop.
    std::vector<sky::Template> itemsToSpawn;
    int maxItemsToSpawn = 3;
    // Hidden on death.
    sky::Ref<sky::GameObject> Hud;
    sky::SceneEvent OnDead;
    sky::SceneEvent OnDamage;
    sky::SceneEvent OnAttack;
    bool EnableDebug = true;

    // One blow from the hero's fist. `EnemyAO` picks the hit-reaction clips; an empty one keeps
    // the current controller. Blows to a dead enemy are ignored, so OnDead is raised only once.
    void ReceiveDamage(float damageAmount, const sky::AssetRef<sky::AnimatorOverrideController>& EnemyAO) override;
    bool IsDeadTarget() const override { return isDead || currentState == AIState::Dead; }
    // One of the hero's bullets: a blow without knock-back or clip swap (a stream of bullets
    // would otherwise shove the enemy away). A shot that finds the enemy idle or patrolling
    // makes it chase the hero.
    void TakeShot(float damageAmount);
    // The punch's impact frame (animation event): arms the fist volume with AttackDamage.
    void HitEvent();

    void SetStateIdle();
    void SetStatePatrol();
    void SetStateChase();
    void SetStateAttack();
    void SetStateDead();
    void SetRagdollState(bool state);

    // The first object on detectionLayer inside the sphere and the cone, or nullptr.
    sky::GameObject* CanSeeTarget() const;
    bool IsWithinChaseRadius() const;
    // Also sends the enemy back to Patrol when the player is dead.
    bool CanAttackPlayer();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<AIController>& t);

private:
    // Takes the current player once one exists (enemies that start before the player rig is
    // loaded find it on a later frame) and looks its health up again only when it changes.
    void FindPlayer();
    sky::Routine SetUpAnimator();
    sky::Routine PatrolAndRest();
    void PatrolWaypoints();
    void PatrolRandomNavMeshPoint();
    void SetlookAt();
    void AttackPunchingPlayer();
    void AttackShootingPlayer();
    void HandleDeath();
    void ApplyDamage(float damageAmount);
    void SpawnItemsAroundAI();
    // Sets one of the locomotion triggers and clears the others.
    void Trigger(const char* name);
    void ResetTriggers();
    void PlayOneOf(const std::vector<sky::AssetRef<sky::AudioClip>>& clips);
    bool PlayerIsDead() const;
    float Now() const;

    // The player's health, looked up with the player rather than every frame.
    sky::Ref<PlayerHealthManager> m_playerHealth;
    sky::Ref<sky::GameObject> m_healthOf;
};

}  // namespace skyline

template <> struct sky::EnumNames<skyline::AIState> {
    static constexpr const char* names[] = {"Idle", "Patrol", "Chase", "Attack", "Dead"};
};
template <> struct sky::EnumNames<skyline::PlayerType> {
    static constexpr const char* names[] = {"Shooting", "Punching", "Other"};
};
