/*
 * Turns a car's driving state into sound. Update reads speed, throttle, braking and steering from
 * the VehicleController on the same object, bends the looping engine source to match and fires the
 * skid, while OnCollisionEnter fires the crash from the physics side. Skid and crash share the
 * Effects source, but each is held back by its own last time, kept in world time.
 */
#include "game/audio/CarSounds.h"

#include "platform/core/World.h"
#include "platform/packages/VehicleController.h"
#include "platform/physics/Collision.h"

#include <algorithm>
#include <cmath>

namespace skyline {

sky::VehicleController* CarSounds::Vehicle() const { return GetComponent<sky::VehicleController>(); }

void CarSounds::OnEnable() {
    // A source enabled in the same activation may not be enabled yet: start in the first Update.
    m_doorPending = true;
}

void CarSounds::Update() {
    if (m_doorPending) {
        m_doorPending = false;
        if (Effects && CarDoor) Effects->PlayOneShot(CarDoor);
        if (Engine && Vehicle() && !Engine->isPlaying()) {
            Engine->loop = true;
            Engine->Play();
        }
    }
    // Without a vehicle there is no engine or skid sound, but a pending door has already played by
    // here.
    sky::VehicleController* car = Vehicle();
    if (!car) return;
    const float speed = std::abs(car->forwardSpeed());
    const float throttle = std::clamp(std::abs(car->throttle), 0.0f, 1.0f);
    if (Engine) {
        // At topSpeed speed alone gives three quarters of the revs and throttle the rest. With the
        // default settings, 14 m/s at half throttle gives 0.375 + 0.125 = 0.5, so pitch 1.6 and
        // volume 0.675.
        float revs = std::clamp(0.75f * speed / std::max(1.0f, topSpeed) + 0.25f * throttle, 0.0f, 1.0f);
        Engine->pitch = idlePitch + (topPitch - idlePitch) * revs;
        Engine->volume = idleVolume + (1 - idleVolume) * std::max(throttle, revs);
    }
    const double now = world().time.time;
    bool hardTurn = std::abs(car->steerAngle) > 0.7f * car->maxSteerAngle;
    // The wait is the longer of repeatDelay and the clip's length, so a long skid is not started
    // over itself.
    if (speed > skidSpeed && (car->braking || hardTurn) && now - m_lastSkid > std::max<double>(repeatDelay, TyreSkid ? TyreSkid->length() : 0)) {
        m_lastSkid = now;
        if (Effects && TyreSkid) Effects->PlayOneShot(TyreSkid, std::clamp(speed / topSpeed + 0.3f, 0.4f, 1.0f));
    }
}

void CarSounds::OnCollisionEnter(const sky::Collision& collision) {
    float hit = glm::length(collision.relativeVelocity);
    const double now = world().time.time;
    // A soft or early contact returns before m_lastCrash is set, so it does not prolong the wait.
    if (hit < crashSpeed || now - m_lastCrash < repeatDelay) return;
    m_lastCrash = now;
    // With crashSpeed 4, a 6 m/s hit plays at 0.5 and anything from 12 m/s at full volume.
    if (Effects && Crash) Effects->PlayOneShot(Crash, std::clamp(hit / (3 * crashSpeed), 0.4f, 1.0f));
}

void CarSounds::Reflect(sky::TypeBuilder<CarSounds>& t) {
    t.Field("Engine", &CarSounds::Engine)
        .Field("Effects", &CarSounds::Effects)
        .Field("TyreSkid", &CarSounds::TyreSkid)
        .Field("Crash", &CarSounds::Crash)
        .Field("CarDoor", &CarSounds::CarDoor)
        .Field("idlePitch", &CarSounds::idlePitch)
        .Field("topPitch", &CarSounds::topPitch)
        .Field("topSpeed", &CarSounds::topSpeed)
        .Field("idleVolume", &CarSounds::idleVolume)
        .Field("skidSpeed", &CarSounds::skidSpeed)
        .Field("crashSpeed", &CarSounds::crashSpeed)
        .Field("repeatDelay", &CarSounds::repeatDelay);
}

}  // namespace skyline
