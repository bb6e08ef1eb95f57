/*
 * Keeps the playback state of a sound source and mirrors it to voices of the audio backend. Play,
 * Pause, SetTime and the others change the state first-hand and pass the change on; Advance,
 * called by AudioSystem's LateStep, moves the clocks and decides when a clip or one-shot has
 * ended. The backend is never asked for its position. A source keeps one voice for its clip until
 * Release, while each one-shot has a voice of its own that goes when it ends or on Stop. The
 * listener's methods at the end forward to the same AudioSystem.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/detail/AudioBackend.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <cmath>

namespace sky {

AudioSource::AudioSource() {
    if (World* w = World::Current()) EnsureAudioAssets(*w);
}
AudioSource::~AudioSource() = default;

namespace {
detail::VoiceParams StartParams(const AudioSource& s, float volumeScale) {
    detail::VoiceParams p;
    float global = s.world().System<AudioSystem>().listenerVolume();
    // The product is clamped before the global volume scales it: volume 0.8 with scale 0.5 and
    // global 0.5 gives 0.2.
    p.gain = s.mute ? 0.0f : Mathf::Clamp01(s.volume * volumeScale) * global;
    p.pitch = std::max(0.0f, s.pitch);
    p.loop = s.loop;
    return p;
}
}  // namespace

void AudioSource::Play() {
    if (!clip.asset) {
        LogWarning("AudioSource on '" + gameObject().name() + "' has no clip to play");
        return;
    }
    auto& sys = world().System<AudioSystem>();
    // A playing or paused clip starts over, while a stopped one keeps the time SetTime gave it.
    if (m_playing) m_time = 0;
    // The voice is made on first use and kept for later plays. Handle 0 means none, so the next
    // Play tries again.
    if (!m_voice) m_voice = sys.backend().CreateVoice();
    // Held apart from `clip`, so assigning another clip during playback changes neither the sound
    // nor the length Advance compares with.
    m_playingClip = clip.asset;
    m_playing = true;
    m_paused = false;
    // SetTime allows the very end. On a 2 s clip, SetTime(5) stores 2, and Play then begins at 0
    // instead of ending at once.
    if (m_time >= m_playingClip->length()) m_time = 0;
    sys.backend().Start(m_voice, *m_playingClip, m_time, StartParams(*this, 1));
    if (sys.holding()) sys.backend().Pause(m_voice);  // heard once the hold ends
}

void AudioSource::Stop() {
    auto* sys = world().FindSystem<AudioSystem>();
    if (sys && m_voice) sys->backend().Stop(m_voice);
    m_playing = false;
    m_paused = false;
    m_time = 0;
    // One-shots cannot be resumed, so their voices are destroyed, while the clip's voice is only
    // stopped and stays for the next Play.
    for (auto& o : m_oneShots)
        if (sys) sys->backend().DestroyVoice(o.voice);
    m_oneShots.clear();
}

// Holds the clip only: one-shots sound on, and m_time stays because Advance skips a paused clip.
void AudioSource::Pause() {
    if (!m_playing || m_paused) return;
    m_paused = true;
    if (auto* sys = world().FindSystem<AudioSystem>()) sys->backend().Pause(m_voice);
}

void AudioSource::UnPause() {
    if (!m_playing || !m_paused) return;
    m_paused = false;
    // Under a hold the voice stays paused; the hold's end resumes it.
    if (auto* sys = world().FindSystem<AudioSystem>(); sys && !sys->holding()) sys->backend().Resume(m_voice);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        LogWarning("AudioSource on '" + gameObject().name() + "': PlayOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) return;
    auto& sys = world().System<AudioSystem>();
    // Only listed sources are advanced by LateStep. Add ignores a source it already has.
    sys.Add(this);
    OneShot o;
    o.clip = oneShot;
    // A negative scale gives silence, and NaN or infinity counts as 1.
    o.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    o.voice = sys.backend().CreateVoice();
    auto p = StartParams(*this, o.volumeScale);
    p.loop = false;
    sys.backend().Start(o.voice, *oneShot, 0, p);
    if (sys.holding()) sys.backend().Pause(o.voice);
    m_oneShots.push_back(std::move(o));
}

// Pausing the clip does not make this false while a one-shot remains.
bool AudioSource::isPlaying() const { return (m_playing && !m_paused) || !m_oneShots.empty(); }

void AudioSource::SetTime(float seconds) {
    // While playing, the limit comes from the clip being heard, which may no longer be the one in
    // `clip`.
    float len = m_playing && m_playingClip ? m_playingClip->length() : (clip.asset ? clip.asset->length() : 0.0f);
    m_time = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, len) : 0.0f;
    if (m_playing && m_playingClip) {
        auto& sys = world().System<AudioSystem>();
        // Start is the backend call that takes an offset, so seeking restarts the voice. Since
        // that also sets it sounding, a paused or held source must be paused again right after.
        sys.backend().Start(m_voice, *m_playingClip, m_time, StartParams(*this, 1));
        if (m_paused || sys.holding()) sys.backend().Pause(m_voice);
    }
}

void AudioSource::Advance(float dt) {
    float step = std::max(0.0f, dt) * std::max(0.0f, pitch);
    auto* sys = world().FindSystem<AudioSystem>();
    if (m_playing && !m_paused && m_playingClip) {
        float len = m_playingClip->length();
        m_time += step;
        if (m_time >= len) {
            if (loop && len > 0) {
                // Keeps the overshoot so the loop stays in step: at 1.9 s of a 2 s clip, a step of
                // 0.3 leads to 0.2. The len > 0 test keeps fmod from dividing by zero, so an empty
                // clip ends even when looping.
                m_time = std::fmod(m_time, len);
            } else {
                m_playing = false;
                m_time = 0;
                if (sys) sys->backend().Stop(m_voice);
            }
        }
    }
    // Erasing moves the next one-shot into slot i, so i advances only when nothing was removed.
    for (size_t i = 0; i < m_oneShots.size();) {
        auto& o = m_oneShots[i];
        o.time += step;
        if (o.time >= o.clip->length()) {
            if (sys) sys->backend().DestroyVoice(o.voice);
            m_oneShots.erase(m_oneShots.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Runs on each enable, so playOnAwake starts the clip again after a disable, from 0 because Stop
// reset the time.
void AudioSource::OnEnable() {
    world().System<AudioSystem>().Add(this);
    if (playOnAwake && clip.asset) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (auto* sys = world().FindSystem<AudioSystem>()) sys->Remove(this);
}

void AudioSource::OnDestroy() { Release(); }

// Stop comes first, as it needs the voice and frees the one-shots. Clearing m_voice keeps a second
// call from destroying the same handle twice.
void AudioSource::Release() {
    Stop();
    if (auto* sys = world().FindSystem<AudioSystem>()) {
        if (m_voice) sys->backend().DestroyVoice(m_voice);
        sys->Remove(this);
    }
    m_voice = 0;
}

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop)
        .Op("Pause", &AudioSource::Pause)
        .Op("UnPause", &AudioSource::UnPause);
}

// Listener ------------------------------------------------------------------------------------

namespace {
// Can still be null when no world is current; volume then reads 1 and SetVolume does nothing.
World* Resolve(World* w) { return w ? w : World::Current(); }
}  // namespace

float AudioListener::volume(World* world) {
    World* w = Resolve(world);
    return w ? w->System<AudioSystem>().listenerVolume() : 1.0f;
}

void AudioListener::SetVolume(float v, World* world) {
    if (World* w = Resolve(world)) w->System<AudioSystem>().SetListenerVolume(v);
}

void AudioListener::OnEnable() { world().System<AudioSystem>().AddListener(this); }
void AudioListener::OnDisable() {
    if (auto* sys = world().FindSystem<AudioSystem>()) sys->RemoveListener(this);
}

}  // namespace sky
