/*
 * Redraws every shape each frame from a growing pool of line renderers. Update only flips the
 * switch; LateUpdate resets the used count and walks the roster's two enemy lists, and the shape
 * helpers turn ranges, cones, paths and posts into points for Line, which claims the next pooled
 * renderer. HideFrom then switches off the renderers that went unclaimed, so it has to run after
 * the last shape. While the overlay is off the count stays 0, and the same call blanks the whole
 * pool.
 */
#include "game/enemies/EnemyDebugOverlay.h"

#include "game/enemies/AIController.h"
#include "game/enemies/AIData.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyRadar.h"
#include "game/enemies/EnemyRoster.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/render/LineRenderer.h"

#include <cmath>

namespace skyline {

using namespace sky;

namespace {
constexpr int kRingSegments = 32;
constexpr int kConeSteps = 10;
const Color kBlue{0.2f, 0.4f, 1, 1}, kRed{1, 0.15f, 0.1f, 1}, kYellow{1, 0.9f, 0.1f, 1}, kGreen{0.2f, 0.9f, 0.3f, 1},
    kBlack{0.05f, 0.05f, 0.05f, 1}, kCyan{0.1f, 0.9f, 0.9f, 1}, kOrange{1, 0.55f, 0.1f, 1}, kGrey{0.6f, 0.6f, 0.6f, 1},
    kMagenta{0.9f, 0.2f, 0.9f, 1}, kWhite{1, 1, 1, 1};
}  // namespace

void EnemyDebugOverlay::Update() {
    if (world().System<InputSystem>().GetKeyDown(static_cast<KeyCode>(toggleKey))) Toggle();
}

void EnemyDebugOverlay::LateUpdate() {
    m_used = 0;
    if (showing) {
        const EnemyRoster& roster = world().System<EnemyRoster>();
        for (AIController* enemy : roster.controllers()) {
            if (!enemy->EnableDebug || enemy->isDead) continue;
            // Raised 5 cm so that the rings do not coincide with the floor and flicker through it.
            const Vector3 feet = enemy->transform().position() + Vector3(0, 0.05f, 0);
            const bool punching = enemy->playerType == PlayerType::Punching;
            Ring(feet, punching ? enemy->punchingRange : enemy->shootingRange, punching ? kRed : kYellow);
            Ring(feet, enemy->chaseRadius, kGreen);
            Ring(feet, enemy->detectionRange, kBlack);
            Ring(feet, enemy->randomPatrolRadius, kCyan);
            Cone(enemy->transform(), enemy->fieldOfViewAngle, enemy->detectionRange, kBlue);
            if (const NavMeshAgent* agent = enemy->navMeshAgent.Get(); agent && agent->hasPath())
                Path(enemy->transform().position(), agent->destination);
            // Indexed by the numeric value of currentState, so the colours must keep the enum's
            // order and a new state needs its own entry here.
            const Color state[] = {kGrey, kGreen, kOrange, kRed, kBlack};
            Post(enemy->transform().position(), state[static_cast<int>(enemy->currentState)]);
        }
        for (EnemyAI* enemy : roster.gunmen()) {
            const AIData* info = enemy->info.Get();
            if (!info || enemy->hasKilledEnemy || !(info->drawRays || info->drawOverlapSphere)) continue;
            const EnemyRadar* radar = enemy->sightObject ? enemy->sightObject->GetComponent<EnemyRadar>() : nullptr;
            // The radar component can still be found while its object is switched off, so the
            // active check keeps rays and ranges from being drawn for senses that are not running.
            const bool sensing = radar && radar->gameObject().activeInHierarchy();
            if (sensing && info->drawRays)
                for (const EnemyRadar::DebugRay& ray : radar->debugRays()) Line({ray.origin, ray.origin + ray.along}, kBlue);
            const Vector3 eye = sensing ? radar->transform().position() : enemy->transform().position();
            if (sensing && info->drawOverlapSphere) Ring(eye, info->sightDistance, kWhite);
            if (sensing && info->canHear) Ring(enemy->transform().position() + Vector3(0, 0.05f, 0), info->hearingRadius, kMagenta);
            if (const NavMeshAgent* agent = enemy->agent.Get(); agent && agent->hasPath())
                Path(enemy->transform().position(), agent->destination);
            // The flags can be set together, so the order decides: detection beats seeking, which
            // beats waiting. A gunman both detecting and seeking gets a red post.
            const Color state = enemy->playerDetected ? kRed : enemy->isSeeking ? kOrange : enemy->isWaiting ? kGrey : kGreen;
            Post(enemy->transform().position(), state);
        }
    }
    HideFrom(m_used);
}

// Adds a renderer only when all pooled ones are claimed: with 3 in the pool and m_used at 3, a
// fourth is made. A renderer may have drawn a ring last frame and draw a post now, so points,
// loop, width and colour are all set again on each claim.
void EnemyDebugOverlay::Line(const std::vector<Vector3>& points, const Color& color, bool loop) {
    if (m_used == static_cast<int>(m_pool.size())) {
        GameObject& holder = world().CreateGameObject("DebugLine", &transform());
        auto* line = holder.AddComponent<LineRenderer>();
        line->useWorldSpace = true;
        m_pool.push_back(line);
    }
    LineRenderer* line = m_pool[static_cast<size_t>(m_used++)];
    line->SetPositions(points);
    line->loop = loop;
    line->startWidth = line->endWidth = lineWidth;
    line->startColor = line->endColor = color;
    if (!line->gameObject().activeSelf()) line->gameObject().SetActive(true);
}

// A radius of zero or less claims no renderer. The 32 points lie 11.25 degrees apart and the first
// is not repeated, because the loop flag closes the circle.
void EnemyDebugOverlay::Ring(const Vector3& centre, float radius, const Color& color) {
    if (radius <= 0) return;
    m_points.clear();
    for (int i = 0; i < kRingSegments; ++i) {
        const float a = 2 * Mathf::PI * static_cast<float>(i) / kRingSegments;
        m_points.push_back(centre + Vector3(std::cos(a) * radius, 0, std::sin(a) * radius));
    }
    Line(m_points, color, true);
}

// Builds a closed outline of 13 points: the origin, 11 points along the arc, and the origin again
// instead of the loop flag. A 90 degree view runs from -45 to 45 in steps of 9 degrees, turned
// about the world's up axis.
void EnemyDebugOverlay::Cone(const Transform& from, float fieldOfViewAngle, float range, const Color& color) {
    const Vector3 origin = from.position() + Vector3(0, 1.5f, 0);
    m_points.clear();
    m_points.push_back(origin);
    for (int i = 0; i <= kConeSteps; ++i) {
        const float angle = -fieldOfViewAngle * 0.5f + fieldOfViewAngle * static_cast<float>(i) / kConeSteps;
        m_points.push_back(origin + Quat::AngleAxis(angle, Vec3::Up) * from.forward() * range);
    }
    m_points.push_back(origin);
    Line(m_points, color);
}

// Computes a fresh route to the destination instead of reading the agent's own, so the corners can
// be lifted off the ground here without affecting the agent. A failed query or a single corner
// draws nothing.
void EnemyDebugOverlay::Path(const Vector3& from, const Vector3& to) {
    NavMeshPath path;
    if (!NavMesh::CalculatePath(world(), from, to, NavMesh::AllAreas, path) || path.corners.size() < 2) return;
    for (Vector3& corner : path.corners) corner.y += 0.1f;
    Line(path.corners, kOrange);
}

void EnemyDebugOverlay::Post(const Vector3& feet, const Color& color) {
    Line({feet + Vector3(0, 2.1f, 0), feet + Vector3(0, 2.6f, 0)}, color);
}

// If the last frame used 12 lines and this one uses 9, entries 9 to 11 are switched off; they stay
// in the pool for later frames.
void EnemyDebugOverlay::HideFrom(int index) {
    for (size_t i = static_cast<size_t>(index); i < m_pool.size(); ++i)
        if (m_pool[i]->gameObject().activeSelf()) m_pool[i]->gameObject().SetActive(false);
}

void EnemyDebugOverlay::Reflect(TypeBuilder<EnemyDebugOverlay>& t) {
    t.Field("toggleKey", &EnemyDebugOverlay::toggleKey)
        .Field("showing", &EnemyDebugOverlay::showing)
        .Field("lineWidth", &EnemyDebugOverlay::lineWidth)
        .Op("Toggle", &EnemyDebugOverlay::Toggle);
}

}  // namespace skyline
