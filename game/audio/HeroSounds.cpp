/*
 * Finds the hero's sound cues by comparing this frame's character, swing and animator state with
 * the last frame's, and plays a clip where something has changed. Start looks up the components on
 * the same object; one that is absent just silences the sounds that depend on it. Each remembered
 * flag is overwritten only after the checks that read it, so the order inside Update matters.
 */
#include "game/audio/HeroSounds.h"

#include "game/player/SwingController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace skyline {

void HeroSounds::Start() {
    m_character = GetComponent<ThirdPersonCharacter>();
    m_swing = GetComponent<SwingController>();
    m_animator = GetComponent<sky::Animator>();
    m_body = GetComponent<sky::Rigidbody>();
    // Seeded from the current state, so a hero who starts on the ground is not taken to have just
    // landed.
    m_wasGrounded = !m_character || m_character->m_IsGrounded;
    m_lastPosition = transform().position();
}

void HeroSounds::Play(const sky::AssetRef<sky::AudioClip>& clip, float volume) {
    if (Source && clip) Source->PlayOneShot(clip, volume);
}

void HeroSounds::Update() {
    const float dt = world().time.deltaTime;
    if (m_character) {
        bool grounded = m_character->m_IsGrounded && !m_character->m_Climbing;
        bool hanging = (m_swing && (m_swing->IsSwinging || m_swing->IsMovingStraight)) || m_character->m_Climbing;
        // Upward speed tells a jump from walking off an edge, which leaves the ground silently.
        if (m_wasGrounded && !grounded && !hanging && m_body && m_body->velocity().y > jumpSpeed) Play(Jump);
        if (!grounded) m_airTime += dt;
        // A climb or a rope ride ends on a roof without a fall: only real falls thud.
        if (!m_wasGrounded && grounded) {
            // Seconds in the air serve as the volume: 0.7 s plays at 0.7, while shorter falls play
            // at 0.5 and those over a second at 1.
            if (m_airTime >= minAirTime && !hanging) Play(Land, std::clamp(m_airTime, 0.5f, 1.0f));
            m_airTime = 0;
            // A hero who lands running takes a step in this same frame.
            m_stepClock = 0;
        }
        // Cleared on every hanging frame, so after letting go of a rope only the fall from there
        // counts.
        if (hanging) m_airTime = 0;
        m_wasGrounded = grounded;
        if (grounded) UpdateFootsteps(std::abs(m_character->m_ForwardAmount), dt);
        // Called when not climbing too, so that m_wasClimbing drops back to false and the next
        // grab is heard.
        UpdateClimb(dt);
    }
    if (m_swing) {
        if (m_swing->IsSwinging && !m_wasSwinging) Play(RopeShoot);
        if (m_swing->IsMovingStraight && !m_wasMovingStraight) {
            Play(RopeShoot);
            Play(Zip);
        }
        m_wasSwinging = m_swing->IsSwinging;
        m_wasMovingStraight = m_swing->IsMovingStraight;
    }
    if (m_animator) {
        // Checking the next state as well starts the sound as the blend into the dodge begins, and
        // keeps the whole blend one dodge.
        bool dodging = m_animator->GetCurrentAnimatorStateInfo(0).IsName("Dodge") ||
                       m_animator->GetNextAnimatorStateInfo(0).IsName("Dodge");
        if (dodging && !m_wasDodging) Play(Dodge);
        m_wasDodging = dodging;
    }
}

void HeroSounds::UpdateClimb(float dt) {
    // The body is moved by the climb itself, not by its velocity: measure how far it went.
    const sky::Vector3 at = transform().position();
    // A frame with no elapsed time counts as standing still instead of dividing by zero.
    const float speed = dt > 0 ? sky::Vec::Distance(at, m_lastPosition) / dt : 0.0f;
    m_lastPosition = at;
    const bool climbing = m_character->m_Climbing;
    if (climbing && !m_wasClimbing) {
        Play(ClimbGrip);
        m_gripClock = climbGripInterval;
    } else if (climbing) {
        m_gripClock -= dt;
        // The clock keeps running down while the climber rests, so the grip may sound as soon as
        // he moves again.
        if (m_gripClock <= 0 && speed >= minClimbSpeed) {
            Play(ClimbGrip, 0.7f);
            m_gripClock = climbGripInterval;
        }
    }
    m_wasClimbing = climbing;
}

void HeroSounds::UpdateFootsteps(float forward, float dt) {
    if (forward < minStepForward) {
        // The first step after standing still lands at once, not an interval later.
        m_stepClock = 0;
        return;
    }
    m_stepClock -= dt;
    if (m_stepClock > 0) return;
    // Rescales minStepForward..1 to 0..1. Were the minimum 0.2, a forward of 0.6 would give 0.5:
    // an interval midway between walk and run, at volume 0.8.
    float f = std::clamp((forward - minStepForward) / (1 - minStepForward), 0.0f, 1.0f);
    m_stepClock = walkStepInterval + (runStepInterval - walkStepInterval) * f;
    Play(Footstep, 0.6f + 0.4f * f);
}

void HeroSounds::Reflect(sky::TypeBuilder<HeroSounds>& t) {
    t.Field("Source", &HeroSounds::Source)
        .Field("Footstep", &HeroSounds::Footstep)
        .Field("Jump", &HeroSounds::Jump)
        .Field("Land", &HeroSounds::Land)
        .Field("Dodge", &HeroSounds::Dodge)
        .Field("ClimbGrip", &HeroSounds::ClimbGrip)
        .Field("RopeShoot", &HeroSounds::RopeShoot)
        .Field("Zip", &HeroSounds::Zip)
        .Field("walkStepInterval", &HeroSounds::walkStepInterval)
        .Field("runStepInterval", &HeroSounds::runStepInterval)
        .Field("minStepForward", &HeroSounds::minStepForward)
        .Field("climbGripInterval", &HeroSounds::climbGripInterval)
        .Field("minClimbSpeed", &HeroSounds::minClimbSpeed)
        .Field("jumpSpeed", &HeroSounds::jumpSpeed)
        .Field("minAirTime", &HeroSounds::minAirTime);
}

}  // namespace skyline
