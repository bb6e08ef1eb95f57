#pragma once
// The audio of a world: the playing sources, the listener, the global volume, and the output
// (OpenAL when a sound device opens; a silent output headless or without a device, which keeps
// exactly the same playback state and timing).
//
// While the world's game time is held (Time::held: a full-screen ad covers the game), the
// world's audio falls silent as a phone's game does under an ad: every sounding voice is paused
// where it is, sounds started meanwhile start paused, and no playback clock moves, so music and
// one-shots go on from the same point once the hold ends. A source's own pause outlasts it.
#include "platform/core/Math.h"
#include "platform/core/World.h"

#include <memory>
#include <vector>

namespace sky {

class AudioListener;
class AudioSource;

namespace detail {
class AudioBackend;
}

// A source heard this frame: for hearing checks of game code.
struct PlayingSound {
    AudioSource* source;
    Vector3 position;  // world position, metres
    float volume;      // the source's own volume setting
};

class AudioSystem final : public Subsystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // Global volume 0..1.
    float listenerVolume() const { return m_listenerVolume; }
    void SetListenerVolume(float v);
    // True when sound reaches a device (false headless or without one).
    bool hasDevice() const;

    // True while the hold silences the world's audio (from the frame game time is held).
    bool silenced() const { return m_silenced; }

    // Every enabled source that is playing, in registration order.
    std::vector<PlayingSound> PlayingSources() const;

    void LateStep() override;
    void OnComponentDestroyed(Component& c) override;

    // Engine side.
    void Add(AudioSource* s);
    void Remove(AudioSource* s);
    void AddListener(AudioListener* l);
    void RemoveListener(AudioListener* l);
    detail::AudioBackend& backend() { return *m_backend; }
    // Swaps the output (tests: a backend that records what the device is told). Only before any
    // source has made a voice; the old backend's voices would be lost.
    void UseBackend(std::unique_ptr<detail::AudioBackend> backend);
    // True when a voice started now must start paused (game time is held).
    bool holding() const { return m_world.time.held; }

private:
    // Pauses or resumes every sounding voice when the hold begins or ends.
    void FollowHold();

    World& m_world;
    std::unique_ptr<detail::AudioBackend> m_backend;
    std::vector<AudioSource*> m_sources;
    std::vector<AudioListener*> m_listeners;
    float m_listenerVolume = 1;
    bool m_silenced = false;
};

}  // namespace sky
