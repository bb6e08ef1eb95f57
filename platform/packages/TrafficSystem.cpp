/*
 * Keeps a population of cars near the player and drives them along lanes. TrafficSystem runs
 * Manage at an interval to drop lost cars, destroy far ones and add at most one, while each
 * TrafficCar steers itself from point to point in fixed steps. Enabled lanes join a set held by
 * the world, which the spawner uses when no lanes are assigned. Only cars spawned here are
 * tracked, so others don't count towards maxCars.
 */
#include "platform/packages/TrafficSystem.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/detail/ActiveSet.h"
#include "platform/reflect/Registry.h"
#ifdef SKY_HAS_PHYSICS
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#endif

#include <algorithm>

namespace sky {

void TrafficLane::Reflect(TypeBuilder<TrafficLane>& t) {
    t.Field("points", &TrafficLane::points).Field("loop", &TrafficLane::loop).Field("speedLimit", &TrafficLane::speedLimit);
}

void TrafficCar::Reflect(TypeBuilder<TrafficCar>& t) {
    t.Field("lane", &TrafficCar::lane)
        .Field("target", &TrafficCar::target)
        .Field("speed", &TrafficCar::speed)
        .Field("brakingDistance", &TrafficCar::brakingDistance)
        .Field("acceleration", &TrafficCar::acceleration);
}

void TrafficCar::FixedUpdate() { Drive(world().time.deltaTime); }

void TrafficCar::Drive(float dt) {
    TrafficLane* l = lane.Get();
    if (!l || l->points.empty() || dt <= 0) return;
    const int count = static_cast<int>(l->points.size());
    // An index that doesn't fit the lane, as after a switch to a shorter one, starts again at the
    // first point.
    if (target < 0 || target >= count) target = 0;
    Transform* goal = l->points[static_cast<size_t>(target)].Get();
    if (!goal) return;
    Vector3 here = transform().position();
    Vector3 to = goal->position() - here;
    // Distance and heading are measured on the flat, so driving never changes the car's height.
    to.y = 0;
    m_blocked = false;
#ifdef SKY_HAS_PHYSICS
    // Anything solid ahead (another car, the player) makes the car brake.
    if (Vec::SqrMagnitude(to) > 1e-6f) {
        const Vector3 ahead = transform().forward();
        if (!m_physics) m_physics = &world().System<PhysicsWorld>();
        // The ray starts 2.5 units ahead of the pivot and half a unit up, so a body that ends
        // short of that doesn't block itself. It then looks brakingDistance further.
        m_blocked = m_physics->Raycast(here + Vector3(0, 0.5f, 0) + ahead * 2.5f, ahead, brakingDistance,
                                       LayerMask::DefaultRaycastLayers(), QueryTriggerInteraction::Ignore);
    }
#endif
    const float wanted = m_blocked ? 0.0f : l->speedLimit;
    // Braking and pulling away share one rate: at acceleration 4 and a step of 0.02 s, speed
    // changes by 0.08.
    speed = Mathf::MoveTowards(speed, wanted, acceleration * dt);
    const float step = speed * dt;
    const float left = Vec::Magnitude(to);
    // The reach grows with speed so a fast car can't overshoot: 30 units per second at 0.02 s
    // steps 0.6, which then replaces 0.5. It also keeps the division by left below away from zero.
    // Of four points, a loop goes from index 3 to 0, while an open lane stays at 3.
    if (left <= std::max(step, 0.5f)) {
        target = target + 1 < count ? target + 1 : (l->loop ? 0 : target);
        return;
    }
    const Vector3 dir = to / left;
    transform().SetPositionAndRotation(here + dir * step, Quat::LookRotation(dir));
}

void TrafficSystem::Reflect(TypeBuilder<TrafficSystem>& t) {
    t.Field("player", &TrafficSystem::player)
        .Field("carTemplates", &TrafficSystem::carTemplates)
        .Field("lanes", &TrafficSystem::lanes)
        .Field("maxCars", &TrafficSystem::maxCars)
        .Field("spawnDistance", &TrafficSystem::spawnDistance)
        .Field("despawnDistance", &TrafficSystem::despawnDistance)
        .Field("spawnInterval", &TrafficSystem::spawnInterval)
        .Op("Manage", &TrafficSystem::Manage);
}

void TrafficSystem::Update() {
    m_sinceSpawn += world().time.deltaTime;
    if (m_sinceSpawn < spawnInterval) return;
    // Starts from zero instead of carrying the rest over, so one long frame leads to one Manage,
    // not a burst.
    m_sinceSpawn = 0;
    Manage();
}

void TrafficSystem::Manage() {
    Transform* p = player.Get();
    // Cars may have been destroyed elsewhere. They must go first, because the code below and
    // TrySpawn use the references without checking them.
    m_cars.erase(std::remove_if(m_cars.begin(), m_cars.end(), [](const Ref<TrafficCar>& c) { return !c || !c->IsAlive(); }),
                 m_cars.end());
    if (!p) return;
    for (const auto& c : m_cars)
        if (Vec::Distance(c->transform().position(), p->position()) > despawnDistance) world().Destroy(c->gameObject());
    // A second pass, since erasing inside the loop above would upset its iteration. Cars that no
    // longer report alive then don't take up a place in the count.
    m_cars.erase(std::remove_if(m_cars.begin(), m_cars.end(), [](const Ref<TrafficCar>& c) { return !c->IsAlive(); }),
                 m_cars.end());
    // One car per call, so the population fills up gradually; a maxCars of 0 or less adds none.
    if (static_cast<int>(m_cars.size()) < maxCars) TrySpawn();
}

void TrafficLane::OnEnable() { world().System<detail::ActiveSet<TrafficLane>>().Add(*this); }
void TrafficLane::OnDisable() {
    // FindSystem may return null, unlike the lookup in OnEnable; there is then no set to leave.
    if (auto* set = world().FindSystem<detail::ActiveSet<TrafficLane>>()) set->Remove(*this);
}

void TrafficSystem::TrySpawn() {
    if (carTemplates.empty()) return;
    std::vector<TrafficLane*> pool;
    // Assigned lanes replace the world's set; the two are not mixed.
    if (lanes.empty()) {
        if (const auto* active = world().FindSystem<detail::ActiveSet<TrafficLane>>()) pool = active->items();
    } else {
        for (const auto& l : lanes)
            if (l) pool.push_back(l.Get());
    }
    // Lane points in the ring around the player, far enough not to pop up in view.
    struct Spot { TrafficLane* lane; int index; };
    std::vector<Spot> spots;
    // Relies on Manage having returned already when there is no player.
    const Vector3 at = player->position();
    // World positions walk the hierarchy: each car's and each point's is taken once.
    std::vector<Vector3> cars;
    cars.reserve(m_cars.size());
    for (const auto& c : m_cars) cars.push_back(c->transform().position());
    for (TrafficLane* l : pool)
        for (size_t i = 0; i < l->points.size(); ++i) {
            const Transform* pt = l->points[i].Get();
            if (!pt) continue;
            const Vector3 point = pt->position();
            const float d = Vec::Distance(point, at);
            // With distances of 60 and 120, points at 50 and 130 are both passed over. A car
            // placed beyond the outer limit would be destroyed by the next Manage.
            if (d < spawnDistance || d > despawnDistance) continue;
            bool taken = false;
            // Compares with this system's own cars only; one 7 units away rules the point out.
            for (const Vector3& car : cars) taken = taken || Vec::Distance(car, point) < 8;
            if (!taken) spots.push_back({l, static_cast<int>(i)});
        }
    if (spots.empty()) return;
    // Draws among free points, not lanes, so a lane with more of them has more chances.
    const Spot s = spots[static_cast<size_t>(world().random.Range(0, static_cast<int>(spots.size())))];
    const Template& tmpl = carTemplates[static_cast<size_t>(world().random.Range(0, static_cast<int>(carTemplates.size())))];
    const int count = static_cast<int>(s.lane->points.size());
    const int next = s.index + 1 < count ? s.index + 1 : 0;
    const Vector3 from = s.lane->points[static_cast<size_t>(s.index)]->position();
    Vector3 dir = s.lane->points[static_cast<size_t>(next)]->position() - from;
    // Levels the heading, so a car on a sloping lane isn't spawned tilted.
    dir.y = 0;
    GameObject* car = world().Instantiate(tmpl, from, Quat::LookRotation(dir));
    if (!car) return;
    TrafficCar* driver = car->GetComponent<TrafficCar>();
    // A template needs no driver of its own; one is added if missing.
    if (!driver) driver = car->AddComponent<TrafficCar>();
    driver->lane.Reset(s.lane);
    // The car stands on the chosen point already, so it heads for the next, at full lane speed
    // instead of from rest.
    driver->target = next;
    driver->speed = s.lane->speedLimit;
    m_cars.emplace_back(driver);
}

}  // namespace sky
