#pragma once
// A car's sounds. `Engine` loops the engine clip while the car is driven, its pitch rising with
// speed and throttle from `idlePitch` to `topPitch` and its volume with the throttle. `Effects`
// plays the one-shots: the door when the car comes into play (getting in, a car left parked),
// a tyre skid when braking or steering hard at speed, a crash on a contact harder than
// `crashSpeed`.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace sky {
class VehicleController;
}

namespace skyline {

class CarSounds : public sky::Component {
public:
    sky::Ref<sky::AudioSource> Engine;
    sky::Ref<sky::AudioSource> Effects;
    sky::AssetRef<sky::AudioClip> TyreSkid;
    sky::AssetRef<sky::AudioClip> Crash;
    sky::AssetRef<sky::AudioClip> CarDoor;
    float idlePitch = 0.8f;
    float topPitch = 2.4f;
    // Metres per second at which the engine reaches topPitch.
    float topSpeed = 28;
    float idleVolume = 0.35f;
    // Metres per second: slower cars do not skid, softer contacts do not crash.
    float skidSpeed = 5;
    float crashSpeed = 4;
    // Seconds between two skids or two crashes, so a scrape along a wall is not a machine gun.
    float repeatDelay = 0.6f;

    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const sky::Collision& collision) override;
    static void Reflect(sky::TypeBuilder<CarSounds>& t);

private:
    sky::VehicleController* Vehicle() const;
    double m_lastSkid = -1e9;
    double m_lastCrash = -1e9;
    bool m_doorPending = false;
};

}  // namespace skyline
