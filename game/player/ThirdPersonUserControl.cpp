#include "game/player/ThirdPersonUserControl.h"

#include "game/player/CombatSystem.h"
#include "game/player/PlayerHealthManager.h"
#include "game/player/ThirdPersonCharacter.h"
#include "platform/animation/Animator.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

#include <algorithm>

namespace skyline {

using namespace sky;

namespace {
constexpr float kWallProbeLength = 5.0f;
// Above the feet, so the probe runs at the hero's shins rather than along the ground.
constexpr float kWallProbeHeight = 0.3f;
constexpr float kHopUpDelay = 0.05f, kHopForwardDelay = 0.2f;
constexpr float kHopUpImpulse = 3.0f, kHopForwardImpulse = 4.0f;
constexpr float kPushOffDelay = 0.2f, kTriggerOffAfterPush = 1.0f;
constexpr float kPushOffImpulse = -7.0f;
}  // namespace

void ThirdPersonUserControl::Start() {
    if (Camera* cam = Camera::Main(world())) m_Cam.Reset(&cam->transform());
    m_Animator.Reset(GetComponent<Animator>());
    m_Character.Reset(GetComponent<ThirdPersonCharacter>());
    m_PlayerHealthManager.Reset(GetComponent<PlayerHealthManager>());
    m_CombatSystem.Reset(GetComponent<CombatSystem>());
    m_RigidBody.Reset(GetComponent<Rigidbody>());
}

bool ThirdPersonUserControl::IsDead() const {
    const PlayerHealthManager* h = m_PlayerHealthManager.Get();
    return h && h->isDead;
}

void ThirdPersonUserControl::Update() {
    if (IsDead()) return;
    auto& input = world().System<InputSystem>();
    if (CombatSystem* combat = m_CombatSystem.Get()) {
        if (input.GetKeyDown(KeyCode::Mouse0) && m_Character->m_IsGrounded) combat->Attack(0);
        if (input.GetKeyDown(KeyCode::Mouse1) && m_Character->m_IsGrounded) combat->Attack(1);
        combat->ExitAttack();
    }
    if (!m_Jump && input.GetKeyDown(KeyCode::Space)) {
        if (IsClimbing) LeaveClimbingByKey();
        else if (crouch) crouch = false;
        else m_Jump = true;
    }
    if (input.GetKeyDown(KeyCode::C)) {
        if (IsClimbing) LeaveClimbingByKey();
        else crouch = !crouch;
    } else if (input.GetKeyUp(KeyCode::C)) {
        crouch = false;
        IsMovedStraight = false;
    }
}

// Leaving the wall with Space or C clears the flag; the body and the on-screen controls are
// put back too, so a hero who was hanging still (kinematic, no gravity) falls away instead of
// staying frozen in the air with the let-go control still showing.
void ThirdPersonUserControl::LeaveClimbingByKey() {
    IsClimbing = false;
    if (GameObject* b = ClimbingStopButton.Get()) b->SetActive(false);
    if (GameObject* b = JumpButton.Get()) b->SetActive(true);
    // The character's copy of the flag is refreshed only at its next physics step; clear it now
    // so this frame's root-motion hand-off does not hang the body on the wall again.
    if (ThirdPersonCharacter* c = m_Character.Get()) c->m_Climbing = false;
    if (Rigidbody* body = m_RigidBody.Get()) {
        if (body->isKinematic) body->SetIsKinematic(false);
        if (!body->useGravity) body->SetUseGravity(true);
    }
}

void ThirdPersonUserControl::FixedUpdate() {
    if (IsDead()) return;
    auto& input = world().System<InputSystem>();
    const float h = input.GetAxis("Horizontal");
    const float v = input.GetAxis("Vertical");
    Vector3 forwardAxis = Vec3::Forward, rightAxis = Vec3::Right;
    if (Transform* cam = m_Cam.Get(); cam && !IsClimbing) {
        Vector3 f = cam->forward();
        f.y = 0;
        m_CamForward = Vec::Normalized(f);
        forwardAxis = m_CamForward;
        rightAxis = cam->right();
    }
    m_Move = v * forwardAxis + h * rightAxis;
    if (IsMovedStraight) {
        crouch = true;
        IsMovedStraight = false;
    }
    if (IsClimbing) {
        const Vector3 local{input.GetAxis("Horizontal"), input.GetAxis("Vertical"), 0};
        m_Character->Move(transform().TransformDirection(local), false, false, true);
    } else {
        m_Character->Move(m_Move, crouch, m_Jump, false);
    }
    m_Jump = false;
}

void ThirdPersonUserControl::StartClimbing(Collider* Target) {
    IsClimbing = true;
    if (GameObject* b = ClimbingStopButton.Get()) b->SetActive(true);
    if (GameObject* b = JumpButton.Get()) b->SetActive(false);
    if (!Target) return;
    // Face the wall by a turn about the vertical only, probing level at a height inside the
    // volume. From feet below the volume's base (a hero on the street under a face that starts
    // at the kerb's top) the probe would graze the volume's bottom edge, and the slanted
    // normal found there would tip the hero over, to climb leaning and crab sideways.
    const Bounds volume = Target->bounds();
    Vector3 from = transform().position();
    from.y = std::clamp(from.y + kWallProbeHeight, volume.min().y, volume.max().y);
    Vector3 toWall = Target->ClosestPoint(from) - from;
    toWall.y = 0;
    Vector3 facing = transform().forward();
    RaycastHit hit;
    // Already touching or inside the volume there is no direction to probe: keep the heading.
    if (Vec::SqrMagnitude(toWall) > 1e-10f &&
        world().System<PhysicsWorld>().Raycast(from, Vec::Normalized(toWall), hit, kWallProbeLength,
                                               LayerMask::Layer(Target->gameObject().layer())))
        facing = -hit.normal;
    facing.y = 0;
    if (Vec::SqrMagnitude(facing) < 1e-6f) return;
    transform().SetRotation(Quat::LookRotation(Vec::Normalized(facing), Vec3::Up));
}

void ThirdPersonUserControl::StopClimbing() {
    IsClimbing = false;
    if (GameObject* b = ClimbingStopButton.Get()) b->SetActive(false);
    if (GameObject* b = JumpButton.Get()) b->SetActive(true);
    StartRoutine(ExitHop());
}

Routine ThirdPersonUserControl::ExitHop() {
    co_await WaitForSeconds{kHopUpDelay};
    m_RigidBody->AddForce(Vec3::Up * kHopUpImpulse, ForceMode::Impulse);
    co_await WaitForSeconds{kHopForwardDelay};
    m_RigidBody->AddForce(transform().forward() * kHopForwardImpulse, ForceMode::Impulse);
}

void ThirdPersonUserControl::StopClimbingWithBtn() {
    IsClimbing = false;
    if (GameObject* b = JumpButton.Get()) b->SetActive(true);
    if (GameObject* b = ClimbingStopButton.Get()) b->SetActive(false);
    ClimbTrigger->SetEnabled(false);
    // As with the keys: the character's copy of the flag would otherwise hold until its next
    // physics step, and a root-motion hand-off before it hangs the body on the wall again.
    if (ThirdPersonCharacter* c = m_Character.Get()) c->m_Climbing = false;
    m_RigidBody->SetIsKinematic(false);
    m_Animator->CrossFadeInFixedTime("ClimbExitWithBtn", 0.1f, 0);
    StartRoutine(PushOff());
}

Routine ThirdPersonUserControl::PushOff() {
    co_await WaitForSeconds{kPushOffDelay};
    m_RigidBody->SetIsKinematic(false);
    m_RigidBody->AddForce(transform().forward() * kPushOffImpulse, ForceMode::Impulse);
    co_await WaitForSeconds{kTriggerOffAfterPush};
    ClimbTrigger->SetEnabled(true);
}

void ThirdPersonUserControl::Reflect(TypeBuilder<ThirdPersonUserControl>& t) {
    t.Field("m_Character", &ThirdPersonUserControl::m_Character)
        .Field("m_PlayerHealthManager", &ThirdPersonUserControl::m_PlayerHealthManager)
        .Field("m_CombatSystem", &ThirdPersonUserControl::m_CombatSystem)
        .Field("m_Cam", &ThirdPersonUserControl::m_Cam)
        .Field("m_CamForward", &ThirdPersonUserControl::m_CamForward)
        .Field("m_Move", &ThirdPersonUserControl::m_Move)
        .Field("m_Jump", &ThirdPersonUserControl::m_Jump)
        .Field("crouch", &ThirdPersonUserControl::crouch)
        .Field("IsMovedStraight", &ThirdPersonUserControl::IsMovedStraight)
        .Field("m_Animator", &ThirdPersonUserControl::m_Animator)
        .Field("IsClimbing", &ThirdPersonUserControl::IsClimbing)
        .Field("m_RigidBody", &ThirdPersonUserControl::m_RigidBody)
        .Field("JumpButton", &ThirdPersonUserControl::JumpButton)
        .Field("ClimbingStopButton", &ThirdPersonUserControl::ClimbingStopButton)
        .Field("ClimbTrigger", &ThirdPersonUserControl::ClimbTrigger)
        .Op("StartClimbing", &ThirdPersonUserControl::StartClimbing)
        .Op("StopClimbing", &ThirdPersonUserControl::StopClimbing)
        .Op("StopClimbingWithBtn", &ThirdPersonUserControl::StopClimbingWithBtn);
}

}  // namespace skyline
