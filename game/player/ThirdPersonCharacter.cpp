#include "game/player/ThirdPersonCharacter.h"

#include "game/player/PlayerHealthManager.h"
#include "game/player/SwingController.h"
#include "platform/animation/Animator.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skyline {

using namespace sky;

namespace {
// Upward speed, m/s, above which an airborne hero counts as rising (see HandleAirborneMovement).
constexpr float kRisingSpeed = 0.5f;
// The ground probes start this far above the feet, inside the capsule.
constexpr float kProbeLift = 0.1f;
// While grounded the probe reaches at least this far below the soles, so running over steps,
// kerbs and bumps (up or down) keeps the ground; a jump clears the grounded flag first, so it
// still leaves the ground at once.
constexpr float kStickDistance = 0.3f;
// Extra probes around the centre, as a share of the capsule radius: a hero whose centre is past
// a rooftop edge or a stair nosing still stands on it.
constexpr float kProbeRing = 0.7f;
// Horizontal speed, m/s, at which the hero slides off another character's head.
constexpr float kSlideOffSpeed = 2.5f;

bool IsOwnCollider(const Collider& c, const Rigidbody* body, const Transform& self) {
    if (body && c.attachedRigidbody() == body) return true;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t == &self) return true;
    return false;
}

// The capsules of the people in the city (the hero, the enemies) are bodies, not floors: their
// round tops would hold a hero who lands on a head there, walking on the spot while shot at.
bool IsCharacter(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().CompareTag("Enemy") || t->gameObject().CompareTag("Player")) return true;
    return false;
}
}  // namespace

void ThirdPersonCharacter::Start() {
    m_SwingController.Reset(GetComponent<SwingController>());
    m_Animator.Reset(GetComponent<Animator>());
    m_Rigidbody.Reset(GetComponent<Rigidbody>());
    m_Capsule.Reset(GetComponent<CapsuleCollider>());
    m_PlayerHealthManager.Reset(GetComponent<PlayerHealthManager>());
    m_CapsuleHeight = m_Capsule->height;
    m_CapsuleCenter = m_Capsule->center;
    // Only this code turns the hero; contacts must not tip it over.
    m_Rigidbody->SetConstraints(m_Rigidbody->constraints | RigidbodyConstraints::FreezeRotation);
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

bool ThirdPersonCharacter::IsSwinging() const {
    const SwingController* s = m_SwingController.Get();
    return s && s->IsSwinging;
}

bool ThirdPersonCharacter::IsMovingStraight() const {
    const SwingController* s = m_SwingController.Get();
    return s && s->IsMovingStraight;
}

void ThirdPersonCharacter::Move(Vector3 move, bool crouch, bool jump, bool IsClimbing) {
    ClimbDirection = move;
    m_Climbing = IsClimbing;
    if (!IsMovingStraight()) CheckGroundStatus();
    // The rope or the straight-move tween carries the hero: nothing of locomotion applies.
    if (IsSwinging() || IsMovingStraight()) return;

    if (Vec::SqrMagnitude(move) > 1.0f) move = Vec::Normalized(move);
    move = transform().InverseTransformDirection(move);
    if (Vec::SqrMagnitude(m_GroundNormal) >= std::numeric_limits<float>::min())
        move = Vec::ProjectOnPlane(move, m_GroundNormal);
    m_TurnAmount = std::atan2(move.x, move.z);
    m_ForwardAmount = move.z;
    ApplyExtraTurnRotation();

    // One dodge per press, whichever physics step first sees it (see Update).
    const bool dodge = TakeDodgePress();
    const float dt = world().time.deltaTime;
    if (m_IsGrounded) {
        m_SlideOffSteps = 0;
        if (SwingController* s = m_SwingController.Get()) s->CanSwing = false;
        jumpTimeCounter = 0;
        CanSwingDelay = JumpToSwingTime;
        if (dodge && !m_Animator->GetCurrentAnimatorStateInfo(0).IsName("Dodge")) {
            m_Animator->CrossFadeInFixedTime("Dodge", 0.1f, 0);
            if (PlayerHealthManager* h = m_PlayerHealthManager.Get()) {
                h->m_IsDodging = true;
                h->StartRoutine(h->Dodging(h->DodgeTime));
            }
        }
        HandleGroundedMovement(crouch, jump);
    } else {
        HandleAirborneMovement();
        if (m_OnCharacter) SlideOffCharacter();
        else m_SlideOffSteps = 0;
        jumpTimeCounter += dt;
        if (jumpTimeCounter >= CanSwingDelay)
            if (SwingController* s = m_SwingController.Get()) s->CanSwing = true;
    }

    ScaleCapsuleForCrouching(crouch);
    PreventStandingInLowHeadroom();

    if (IsClimbing) {
        m_ForwardAmount = ClimbDirection.y;
        UpdateAnimator(ClimbDirection);
    } else {
        UpdateAnimator(move);
    }
}

bool ThirdPersonCharacter::TakeDodgePress() {
    const auto frame = world().time.frameCount;
    bool pressed = m_DodgePending;
    if (world().System<InputSystem>().GetKeyDown(KeyCode::Y) && m_DodgePressFrame != frame) {
        pressed = true;
        m_DodgePressFrame = frame;
    }
    m_DodgePending = false;
    return pressed;
}

void ThirdPersonCharacter::Update() {
    // A press in a frame without a physics step waits for the next step, as a jump does; one
    // a step of this frame has already taken is not taken again.
    const auto frame = world().time.frameCount;
    if (world().System<InputSystem>().GetKeyDown(KeyCode::Y) && m_DodgePressFrame != frame) {
        m_DodgePending = true;
        m_DodgePressFrame = frame;
    }
}

void ThirdPersonCharacter::CheckGroundStatus() {
    if (m_Climbing) {
        m_IsGrounded = false;
        m_OnCharacter = false;
        return;
    }
    // The probe reaches m_GroundCheckDistance below the soles. Ending exactly at the soles
    // would lose the ground whenever the contact solver lifts the body by a hair, and never
    // find it under a hero placed exactly on a surface. Trigger volumes are no ground, and the
    // hero's own colliders (the capsule the probe starts in, the swing bumper, the fist) are
    // never its ground.
    auto& physics = world().System<PhysicsWorld>();
    const Vector3 feet = transform().position();
    const float length = kProbeLift + (m_IsGrounded ? std::max(m_GroundCheckDistance, kStickDistance) : m_GroundCheckDistance);
    const Rigidbody* self = m_Rigidbody.Get();
    m_OnCharacter = false;
    // Somebody under the feet is looked for as far as the grounded probe reaches, whatever the
    // hero's state: one held up on a head by a thug walking into him is pushed upward by the
    // contact, counts as rising, and the rising probe is too short to see the head below.
    const float characterReach = std::max(length, kProbeLift + kStickDistance);
    auto probe = [&](const Vector3& from, RaycastHit& out) {
        for (RaycastHit& hit : physics.RaycastAll(from + Vec3::Up * kProbeLift, Vec3::Down, characterReach,
                                                  LayerMask::DefaultRaycastLayers(), QueryTriggerInteraction::Ignore)) {
            const Collider* c = hit.collider.Get();
            if (!c || IsOwnCollider(*c, self, transform())) continue;
            if (IsCharacter(*c)) {
                if (!m_OnCharacter) m_CharacterBelow = c->transform().position();
                m_OnCharacter = true;
                continue;
            }
            if (hit.distance > length) continue;
            out = hit;
            return true;
        }
        return false;
    };
    RaycastHit hit;
    bool found = probe(feet, hit);
    if (!found && m_Capsule.Get()) {
        const float ring = m_Capsule->radius * kProbeRing;
        for (const Vector3& side : {transform().forward(), -transform().forward(), transform().right(), -transform().right()})
            if ((found = probe(feet + side * ring, hit))) break;
    }
    if (found) {
        m_GroundNormal = hit.normal;
        m_IsGrounded = true;
        m_Animator->applyRootMotion = true;
    } else {
        m_IsGrounded = false;
        m_GroundNormal = Vec3::Up;
        m_Animator->applyRootMotion = false;
    }
}

void ThirdPersonCharacter::ApplyExtraTurnRotation() {
    if (IsSwinging() || m_Climbing) return;
    const float turnSpeed = Mathf::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
    transform().Rotate(Vector3(0, m_TurnAmount * turnSpeed * world().time.deltaTime, 0));
}

void ThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    if (jump && !crouch && m_Animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded")) {
        Vector3 v = m_Rigidbody->velocity();
        m_Rigidbody->SetVelocity({v.x, m_JumpPower, v.z});
        m_IsGrounded = false;
        m_Animator->applyRootMotion = false;
        m_GroundCheckDistance = 0.1f;
    }
}

void ThirdPersonCharacter::HandleAirborneMovement() {
    const Vector3 gravity = world().System<PhysicsWorld>().gravity();
    m_Rigidbody->AddForce(gravity * m_GravityMultiplier - gravity);
    // A short probe while rising, so the hero cannot land again on the way up. "Rising" needs a
    // real upward speed: a body that has come to rest on the ground keeps a small upward
    // velocity from the contact solver pushing it out, and with the short probe it would never
    // land again.
    m_GroundCheckDistance = m_Rigidbody->velocity().y < kRisingSpeed ? m_OrigGroundCheckDistance : 0.01f;
}

void ThirdPersonCharacter::SlideOffCharacter() {
    // Away from the other's axis, as off the top of a ball; right above it, on the way the
    // hero faces. What speed he already has that way is kept.
    const Vector3 p = transform().position();
    Vector3 away(p.x - m_CharacterBelow.x, 0, p.z - m_CharacterBelow.z);
    if (Vec::SqrMagnitude(away) < 1e-6f) away = Vector3(transform().forward().x, 0, transform().forward().z);
    if (Vec::SqrMagnitude(away) < 1e-6f) return;
    away = Vec::Normalized(away);
    // Wedged between the head and a wall or a third body, that way gets nowhere: every 20
    // physics steps (0.4 s) the push turns a quarter round, until one way is open.
    for (int turn = (m_SlideOffSteps++ / 20) % 4; turn > 0; --turn) away = Vector3(away.z, 0, -away.x);
    Vector3 v = m_Rigidbody->velocity();
    const float along = v.x * away.x + v.z * away.z;
    if (along >= kSlideOffSpeed) return;
    v += away * (kSlideOffSpeed - along);
    m_Rigidbody->SetVelocity(v);
}

bool ThirdPersonCharacter::CeilingAbove() {
    const float r = m_Capsule->radius * k_Half;
    RaycastHit hit;
    return world().System<PhysicsWorld>().SphereCast(m_Rigidbody->position() + Vec3::Up * r, r, Vec3::Up, hit,
                                                     m_CapsuleHeight - r, LayerMask::Everything(),
                                                     QueryTriggerInteraction::Ignore);
}

// Only when the shape really changes: every reshape rebuilds the body's collision shape.
bool ThirdPersonCharacter::SetCapsule(float height, const Vector3& center) {
    CapsuleCollider& c = *m_Capsule;
    if (c.height == height && c.center == center) return false;
    c.SetHeight(height);
    c.SetCenter(center);
    return true;
}

void ThirdPersonCharacter::ScaleCapsuleForCrouching(bool crouch) {
    m_HeadroomClear = false;
    if (m_IsGrounded && crouch) {
        if (m_Crouching) return;
        SetCapsule(m_Capsule->height / 2.0f, m_Capsule->center * k_Half);
        m_Crouching = true;
        return;
    }
    if (CeilingAbove()) {
        m_Crouching = true;
        return;
    }
    // A capsule that changed shape is a different question for the headroom check.
    m_HeadroomClear = !SetCapsule(m_CapsuleHeight, m_CapsuleCenter);
    m_Crouching = false;
}

void ThirdPersonCharacter::PreventStandingInLowHeadroom() {
    if (!m_Crouching && !m_HeadroomClear && CeilingAbove()) m_Crouching = true;
    m_HeadroomClear = false;
}

void ThirdPersonCharacter::UpdateAnimator(const Vector3& move) {
    const float dt = world().time.deltaTime;
    Animator& a = *m_Animator;
    a.SetFloat("Forward", m_ForwardAmount, 0.1f, dt);
    const float turn = m_Climbing ? world().System<InputSystem>().GetAxis("Horizontal") : m_TurnAmount;
    a.SetFloat("Turn", turn, 0.1f, dt);
    a.SetBool("Crouch", m_Crouching);
    a.SetBool("Climbing", m_Climbing);
    a.SetBool("OnGround", m_IsGrounded);
    if (!m_IsGrounded) a.SetFloat("Jump", m_Rigidbody->velocity().y);

    const float t = a.GetCurrentAnimatorStateInfo(0).normalizedTime + m_RunCycleLegOffset;
    const float runCycle = Mathf::Clamp01(t - std::floor(t));
    const float jumpLeg = (runCycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
    if (m_IsGrounded) a.SetFloat("JumpLeg", jumpLeg);

    a.speed = (m_IsGrounded && Vec::SqrMagnitude(move) > 0) ? m_AnimSpeedMultiplier : 1.0f;
}

bool ThirdPersonCharacter::OnAnimatorMove() {
    // The animator hands over root motion in the frame the rig is switched on, before Start has
    // found the body; nothing is grounded or climbing yet, so there is nothing to apply.
    if (!m_Rigidbody.Get()) return true;
    const float dt = world().time.deltaTime;
    Rigidbody& body = *m_Rigidbody;
    if (m_IsGrounded && dt > 0) {
        Vector3 v = m_Animator->deltaPosition() * m_MoveSpeedMultiplier / dt;
        v.y = body.velocity().y;
        if (!body.useGravity) body.SetUseGravity(true);
        if (body.isKinematic) body.SetIsKinematic(false);
        body.SetVelocity(v);
    } else if (m_Climbing) {
        if (body.useGravity) body.SetUseGravity(false);
        if (Vec::SqrMagnitude(ClimbDirection) < 1e-10f) {
            // Stick centred: the hero hangs still on the wall.
            if (!body.isKinematic) body.SetIsKinematic(true);
        } else {
            if (body.isKinematic) body.SetIsKinematic(false);
            body.SetVelocity(ClimbDirection * m_ClimbSpeedMultiplier);
        }
    }
    return true;
}

void ThirdPersonCharacter::Reflect(TypeBuilder<ThirdPersonCharacter>& t) {
    t.Field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed)
        .Field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed)
        .Field("m_JumpPower", &ThirdPersonCharacter::m_JumpPower)
        .Field("m_GravityMultiplier", &ThirdPersonCharacter::m_GravityMultiplier)
        .Field("m_RunCycleLegOffset", &ThirdPersonCharacter::m_RunCycleLegOffset)
        .Field("m_MoveSpeedMultiplier", &ThirdPersonCharacter::m_MoveSpeedMultiplier)
        .Field("m_ClimbSpeedMultiplier", &ThirdPersonCharacter::m_ClimbSpeedMultiplier)
        .Field("m_AnimSpeedMultiplier", &ThirdPersonCharacter::m_AnimSpeedMultiplier)
        .Field("m_GroundCheckDistance", &ThirdPersonCharacter::m_GroundCheckDistance)
        .Field("m_SwingController", &ThirdPersonCharacter::m_SwingController)
        .Field("m_Rigidbody", &ThirdPersonCharacter::m_Rigidbody)
        .Field("m_Animator", &ThirdPersonCharacter::m_Animator)
        .Field("m_PlayerHealthManager", &ThirdPersonCharacter::m_PlayerHealthManager)
        .Field("m_IsGrounded", &ThirdPersonCharacter::m_IsGrounded)
        .Field("m_OrigGroundCheckDistance", &ThirdPersonCharacter::m_OrigGroundCheckDistance)
        .Field("m_TurnAmount", &ThirdPersonCharacter::m_TurnAmount)
        .Field("m_ForwardAmount", &ThirdPersonCharacter::m_ForwardAmount)
        .Field("m_GroundNormal", &ThirdPersonCharacter::m_GroundNormal)
        .Field("m_CapsuleHeight", &ThirdPersonCharacter::m_CapsuleHeight)
        .Field("m_CapsuleCenter", &ThirdPersonCharacter::m_CapsuleCenter)
        .Field("m_Capsule", &ThirdPersonCharacter::m_Capsule)
        .Field("m_Crouching", &ThirdPersonCharacter::m_Crouching)
        .Field("m_Climbing", &ThirdPersonCharacter::m_Climbing)
        .Field("jumpTimeCounter", &ThirdPersonCharacter::jumpTimeCounter)
        .Field("JumpToSwingTime", &ThirdPersonCharacter::JumpToSwingTime)
        .Field("CanSwingDelay", &ThirdPersonCharacter::CanSwingDelay)
        .Field("ClimbDirection", &ThirdPersonCharacter::ClimbDirection);
}

}  // namespace skyline
