/*
 * Carries the hero through rope swings and straight moves, both of which make the body kinematic
 * while something else moves it: a turning pivot or a position tween. Update drives the swing from
 * the held key and then lets Aim place the cursor and take the request for a straight move.
 * IsSwinging and IsMovingStraight are shared with ThirdPersonCharacter, whose Move leaves
 * locomotion alone while either is set. Each way of ending gives the body back to physics and
 * returns the camera to its normal view.
 */
#include "game/player/SwingController.h"

#include "game/player/StraightMoveBuilding.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/animation/Animator.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/packages/OrbitCameraRig.h"
#include "platform/packages/ScreenPin.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <limits>

namespace skyline {

using namespace sky;

namespace {
constexpr float kAimRange = 150.0f;
constexpr float kAboveEdge = 0.25f;
constexpr float kLaunchWait = 0.25f;
// Seconds before the end of a straight move at which the flying pose is dropped.
constexpr float kLandingWindow = 0.3f;
constexpr float kViewInSeconds = 1.5f, kViewOutSeconds = 2.0f;
}  // namespace

void SwingController::Start() {
    m_Rigidbody.Reset(GetComponent<Rigidbody>());
    m_Animator.Reset(GetComponent<Animator>());
    m_ThirdPersonUserControl.Reset(GetComponent<ThirdPersonUserControl>());
    m_ThirdPersonCharacter.Reset(GetComponent<ThirdPersonCharacter>());
}

void SwingController::Update() {
    auto& input = world().System<InputSystem>();
    const float dt = world().time.deltaTime;
    if (input.GetKey(KeyCode::Space) && CanSwing && !m_ThirdPersonUserControl->IsClimbing) {
        GameObject* pivot = SwingPivot.Get();
        // A living pivot means a swing is already under way, so holding the key does not create
        // one per frame.
        if (!pivot || !pivot->IsAlive()) StartSwinging();
        // Still false when no pivot could be created; the lines below need one.
        if (!IsSwinging) return;
        SwingCoolCounter += dt;
        // With the defaults a full swing turns the pivot about 100 degrees (50 per second for 2
        // s), or 150 with "Vertical" held throughout.
        if (SwingCoolCounter >= SwingTime) {
            StopSwinging(true);
        } else {
            // Only exactly zero picks the slower rate, so pulling back speeds the swing up just as
            // pushing forward does.
            m_SwingFinalForce = input.GetAxis("Vertical") == 0 ? m_SwingForceMin : m_SwingForceMax;
            Transform& p = SwingPivot->transform();
            // Turning the pivot about its own axes carries the hero along, as he is its child.
            p.Rotate(Vec3::Left, m_SwingFinalForce * dt, Space::Self);
            p.Rotate(Vec3::Forward, input.GetAxis("Horizontal") * m_HorizontalForce * dt, Space::Self);
            // Redrawn every frame because the hand moves with the swing.
            MakeRope(PlayerHandPosition->position(), p.position());
        }
    }
    // IsSwinging keeps a release from ending a swing that has already timed out or been dropped by
    // a contact.
    if (input.GetKeyUp(KeyCode::Space) && IsSwinging) StopSwinging(true);
    Aim();
}

// Casts a ray along the camera's view, marks the nearest edge point of the building it hits and,
// on P, commits to that point.
void SwingController::Aim() {
    auto& input = world().System<InputSystem>();
    Camera* cam = Camera::Main(world());
    RaycastHit hit;
    const bool aimed = cam && world().System<PhysicsWorld>().Raycast(cam->transform().position(),
                                                                     cam->transform().forward(), hit, kAimRange,
                                                                     m_LayerMask);
    const StraightMoveBuilding* building =
        aimed && hit.collider ? hit.collider->GetComponent<StraightMoveBuilding>() : nullptr;
    // Returning here during a move also blocks a second request and freezes m_CursorPostion, which
    // StraightMove uses as the far end of the rope.
    if (!building || IsSwinging || IsMovingStraight) {
        if (Transform* c = Cursor.Get()) c->gameObject().SetActive(false);
        return;
    }
    // Without edge points GetClosestTopEdge would answer the world origin.
    if (building->transformList.empty()) return;
    m_CursorPostion = GetClosestTopEdge(hit.point, *building);
    if (Transform* c = Cursor.Get()) {
        // The edge nearest the aimed point can lie far above the view or behind the camera
        // (the roof's rim over the player's head); the cursor then pins to the screen's border
        // on the edge's side, so the zip it offers always shows where it goes.
        auto* rect = c->gameObject().GetComponent<RectTransform>();
        // Pixels per canvas unit; stays 1 for a cursor that is not on a canvas.
        float scale = 1;
        if (const Canvas* canvas = rect ? c->gameObject().GetComponentInParent<Canvas>() : nullptr) scale = canvas->scaleFactor();
        // The pixel position is divided by this further down, so zero must not get through.
        if (scale <= 0) scale = 1;
        const Screen& display = world().System<Screen>();
        const Vector2 size{static_cast<float>(display.width()), static_cast<float>(display.height())};
        // Half the marker's longer side in pixels, so that all of it stays in view at the border:
        // 64 by 48 units at scale 1.5 gives 0.5 * 64 * 1.5 = 48.
        const float margin = rect ? 0.5f * std::max(rect->sizeDelta.x, rect->sizeDelta.y) * scale : 0.0f;
        // A banner across the top or bottom hides what is under it: the cursor pins clear of it.
        const Rect open = OpenScreenArea(size, margin, margin, LayerCoveredAreas(world(), size));
        const Vector2 screen = PinToScreen(cam->WorldToScreenPoint(m_CursorPostion), size, open).point;
        // Enough for a cursor without a RectTransform. One with it then gets its anchored position
        // too: 960 pixels at scale 1.5 become 640 units.
        c->SetPosition({screen.x, screen.y, 0});
        // A cursor on a canvas (anchored at the bottom-left corner) takes canvas units.
        if (rect) rect->anchoredPosition = screen / scale;
        c->gameObject().SetActive(true);
    }
    if (input.GetKeyDown(KeyCode::P)) {
        // Set at the request, not at launch, so locomotion and aiming already pause while the
        // launch clip plays.
        IsMovingStraight = true;
        // Raised a little so that the hero arrives just above the edge, not level with it.
        TargetPositionforStraightMove = m_CursorPostion + Vector3(0, kAboveEdge, 0);
        SetLookAt();
        m_Animator->CrossFadeInFixedTime("SwingForward", 0, 0);
    }
}

// Measures from the aimed point, not from the hero, so the player picks the edge by looking near
// it. Dead references are skipped.
Vector3 SwingController::GetClosestTopEdge(Vector3 hitPoint, const StraightMoveBuilding& Building) const {
    Vector3 best{0, 0, 0};
    // Starting at infinity lets the first living point win; with points 12 and then 7 units away,
    // best moves from the first to the second.
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& edge : Building.transformList) {
        const Transform* t = edge.Get();
        if (!t) continue;
        const float d = Vec::Distance(t->position(), hitPoint);
        if (d < bestDistance) {
            bestDistance = d;
            best = t->position();
        }
    }
    return best;
}

void SwingController::ShowRope(bool show) {
    if (LineRenderer* rope = m_LineRenderer.Get()) rope->gameObject().SetActive(show);
}

// Hangs the hero on a new pivot. If the pivot cannot be created, only his heading has changed and
// no swing begins.
void SwingController::StartSwinging() {
    SetLookAt();
    const Transform& at = *PivotPosition;
    GameObject* pivot = world().Instantiate(SwingPivotTemplate, at.position(), at.rotation());
    if (!pivot) return;
    SwingPivot.Reset(pivot);
    // Passing true keeps his world pose, so he does not jump when attached.
    transform().SetParent(&pivot->transform(), true);
    IsSwinging = true;
    // Gravity and contacts would otherwise pull the body away from the pivot's motion.
    m_Rigidbody->SetIsKinematic(true);
    ShowRope(true);
    m_Animator->CrossFadeInFixedTime("Swing", 0, 0);
    m_Animator->SetBool("IsSwinging", true);
    ChangeCameraView(true);
}

// Ends a swing by timeout, release or contact; CanAddForce decides between a fling and a plain
// drop. The order of the steps matters, as noted below.
void SwingController::StopSwinging(bool CanAddForce) {
    SwingCoolCounter = 0;
    m_ThirdPersonCharacter->jumpTimeCounter = 0;
    // ThirdPersonCharacter arms CanSwing again once its airborne time reaches this delay, so the
    // next swing needs 1 s of flight, even with Space still held. Landing restores the usual
    // delay.
    m_ThirdPersonCharacter->CanSwingDelay = 1;
    CanSwing = false;
    // Detached before the pivot is destroyed below, since destroying a parent takes its children
    // with it.
    transform().SetParent(nullptr, true);
    ShowRope(false);
    // Has to come before the release impulse, because a kinematic body ignores forces.
    m_Rigidbody->SetIsKinematic(false);
    m_Animator->SetBool("IsSwinging", false);
    ChangeCameraView(false);
    // Sets the hero upright on the camera's heading, which is also the direction AddForwardForce
    // then throws him in.
    SetLookAt();
    if (CanAddForce) AddForwardForce();
    // Needed for the plain drop; AddForwardForce clears the flag itself.
    IsSwinging = false;
    if (GameObject* pivot = SwingPivot.Get()) world().Destroy(*pivot);
}

void SwingController::AddForwardForce() {
    // For an upright hero this is 45 degrees upward: at the default 10, an impulse of 10 forward
    // and 10 up, about 14.1 in all.
    m_Rigidbody->AddForce((transform().forward() + transform().up()) * m_ReleaseForce, ForceMode::Impulse);
    IsSwinging = false;
}

void SwingController::SetLookAt() {
    Camera* cam = Camera::Main(world());
    if (!cam) return;
    Quaternion q = cam->transform().rotation();
    // Without x and z only the turn about the vertical axis is left, once normalised. A camera
    // yawed 90 and pitched 30 degrees has y = sin 45 * cos 15 and w = cos 45 * cos 15; normalising
    // cancels cos 15 and leaves the 90 degree yaw.
    q.x = 0;
    q.z = 0;
    // Nothing is left to normalise when the camera is turned half round about a horizontal axis;
    // the hero then keeps his rotation.
    if (glm::length(q) < 1e-6f) return;
    transform().SetRotation(glm::normalize(q));
}

void SwingController::MakeRope(Vector3 From, Vector3 To) {
    LineRenderer& rope = *m_LineRenderer;
    // Both points must exist before they can be set.
    if (rope.positionCount() < 2) rope.SetPositionCount(2);
    rope.SetPosition(0, From);
    rope.SetPosition(1, To);
}

// Widens the view and plays the boost particles for true, undoes both for false.
void SwingController::ChangeCameraView(bool Status) {
    // Two tweens would fight over the same value. Killed without completing, the old one leaves
    // the view where it is and the new one starts there: a swing cut short at 60 degrees eases
    // from 60 back to 50.
    if (CameraTween) CameraTween.Kill(false);
    OrbitCameraRig* rig = m_OrbitCamera.Get();
    if (!rig) return;
    // The tween outlives this call, so its callbacks hold a Ref and do nothing once the rig is
    // gone.
    Ref<OrbitCameraRig> target(rig);
    auto get = [target] { return target ? target->fieldOfView : 0.0f; };
    auto set = [target](float v) {
        if (OrbitCameraRig* r = target.Get()) r->fieldOfView = v;
    };
    if (Status) {
        CameraTween = DOTweenTo(get, set, m_FieldOfViewValue.y, kViewInSeconds, &world());
        if (ParticleSystem* p = m_BoostParticle.Get()) p->Play();
    } else {
        CameraTween = DOTweenTo(get, set, m_FieldOfViewValue.x, kViewOutSeconds, &world());
        CameraTween.SetEase(Ease::InSine);
        if (ParticleSystem* p = m_BoostParticle.Get()) p->Stop();
    }
    // Ties the tween's life to the rig's.
    CameraTween.SetLink(*rig);
}

void SwingController::StartStraightMoving() {
    // Made kinematic before the launch wait, so the hero does not fall during it.
    m_Rigidbody->SetIsKinematic(true);
    ShowRope(true);
    StartRoutine(StraightMove());
}

// Waits for the launch, then leaves the rest to the tween's callbacks. They hold a Ref to this
// component, since it may be gone before the tween ends.
Routine SwingController::StraightMove() {
    co_await WaitForSeconds{kLaunchWait};
    m_Animator->SetBool("IsFlying", true);
    Ref<SwingController> self(this);
    // StraightMoveSpeed is passed as the duration, so a longer distance means a faster flight.
    Tween = DOMove(transform(), TargetPositionforStraightMove, StraightMoveSpeed, false);
    Tween.OnStart([self] {
             if (SwingController* s = self.Get()) {
                 s->ChangeCameraView(true);
                 s->m_ThirdPersonUserControl->crouch = true;
             }
         })
        .OnUpdate([self] {
            SwingController* s = self.Get();
            if (!s) return;
            s->MakeRope(s->PlayerHandPosition->position(), s->m_CursorPostion);
            // With the default 5 s, IsFlying goes off from 4.7 s on, giving the landing animation
            // time to blend in before arrival.
            if (s->Tween.Duration() - s->Tween.Elapsed() <= kLandingWindow) s->m_Animator->SetBool("IsFlying", false);
        })
        .OnComplete([self] {
            if (SwingController* s = self.Get()) s->StopMoving();
        });
}

// Runs when the tween completes. Clearing IsMovingStraight lets ThirdPersonCharacter's locomotion
// and Aim resume.
void SwingController::StopMoving() {
    ChangeCameraView(false);
    m_ThirdPersonUserControl->IsMovedStraight = true;
    ShowRope(false);
    m_Rigidbody->SetIsKinematic(false);
    IsMovingStraight = false;
}

void SwingController::Reflect(TypeBuilder<SwingController>& t) {
    // Spells out the bool signature that is registered under "StopSwinging".
    void (SwingController::*stop)(bool) = &SwingController::StopSwinging;
    t.Field("m_ThirdPersonUserControl", &SwingController::m_ThirdPersonUserControl)
        .Field("m_ThirdPersonCharacter", &SwingController::m_ThirdPersonCharacter)
        .Field("m_FieldOfViewValue", &SwingController::m_FieldOfViewValue)
        .Field("m_BoostParticle", &SwingController::m_BoostParticle)
        .Field("m_OrbitCamera", &SwingController::m_OrbitCamera)
        .Field("CanSwing", &SwingController::CanSwing)
        .Field("IsSwinging", &SwingController::IsSwinging)
        .Field("IsMovingStraight", &SwingController::IsMovingStraight)
        .Field("SwingPivotTemplate", &SwingController::SwingPivotTemplate)
        .Field("SwingPivot", &SwingController::SwingPivot)
        .Field("PivotPosition", &SwingController::PivotPosition)
        .Field("m_LayerMask", &SwingController::m_LayerMask)
        .Field("StraightMoveSpeed", &SwingController::StraightMoveSpeed)
        .Field("m_ReleaseForce", &SwingController::m_ReleaseForce)
        .Field("m_SwingForceMax", &SwingController::m_SwingForceMax)
        .Field("m_SwingForceMin", &SwingController::m_SwingForceMin)
        .Field("m_HorizontalForce", &SwingController::m_HorizontalForce)
        .Field("PlayerHandPosition", &SwingController::PlayerHandPosition)
        .Field("m_LineRenderer", &SwingController::m_LineRenderer)
        .Field("Cursor", &SwingController::Cursor)
        .Field("m_CursorPostion", &SwingController::m_CursorPostion)
        .Field("TargetPositionforStraightMove", &SwingController::TargetPositionforStraightMove)
        .Field("m_Rigidbody", &SwingController::m_Rigidbody)
        .Field("m_Animator", &SwingController::m_Animator)
        .Field("m_SwingFinalForce", &SwingController::m_SwingFinalForce)
        .Field("SwingCoolCounter", &SwingController::SwingCoolCounter)
        .Field("SwingTime", &SwingController::SwingTime)
        .Op("StartSwinging", &SwingController::StartSwinging)
        .Op("StopSwinging", stop)
        .Op("AddForwardForce", &SwingController::AddForwardForce)
        .Op("SetLookAt", &SwingController::SetLookAt)
        .Op("ChangeCameraView", &SwingController::ChangeCameraView)
        .Op("StartStraightMoving", &SwingController::StartStraightMoving)
        .Op("StopMoving", &SwingController::StopMoving);
}

}  // namespace skyline
