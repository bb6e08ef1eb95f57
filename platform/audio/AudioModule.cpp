/*
 * Adds the two audio components to the registry and hooks an "audio" request into the control
 * console. The answer is built from the world's AudioSystem: output state first, then one entry
 * for each source PlayingSources returns.
 */
#include "platform/audio/AudioModule.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/control/ControlConsole.h"
#include "platform/control/ObjectPath.h"
#include "platform/reflect/Registry.h"

namespace sky {

namespace {

// {"op":"audio"}: what the world sounds like now, for scripts and bug reports.
void AudioRequest(World& world, const nlohmann::json&, nlohmann::json& answer) {
    const AudioSystem& audio = world.System<AudioSystem>();
    answer["device"] = audio.hasDevice();
    answer["volume"] = audio.listenerVolume();
    answer["silenced"] = audio.silenced();
    nlohmann::json playing = nlohmann::json::array();
    for (const PlayingSound& s : audio.PlayingSources()) {
        // A source can be listed for its one-shots alone, with its own clip stopped or paused. The
        // clip name is then empty and oneShots tells why the source is there.
        const AudioClip* clip = s.source->playingClip() ? s.source->clip.asset.get() : nullptr;
        playing.push_back({{"path", control::PathOf(s.source->gameObject())},
                           {"clip", clip ? clip->name : ""},
                           {"time", s.source->time()},
                           {"oneShots", s.source->oneShotCount()}});
    }
    answer["playing"] = std::move(playing);
}

}  // namespace

void RegisterAudioModule(Registry& registry) {
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
    ControlConsole::AddGlobalHandler("audio", AudioRequest);
}

}  // namespace sky
