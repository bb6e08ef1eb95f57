#include "game/enemies/AIController.h"

#include "game/enemies/EnemyRoster.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/detail/HitReaction.h"
#include "game/player/HitCollider.h"
#include "game/player/PlayerHealthManager.h"
#include "game/player/PlayerManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Slider.h"

#include <algorithm>

namespace skyline {

using namespace sky;

namespace {
constexpr float kArrivedDistance = 0.5f;
constexpr float kKnockBack = 0.75f;
constexpr float kAimHeight = 1.25f;
constexpr float kAnimatorSetUpDelay = 0.5f;
const char* const kTriggers[] = {"Idle", "Walk", "Run", "Shoot"};
}  // namespace

void AIController::Trigger(const char* name) {
    if (!m_Animator) return;
    // Only the latest intent may stay pending: a stale "Idle" from a rest would otherwise cut
    // the next run, punch or shot short.
    for (const char* other : kTriggers)
        if (std::string_view(other) != name) m_Animator->ResetTrigger(other);
    m_Animator->SetTrigger(name);
}

void AIController::ResetTriggers() {
    if (m_Animator)
        for (const char* trigger : kTriggers) m_Animator->ResetTrigger(trigger);
}

float AIController::Now() const { return static_cast<float>(world().time.time); }

void AIController::Start() {
    if (!SoundSource) SoundSource.Reset(GetComponent<AudioSource>());
    if (healthSlider) healthSlider->SetValue(maxHealth);
    health = maxHealth;
    m_Animator.Reset(GetComponent<Animator>());
    navMeshAgent.Reset(GetComponent<NavMeshAgent>());
    FindPlayer();
    if (isRagdollAI) {
        ragdollRigidbodies.clear();
        for (Rigidbody* body : GetComponentsInChildren<Rigidbody>(true)) ragdollRigidbodies.emplace_back(body);
        SetRagdollState(false);
    }
    StartRoutine(SetUpAnimator());
}

void AIController::OnEnable() { world().System<EnemyRoster>().Join(this); }

void AIController::OnDisable() { world().System<EnemyRoster>().Leave(this); }

void AIController::FindPlayer() {
    if (!player)
        if (PlayerManager* manager = PlayerManager::Instance(); manager && manager->CurrentPlayer)
            player.Reset(&manager->CurrentPlayer->gameObject());
    if (player.Get() != m_healthOf.Get()) {
        m_healthOf = player;
        m_playerHealth.Reset(player ? player->GetComponent<PlayerHealthManager>() : nullptr);
    }
}

Routine AIController::SetUpAnimator() {
    co_await WaitForSeconds{kAnimatorSetUpDelay};
    if (!m_Animator) co_return;
    if (playerType == PlayerType::Punching) m_Animator->SetBool("Punching", true);
    else if (playerType == PlayerType::Shooting) m_Animator->SetBool("Shooting", true);
}

void AIController::Update() {
    if (isDead) return;
    FindPlayer();
    if (SliderCanvas)
        if (Camera* camera = Camera::Main(world())) SliderCanvas->transform().LookAt(camera->transform().position());

    switch (currentState) {
    case AIState::Idle:
        if (CanSeeTarget()) currentState = AIState::Chase;
        else Trigger("Idle");
        break;
    case AIState::Patrol:
        if (CanSeeTarget()) {
            currentState = AIState::Chase;
        } else if (!canPatrol) {
            SetStateIdle();
        } else if (!isWaiting && navMeshAgent && !navMeshAgent->pathPending() &&
                   navMeshAgent->remainingDistance() < kArrivedDistance) {
            StartRoutine(PatrolAndRest());
        }
        break;
    case AIState::Chase:
        if (CanAttackPlayer()) {
            SetStateAttack();
        } else if (IsWithinChaseRadius()) {
            if (navMeshAgent) navMeshAgent->speed = RunSpeed;
            Trigger("Run");
            if (player && navMeshAgent) navMeshAgent->SetDestination(player->transform().position());
        } else {
            currentState = AIState::Patrol;
            isWaiting = false;
        }
        break;
    case AIState::Attack:
        if (CanAttackPlayer()) {
            if (playerType == PlayerType::Punching) AttackPunchingPlayer();
            else if (playerType == PlayerType::Shooting) AttackShootingPlayer();
        } else {
            SetlookAt();
            if (Now() >= attackEndTime) currentState = AIState::Chase;
        }
        break;
    case AIState::Dead:
        HandleDeath();
        break;
    }
}

bool AIController::PlayerIsDead() const {
    const PlayerHealthManager* health = m_playerHealth.Get();
    return player && health && health->isDead;
}

GameObject* AIController::CanSeeTarget() const {
    if (PlayerIsDead()) return nullptr;
    const Vector3 origin = transform().position();
    const Vector3 forward = transform().forward();
    for (Collider* collider : world().System<PhysicsWorld>().OverlapSphere(origin, detectionRange, detectionLayer)) {
        const Vector3 offset = collider->transform().position() - origin;
        const float distance = Vec::Magnitude(offset);
        const Vector3 direction = distance > 0.00001f ? offset / distance : Vec3::Zero;
        const float angle = Vec::Magnitude(direction) == 0 || Vec::Magnitude(forward) == 0 ? 0 : Vec::Angle(direction, forward);
        if (angle <= fieldOfViewAngle * 0.5f) return &collider->gameObject();
    }
    return nullptr;
}

bool AIController::IsWithinChaseRadius() const {
    return player && Vec::Distance(transform().position(), player->transform().position()) <= chaseRadius;
}

bool AIController::CanAttackPlayer() {
    if (!player) return false;
    if (PlayerIsDead()) {
        currentState = AIState::Patrol;
        isWaiting = false;
        return false;
    }
    const float distance = Vec::Distance(transform().position(), player->transform().position());
    switch (playerType) {
    case PlayerType::Punching: return distance <= punchingRange;
    case PlayerType::Shooting: return distance <= shootingRange;
    case PlayerType::Other: return false;
    }
    return false;
}

Routine AIController::PatrolAndRest() {
    isWaiting = true;
    Trigger("Idle");
    co_await WaitForSeconds{patrolWaitTime};
    isWaiting = false;
    if (usingWaypoints) PatrolWaypoints();
    else PatrolRandomNavMeshPoint();
    if (navMeshAgent) navMeshAgent->speed = WalkSpeed;
    Trigger("Walk");
}

void AIController::PatrolWaypoints() {
    if (navMeshAgent) navMeshAgent->isStopped = false;
    if (patrolWaypoints.empty()) {
        usingWaypoints = false;
        PatrolRandomNavMeshPoint();
        return;
    }
    currentWaypointIndex = std::clamp(currentWaypointIndex, 0, static_cast<int>(patrolWaypoints.size()) - 1);
    if (const Transform* waypoint = patrolWaypoints[static_cast<size_t>(currentWaypointIndex)].Get(); waypoint && navMeshAgent)
        navMeshAgent->SetDestination(waypoint->position());
    currentWaypointIndex = (currentWaypointIndex + 1) % static_cast<int>(patrolWaypoints.size());
}

void AIController::PatrolRandomNavMeshPoint() {
    if (!navMeshAgent) return;
    navMeshAgent->isStopped = false;
    const Vector3 candidate = transform().position() + world().random.insideUnitSphere() * randomPatrolRadius;
    if (auto hit = NavMesh::SamplePosition(world(), candidate, randomPatrolRadius, NavMesh::AllAreas))
        navMeshAgent->SetDestination(hit->position);
}

void AIController::SetlookAt() {
    if (!player) return;
    const Vector3 to = player->transform().position() - transform().position();
    const Vector3 flat{to.x, 0, to.z};
    if (Vec::Magnitude(flat) > 0) transform().SetRotation(Quat::LookRotation(flat, Vec3::Up));
}

void AIController::AttackPunchingPlayer() {
    SetlookAt();
    if (m_Animator) m_Animator->ResetTrigger("Run");
    const float now = Now();
    if (now - lastAttackTime >= attackCooldown) {
        ResetTriggers();
        if (m_Animator) m_Animator->CrossFadeInFixedTime("Punch", 0.1f);
        OnAttack.Invoke();
        lastAttackTime = now;
        attackEndTime = now + attackCooldown;
    }
}

void AIController::AttackShootingPlayer() {
    SetlookAt();
    Trigger("Shoot");
    const float now = Now();
    if (CanAttackPlayer() && now - lastShotTime >= ShootingCooldown) {
        if (Weapon) Weapon->Fire(player->transform().position() + Vector3(0, kAimHeight, 0));
        lastShotTime = now;
    }
}

void AIController::HitEvent() {
    if (!HitCollider) return;
    HitCollider->m_Damage = AttackDamage;
    PlayOneOf(AttackSound);
    HitCollider->EnableTrigger();
}

void AIController::ReceiveDamage(float damageAmount, const AssetRef<AnimatorOverrideController>& EnemyAO) {
    if (IsDeadTarget()) return;
    PlayOneOf(DamageSound);
    if (m_Animator) detail::PlayHitReaction(*m_Animator, EnemyAO, 0);
    if (DamageParticles) DamageParticles->Play();
    if (navMeshAgent) navMeshAgent->Move(transform().forward() * -kKnockBack);
    ApplyDamage(damageAmount);
}

void AIController::TakeShot(float damageAmount) {
    if (IsDeadTarget()) return;
    // A stream of bullets restarts no reaction that is already playing.
    if (m_Animator && !m_Animator->GetCurrentAnimatorStateInfo(0).IsName("Damage"))
        m_Animator->CrossFadeInFixedTime("Damage", 0.05f);
    if (DamageParticles && !DamageParticles->isPlaying()) DamageParticles->Play();
    if (currentState == AIState::Idle || currentState == AIState::Patrol) currentState = AIState::Chase;
    ApplyDamage(damageAmount);
}

void AIController::ApplyDamage(float damageAmount) {
    health -= damageAmount;
    OnDamage.Invoke();
    if (healthSlider) healthSlider->SetValue(health);
    lastAttackTime = Now();
    if (health <= 0) {
        currentState = AIState::Dead;
        OnDead.Invoke();
    }
}

void AIController::HandleDeath() {
    isDead = true;
    // A corpse must not stand up: a pending rest would set "Walk", a pending trigger would leave
    // "Dead" through the controller's any-state transitions.
    StopAllRoutines();
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
    if (SliderCanvas) SliderCanvas->SetActive(false);
    ResetTriggers();
    if (m_Animator) m_Animator->CrossFadeInFixedTime("Dead", 0.1f);
    PlayOneOf(DeathSound);
    if (navMeshAgent) navMeshAgent->isStopped = true;
    if (Hud) Hud->SetActive(false);
    if (isRagdollAI) SetRagdollState(true);
    if (spawnItemsOnDeath && !itemsToSpawn.empty()) SpawnItemsAroundAI();
    world().Destroy(gameObject(), deathDuration);
}

void AIController::SetRagdollState(bool state) {
    for (const Ref<Rigidbody>& body : ragdollRigidbodies)
        if (body) body->isKinematic = !state;
}

void AIController::SpawnItemsAroundAI() {
    const int count = std::min(maxItemsToSpawn, static_cast<int>(itemsToSpawn.size()));
    for (int i = 0; i < count; ++i) {
        const float degrees = static_cast<float>(world().random.Range(0, 360));
        const float distance = world().random.Range(1.0f, 3.0f);
        const Vector3 offset = Quat::AngleAxis(degrees, Vec3::Up) * Vec3::Forward * distance;
        const int index = world().random.Range(0, static_cast<int>(itemsToSpawn.size()));
        world().Instantiate(itemsToSpawn[static_cast<size_t>(index)], transform().position() + offset, Quat::Identity());
        itemsToSpawn.erase(itemsToSpawn.begin() + index);
    }
}

void AIController::PlayOneOf(const std::vector<AssetRef<AudioClip>>& clips) {
    if (clips.empty() || !SoundSource) return;
    const auto& clip = clips[static_cast<size_t>(world().random.Range(0, static_cast<int>(clips.size())))];
    SoundSource->PlayOneShot(clip);
}

void AIController::SetStateIdle() {
    currentState = AIState::Idle;
    Trigger("Idle");
}

void AIController::SetStatePatrol() {
    currentState = AIState::Patrol;
    isWaiting = false;
}

void AIController::SetStateChase() { currentState = AIState::Chase; }

void AIController::SetStateAttack() {
    currentState = AIState::Attack;
    if (navMeshAgent) navMeshAgent->SetDestination(transform().position());
}

void AIController::SetStateDead() { currentState = AIState::Dead; }

void AIController::Reflect(TypeBuilder<AIController>& t) {
    t.Field("SoundSource", &AIController::SoundSource)
        .Field("DamageSound", &AIController::DamageSound)
        .Field("AttackSound", &AIController::AttackSound)
        .Field("DeathSound", &AIController::DeathSound)
        .Field("currentState", &AIController::currentState)
        .Field("detectionLayer", &AIController::detectionLayer)
        .Field("playerType", &AIController::playerType)
        .Field("detectionRange", &AIController::detectionRange)
        .Field("chaseRadius", &AIController::chaseRadius)
        .Field("shootingRange", &AIController::shootingRange)
        .Field("punchingRange", &AIController::punchingRange)
        .Field("WalkSpeed", &AIController::WalkSpeed)
        .Field("RunSpeed", &AIController::RunSpeed)
        .Field("canPatrol", &AIController::canPatrol)
        .Field("usingWaypoints", &AIController::usingWaypoints)
        .Field("patrolWaypoints", &AIController::patrolWaypoints)
        .Field("randomPatrolRadius", &AIController::randomPatrolRadius)
        .Field("patrolWaitTime", &AIController::patrolWaitTime)
        .Field("fieldOfViewAngle", &AIController::fieldOfViewAngle)
        .Field("currentWaypointIndex", &AIController::currentWaypointIndex)
        .Field("isWaiting", &AIController::isWaiting)
        .Field("AttackDamage", &AIController::AttackDamage)
        .Field("attackCooldown", &AIController::attackCooldown)
        .Field("HitCollider", &AIController::HitCollider)
        .Field("lastAttackTime", &AIController::lastAttackTime)
        .Field("attackEndTime", &AIController::attackEndTime)
        .Field("DamageParticles", &AIController::DamageParticles)
        .Field("Weapon", &AIController::Weapon)
        .Field("ShootingCooldown", &AIController::ShootingCooldown)
        .Field("lastShotTime", &AIController::lastShotTime)
        .Field("m_Animator", &AIController::m_Animator)
        .Field("player", &AIController::player)
        .Field("navMeshAgent", &AIController::navMeshAgent)
        .Field("maxHealth", &AIController::maxHealth)
        .Field("health", &AIController::health)
        .Field("SliderCanvas", &AIController::SliderCanvas)
        .Field("healthSlider", &AIController::healthSlider)
        .Field("isDead", &AIController::isDead)
        .Field("isRagdollAI", &AIController::isRagdollAI)
        .Field("deathDuration", &AIController::deathDuration)
        .Field("ragdollRigidbodies", &AIController::ragdollRigidbodies)
        .Field("spawnItemsOnDeath", &AIController::spawnItemsOnDeath)
        .Field("itemsToSpawn", &AIController::itemsToSpawn)
        .Field("maxItemsToSpawn", &AIController::maxItemsToSpawn)
        .Field("Hud", &AIController::Hud)
        .Field("OnDead", &AIController::OnDead)
        .Field("OnDamage", &AIController::OnDamage)
        .Field("OnAttack", &AIController::OnAttack)
        .Field("EnableDebug", &AIController::EnableDebug)
        .Op("HitEvent", &AIController::HitEvent)
        .Op("SetStateIdle", &AIController::SetStateIdle)
        .Op("SetStatePatrol", &AIController::SetStatePatrol)
        .Op("SetStateChase", &AIController::SetStateChase)
        .Op("SetStateAttack", &AIController::SetStateAttack)
        .Op("SetStateDead", &AIController::SetStateDead);
}

}  // namespace skyline
