#pragma once
// The background music player: one per application, surviving scene loads, so the music
// plays on across scenes without restarting. A second copy (the first scene loaded again)
// removes itself.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class BGMusic : public sky::Component {
public:
    static BGMusic* Instance();

    // Plays the music; its volume is the music volume (the main menu's slider).
    sky::Ref<sky::AudioSource> BGSource;

    void Awake() override;
    static void Reflect(sky::TypeBuilder<BGMusic>& t);

private:
    static inline sky::SceneSingleton<BGMusic> instance;
};

}  // namespace skyline
