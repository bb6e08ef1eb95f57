#pragma once
// The senses of a perception-driven gunman, on the invisible sight object EnemyAI creates as its
// child. Every frame it sweeps a cone with rays (one towards each of the player's colliders
// inside the cone; what a ray strikes first is what is seen, so walls hide the player) and listens in a sphere
// for the player's playing audio sources. It only writes the enemy's playerDetected (set when
// the player was struck, cleared when the sight object is re-activated) and isSeeking flags.
// Settings come from the AIData two levels up (the enemy's container) and are re-read every
// frame; sightings are kept for a window of 0.5 s of real time.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace skyline {

class AIData;
class EnemyAI;

class EnemyRadar : public sky::Component {
public:
    sky::Ref<sky::GameObject> targetObject;
    // One entry per sight ray that struck something in the current window.
    std::vector<sky::Ref<sky::GameObject>> seenObjects;
    sky::RaycastHit hit;
    float hearingRadius = 15;
    float audibilityThreshold = 0.35f;
    float viewAngle = 90;
    float sightDistance = 12;
    bool isClearing = false;
    bool hearingIsOn = true;
    bool drawRays = true;
    bool drawOverlapSphere = false;
    sky::Ref<AIData> info;

    static constexpr float kSightWindowSeconds = 0.5f;

    // The sight sweep from `from` (the sight object's transform).
    void whatIsInSight(const sky::Transform& from, float fieldOfViewAngle, float viewDistance);
    // The hearing test from `from`; writes the enemy's isSeeking when anything is in range.
    void canHear(const sky::Transform& from, float audibilityThreshold, float hearingRadius);

    // The sight rays cast in the latest sweep (while drawRays): origin and direction x
    // sightDistance, world space. The debug overlay draws them.
    struct DebugRay {
        sky::Vector3 origin;
        sky::Vector3 along;
    };
    const std::vector<DebugRay>& debugRays() const { return m_debugRays; }

    void OnEnable() override;
    void Start() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<EnemyRadar>& t);

private:
    sky::Routine clearSeenList();
    EnemyAI* Enemy() const;
    sky::RoutineHandle m_clearing;
    std::vector<DebugRay> m_debugRays;
};

}  // namespace skyline
