/*
 * Runs the sound of one world once per frame. Sources and listeners register themselves when
 * enabled, and LateStep first applies any change of the time hold, then advances each active
 * source's clock and sends the backend its gain, pitch and position relative to the listener.
 * Without a device only the clocks move. The lists hold plain pointers, so components must be
 * taken out before they die.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/detail/AudioBackend.h"
#include "platform/core/Console.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace sky {

AudioSystem::AudioSystem(World& world) : m_world(world) {
    EnsureAudioAssets(world);
    if (!world.options().headless) {
        m_backend = detail::MakeOpenAlBackend();
        if (!m_backend) Log("Audio: no sound device could be opened; sound is silent");
    }
    // From here on m_backend is never null, which backend() and hasDevice() rely on; UseBackend
    // keeps this by ignoring null.
    if (!m_backend) m_backend = detail::MakeSilentBackend();
}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::hasDevice() const { return m_backend->hasDevice(); }

// NaN or infinity leaves the volume as it was.
void AudioSystem::SetListenerVolume(float v) { m_listenerVolume = std::isfinite(v) ? Mathf::Clamp01(v) : m_listenerVolume; }

void AudioSystem::UseBackend(std::unique_ptr<detail::AudioBackend> backend) {
    if (backend) m_backend = std::move(backend);
}

void AudioSystem::Add(AudioSource* s) {
    // OnEnable and PlayOneShot both add the source. Listed twice, it would be advanced twice a
    // frame and play out in half its time.
    if (std::find(m_sources.begin(), m_sources.end(), s) == m_sources.end()) m_sources.push_back(s);
}
void AudioSystem::Remove(AudioSource* s) { m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), s), m_sources.end()); }
void AudioSystem::AddListener(AudioListener* l) {
    if (std::find(m_listeners.begin(), m_listeners.end(), l) == m_listeners.end()) m_listeners.push_back(l);
}
void AudioSystem::RemoveListener(AudioListener* l) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), l), m_listeners.end());
}

void AudioSystem::OnComponentDestroyed(Component& c) {
    if (auto* s = ComponentCast<AudioSource>(&c)) Remove(s);
    if (auto* l = ComponentCast<AudioListener>(&c)) RemoveListener(l);
}

std::vector<PlayingSound> AudioSystem::PlayingSources() const {
    std::vector<PlayingSound> out;
    for (AudioSource* s : m_sources)
        if (s->IsAlive() && s->isActiveAndEnabled() && s->isPlaying()) out.push_back({s, s->transform().position(), s->volume});
    return out;
}

void AudioSystem::FollowHold() {
    const bool hold = m_world.time.held;
    // Acts only when the hold changes. Sounds started in between are paused by the source itself
    // through holding().
    if (hold == m_silenced) return;
    m_silenced = hold;
    for (AudioSource* s : m_sources) {
        if (!s->IsAlive() || !s->isActiveAndEnabled()) continue;
        // A clip the game paused stays paused: its own UnPause resumes it.
        if (s->playingClip()) hold ? m_backend->Pause(s->voice()) : m_backend->Resume(s->voice());
        for (const auto& o : s->oneShots()) hold ? m_backend->Pause(o.voice) : m_backend->Resume(o.voice);
    }
}

void AudioSystem::LateStep() {
    // Must come before the return below, or the end of a hold would never be noticed. In that
    // frame voices resume and clocks move again together.
    FollowHold();
    // Held: every voice stands where it is, and so does every playback clock.
    if (m_silenced) return;
    // Unscaled, so slowing or stopping game time by its scale does not slow the sound.
    const float dt = m_world.time.unscaledDeltaTime;
    if (!m_backend->hasDevice()) {
        // Nothing is heard, so only the playback clocks move; advancing runs no game code,
        // which leaves the list as it is.
        for (AudioSource* s : m_sources)
            if (s->IsAlive() && s->isActiveAndEnabled()) s->Advance(dt);
        return;
    }
    Vector3 listenerPos(0);
    Quaternion listenerRot = Quat::Identity();
    // The first active listener in registration order wins. With none, sounds are heard from the
    // origin, unrotated.
    for (AudioListener* l : m_listeners)
        if (l->IsAlive() && l->isActiveAndEnabled()) {
            listenerPos = l->transform().position();
            listenerRot = l->transform().rotation();
            break;
        }
    Quaternion toListener = glm::inverse(listenerRot);
    std::vector<Ref<AudioSource>> sources(m_sources.begin(), m_sources.end());
    for (auto& ref : sources) {
        AudioSource* s = ref.Get();
        if (!s || !s->IsAlive() || !s->isActiveAndEnabled()) continue;
        // Advancing first drops what has just ended, so the updates below go only to voices still
        // in use.
        s->Advance(dt);
        detail::VoiceParams p;
        p.gain = s->mute ? 0.0f : Mathf::Clamp01(s->volume) * m_listenerVolume;
        p.pitch = std::max(0.0f, s->pitch);
        p.loop = s->loop;
        // The blend shrinks the offset towards the listener: a source 6 m to the right is placed
        // at 6 for blend 1, at 3 for 0.5 and at 0 for 0, where distance no longer matters.
        p.position = toListener * (s->transform().position() - listenerPos) * Mathf::Clamp01(s->spatialBlend);
        p.minDistance = s->minDistance;
        p.maxDistance = s->maxDistance;
        if (s->playingClip()) m_backend->Update(s->voice(), p);
        for (const auto& o : s->oneShots()) {
            detail::VoiceParams q = p;
            q.loop = false;
            // p.gain already holds mute, source volume and global volume: 0.4 with scale 0.5 gives
            // 0.2.
            q.gain = Mathf::Clamp01(p.gain * o.volumeScale);
            m_backend->Update(o.voice, q);
        }
    }
}

}  // namespace sky
