#pragma once
// Executes the hero's move requests: ground check, turning, jumping, extra gravity in the air,
// crouching (a halved capsule), animator feeding, root motion turned into rigid-body velocity,
// and sliding along a wall while climbing. It also arms rope swinging after enough airtime and
// starts the dodge. Needs a Rigidbody, a CapsuleCollider and an Animator on its object;
// SwingController and PlayerHealthManager there are optional.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

#include <cstdint>

namespace sky {
class Animator;
class CapsuleCollider;
class Rigidbody;
}  // namespace sky

namespace skyline {

class PlayerHealthManager;
class SwingController;

class ThirdPersonCharacter : public sky::Component {
public:
    // Tuning ------------------------------------------------------------------------------
    // Degrees per second per radian of turn amount, at full forward speed and standing still.
    float m_MovingTurnSpeed = 360;
    float m_StationaryTurnSpeed = 180;
    // Upward velocity of a jump, units per second.
    float m_JumpPower = 12;
    // Gravity factor while airborne (1 = normal gravity).
    float m_GravityMultiplier = 2;
    // Run-cycle phase offset used to pick the leading leg of a jump.
    float m_RunCycleLegOffset = 0.2f;
    float m_MoveSpeedMultiplier = 1;
    float m_ClimbSpeedMultiplier = 1;
    float m_AnimSpeedMultiplier = 1;
    // Length of the ground probe, units; changed while airborne.
    float m_GroundCheckDistance = 0.1f;

    // Neighbours (found on this object at start) ----------------------------------------------
    sky::Ref<SwingController> m_SwingController;
    sky::Ref<sky::Rigidbody> m_Rigidbody;
    sky::Ref<sky::Animator> m_Animator;
    sky::Ref<PlayerHealthManager> m_PlayerHealthManager;

    // State -------------------------------------------------------------------------------------
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0;
    static constexpr float k_Half = 0.5f;
    float m_TurnAmount = 0;     // radians
    float m_ForwardAmount = 0;  // -1..1
    sky::Vector3 m_GroundNormal{0, 0, 0};
    float m_CapsuleHeight = 0;
    sky::Vector3 m_CapsuleCenter{0, 0, 0};
    sky::Ref<sky::CapsuleCollider> m_Capsule;
    bool m_Crouching = false;
    bool m_Climbing = false;
    // Seconds airborne since the last landing or swing end.
    float jumpTimeCounter = 0;
    // Airtime required before a swing after a jump or fall; restored on every grounded step.
    float JumpToSwingTime = 0.5f;
    // Airtime currently required before a swing (the swing end sets it to 1).
    float CanSwingDelay = 0.5f;
    // The raw move request of the last step (world space); the climbing velocity direction.
    sky::Vector3 ClimbDirection{0, 0, 0};

    // The only entry point, once per physics step. `move` is a world-space direction of length
    // 0..1 (longer is normalised), or the climbing direction while climbing.
    void Move(sky::Vector3 move, bool crouch, bool jump, bool IsClimbing);

    void Start() override;
    void Update() override;
    bool OnAnimatorMove() override;
    static void Reflect(sky::TypeBuilder<ThirdPersonCharacter>& t);

private:
    // The dodge key's press for this physics step: one that went down in this frame, or one
    // kept from a frame that ran no physics step.
    bool TakeDodgePress();
    bool m_DodgePending = false;
    uint64_t m_DodgePressFrame = UINT64_MAX;

    bool IsSwinging() const;
    bool IsMovingStraight() const;
    void CheckGroundStatus();
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void ScaleCapsuleForCrouching(bool crouch);
    // False when the capsule already had that shape.
    bool SetCapsule(float height, const sky::Vector3& center);
    void PreventStandingInLowHeadroom();
    bool CeilingAbove();
    // Set by ScaleCapsuleForCrouching when it found no ceiling and left the capsule as it was,
    // so the headroom check of the same step already has its answer.
    bool m_HeadroomClear = false;
    // Another character's capsule under the hero's feet (no ground: see CheckGroundStatus):
    // whether there is one and where its axis is, for the push off his head.
    bool m_OnCharacter = false;
    sky::Vector3 m_CharacterBelow{0, 0, 0};
    int m_SlideOffSteps = 0;  // physics steps spent sliding off, for turning a blocked push
    void SlideOffCharacter();
    void UpdateAnimator(const sky::Vector3& move);
};

}  // namespace skyline
