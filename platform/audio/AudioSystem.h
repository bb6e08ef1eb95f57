#pragma once
// The audio of a world: the playing sources, the listener, the global volume, and the output
// (OpenAL when a sound device opens; a silent output headless or without a device, which keeps
// exactly the same playback state and timing).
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

private:
    World& m_world;
    std::unique_ptr<detail::AudioBackend> m_backend;
    std::vector<AudioSource*> m_sources;
    std::vector<AudioListener*> m_listeners;
    float m_listenerVolume = 1;
};

}  // namespace sky
