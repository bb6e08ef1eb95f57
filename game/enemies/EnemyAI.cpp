/*
 * Drives a gunman that walks between markers, heads for the player and attacks in bursts, all
 * decided in Update from a few shared flags. Awake gathers the markers, the settings record and a
 * sense object; Start copies settings and prepares the agent and sound source. playerDetected and
 * isSeeking choose between attack and search, patrolReset sends the enemy back to its route, and
 * enemyRetreating marks a spell with the senses off. Damage only lowers health; a later Update
 * notices and runs KillEnemy, after which Update does nothing.
 */
#include "game/enemies/EnemyAI.h"

#include "game/enemies/AIData.h"
#include "game/enemies/EnemyHealthManager.h"
#include "game/enemies/EnemyRadar.h"
#include "game/enemies/EnemyRoster.h"
#include "game/enemies/detail/HitReaction.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/TimedDestroy.h"
#include "game/player/PlayerHealthManager.h"
#include "game/player/PlayerManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>

namespace skyline {

using namespace sky;

namespace {
// The agent halts kPatrolStopping short of a marker, so this must not be smaller, or a leg would
// never count as walked.
constexpr float kArrived = 1;            // m: a patrol leg counts as walked
constexpr float kPatrolStopping = 1;     // m
// At a frame time of 0.02 s one blow moves the enemy 0.5 m.
constexpr float kKnockBackSpeed = 25;    // m/s, for one frame
constexpr float kAimHeight = 1.5f;       // m above the player's feet
constexpr float kBurstSeconds = 2;
constexpr float kBurstPauseSeconds = 3;
constexpr float kBlendStand = 0, kBlendWalk = 0.125f, kBlendRun = 0.25f, kBlendShoot = 0.375f;
}  // namespace

void EnemyAI::Awake() {
    Transform* container = transform().parent();
    info.Reset(container ? container->gameObject().GetComponent<AIData>() : nullptr);
    FindPlayer();

    patrolPoints.clear();
    if (container) {
        for (int i = 0; i < container->childCount(); ++i) {
            GameObject& child = container->GetChild(i)->gameObject();
            // Markers are kept in child order, which is the order a non-random patrol walks. Their
            // renderer and collider are switched off so that they neither show nor get hit in
            // play.
            if (!child.GetComponent<WaypointIdentifier>()) continue;
            patrolPoints.emplace_back(&child.transform());
            if (auto* renderer = child.GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
            if (auto* collider = child.GetComponent<Collider>()) collider->SetEnabled(false);
        }
    }
    waypointCount = static_cast<int>(patrolPoints.size());
    enemySize = transform().localScale();

    // The sense object is a child, so it follows the enemy and goes away with it. For an enemy of
    // scale 1 it sits 0.5 up at a local scale of 0.2.
    GameObject& sight = world().CreateGameObject("EnemyRadar", &transform());
    sight.SetLayer(LayerMask::kIgnoreRaycast);  // never struck by sight rays or bullets
    sight.transform().SetLocalPosition({0, enemySize.y * 0.5f, 0});
    sight.transform().SetLocalScale(enemySize / 5.0f);
    sight.AddComponent<MeshFilter>()->primitive = PrimitiveType::Cube;
    sight.AddComponent<MeshRenderer>()->SetEnabled(false);
    sight.AddComponent<BoxCollider>()->SetIsTrigger(true);
    sight.AddComponent<EnemyRadar>();
    sightObject.Reset(&sight);
}

// Looks first in the settings record, then asks the PlayerManager, and writes a player found that
// way back to the record, because shoot takes its target from there. The health component is
// looked up again only when it is missing or sits on another object than the player.
void EnemyAI::FindPlayer() {
    if (!player && info && info->player) player = info->player;
    if (!player)
        if (PlayerManager* manager = PlayerManager::Instance(); manager && manager->CurrentPlayer)
            player.Reset(&manager->CurrentPlayer->gameObject());
    if (player && info && !info->player) info->player = player;
    if (player && (!m_PlayerHealthManager || &m_PlayerHealthManager->gameObject() != player.Get()))
        m_PlayerHealthManager.Reset(player->GetComponent<PlayerHealthManager>());
}

void EnemyAI::OnEnable() { world().System<EnemyRoster>().Join(this); }

void EnemyAI::OnDisable() { world().System<EnemyRoster>().Leave(this); }

void EnemyAI::Start() {
    if (!player) world().console().Log("No player found. Please attach aplayer ot target");
    // Update copies the speeds, distances and gunfire sound again each frame. The drops, the alert
    // and death sounds, the volume and the behaviour are copied here once, so changing them in the
    // record later does not reach this enemy.
    if (info) {
        delayBeforeDestroy = info->delayBeforeDestroy;
        deathSpawnItems = info->deathSpawnItems;
        gunfireSound = info->gunfireSound;
        enemyAlertSound = info->enemyAlertSound;
        enemyDeathSound = info->enemyDeathSound;
        maxAttackDistance = info->maxAttackDistance;
        minAttackDistance = info->minAttackDistance;
        walkSpeed = info->walkSpeed;
    }
    NavMeshAgent* a = GetComponent<NavMeshAgent>();
    if (!a) a = gameObject().AddComponent<NavMeshAgent>();
    agent.Reset(a);
    a->angularSpeed = 360;
    a->speed = walkSpeed;
    a->autoBraking = false;
    a->stoppingDistance = kPatrolStopping;
    AudioSource* source = GetComponent<AudioSource>();
    if (!source) source = gameObject().AddComponent<AudioSource>();
    mSource.Reset(source);
    if (info) source->volume = info->aiVolume;
    if (info && info->enemyBehavior == EnemyType::Standing) {
        enemyType = 2;
        patrolPoints.clear();
    } else {
        enemyType = 1;
    }
    defaultPos = positionToInvestigate = transform().position();
    isWaiting = false;
    // Each gunman draws its own range, between 4 and 8 m with the record's defaults, so a group
    // does not halt at one distance.
    distanceToAttackFrom = world().random.Range(minAttackDistance, maxAttackDistance);
    animator.Reset(GetComponent<Animator>());
    SetBlend(kBlendStand);
}

// The order matters: health is settled first so that a dead enemy leaves early, and a reset clears
// playerDetected before the attack block at the end reads it.
void EnemyAI::Update() {
    if (hasKilledEnemy) return;
    if (!player) FindPlayer();
    Transform* container = transform().parent();
    if (sightObject && container) sightObject->transform().SetLocalRotation(container->rotation());

    if (info) {
        gunfireSound = info->gunfireSound;
        walkSpeed = info->walkSpeed;
        runSpeed = info->runSpeed;
        maxPatrolWaitTime = info->maxPatrolWaitTime;
        maxAttackDistance = info->maxAttackDistance;
        minAttackDistance = info->minAttackDistance;
        randomPatroler = info->randomPatroler;
        retreatDistance = info->retreatDistance;
        switchOffRadarDistance = info->switchOffRadarDistance;
        // The senses must at least cover what they can sense.
        if (switchOffRadarDistance < info->sightDistance && switchOffRadarDistance < info->hearingRadius)
            switchOffRadarDistance = std::max(info->sightDistance, info->hearingRadius);
    }
    if (const PlayerHealthManager* health = m_PlayerHealthManager.Get()) {
        // The rig is switched off before its own Awake sets the health, so an inactive player
        // reads 0 without having died.
        const bool live = health->isActiveAndEnabled();
        if (live || health->isDead) currentPlayerHealth = health->currentPlayerHealth;
        if (health->isDead || (live && currentPlayerHealth <= 0)) playerIsDead = true;
    }
    // The player's bullets wear down the EnemyHealthManager; its death is this enemy's death.
    if (const auto* health = GetComponent<EnemyHealthManager>(); health && health->isDead && currentEnemyHealth > 0)
        currentEnemyHealth = 0;

    if (currentEnemyHealth > 0) {
        // isWaiting stays true for the whole pause, so one arrival starts one routine and not one
        // per frame.
        if (!playerDetected && !isWaiting && agent && agent->remainingDistance() <= kArrived && !patrolPoints.empty())
            StartRoutine(pauseAndContinuePatrol());
    } else {
        // After KillEnemy, which silences the source: stopping it later would cut the death sound.
        KillEnemy();
        if (enemyDeathSound && mSource) mSource->PlayOneShot(enemyDeathSound);
        return;  // a body senses and shoots no more
    }

    if (playerIsDead || patrolReset) {
        playerDetected = false;
        resetPatrol();
    }
    // Takes effect on the next frame, when the reset above sees it; this frame still chases. The
    // length of the agent's path counts, not the straight line: with 12 m of sight the chase is
    // given up beyond 16 m of path.
    if (playerDetected && agent && agent->remainingDistance() > retreatDistance) patrolReset = true;

    if (player) {
        if (getDistanceToPlayer() >= switchOffRadarDistance) SetSight(false);
        else if (!enemyRetreating) SetSight(true);
    }

    if (isSeeking && player && agent) {
        positionToInvestigate = player->transform().position();
        agent->SetDestination(positionToInvestigate);
        if (Vec::Distance(transform().position(), positionToInvestigate) <= 0.00001f) isSeeking = false;
    }

    if (playerDetected && player && agent) {
        if (enemyAlertSound && !hasPlayedDetectSound && mSource) mSource->PlayOneShot(enemyAlertSound);
        hasPlayedDetectSound = true;
        isSeeking = false;
        const Vector3 target = player->transform().position();
        agent->SetDestination(target);
        agent->stoppingDistance = distanceToAttackFrom;
        if (getDistanceToPlayer() > distanceToAttackFrom) {
            SetBlend(kBlendRun);
            agent->speed = runSpeed;
        }
        // The straight line decides on running, the agent's remaining path on shooting. A player
        // just behind a wall can be near in a line yet far on foot, and then the enemy does not
        // shoot.
        if (agent->remainingDistance() <= distanceToAttackFrom) {
            SetBlend(kBlendShoot);
            const Vector3 own = transform().position();
            // The height difference is dropped so the enemy turns without tilting. A zero vector
            // has no direction, so the turn is skipped when the player is right above or below.
            const Vector3 look{target.x - own.x, 0, target.z - own.z};
            if (Vec::Magnitude(look) > 0) transform().SetRotation(Quat::LookRotation(look, Vec3::Up));
            const bool reacting = animator && animator->GetCurrentAnimatorStateInfo(0).tag == "Damage";
            if (!playerIsDead && !reacting && !hasKilledEnemy) shoot();
        }
    }
}

float EnemyAI::getDistanceToPlayer() const {
    return player ? Vec::Distance(transform().position(), player->transform().position()) : 0;
}

// Waits at a marker, then sets off for the next. A maximum of 4 s gives a pause between 1 and 4 s;
// a maximum of 2 draws from -1 to 2, and a result of 0 or less becomes 1.
Routine EnemyAI::pauseAndContinuePatrol() {
    if (agent) agent->stoppingDistance = kPatrolStopping;
    isWaiting = true;
    SetBlend(kBlendStand);
    float t = world().random.Range(maxPatrolWaitTime - 3, maxPatrolWaitTime);
    if (t <= 0) t = 1;
    co_await WaitForSeconds{t};
    NextPatrolPoint();
    SetBlend(kBlendWalk);
    isWaiting = false;
}

void EnemyAI::NextPatrolPoint() {
    if (patrolPoints.empty()) return;
    const int count = static_cast<int>(patrolPoints.size());
    // destPoint is an exposed field, so it is forced into the list before use. A point that no
    // longer exists sets no destination, but the index still moves on.
    destPoint = std::clamp(destPoint, 0, count - 1);
    if (const Transform* point = patrolPoints[static_cast<size_t>(destPoint)].Get(); point && agent)
        agent->SetDestination(point->position());
    // Draws again until the index differs, which needs at least two points; without the count
    // check a single point would loop forever. In fixed order three points go 0, 1, 2, 0.
    if (randomPatroler && count > 1) {
        int next = destPoint;
        while (next == destPoint) next = world().random.Range(0, count);
        destPoint = next;
    } else {
        // A single point is simply revisited.
        destPoint = (destPoint + 1) % count;
    }
}

// Puts the enemy back to walking pace and lets the alert sound play again at the next detection.
// When the player is dead it also switches the senses off and leaves returnSight to restore them.
void EnemyAI::resetPatrol() {
    hasPlayedDetectSound = false;
    if (playerIsDead) {
        SetSight(false);
        // One return at a time: the player stays dead, so this runs every frame.
        if (!enemyRetreating) StartRoutine(returnSight());
    }
    playerDetected = patrolReset = isSeeking = false;
    if (agent) {
        agent->speed = walkSpeed;
        agent->stoppingDistance = kPatrolStopping;
    }
    SetBlend(kBlendWalk);
    if (enemyType == 1 && !patrolPoints.empty()) {
        NextPatrolPoint();
        SetBlend(kBlendWalk);
    }
}

// While enemyRetreating is set, Update does not turn the senses on and resetPatrol starts no
// second routine.
Routine EnemyAI::returnSight() {
    enemyRetreating = true;
    co_await WaitForSeconds{kSenseReturnSeconds};
    SetSight(true);
    enemyRetreating = false;
}

// One cycle fires while Timer runs down from 2 s, pauses while wait runs down from 3 s, then
// refills both on a frame without a shot. Update calls this only in range and outside a hit
// reaction, and neither counter moves otherwise, so an interrupted burst resumes where it stopped.
void EnemyAI::shoot() {
    if (gunfireSound && !hasPlayedShootingSound && mSource) mSource->PlayOneShot(gunfireSound);
    hasPlayedShootingSound = true;
    const float dt = world().time.deltaTime;
    if (Timer > 0) {
        if (info && info->player && info->m_EnemyWeapon) {
            auto r = [this] { return world().random.Range(ScatterRange.x, ScatterRange.y); };
            // C++ does not fix the order in which arguments are evaluated; drawing into locals
            // first settles which draw goes to which axis.
            const float r1 = r(), r2 = r(), r3 = r();
            info->m_EnemyWeapon->Fire(info->player->transform().position() + Vector3(r1, kAimHeight + r2, r3));
        }
        Timer -= dt;
    } else if (wait > 0) {
        wait -= dt;
    } else {
        Timer = kBurstSeconds;
        wait = kBurstPauseSeconds;
    }
}

// Lowers health without checking for death, which Update does. A Damage of 0 gives just the
// reaction, the particles and the push backwards.
void EnemyAI::enemyTakeDamage(float Damage, const AssetRef<AnimatorOverrideController>& DamageAction) {
    currentEnemyHealth -= Damage;
    if (animator) detail::PlayHitReaction(*animator, DamageAction, 0.1f);
    if (HitParticle) HitParticle->Play();
    transform().SetPosition(transform().position() - transform().forward() * (world().time.deltaTime * kKnockBackSpeed));
}

// With an EnemyHealthManager the damage goes there and 0 goes to enemyTakeDamage, so a blow is not
// counted twice; Update carries the manager's death over to currentEnemyHealth.
void EnemyAI::ReceiveDamage(float damageAmount, const AssetRef<AnimatorOverrideController>& EnemyAO) {
    if (hasKilledEnemy) return;
    if (EnemyHealthManager* health = GetComponent<EnemyHealthManager>()) {
        health->TakeDamage(damageAmount);
        enemyTakeDamage(0, EnemyAO);
    } else {
        enemyTakeDamage(damageAmount, EnemyAO);
    }
}

// Two health counts can exist and the lower one is reported: 50 of 200 in the manager and 100 here
// give min(0.25, 1) = 0.25. currentEnemyHealth is read as out of 100. A startingHealth of 0 is
// passed over to avoid dividing by it.
float EnemyAI::HealthFraction() const {
    if (hasKilledEnemy) return 0;
    if (const EnemyHealthManager* health = GetComponent<EnemyHealthManager>(); health && health->startingHealth > 0)
        return std::clamp(std::min(health->currentEnemyHealth / health->startingHealth, currentEnemyHealth / 100.0f), 0.0f, 1.0f);
    return std::clamp(currentEnemyHealth / 100.0f, 0.0f, 1.0f);
}

void EnemyAI::KillEnemy() {
    if (hasKilledEnemy) return;
    // Set before OnDead is raised, so a listener that calls back into KillEnemy or ReceiveDamage
    // returns at once.
    hasKilledEnemy = true;
    if (Hud) Hud->SetActive(false);
    OnDead.Invoke();
    gameObject().SetLayer(0);
    if (mSource) mSource->Stop();
    if (animator) animator->CrossFadeInFixedTime("Dead", 0.1f);
    if (auto* collider = GetComponent<Collider>()) collider->SetEnabled(false);
    if (delayBeforeDestroy <= 0) return;
    playerDetected = false;
    SetSight(false);
    // Removal takes the parent and with it the markers and the settings record; an enemy without a
    // parent removes just itself.
    GameObject& container = transform().parent() ? transform().parent()->gameObject() : gameObject();
    if (!deathSpawnItems.empty()) {
        const Vector3 at = transform().position();
        for (const Template& item : deathSpawnItems) {
            if (!item) continue;
            if (GameObject* copy = world().Instantiate(item, at, Quat::Identity())) copy->AddComponent<TimedDestroy>();
        }
        world().Destroy(container);
        return;
    }
    StartRoutine(killEnemyAfterDeathAnim(info ? info->delayBeforeDestroy : delayBeforeDestroy));
}

Routine EnemyAI::killEnemyAfterDeathAnim(float lnth) {
    co_await WaitForSeconds{lnth};
    GameObject& container = transform().parent() ? transform().parent()->gameObject() : gameObject();
    world().Destroy(container, delayBeforeDestroy);
}

void EnemyAI::SetBlend(float value) {
    if (animator) animator->SetFloat("Blend", value);
}

// Update asks for a state every frame, so this acts only when the object is not already in it.
void EnemyAI::SetSight(bool on) {
    if (sightObject && sightObject->activeSelf() != on) sightObject->SetActive(on);
}

// Running state such as Timer and isWaiting is exposed beside the settings. OpTakeDamage is
// registered as enemyTakeDamage, so a call by that name reaches it and not the two-argument
// method.
void EnemyAI::Reflect(TypeBuilder<EnemyAI>& t) {
    t.Field("HitParticle", &EnemyAI::HitParticle)
        .Field("patrolPoints", &EnemyAI::patrolPoints)
        .Field("player", &EnemyAI::player)
        .Field("gunfireSound", &EnemyAI::gunfireSound)
        .Field("enemyAlertSound", &EnemyAI::enemyAlertSound)
        .Field("enemyDeathSound", &EnemyAI::enemyDeathSound)
        .Field("walkSpeed", &EnemyAI::walkSpeed)
        .Field("runSpeed", &EnemyAI::runSpeed)
        .Field("maxPatrolWaitTime", &EnemyAI::maxPatrolWaitTime)
        .Field("maxAttackDistance", &EnemyAI::maxAttackDistance)
        .Field("minAttackDistance", &EnemyAI::minAttackDistance)
        .Field("enemyType", &EnemyAI::enemyType)
        .Field("agent", &EnemyAI::agent)
        .Field("defaultPos", &EnemyAI::defaultPos)
        .Field("enemySize", &EnemyAI::enemySize)
        .Field("positionToInvestigate", &EnemyAI::positionToInvestigate)
        .Field("animator", &EnemyAI::animator)
        .Field("mSource", &EnemyAI::mSource)
        .Field("sightObject", &EnemyAI::sightObject)
        .Field("deathSpawnItems", &EnemyAI::deathSpawnItems)
        .Field("destPoint", &EnemyAI::destPoint)
        .Field("distanceToAttackFrom", &EnemyAI::distanceToAttackFrom)
        .Field("switchOffRadarDistance", &EnemyAI::switchOffRadarDistance)
        .Field("retreatDistance", &EnemyAI::retreatDistance)
        .Field("delayBeforeDestroy", &EnemyAI::delayBeforeDestroy)
        .Field("isWaiting", &EnemyAI::isWaiting)
        .Field("waypointCount", &EnemyAI::waypointCount)
        .Field("playerIsDead", &EnemyAI::playerIsDead)
        .Field("playerDetected", &EnemyAI::playerDetected)
        .Field("patrolReset", &EnemyAI::patrolReset)
        .Field("isSeeking", &EnemyAI::isSeeking)
        .Field("enemyRetreating", &EnemyAI::enemyRetreating)
        .Field("hasKilledEnemy", &EnemyAI::hasKilledEnemy)
        .Field("currentPlayerHealth", &EnemyAI::currentPlayerHealth)
        .Field("currentEnemyHealth", &EnemyAI::currentEnemyHealth)
        .Field("randomPatroler", &EnemyAI::randomPatroler)
        .Field("hasPlayedDetectSound", &EnemyAI::hasPlayedDetectSound)
        .Field("hasPlayedShootingSound", &EnemyAI::hasPlayedShootingSound)
        .Field("ScatterRange", &EnemyAI::ScatterRange)
        .Field("m_PlayerHealthManager", &EnemyAI::m_PlayerHealthManager)
        .Field("info", &EnemyAI::info)
        .Field("Timer", &EnemyAI::Timer)
        .Field("wait", &EnemyAI::wait)
        .Field("OnDead", &EnemyAI::OnDead)
        .Field("Hud", &EnemyAI::Hud)
        .Op("enemyTakeDamage", &EnemyAI::OpTakeDamage)
        .Op("KillEnemy", &EnemyAI::KillEnemy)
        .Op("setPlayerDetected", &EnemyAI::setPlayerDetected)
        .Op("setPlayerNotDetected", &EnemyAI::setPlayerNotDetected)
        .Op("setResetPatrolBool", &EnemyAI::setResetPatrolBool)
        .Op("attackFromElsewhere", &EnemyAI::attackFromElsewhere);
}

}  // namespace skyline
