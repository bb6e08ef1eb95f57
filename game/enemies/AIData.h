#pragma once
// Settings of one perception-driven gunman, kept on the enemy's container object (its children
// are the enemy and its waypoint markers). The enemy and its senses re-read them every frame,
// so designers may tune a running enemy.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace skyline {

class EnemyWeapon;

enum class EnemyType { Patroling = 0, Standing = 1 };

class AIData : public sky::Component {
public:
    // The enemy's target: the current player character, taken when the record is created.
    sky::Ref<sky::GameObject> player;
    sky::Ref<EnemyWeapon> m_EnemyWeapon;
    float walkSpeed = 1.8f;               // m/s
    float runSpeed = 3.5f;                // m/s
    float maxPatrolWaitTime = 4;          // s
    float maxAttackDistance = 8;          // m
    float minAttackDistance = 4;          // m
    // Always sightDistance * 4/3; recomputed on creation and every frame.
    float retreatDistance = 16;
    EnemyType enemyBehavior = EnemyType::Patroling;
    bool randomPatroler = false;
    float sightDistance = 12;             // m
    float viewAngle = 90;                 // degrees, full opening
    bool canHear = true;
    float hearingRadius = 15;             // m
    float audibilityThreshold = 0.35f;    // source volume, 0..1
    float aiVolume = 0.6f;
    sky::AssetRef<sky::AudioClip> gunfireSound;
    sky::AssetRef<sky::AudioClip> enemyAlertSound;
    sky::AssetRef<sky::AudioClip> enemyDeathSound;
    // Damage of one player bullet to this enemy.
    float enemyTakeDamageValue = 25;
    std::vector<sky::Template> deathSpawnItems;
    // Seconds from death to removal; 0 or less keeps the body.
    float delayBeforeDestroy = 3;
    bool drawRays = true;
    bool drawOverlapSphere = false;
    float switchOffRadarDistance = 30;    // m

    // The delayBeforeDestroy of the record created or updated last; TimedDestroy's default.
    static inline float delayB4Destroy = 3;

    void Awake() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<AIData>& t);

private:
    void Refresh();
};

}  // namespace skyline

template <> struct sky::EnumNames<skyline::EnemyType> {
    static constexpr const char* names[] = {"Patroling", "Standing"};
};
