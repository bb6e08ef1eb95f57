#include "game/enemies/EnemyRadar.h"

#include "game/enemies/AIData.h"
#include "game/enemies/EnemyAI.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace skyline {

using namespace sky;

EnemyAI* EnemyRadar::Enemy() const {
    const Transform* parent = transform().parent();
    return parent ? parent->gameObject().GetComponent<EnemyAI>() : nullptr;
}

void EnemyRadar::OnEnable() {
    seenObjects.clear();
    // A window that was open when the sight went off must not empty the fresh list later.
    if (m_clearing) StopRoutine(m_clearing);
    m_clearing = {};
    isClearing = false;
    if (EnemyAI* enemy = Enemy()) enemy->playerDetected = false;
}

void EnemyRadar::Start() {
    transform().SetRotation(Quat::Identity());
    seenObjects.clear();
    const Transform* parent = transform().parent();
    const Transform* container = parent ? parent->parent() : nullptr;
    info.Reset(container ? container->gameObject().GetComponent<AIData>() : nullptr);
    if (info) targetObject = info->player;
}

void EnemyRadar::Update() {
    if (info) {
        viewAngle = info->viewAngle;
        sightDistance = info->sightDistance;
        hearingRadius = info->hearingRadius;
        audibilityThreshold = info->audibilityThreshold;
        hearingIsOn = info->canHear;
        drawRays = info->drawRays;
        drawOverlapSphere = info->drawOverlapSphere;
    }
    if (!targetObject && info) targetObject = info->player;
    whatIsInSight(transform(), viewAngle, sightDistance);
    if (EnemyAI* enemy = Enemy(); enemy && targetObject)
        for (const Ref<GameObject>& seen : seenObjects)
            if (seen.Get() == targetObject.Get()) enemy->playerDetected = true;
    if (hearingIsOn) canHear(transform(), audibilityThreshold, hearingRadius);
}

void EnemyRadar::whatIsInSight(const Transform& from, float fieldOfViewAngle, float viewDistance) {
    auto& physics = world().System<PhysicsWorld>();
    const Vector3 origin = from.position();
    const Vector3 forward = from.forward();
    const LayerMask sightLayers = LayerMask::DefaultRaycastLayers();
    const Transform* body = transform().parent();
    m_debugRays.clear();
    if (!targetObject) return;
    // Only the target's colliders get a ray, and they are on the target object's layer.
    const LayerMask targetLayer = LayerMask::Layer(targetObject->layer());
    for (Collider* collider : physics.OverlapSphere(origin, viewDistance, targetLayer)) {
        // Rays go only towards the target's colliders: what decides a sighting is whether the
        // first thing on the line to the player is the player. A ray towards every other
        // collider in the cone (each enemy of a crowd, every wall) cost one ray per pair of
        // enemies per frame and only ever recorded what it struck. The enemy's own sight cube
        // and body are never aimed at.
        const Transform& seen = collider->transform();
        if (&seen == &transform() || &seen == body) continue;
        if (&collider->gameObject() != targetObject.Get()) continue;
        const Vector3 offset = seen.position() - origin;
        const float distance = Vec::Magnitude(offset);
        // Nothing to aim a ray at when the object sits on the eye.
        if (distance <= 0.00001f) continue;
        const Vector3 direction = offset / distance;
        const float angle = Vec::Magnitude(forward) == 0 ? 0 : Vec::Angle(direction, forward);
        if (!(fieldOfViewAngle * 0.5f > angle)) continue;
        if (drawRays) m_debugRays.push_back({origin, direction * sightDistance});
        // Trigger volumes are invisible: they never block or take a sighting.
        if (!physics.Raycast(origin, direction, hit, sightDistance, sightLayers, QueryTriggerInteraction::Ignore))
            continue;
        if (!hit.collider) continue;
        seenObjects.emplace_back(&hit.collider->gameObject());
        if (!isClearing) m_clearing = StartRoutine(clearSeenList());
    }
}

void EnemyRadar::canHear(const Transform& from, float threshold, float radius) {
    EnemyAI* enemy = Enemy();
    if (!enemy) return;
    // Heard when the player is in range and any of its sources plays louder than the threshold,
    // whatever order the query returns the colliders and the player holds its sources in. A
    // silent player is not heard wherever it is; the sphere always holds this enemy's own body,
    // so the query would only confirm that, and it is skipped.
    bool audible = false;
    if (targetObject)
        for (const auto& component : targetObject->components())
            if (const auto* source = dynamic_cast<const AudioSource*>(component.get()); source && component->IsAlive())
                audible = audible || (source->isPlaying() && source->volume > threshold);
    if (!audible) {
        enemy->isSeeking = false;
        return;
    }
    // Only whether the target is in range matters, so only its layer is searched; the sphere
    // always holds this enemy's own body, so the flag is written either way.
    const auto colliders =
        world().System<PhysicsWorld>().OverlapSphere(from.position(), radius, LayerMask::Layer(targetObject->layer()));
    bool inRange = false;
    for (Collider* collider : colliders) inRange = inRange || &collider->gameObject() == targetObject.Get();
    enemy->isSeeking = inRange;
}

Routine EnemyRadar::clearSeenList() {
    isClearing = true;
    co_await WaitForSecondsRealtime{kSightWindowSeconds};
    seenObjects.clear();
    isClearing = false;
    m_clearing = {};
}

void EnemyRadar::Reflect(TypeBuilder<EnemyRadar>& t) {
    t.Field("targetObject", &EnemyRadar::targetObject)
        .Field("seenObjects", &EnemyRadar::seenObjects)
        .Field("hearingRadius", &EnemyRadar::hearingRadius)
        .Field("audibilityThreshold", &EnemyRadar::audibilityThreshold)
        .Field("viewAngle", &EnemyRadar::viewAngle)
        .Field("sightDistance", &EnemyRadar::sightDistance)
        .Field("isClearing", &EnemyRadar::isClearing)
        .Field("hearingIsOn", &EnemyRadar::hearingIsOn)
        .Field("drawRays", &EnemyRadar::drawRays)
        .Field("drawOverlapSphere", &EnemyRadar::drawOverlapSphere)
        .Field("info", &EnemyRadar::info);
}

}  // namespace skyline
