#pragma once
// Rope swinging and straight moves ("zip") of the hero.
//
// Swinging: while airborne with Space held and CanSwing armed by the character, a pivot is
// created at PivotPosition, the hero hangs from it (kinematic, a child of the pivot) and the
// pivot turns so the hero swings forward and up; releasing Space or SwingTime ending flings the
// hero, a contact (CollisionDetection) just drops it.
// Straight moves: the camera's centre line aims at a StraightMoveBuilding; the nearest rooftop
// edge point is marked by Cursor, P requests the move ("SwingForward" plays), and
// StartStraightMoving (the clip's launch event) tweens the hero there in StraightMoveSpeed
// seconds with the rope drawn.
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Layers.h"
#include "platform/reflect/Registry.h"
#include "platform/tween/Tween.h"

namespace sky {
class Animator;
class LineRenderer;
class OrbitCameraRig;
class ParticleSystem;
class Rigidbody;
}  // namespace sky

namespace skyline {

class StraightMoveBuilding;
class ThirdPersonCharacter;
class ThirdPersonUserControl;

class SwingController : public sky::Component {
public:
    sky::Ref<ThirdPersonUserControl> m_ThirdPersonUserControl;
    sky::Ref<ThirdPersonCharacter> m_ThirdPersonCharacter;
    // Degrees: x = field of view outside swings and straight moves, y = during them.
    sky::Vector2 m_FieldOfViewValue{50, 70};
    sky::Ref<sky::ParticleSystem> m_BoostParticle;
    sky::Ref<sky::OrbitCameraRig> m_OrbitCamera;
    bool CanSwing = false;
    bool IsSwinging = false;
    bool IsMovingStraight = false;
    sky::Template SwingPivotTemplate;
    sky::Ref<sky::GameObject> SwingPivot;
    sky::Ref<sky::Transform> PivotPosition;
    // Layers the aiming ray can hit.
    sky::LayerMask m_LayerMask;
    // Duration of a straight move, seconds (whatever the distance).
    float StraightMoveSpeed = 5;
    float m_ReleaseForce = 10;
    // Degrees per second while "Vertical" is non-zero / exactly zero.
    float m_SwingForceMax = 75;
    float m_SwingForceMin = 50;
    // Sideways degrees per second per unit of "Horizontal".
    float m_HorizontalForce = 20;
    sky::Ref<sky::Transform> PlayerHandPosition;
    // The rope: two points; its object shows only while a rope is in use.
    sky::Ref<sky::LineRenderer> m_LineRenderer;
    // Screen-space marker of the aimed edge point.
    sky::Ref<sky::Transform> Cursor;
    sky::Vector3 m_CursorPostion{0, 0, 0};
    sky::Vector3 TargetPositionforStraightMove{0, 0, 0};
    sky::Ref<sky::Rigidbody> m_Rigidbody;
    sky::Ref<sky::Animator> m_Animator;
    float m_SwingFinalForce = 0;
    // Seconds in the current swing, and the longest swing.
    float SwingCoolCounter = 0;
    float SwingTime = 2;
    sky::Tween Tween;
    sky::Tween CameraTween;

    void StartSwinging();
    void StopSwinging(bool CanAddForce);
    void AddForwardForce();
    // Keeps only the camera's heading as the hero's rotation.
    void SetLookAt();
    void MakeRope(sky::Vector3 From, sky::Vector3 To);
    void ChangeCameraView(bool Status);
    void StartStraightMoving();
    void StopMoving();
    // The edge point of `Building` nearest to hitPoint; the earlier one on equal distances.
    sky::Vector3 GetClosestTopEdge(sky::Vector3 hitPoint, const StraightMoveBuilding& Building) const;

    void Start() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<SwingController>& t);

private:
    void ShowRope(bool show);
    void Aim();
    sky::Routine StraightMove();
};

}  // namespace skyline
