#pragma once
// Road traffic around the player: cars drive along lane paths (TrafficLane: an ordered list of
// points, looping), spawned at lane points between spawnDistance and despawnDistance from the
// tracked player transform and removed once farther than despawnDistance. A car slows to a stop
// when something stands within its braking distance ahead (a physics ray) and drives on when
// the way is clear. Runs on game time; spawning picks points with the world's seeded random.
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace sky {

template <class T> class TypeBuilder;
class PhysicsWorld;

class TrafficLane : public Component {
public:
    // The lane's points in driving order; the last leads back to the first when loop is set.
    std::vector<Ref<Transform>> points;
    bool loop = true;
    // Units per second.
    float speedLimit = 8;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<TrafficLane>& t);
};

// A car of the traffic, created by the TrafficSystem from its template.
class TrafficCar : public Component {
public:
    Ref<TrafficLane> lane;
    // Index of the point driven towards.
    int target = 0;
    float speed = 0;
    // Units ahead that make the car brake.
    float brakingDistance = 6;
    // Units per second squared when speeding up or braking.
    float acceleration = 4;
    bool blocked() const { return m_blocked; }

    // Drives dt game seconds (FixedUpdate calls it).
    void Drive(float dt);
    void FixedUpdate() override;
    static void Reflect(TypeBuilder<TrafficCar>& t);

private:
    bool m_blocked = false;
    // The world's physics, looked up once: a car asks it every step, and it lives as long as
    // the world.
    PhysicsWorld* m_physics = nullptr;
};

class TrafficSystem : public Component {
public:
    // The player the traffic is managed around; set by the game on every switch.
    Ref<Transform> player;
    // Templates of the cars (one picked at random per spawn).
    std::vector<Template> carTemplates;
    // Lanes to fill; every TrafficLane of the scene when empty.
    std::vector<Ref<TrafficLane>> lanes;
    int maxCars = 8;
    // Units: cars appear no nearer than spawnDistance and vanish beyond despawnDistance.
    float spawnDistance = 30;
    float despawnDistance = 120;
    // Game seconds between spawn attempts.
    float spawnInterval = 0.5f;

    const std::vector<Ref<TrafficCar>>& cars() const { return m_cars; }
    // One spawn-and-remove pass now.
    void Manage();

    void Update() override;
    static void Reflect(TypeBuilder<TrafficSystem>& t);

private:
    void TrySpawn();
    std::vector<Ref<TrafficCar>> m_cars;
    float m_sinceSpawn = 0;
};

}  // namespace sky
