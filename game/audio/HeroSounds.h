#pragma once
// The hero's movement sounds, played as 3D one-shots on `Source` from what the hero's own
// components already report: footsteps while running or walking on the ground (one per stride,
// quicker the faster the hero moves), a jump when the hero leaves the ground going up, a land
// after a fall that lasted at least `minAirTime`, a dodge when the animator enters "Dodge", a
// hand grip when a climb starts and with every handhold while the hero moves on the wall, the
// rope when a swing or a straight move begins and the zip whoosh with a straight move.
// Punches, hits and hurts belong to the combat components.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

namespace sky {
class Animator;
class Rigidbody;
}  // namespace sky

namespace skyline {

class SwingController;
class ThirdPersonCharacter;

class HeroSounds : public sky::Component {
public:
    sky::Ref<sky::AudioSource> Source;
    sky::AssetRef<sky::AudioClip> Footstep;
    sky::AssetRef<sky::AudioClip> Jump;
    sky::AssetRef<sky::AudioClip> Land;
    sky::AssetRef<sky::AudioClip> Dodge;
    sky::AssetRef<sky::AudioClip> ClimbGrip;
    sky::AssetRef<sky::AudioClip> RopeShoot;
    sky::AssetRef<sky::AudioClip> Zip;
    // Seconds between footsteps at a walk (forward amount near 0) and at a full run (1).
    float walkStepInterval = 0.5f;
    float runStepInterval = 0.33f;
    // Forward amount (0..1) below which the hero counts as standing.
    float minStepForward = 0.15f;
    // Seconds between handholds while the hero moves on a wall.
    float climbGripInterval = 0.45f;
    // Metres per second on the wall below which the hero counts as hanging still.
    float minClimbSpeed = 0.3f;
    // Metres per second upwards that make leaving the ground a jump rather than a fall.
    float jumpSpeed = 2;
    // Seconds in the air before touching down plays the landing.
    float minAirTime = 0.3f;

    void Start() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<HeroSounds>& t);

private:
    void Play(const sky::AssetRef<sky::AudioClip>& clip, float volume = 1);
    void UpdateFootsteps(float forward, float dt);
    void UpdateClimb(float dt);

    ThirdPersonCharacter* m_character = nullptr;
    SwingController* m_swing = nullptr;
    sky::Animator* m_animator = nullptr;
    sky::Rigidbody* m_body = nullptr;
    bool m_wasGrounded = true;
    bool m_wasSwinging = false;
    bool m_wasMovingStraight = false;
    bool m_wasDodging = false;
    bool m_wasClimbing = false;
    sky::Vector3 m_lastPosition{0, 0, 0};
    float m_gripClock = 0;
    float m_airTime = 0;
    float m_stepClock = 0;
};

}  // namespace skyline
