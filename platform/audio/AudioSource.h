#pragma once
// A sound emitter on an object: plays its clip (Play/Stop/Pause), and any number of
// overlapping one-shots (PlayOneShot).
//
// Playback state and time are kept by the engine, not read back from the sound device, so
// they are the same with and without a device (headless, CI): time advances by the real frame
// time x pitch after LateUpdate (frame stage 7), a non-looping clip stops when its time reaches
// the clip's length, and isPlaying() is true from Play until then (or until Stop), and while a
// one-shot still sounds. Disabling the source or its object stops it.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

#include <memory>
#include <vector>

namespace sky {

class AudioSource final : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    AssetRef<AudioClip> clip;
    // Gain 0..1 of this source (before the listener's global volume).
    float volume = 1;
    // Playback rate; 1 = normal, 2 = an octave up and twice as fast. Values below 0 count as 0.
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    // 0 = heard the same everywhere (2D), 1 = positioned in the world (3D).
    float spatialBlend = 0;
    // Distances in metres over which a 3D sound fades.
    float minDistance = 1;
    float maxDistance = 500;

    // Starts the clip from the beginning (from `time` when set since the last stop).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` once at volume x volumeScale, over whatever already plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1) { PlayOneShot(oneShot.asset, volumeScale); }

    // Playing the clip (not paused) or a one-shot still sounding.
    bool isPlaying() const;
    // Seconds into the clip, 0..length.
    float time() const { return m_time; }
    void SetTime(float seconds);
    size_t oneShotCount() const { return m_oneShots.size(); }

    // The clip as set in code.
    void SetClip(std::shared_ptr<AudioClip> c) { clip.asset = std::move(c); clip.path = clip.asset ? clip.asset->path : ""; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<AudioSource>& t);

    // Engine side (the audio system).
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        float time = 0;
        uint32_t voice = 0;
    };
    void Advance(float realDeltaTime);
    const std::vector<OneShot>& oneShots() const { return m_oneShots; }
    bool playingClip() const { return m_playing && !m_paused; }
    uint32_t voice() const { return m_voice; }

private:
    void Release();
    bool m_playing = false;
    bool m_paused = false;
    float m_time = 0;
    uint32_t m_voice = 0;
    std::shared_ptr<AudioClip> m_playingClip;
    std::vector<OneShot> m_oneShots;
};

}  // namespace sky
