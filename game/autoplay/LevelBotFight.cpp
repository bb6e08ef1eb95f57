// The bot's fights: closing in, rolling from punches, shooting, taking cover.
#include "game/autoplay/LevelBot.h"
#include "game/autoplay/detail/BotGeometry.h"

#include "game/enemies/AIController.h"
#include "game/enemies/EnemyHealthManager.h"
#include "game/flow/EnemyManager.h"
#include "game/flow/UiManager.h"
#include "game/player/PlayerHealthManager.h"
#include "game/player/PlayerManager.h"
#include "game/player/StraightMoveBuilding.h"
#include "game/player/SwingController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/animation/Animator.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/NavMesh.h"
#include "platform/packages/OrbitCameraRig.h"
#include "platform/packages/VehicleController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include <cmath>
#include <cstdio>

#include <cmath>

namespace skyline::autoplay {

namespace {

using sky::KeyCode;
using sky::Vector3;
using namespace detail;

}  // namespace

// ---- fights ----------------------------------------------------------------------------------

LevelBot::Status LevelBot::Fight(const Step& step, bool shoot, bool untilEnd) {
    sky::GameObject* group = StepObject(step);
    if (!group) return Fail("no enemy group '" + step.to + "'");
    sky::Transform* body = Body();
    auto* character = On<ThirdPersonCharacter>(body);
    if (!character) return Fail("the current player is not the hero");
    const Vector3 pos = body->position();

    // Stay on one enemy until it is down, unless another is much closer: spreading blows
    // over several lets all of them keep punching.
    sky::Transform* target = nullptr;
    AIController* brawler = nullptr;
    EnemyHealthManager* gunman = nullptr;
    float best = 1e9f;
    auto consider = [&](sky::Transform* t, AIController* ai, EnemyHealthManager* gm, float bias = 0.0f) {
        float d = sky::Vec::Distance(t->position(), pos) - bias;
        if (t == m_target.Get()) d -= 3.0f;
        if (d < best) {
            best = d;
            target = t;
            brawler = ai;
            gunman = gm;
        }
    };
    for (AIController* ai : group->GetComponentsInChildren<AIController>())
        if (!ai->IsDeadTarget()) consider(&ai->transform(), ai, nullptr);
    for (EnemyHealthManager* gm : group->GetComponentsInChildren<EnemyHealthManager>())
        if (!gm->isDead) consider(&gm->transform(), nullptr, gm);
    // The whole mission's crew, of which the step's group may be one part: a brawler of
    // another part who has come up close is the first to deal with, gunfight or not (turning
    // one's back on him to shoot the gunmen is a beating).
    sky::GameObject* crew = group;
    for (sky::Transform* t = group->transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<EnemyManager>()) {
            crew = &t->gameObject();
            break;
        }
    const std::vector<AIController*> crewAis = crew->GetComponentsInChildren<AIController>();
    for (AIController* ai : crewAis)
        if (!ai->IsDeadTarget() && ai->playerType == PlayerType::Punching && !ai->transform().IsChildOf(group->transform()) &&
            sky::Vec::Distance(ai->transform().position(), pos) < 2.5f)
            consider(&ai->transform(), ai, nullptr, 3.0f);
    m_target = target;
    if (target) best = sky::Vec::Distance(target->position(), pos);
    if (!target) {
        m_hands.Stick(0, 0);
        return untilEnd ? Status::Running : Status::Done;
    }
    if (Now() - m_stepStart > 240) return Fail("the fight lasts over four minutes");

    m_aim = target->position();
    m_aimHealth = brawler ? brawler->health : -1;
    m_aimOff = SignedYaw(body->forward(), target->position() - pos);
    const Vector3 to = target->position() - pos;
    // Holding out rather than winning: when hurt, run from the pack and let it string out.
    auto* health = On<PlayerHealthManager>(body);
    // Nearly beaten, the HUD offers a refill (a video for a full bar): take it, as a player
    // losing a long gunfight would. One tap, then the video plays: headless nothing covers the
    // button, and a second tap while it plays would ask for another video instead.
    if (health && !health->isDead && Now() >= m_nextRefillTap)
        if (sky::GameObject* refill = health->RegenereateHealthBtn.Get(); refill && refill->activeInHierarchy()) {
            m_nextRefillTap = Now() + 20.0f;
            m_hands.Tap(*refill);
        }
    if (untilEnd && health && health->currentPlayerHealth < 45 && best < 6.0f) {
        Vector3 away{0, 0, 0};
        for (AIController* ai : group->GetComponentsInChildren<AIController>())
            if (!ai->IsDeadTarget()) away += FlatDir(ai->transform().position(), pos);
        if (sky::Vec::SqrMagnitude(away) > 1e-4f) {
            const Vector3 dir = sky::Vec::Normalized(away);
            const Vector3 ahead = pos + dir * 1.0f + Vector3{0, 0.5f, 0};
            if (sky::Physics::Raycast(ahead, {0, -1, 0}, 2.5f)) {
                SteerTowards(dir, 1.0f);
                return Status::Running;
            }
        }
    }
    // Knocked off the roof the fight is on: climb back up.
    if (to.y > 3.0f && character->m_IsGrounded) return Status::Fell;
    // A gunman the fists have not hurt for long (something between the two that the walk round
    // does not get past, while he shoots) is shot at for a while, as a player would.
    const float targetHealth = brawler ? brawler->health : gunman ? gunman->currentEnemyHealth : 0.0f;
    if (target != m_meleeTarget.Get() || targetHealth < m_meleeHealth) {
        m_meleeTarget = target;
        m_meleeHealth = targetHealth;
        m_meleeSince = Now();
    }
    const bool shooter = gunman || (brawler && brawler->playerType != PlayerType::Punching);
    if (!shoot && shooter && Now() - m_meleeSince > 8.0f) {
        m_gunUntil = Now() + 8.0f;
        m_meleeSince = Now();
    }
    // The other way round, a gunman a couple of metres off whom the shots have not hurt for
    // long (the muzzle past him, a post in the line) is punched for a while; fists that do no
    // better leave the gun a good while again before the next try. One a few metres farther
    // off gets the same after longer: trading shots that miss only wears the hero down.
    const float fistsRange = Now() - m_meleeSince > 14.0f ? 8.0f : 3.0f;
    if (shoot && best < fistsRange && Now() >= m_gunUntil && Now() >= m_fistsUntil + 10.0f && Now() - m_meleeSince > 9.0f) {
        m_fistsUntil = Now() + 6.0f;
        m_meleeSince = Now();
    }
    // A brawler who has come up close is punched even in a gunfight: at arm's length the gun's
    // aim swings about too much to land.
    const bool gun = (shoot || Now() < m_gunUntil) && !(brawler && best < 1.5f) && Now() >= m_fistsUntil;
    if (!gun && m_hands.Holding(KeyCode::LeftControl)) m_hands.Release(KeyCode::LeftControl);
    const float reach = gun ? std::max(step.radius, 9.0f) : 3.0f;
    // Standing on a car roof or on somebody (after a scuffle), shots pass over the heads of
    // those below and blows reach nobody: step off first, hopping clear.
    const float above = pos.y - target->position().y;
    if (above > 1.0f) {
        const sky::Collider* under = nullptr;
        for (const sky::RaycastHit& hit : sky::Physics::RaycastAll(pos + Vector3{0, 0.3f, 0}, {0, -1, 0}, 1.0f,
                                                                  sky::LayerMask::DefaultRaycastLayers(), sky::QueryTriggerInteraction::Ignore))
            if (hit.collider && !hit.collider->transform().IsChildOf(*body)) {
                // On an enemy, always; on a car (or anything that is not the city) only in a
                // gunfight: a brawler comes to the car, a gunman's bullets pass overhead. In a
                // gunfight the city counts too once the hero stands well above the gunman (a
                // hut on the roof he has jumped onto): the gun fires level, over the head.
                const bool enemy = hit.collider->GetComponentInParent<AIController>() || hit.collider->GetComponentInParent<EnemyHealthManager>();
                if (enemy || (gun && (above > 1.5f || !hit.collider->transform().IsChildOf(*City())))) under = hit.collider.Get();
            }
        // Perched on the target's head the ray from the hero's middle can miss his shoulders.
        if (!under && FlatDistance(pos, target->position()) < 1.0f) under = target->gameObject().GetComponentInChildren<sky::Collider>();
        Vector3 off = under ? FlatDir(under->transform().position(), pos) : Vector3{0, 0, 0};
        if (under && sky::Vec::SqrMagnitude(off) < 1e-4f) off = FlatDir(target->position(), pos);
        // Off whatever it is, but onto the ground the fight is on: straight away from it may
        // be the roof's edge, a whole storey down.
        if (under && GroundedDirection(off, above + 1.5f, off)) {
            m_doing = "fight: stepping off";
            SteerTowards(off, 1.0f);
            // Off a car roof with a hop; off a head with a step (a jump among brawlers is a
            // moment of taking blows).
            if (gun && character->m_IsGrounded && Now() >= m_nextDodge) {
                m_hands.Hold(KeyCode::Space);
                m_nextDodge = Now() + 1.0f;
            }
            return Status::Running;
        }
    }
    sky::Transform* muzzle = gun ? body->Find("Gun/BulletSpawnPos") : nullptr;
    // A gunman behind a lamp post or a car cannot be shot from here: close in until the line
    // from the muzzle reaches him.
    bool blocked = false;
    if (gun && best <= reach) {
        const Vector3 from = muzzle ? muzzle->position() : pos + Vector3{0, 1.25f, 0};
        const Vector3 aimAt = target->position() + Vector3{0, 1.2f, 0};
        sky::RaycastHit hit;
        if (sky::Physics::Raycast(from, sky::Vec::Normalized(aimAt - from), hit, sky::Vec::Distance(aimAt, from),
                                  sky::LayerMask::DefaultRaycastLayers(), sky::QueryTriggerInteraction::Ignore) &&
            hit.collider && !hit.collider->transform().IsChildOf(*target) && !target->IsChildOf(hit.collider->transform()))
            blocked = true;
    }
    if (blocked && best > 2.5f && !ReachableOnFoot(*target)) {
        // Across a gap there is no closing in: walking at him only presses the hero against
        // what stands in the line (a hut on the roof, which he then jumps onto). Step aside
        // until the line clears, the other way when the edge or a wall stops the step.
        m_doing = "gun: blocked, stepping aside";
        m_hands.Release(KeyCode::LeftControl);
        if (m_asideSince < 0 || sky::Vec::Distance(pos, m_asideFrom) > 0.5f) {
            m_asideSince = Now();
            m_asideFrom = pos;
        }
        if (Now() - m_asideSince > 1.0f) {
            m_sidestepSign = -m_sidestepSign;
            m_asideSince = -1;
        }
        const Vector3 aside = Vector3{to.z, 0, -to.x} * m_sidestepSign;
        if (!SteerOnGround(aside, 0.8f)) {
            m_sidestepSign = -m_sidestepSign;
            // Standing right at the roof's edge neither way along it has a floor: back onto the
            // roof first, away from the gap.
            Vector3 back;
            if (!GroundAhead(-aside) && GroundedDirection(Vector3{-to.x, 0, -to.z}, 1.0f, back)) {
                m_doing = "gun: blocked at the edge, stepping back";
                SteerTowards(back, 0.8f);
            }
        }
        return Status::Running;
    }
    m_asideSince = -1;
    if (best > reach || (!gun && std::fabs(to.y) > 2.0f) || (blocked && best > 2.5f)) {
        // Blocked, keep closing in until the line clears: stopping at the usual range would
        // leave the hero standing there, shot at, with nothing to shoot.
        if (Walk(target->position(), blocked ? 2.0f : reach * 0.8f, /*sprintJumps=*/true, /*giveUpWhenStuck=*/false) == Status::Done)
            m_doing = blocked ? "fight: blocked, closed in" : "fight: closed in";
        else if (blocked) m_doing = "fight: blocked";
        return Status::Running;
    }
    // Right on top of a gunman the muzzle is past him: back off a few steps first, for a
    // moment only (with a car or a wall behind, turn and shoot from where the hero stands).
    if (gun && FlatDistance(pos, target->position()) < 1.6f && Now() >= m_backOffBlockedUntil) {
        if (m_backOffSince < 0) m_backOffSince = Now();
        if (Now() - m_backOffSince > 1.2f) {
            m_backOffBlockedUntil = Now() + 3.0f;
            m_backOffSince = -1;
        } else {
            m_doing = "gun: backing off";
            const Vector3 away = FlatDir(target->position(), pos);
            if (SteerOnGround(sky::Vec::SqrMagnitude(away) > 0 ? away : -body->forward(), 1.0f)) return Status::Running;
            m_backOffBlockedUntil = Now() + 3.0f;  // the roof's edge behind: shoot from here
        }
    } else {
        m_backOffSince = -1;
    }
    m_hands.Stick(0, 0);
    const float now = Now();
    const float off = SignedYaw(body->forward(), to);
    // A punch thrown by anybody within reach is rolled out of: the roll leaves the hero
    // untouchable for longer than the swing takes to land. A punch starts the thrower's
    // cooldown (attackEndTime one cooldown after lastAttackTime); a blow he takes only moves
    // lastAttackTime, so the two tell a punch from a flinch.
    auto* hp = On<PlayerHealthManager>(body);
    if (character->m_IsGrounded && now >= m_nextDodge && hp && !hp->m_IsDodging && RollIsSafe()) {
        for (AIController* ai : crewAis) {
            if (ai->IsDeadTarget() || ai->currentState != AIState::Attack || ai->playerType != PlayerType::Punching) continue;
            const bool punching = std::fabs(ai->attackEndTime - ai->lastAttackTime - ai->attackCooldown) < 1e-3f && now - ai->lastAttackTime < 0.2f;
            if (punching && sky::Vec::Distance(ai->transform().position(), pos) < ai->punchingRange + 0.5f) {
                m_doing = "fight: rolling from a punch";
                m_hands.Hold(KeyCode::Y);
                m_nextDodge = now + hp->DodgeTime;
                m_nextAttack = now + 0.5f;
                return Status::Running;
            }
        }
    }
    if (gun) {
        // Shots that do not land (a car or a post in the way at gun height, a body in the
        // line) call for another angle: a few quick steps to the side, then aim again.
        const float health = brawler ? brawler->health : gunman ? gunman->currentEnemyHealth : 0.0f;
        if (target != m_shotTarget.Get() || health < m_shotHealth) {
            m_shotTarget = target;
            m_shotHealth = health;
            m_shotSince = now;
        }
        if (now < m_repositionUntil) {
            m_doing = "gun: another angle";
            m_hands.Release(KeyCode::LeftControl);
            if (!SteerOnGround(m_repositionDir, 1.0f)) m_repositionDir = -m_repositionDir;  // the edge that way: the other
            return Status::Running;
        }
        // Under fire and hurt, roll now and then: a dodge leaves the hero untouchable for a moment.
        if (auto* hp = On<PlayerHealthManager>(body);
            hp && hp->currentPlayerHealth < 70 && character->m_IsGrounded && now >= m_nextDodge && RollIsSafe()) {
            m_hands.Release(KeyCode::LeftControl);
            m_hands.Hold(KeyCode::Y);
            m_nextDodge = now + 2.0f;
            return Status::Running;
        }
        if (now - m_shotSince > 2.5f) {
            m_sidestepSign = -m_sidestepSign;
            m_repositionDir = Vector3{to.z, 0, -to.x} * m_sidestepSign;
            m_repositionUntil = now + 0.8f;
            m_shotSince = now + 0.8f;
        }
        // Turn on the spot until the gun's line (from the muzzle along the gun) passes through
        // the gunman, then fire short bursts. The gun sits to the side of the body, so at a few
        // metres pointing the body at him is not enough.
        sky::Transform* gunBarrel = muzzle ? muzzle->parent() : nullptr;
        const Vector3 from = muzzle ? muzzle->position() : pos;
        const Vector3 barrel = gunBarrel ? gunBarrel->forward() : body->forward();
        const float aimOff = SignedYaw(barrel, target->position() - from);
        const float flat = std::max(FlatDistance(from, target->position()), 0.5f);
        // A quarter of a metre either side of the target's middle still hits his body.
        const float tolerance = std::max(1.0f, std::atan2(0.25f, flat) * sky::Mathf::Rad2Deg);
        m_aimOff = aimOff;
        m_doing = std::fabs(aimOff) > tolerance ? "gun: turn" : "gun: fire";
        if (std::fabs(aimOff) > tolerance) {
            const float yaw = std::atan2(body->forward().x, body->forward().z) + aimOff * sky::Mathf::Deg2Rad;
            // Turning is a few slow steps the new way: at a roof's edge facing the gap, step
            // back from it first.
            const Vector3 face{std::sin(yaw), 0, std::cos(yaw)};
            if (!SteerOnGround(face, std::clamp(std::fabs(aimOff) / 60.0f, 0.12f, 0.3f))) SteerOnGround(-face, 0.5f);
            m_hands.Release(KeyCode::LeftControl);
        } else if (now >= m_nextAttack) {
            m_hands.Hold(KeyCode::LeftControl);
            if (now >= m_nextAttack + 0.25f) {
                m_hands.Release(KeyCode::LeftControl);
                m_nextAttack = now + 0.3f;
            }
        }
        return Status::Running;
    }
    // Closing in that gets nowhere (a ledge or a vent between the two, the hero held in his
    // flinch) is given up after a second: near enough, punch from there; farther, walk round.
    if (best > 1.05f && m_closeSince >= 0 && sky::Vec::Distance(pos, m_closeFrom) > 0.3f) m_closeSince = -1;
    if (best > 1.05f && m_closeSince < 0) {
        m_closeSince = now;
        m_closeFrom = pos;
        m_closeHealth = brawler ? brawler->health : 0.0f;
    }
    const bool closingStuck = best > 1.05f && now - m_closeSince > 1.0f;
    if (best <= 1.05f) m_closeSince = -1;
    // Punching from where the hero is stuck must land within a couple of seconds; if it does
    // not, something stands between the two: circle round him to come at him from the side.
    if (closingStuck && best <= 1.6f && now - m_closeSince > 3.5f) {
        const float health = brawler ? brawler->health : 0.0f;
        if (health >= m_closeHealth) {
            m_doing = "fight: circling";
            if (!SteerOnGround(Vector3{to.z, 0, -to.x} * m_sidestepSign + to * 0.3f, 0.8f)) m_sidestepSign = -m_sidestepSign;
            if (now - m_closeSince > 5.0f) m_closeSince = -1;
            return Status::Running;
        }
        m_closeSince = -1;
    }
    if (closingStuck && best > 1.6f) {
        m_doing = "fight: walking round";
        Walk(target->position(), 1.0f, /*sprintJumps=*/false, /*giveUpWhenStuck=*/false);
        if (now - m_closeSince > 4.0f) m_closeSince = -1;
        return Status::Running;
    }
    if (best > 1.05f && !closingStuck) {
        // Within a few metres, close in straight: a brawler moves about, and the walk's side
        // steps round an obstacle would only leave the hero standing among the group.
        m_doing = "fight: closing in";
        SteerOnGround(to, 0.6f);
        return Status::Running;
    }
    if (std::fabs(off) > 30 || best < 0.6f) {
        // Square up first: a blow thrown sideways lands on nobody.
        m_doing = "fight: squaring up";
        SteerOnGround(best < 0.6f ? -to : to, 0.25f);
        return Status::Running;
    }
    m_doing = "fight: combo";
    if (now >= m_nextAttack && character->m_IsGrounded) {
        m_hands.Hold(m_attackKey % 3 == 2 ? KeyCode::Mouse1 : KeyCode::Mouse0);
        ++m_attackKey;
        m_nextAttack = now + 0.55f + m_random.Range(0.0f, 0.1f);
    }
    return Status::Running;
}

}  // namespace skyline::autoplay
