#pragma once
// Turns the player's input into the hero's move requests: buttons once per frame (attacks,
// jump, crouch, leaving a wall), sticks once per physics step (camera-relative movement, or
// movement across the wall plane while climbing). Owns the climbing flag and the climbing
// entry and exits. Does nothing while the hero is dead.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

namespace sky {
class Animator;
class Collider;
class Rigidbody;
}  // namespace sky

namespace skyline {

class CombatSystem;
class PlayerHealthManager;
class ThirdPersonCharacter;

class ThirdPersonUserControl : public sky::Component {
public:
    sky::Ref<ThirdPersonCharacter> m_Character;
    sky::Ref<PlayerHealthManager> m_PlayerHealthManager;
    sky::Ref<CombatSystem> m_CombatSystem;
    // Reference frame of the sticks: the main camera at start, or none (world axes).
    sky::Ref<sky::Transform> m_Cam;
    // Camera forward flattened to the ground plane and normalised.
    sky::Vector3 m_CamForward{0, 0, 0};
    // Last world-space move request built from the sticks.
    sky::Vector3 m_Move{0, 0, 0};
    // Jump pressed in a frame, consumed by the next physics step.
    bool m_Jump = false;
    bool crouch = false;
    // Set when a straight move ends; turns into a crouch request at the next physics step.
    bool IsMovedStraight = false;
    sky::Ref<sky::Animator> m_Animator;
    bool IsClimbing = false;
    sky::Ref<sky::Rigidbody> m_RigidBody;
    // On-screen controls: jump (hidden while climbing) and let-go (shown while climbing).
    sky::Ref<sky::GameObject> JumpButton;
    sky::Ref<sky::GameObject> ClimbingStopButton;
    // The hero's climb-detection trigger volume.
    sky::Ref<sky::Collider> ClimbTrigger;

    // Climbing entry and exits: the first two come from ClimbDetection, the third from the
    // on-screen let-go control.
    void StartClimbing(sky::Collider* Target);
    void StopClimbing();
    void StopClimbingWithBtn();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    static void Reflect(sky::TypeBuilder<ThirdPersonUserControl>& t);

private:
    bool IsDead() const;
    void LeaveClimbingByKey();
    sky::Routine ExitHop();
    sky::Routine PushOff();
};

}  // namespace skyline
