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

namespace skyline::autoplay {

namespace {

using sky::KeyCode;
using sky::Vector3;
using namespace detail;

// Seconds a step waits for the object it names to be switched on before it gives up.
constexpr float kStageWait = 5.0f;

}  // namespace

LevelBot::LevelBot(sky::World& world, Hands& hands, const LevelHint& hint, sky::Random& random)
    : m_world(world), m_hands(hands), m_hint(hint), m_random(random) {
    NewStep();
}

float LevelBot::Now() const { return float(m_world.time.time); }

sky::Transform* LevelBot::Body() const {
    PlayerManager* players = PlayerManager::Instance();
    return players ? players->CurrentPlayer.Get() : nullptr;
}

std::string LevelBot::Report() const {
    sky::Transform* body = Body();
    if (!body) return "no body";
    const Vector3 p = body->position();
    char line[160];
    auto* health = On<PlayerHealthManager>(body);
    auto* character = On<ThirdPersonCharacter>(body);
    auto* control = On<ThirdPersonUserControl>(body);
    std::snprintf(line, sizeof line, "t %.1f at (%.1f, %.1f, %.1f)%s%s health %.0f phase %d aim (%.1f, %.1f, %.1f) %.0f off %.0f", Now(),
                  p.x, p.y, p.z, character && character->m_IsGrounded ? " grounded" : "", control && control->IsClimbing ? " climbing" : "",
                  health ? health->currentPlayerHealth : -1.0f, m_phase, m_aim.x, m_aim.y, m_aim.z, m_aimHealth, m_aimOff);
    std::string out = line;
    if (auto* animator = On<sky::Animator>(body)) out += " state " + animator->GetCurrentAnimatorStateInfo(0).name;
    auto& input = m_world.System<sky::InputSystem>();
    std::snprintf(line, sizeof line, " stick (%.2f, %.2f) ", input.GetAxis("Horizontal"), input.GetAxis("Vertical"));
    out += line + m_doing;
    if (character && !character->m_IsGrounded) {
        for (const sky::RaycastHit& hit : sky::Physics::RaycastAll(p + Vector3{0, 0.5f, 0}, {0, -1, 0}, 1.0f, sky::LayerMask(~0u), sky::QueryTriggerInteraction::Collide))
            if (hit.collider) out += " over " + hit.collider->gameObject().name() + "@" + std::to_string(hit.distance) + "/L" + std::to_string(hit.collider->gameObject().layer());
    }
    return out;
}

std::string LevelBot::CurrentStep() const {
    if (m_step >= m_hint.steps.size()) return "done";
    const Step& s = m_hint.steps[m_step];
    return std::to_string(m_step) + " " + MoveName(s.move) + (s.to.empty() ? "" : " " + s.to);
}

void LevelBot::NewStep() {
    m_nextLookup = 0;
    m_stepObjectSeen = false;
    m_stepStart = m_phaseStart = m_lastProgress = m_lastMove = Now();
    m_phase = 0;
    m_bestDistance = 1e9f;
    m_replanAt = -1;
    m_corners.clear();
    m_corner = 0;
    m_stepObject.Reset(nullptr);
}

LevelBot::Status LevelBot::Fail(const std::string& why) {
    m_failure = "step " + CurrentStep() + ": " + why;
    return Status::Failed;
}

bool LevelBot::Tick() {
    // Keys tapped last frame come up now: a press lasts exactly one frame.
    for (KeyCode key : {KeyCode::Space, KeyCode::P, KeyCode::C, KeyCode::Y, KeyCode::Mouse0, KeyCode::Mouse1})
        if (m_hands.Holding(key) && !(key == KeyCode::Space && m_phase >= 10)) m_hands.Release(key);
    if (ResultUp() || !m_failure.empty()) {
        m_hands.ReleaseAll();
        return false;
    }
    if (m_step >= m_hint.steps.size()) {
        m_hands.Stick(0, 0);
        return false;
    }
    if (!Body()) return true;  // between rigs: nothing to steer for a moment
    // Caught on a wall while doing something else (a roof edge's climb volume reaches over the
    // roof): climb out over the top, where every such wall leads.
    if (auto* control = On<ThirdPersonUserControl>(Body());
        control && control->IsClimbing && m_hint.steps[m_step].move != Move::Climb) {
        m_hands.Stick(0, 1);
        return true;
    }
    switch (Play(m_hint.steps[m_step])) {
    case Status::Running: return true;
    case Status::Failed: m_hands.ReleaseAll(); return false;
    case Status::Fell: {
        m_hands.ReleaseAll();
        size_t back = m_step;
        while (back > 0 && m_hint.steps[back].move != Move::Climb) --back;
        if (m_hint.steps[back].move != Move::Climb || ++m_rewinds > 5) {
            m_failure = "step " + CurrentStep() + ": fell and found no way back up";
            return false;
        }
        m_step = back;
        NewStep();
        return true;
    }
    case Status::Done:
        m_hands.ReleaseAll();
        ++m_step;
        NewStep();
        return true;
    }
    return true;
}

sky::Transform* LevelBot::City() {
    // The city's streets, roofs and props are ground to stand on; anything else under the hero
    // (a car, the car left behind at the kerb, an enemy) is not. Looked up once per level.
    if (!m_city) {
        sky::GameObject* city = m_world.Find("City");
        m_city = city ? &city->transform() : nullptr;
    }
    return m_city ? m_city.Get() : Body();
}

sky::GameObject* LevelBot::StepObject(const Step& step) {
    // Looked up once per step (a path search through the city every frame is not free), and
    // while it is not there a few times a second: a mission's later stage is switched on only
    // when the earlier one is reached, which may be a moment after the bot thinks it is.
    if ((!m_stepObject || !m_stepObject->activeInHierarchy()) && Now() >= m_nextLookup) {
        m_nextLookup = Now() + 0.25f;
        sky::GameObject* found = m_world.Find(step.to);
        m_stepObject.Reset(found && found->activeInHierarchy() ? found : nullptr);
    }
    return m_stepObject && m_stepObject->activeInHierarchy() ? m_stepObject.Get() : nullptr;
}

bool LevelBot::MetByTheNextFight() {
    // The crew of the fight that comes next may come to meet the hero on the way: one of them
    // at arm's length is fought there, as a player would, not walked past while he hits out.
    if (m_step + 1 >= m_hint.steps.size()) return false;
    const Step& next = m_hint.steps[m_step + 1];
    if (next.move != Move::Fight && next.move != Move::Shoot) return false;
    if (Now() < m_nextCrewLookup) return false;
    m_nextCrewLookup = Now() + 0.25f;
    sky::GameObject* crew = m_world.Find(next.to);
    sky::Transform* body = Body();
    if (!crew || !crew->activeInHierarchy() || !body) return false;
    auto near = [&](const sky::Transform& t) {
        return FlatDistance(t.position(), body->position()) < 2.0f && std::fabs(t.position().y - body->position().y) < 1.5f;
    };
    for (AIController* ai : crew->GetComponentsInChildren<AIController>())
        if (!ai->IsDeadTarget() && near(ai->transform())) return true;
    for (EnemyHealthManager* gm : crew->GetComponentsInChildren<EnemyHealthManager>())
        if (!gm->isDead && near(gm->transform())) return true;
    return false;
}

bool LevelBot::TargetOf(const Step& step, Vector3& out) {
    sky::GameObject* go = StepObject(step);
    if (!go) return false;
    out = go->transform().position() + step.offset;
    return true;
}

LevelBot::Status LevelBot::Play(const Step& step) {
    Vector3 target{0, 0, 0};
    if (!step.to.empty() && step.move != Move::Action && step.move != Move::ExitCar && step.move != Move::Wait) {
        if (StepObject(step)) {
            m_stepObjectSeen = true;
        } else if (m_stepObjectSeen) {
            // A stage's goal switches itself off once reached: this step is over.
            return Status::Done;
        } else if (Now() - m_stepStart < kStageWait) {
            m_hands.Stick(0, 0);
            return Status::Running;
        }
    }
    switch (step.move) {
    case Move::Walk:
        if (!TargetOf(step, target)) return Fail("no object '" + step.to + "'");
        if (MetByTheNextFight()) return Status::Done;
        return Walk(target, step.radius, true);
    case Move::Climb: return Climb(step);
    case Move::Zip: return Zip(step);
    case Move::Swing: return Swing(step);
    case Move::Jump: return Jump(step);
    case Move::Fight: return Fight(step, false, false);
    case Move::Shoot: return Fight(step, true, false);
    case Move::Survive: return Fight(step, false, true);
    case Move::Action: return Action();
    case Move::Drive: return Drive(step);
    case Move::ExitCar: return ExitCar();
    case Move::Wait:
        m_hands.Stick(0, 0);
        return Now() - m_stepStart >= step.seconds ? Status::Done : Status::Running;
    }
    return Status::Done;
}

// ---- steering --------------------------------------------------------------------------------

void LevelBot::SteerTowards(const Vector3& dir, float speed) {
    sky::Camera* cam = sky::Camera::Main(m_world);
    Vector3 d = Flat(dir);
    if (sky::Vec::SqrMagnitude(d) < 1e-8f) {
        m_hands.Stick(0, 0);
        return;
    }
    d = sky::Vec::Normalized(d);
    if (!cam) {
        m_hands.Stick(d.x * speed, d.z * speed);
        return;
    }
    Vector3 f = Flat(cam->transform().forward());
    if (sky::Vec::SqrMagnitude(f) < 1e-8f) f = {0, 0, 1};
    f = sky::Vec::Normalized(f);
    Vector3 r = cam->transform().right();
    m_hands.Stick(sky::Vec::Dot(d, r) * speed, sky::Vec::Dot(d, f) * speed);
}

bool LevelBot::LookAlong(const Vector3& dir, float toleranceDeg) {
    sky::Camera* cam = sky::Camera::Main(m_world);
    sky::OrbitCameraRig* rig = cam ? cam->gameObject().GetComponent<sky::OrbitCameraRig>() : nullptr;
    if (!rig) return false;
    Vector3 d = sky::Vec::Normalized(dir);
    float wantYaw = std::atan2(d.x, d.z) * sky::Mathf::Rad2Deg;
    float wantPitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * sky::Mathf::Rad2Deg;
    float yawErr = wantYaw - rig->yaw;
    while (yawErr > 180) yawErr -= 360;
    while (yawErr < -180) yawErr += 360;
    float pitchErr = wantPitch - rig->pitch;
    float dt = std::max(float(m_world.time.deltaTime), 1e-4f);
    // Close about half the error per frame: a steady hand, no overshoot.
    m_hands.Look(std::clamp(0.5f * yawErr / (rig->xSpeed * dt), -4.0f, 4.0f),
                 std::clamp(-0.5f * pitchErr / (rig->ySpeed * dt), -4.0f, 4.0f));
    return std::fabs(yawErr) < toleranceDeg && std::fabs(pitchErr) < toleranceDeg;
}

bool LevelBot::GroundAhead(const Vector3& dir) {
    const Vector3 ahead = Body()->position() + FlatDir(Vector3{0, 0, 0}, dir) * 1.0f + Vector3{0, 0.5f, 0};
    return sky::Physics::Raycast(ahead, {0, -1, 0}, 2.5f);
}

bool LevelBot::SteerOnGround(const Vector3& dir, float speed) {
    // A fight on a roof is fought at its edges too: any step the fight takes keeps a metre of
    // roof ahead, or it is not taken.
    if (!GroundAhead(dir)) {
        m_hands.Stick(0, 0);
        return false;
    }
    SteerTowards(dir, speed);
    return true;
}

bool LevelBot::RollIsSafe() {
    // A roll carries the hero a few metres along where he faces: on a roof, only with roof
    // all the way (a roll off the edge is a fall of a whole storey and a long climb back).
    sky::Transform* body = Body();
    const Vector3 dir = FlatDir(Vector3{0, 0, 0}, body->forward());
    for (float d : {1.5f, 3.0f})
        if (!sky::Physics::Raycast(body->position() + dir * d + Vector3{0, 0.5f, 0}, {0, -1, 0}, 1.5f)) return false;
    return true;
}

bool LevelBot::GroundedDirection(const Vector3& dir, float maxDrop, Vector3& out) {
    const Vector3 pos = Body()->position();
    const float base = std::atan2(dir.x, dir.z);
    for (float turn : {0.0f, 45.0f, -45.0f, 90.0f, -90.0f, 135.0f, -135.0f, 180.0f}) {
        const float yaw = base + turn * sky::Mathf::Deg2Rad;
        const Vector3 d{std::sin(yaw), 0, std::cos(yaw)};
        if (sky::Physics::Raycast(pos + d * 1.0f + Vector3{0, 0.5f, 0}, {0, -1, 0}, maxDrop + 0.5f)) {
            out = d;
            return true;
        }
    }
    return false;
}

bool LevelBot::ReachableOnFoot(sky::Transform& target) {
    if (&target == m_reachTarget.Get() && Now() < m_reachAt) return m_reachable;
    m_reachTarget = &target;
    m_reachAt = Now() + 1.0f;
    sky::NavMeshPath path;
    m_reachable = sky::NavMesh::CalculatePath(m_world, Body()->position(), target.position(), sky::NavMesh::AllAreas, path) &&
                  path.status != sky::NavMeshPathStatus::PathInvalid && !path.corners.empty() &&
                  FlatDistance(path.corners.back(), target.position()) < 2.0f;
    return m_reachable;
}

Vector3 LevelBot::NextCorner(const Vector3& target) {
    sky::Transform* body = Body();
    const Vector3 from = body->position();
    if (Now() >= m_replanAt || sky::Vec::Distance(target, m_planTarget) > 0.5f) {
        m_replanAt = Now() + 0.5f;
        m_planTarget = target;
        sky::NavMeshPath path;
        m_corners.clear();
        m_corner = 0;
        // A partial path that stops short of the target leads round the houses: head straight
        // for the target then, as a player would.
        if (sky::NavMesh::CalculatePath(m_world, from, target, sky::NavMesh::AllAreas, path) &&
            path.status != sky::NavMeshPathStatus::PathInvalid && !path.corners.empty() &&
            FlatDistance(path.corners.back(), target) < 2.0f)
            m_corners = path.corners;
    }
    while (m_corner < m_corners.size() && FlatDistance(m_corners[m_corner], from) < 0.8f) ++m_corner;
    if (m_corner >= m_corners.size()) return target;
    return m_corners[m_corner];
}

LevelBot::Status LevelBot::Walk(const Vector3& target, float radius, bool sprintJumps, bool giveUpWhenStuck) {
    sky::Transform* body = Body();
    const Vector3 pos = body->position();
    const float dist = FlatDistance(pos, target);
    if (dist <= radius && std::fabs(pos.y - target.y) < 3.0f) {
        m_hands.Stick(0, 0);
        return Status::Done;
    }
    if (dist < m_bestDistance - 0.3f) {
        m_bestDistance = dist;
        m_lastProgress = Now();
    }
    if (giveUpWhenStuck && Now() - m_lastProgress > 20) return Fail("no progress towards the target for 20 s");
    // Stuck means the body itself does not move while it is steered (a target that walks
    // about is no sign of that).
    if (sky::Vec::Distance(pos, m_lastPos) > 1.0f) {
        m_lastPos = pos;
        m_lastMove = Now();
    }
    const float stuck = Now() - m_lastMove;
    if (sprintJumps && stuck > 2.5f && Now() >= m_nextDodge) {
        // Hop over whatever the hero is caught on, every couple of seconds.
        m_hands.Hold(KeyCode::Space);
        m_nextDodge = Now() + 2.0f;
    }
    const Vector3 corner = NextCorner(target);
    if (stuck > 1.5f && Now() >= m_sidestepUntil) {
        // Something the nav mesh does not know (a parked car, a crate) is in the way: step
        // round it, to one side and then the other, each pair of tries longer than the last,
        // so that a long obstacle (a car broadside on) is walked round rather than walked
        // into again from where the last try started.
        const int tries = m_sidestepTries++;
        m_sidestepUntil = Now() + 2.2f + float(tries / 2);
        m_sidestepLength = std::min(1.5f + 1.5f * float(tries / 2), 6.0f);
        m_sidestepFrom = pos;
        m_sidestepSign = -m_sidestepSign;
    }
    if (Now() - m_lastProgress < 0.1f) m_sidestepTries = 0;
    if (FlatDistance(pos, m_sidestepFrom) > m_sidestepLength) m_sidestepUntil = 0;
    // Never walk off a roof towards something that is not below: look for ground a metre ahead.
    auto safe = [&](const Vector3& dir) {
        if (target.y < pos.y - 1.5f) return true;
        const Vector3 ahead = pos + FlatDir(pos, pos + dir) * 1.0f + Vector3{0, 0.5f, 0};
        return sky::Physics::Raycast(ahead, {0, -1, 0}, 2.5f);
    };
    if (Now() < m_sidestepUntil) {
        const Vector3 d = FlatDir(pos, corner);
        const Vector3 side = Vector3{d.z, 0, -d.x} * m_sidestepSign + d * 0.15f;
        if (safe(side)) {
            m_doing = "walk: side step";
            SteerTowards(side, 1.0f);
            return Status::Running;
        }
        m_sidestepSign = -m_sidestepSign;
    }
    if (!safe(corner - pos)) {
        m_doing = "walk: no ground ahead";
        m_hands.Stick(0, 0);
        return Status::Running;
    }
    m_doing = "walk";
    // Slow down for the last metre so the hero does not overrun a small goal.
    SteerTowards(corner - pos, dist < 2.0f ? 0.6f : 1.0f);
    return Status::Running;
}

// ---- climbing --------------------------------------------------------------------------------

LevelBot::Status LevelBot::Climb(const Step& step) {
    // `to` stands at the foot of the wall and faces it (a city's Climb/<face>/Base anchor).
    sky::GameObject* foot = StepObject(step);
    if (!foot) return Fail("no foot of a wall '" + step.to + "'");
    sky::Transform* body = Body();
    auto* control = On<ThirdPersonUserControl>(body);
    auto* character = On<ThirdPersonCharacter>(body);
    if (!control || !character) return Fail("the current player is not the hero");
    Vector3 out = -Flat(foot->transform().forward());
    if (sky::Vec::SqrMagnitude(out) < 0.25f) return Fail("the foot '" + step.to + "' does not face a wall");
    out = sky::Vec::Normalized(out);
    const Vector3 w = foot->transform().position() + step.offset;
    const Vector3 pos = body->position();
    if (Now() - m_stepStart > 90) return Fail("the climb takes over a minute and a half");
    switch (m_phase) {
    case 0: {  // to the foot of the wall
        if (Walk(w, 0.8f, true) == Status::Done) {
            m_phase = 1;
            m_phaseStart = Now();
        }
        return Status::Running;
    }
    case 1:  // into it
        if (control->IsClimbing) {
            m_phase = 2;
            m_phaseStart = Now();
            return Status::Running;
        }
        SteerTowards(-out, 1.0f);
        if (Now() - m_phaseStart > 4) {
            m_phase = 0;
            m_bestDistance = 1e9f;
        }
        return Status::Running;
    case 2: {  // up
        m_hands.Stick(0, 1);
        if (!control->IsClimbing) {
            m_phase = 3;
            m_phaseStart = Now();
        }
        return Status::Running;
    }
    default:  // over the top and onto the roof
        SteerTowards(-out, 0.5f);
        if (control->IsClimbing) m_phase = 2;
        else if (Now() - m_phaseStart > 0.6f && character->m_IsGrounded) {
            if (pos.y > w.y + 2.0f) return Status::Done;
            m_phase = 0;  // fell off: go round again
            m_bestDistance = 1e9f;
        }
        return Status::Running;
    }
}

// ---- straight moves --------------------------------------------------------------------------

LevelBot::Status LevelBot::Zip(const Step& step) {
    sky::GameObject* aimAt = StepObject(step);
    if (!aimAt) return Fail("no edge point or building '" + step.to + "'");
    sky::Transform* body = Body();
    // A building: the edge point of its list nearest to the hero, as a player picks the near rim.
    Vector3 edge = aimAt->transform().position() + step.offset;
    if (auto* building = aimAt->GetComponent<StraightMoveBuilding>()) {
        float best = 1e9f;
        for (const auto& t : building->transformList)
            if (t && body && sky::Vec::Distance(t->position(), body->position()) < best) {
                best = sky::Vec::Distance(t->position(), body->position());
                edge = t->position();
            }
    }
    auto* swing = On<SwingController>(body);
    auto* character = On<ThirdPersonCharacter>(body);
    if (!swing || !character) return Fail("the current player is not the hero");
    if (Now() - m_stepStart > 30) return Fail("the zip never started");
    m_hands.Stick(0, 0);
    switch (m_phase) {
    case 0: {  // aim just below the edge, where the ray meets the building's face
        if (!character->m_IsGrounded) return Status::Running;
        const Vector3 centre = body->position() + Vector3{0, 1.5f, 0};
        const bool aimed = LookAlong(edge - Vector3{0, 0.4f, 0} - centre, 1.0f);
        const bool shown = swing->Cursor && swing->Cursor->gameObject().activeInHierarchy();
        if (aimed && shown && sky::Vec::Distance(swing->m_CursorPostion, edge) < 0.3f) {
            m_hands.Hold(KeyCode::P);
            m_phase = 1;
            m_phaseStart = Now();
        }
        return Status::Running;
    }
    case 1:
        if (swing->IsMovingStraight) m_phase = 2;
        else if (Now() - m_phaseStart > 1) m_phase = 0;
        return Status::Running;
    case 2:
        if (!swing->IsMovingStraight) {
            m_hands.Hold(KeyCode::C);  // stand up from the landing crouch
            m_phase = 3;
            m_phaseStart = Now();
        }
        return Status::Running;
    default:
        return Now() - m_phaseStart > 0.3f ? Status::Done : Status::Running;
    }
}

// ---- rope swings and jumps -------------------------------------------------------------------

LevelBot::Status LevelBot::Swing(const Step& step) {
    Vector3 landing;
    if (!TargetOf(step, landing)) return Fail("no landing point '" + step.to + "'");
    sky::Transform* body = Body();
    auto* swing = On<SwingController>(body);
    auto* character = On<ThirdPersonCharacter>(body);
    if (!swing || !character) return Fail("the current player is not the hero");
    const Vector3 pos = body->position();
    const float hold = step.seconds > 0 ? step.seconds : 1.0f;
    if (Now() - m_stepStart > 40) return Fail("the swing never landed");
    switch (m_phase) {
    case 0: {  // run at the gap; at the edge, jump and keep Space held
        // The rope carries the hero the way the camera looks: face the gap first.
        if (!LookAlong(Flat(landing - pos) + Vector3{0, -0.3f * sky::Vec::Magnitude(Flat(landing - pos)), 0}, 3.0f) &&
            Now() - m_stepStart < 3) {
            m_hands.Stick(0, 0);
            return Status::Running;
        }
        SteerTowards(landing - pos, 1.0f);
        const Vector3 ahead = pos + FlatDir(pos, landing) * 1.0f + Vector3{0, 0.5f, 0};
        const bool ground = sky::Physics::Raycast(ahead, {0, -1, 0}, 3.0f);
        if (!ground && character->m_IsGrounded) {
            m_hands.Hold(KeyCode::Space);
            m_phase = 10;
            m_phaseStart = Now();
        }
        return Status::Running;
    }
    case 10:  // in the air, Space held: the rope takes the hero
        m_hands.Stick(0, 1);
        if (swing->IsSwinging) {
            m_phase = 11;
            m_phaseStart = Now();
        } else if (character->m_IsGrounded && Now() - m_phaseStart > 0.3f) {
            m_hands.Release(KeyCode::Space);
            m_phase = 0;  // landed short of the gap: try again
        }
        return Status::Running;
    case 11:
        m_hands.Stick(0, 1);
        if (!swing->IsSwinging || Now() - m_phaseStart >= hold) {
            m_hands.Release(KeyCode::Space);  // let go: the fling carries the hero on
            m_phase = 2;
            m_phaseStart = Now();
        }
        return Status::Running;
    default:
        SteerTowards(landing - pos, 1.0f);
        if (character->m_IsGrounded && Now() - m_phaseStart > 0.2f) {
            if (pos.y < landing.y - 2.0f) return Fail("fell into the gap");
            return Status::Done;
        }
        return Status::Running;
    }
}

LevelBot::Status LevelBot::Jump(const Step& step) {
    Vector3 target;
    if (!TargetOf(step, target)) return Fail("no object '" + step.to + "'");
    if (m_phase == 0 && Now() - m_stepStart >= step.seconds) {
        m_hands.Hold(KeyCode::Space);
        m_phase = 1;
    }
    return Walk(target, step.radius, false);
}

// ---- context actions and cars ----------------------------------------------------------------

LevelBot::Status LevelBot::Action() {
    UiManager* hud = UiManager::Instance();
    m_hands.Stick(0, 0);
    if (Now() - m_stepStart > 10) return Fail("no action button was offered");
    if (!hud || !hud->ActionButton || !hud->ActionButton->gameObject().activeInHierarchy()) return Status::Running;
    return m_hands.Tap(hud->ActionButton->gameObject()) ? Status::Done : Status::Running;
}

LevelBot::Status LevelBot::Drive(const Step& step) {
    Vector3 target;
    if (!TargetOf(step, target)) return Fail("no object '" + step.to + "'");
    sky::Transform* body = Body();
    auto* car = On<sky::VehicleController>(body);
    if (Now() - m_stepStart > 180) return Fail("the drive takes over three minutes");
    if (!car || !body->gameObject().activeInHierarchy()) {
        m_hands.Stick(0, 0);  // getting in: the car rig comes on after the fade
        return Status::Running;
    }
    const Vector3 pos = body->position();
    const float dist = FlatDistance(pos, target);
    const float speed = car->forwardSpeed();
    if (m_phase == 1 || dist <= step.radius) {
        m_phase = 1;
        m_hands.Stick(0, 0);
        m_hands.Hold(KeyCode::Space);  // brake to a stop
        if (std::fabs(speed) < 0.5f) {
            m_hands.Release(KeyCode::Space);
            return Status::Done;
        }
        return Status::Running;
    }
    if (dist < m_bestDistance - 0.5f) {
        m_bestDistance = dist;
        m_lastProgress = Now();
    }
    const Vector3 corner = NextCorner(target);
    const float err = SignedYaw(body->forward(), corner - pos);
    float throttle = std::fabs(err) > 70 ? 0.35f : 1.0f;
    // Ease off near the goal and in tight turns so the car stops inside the marker.
    if (dist < 25 && speed > 8) throttle = 0;
    if (std::fabs(err) > 35 && speed > 9) throttle = 0;
    float steer = std::clamp(err / 30.0f, -1.0f, 1.0f);
    if (Now() - m_lastProgress > 3) {
        // Stuck against something: back off with the wheel turned the other way.
        throttle = -1;
        steer = -steer;
        if (Now() - m_lastProgress > 5) m_lastProgress = Now();
    }
    m_hands.Stick(steer, throttle);
    return Status::Running;
}

LevelBot::Status LevelBot::ExitCar() {
    sky::Transform* body = Body();
    m_hands.Stick(0, 0);
    if (Now() - m_stepStart > 10) return Fail("could not get out of the car");
    if (On<ThirdPersonUserControl>(body) && body->gameObject().activeInHierarchy()) return m_phase ? Status::Done : Status::Running;
    if (m_phase == 0 && m_hands.Tap("CarControls/Exit")) m_phase = 1;
    return Status::Running;
}

}  // namespace skyline::autoplay
