#pragma once
// The main menu: coin balance, music volume (reset to full every time the menu opens), the
// sound switch (stored as "Audio"), play, rate, privacy policy and more games. Starts the
// monetisation library once per run, or shows the banner when it already started.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <string>

namespace skyline {

class MainMenu : public sky::Component {
public:
    sky::Ref<sky::AudioSource> Source;
    sky::AssetRef<sky::AudioClip> BtnSound;
    sky::Ref<sky::Text> CoinsText;
    // Switched on when the menu starts.
    sky::Ref<sky::GameObject> Env;
    // Music volume, 0..1.
    sky::Ref<sky::Slider> VolumeSldier;
    // Shown while sound is on.
    sky::Ref<sky::GameObject> SoundOnBtn;
    // Outbound links (http or https), set per build in the scene.
    std::string RateUsLink;
    std::string PrivacyPolicyLink;
    std::string MoreGamesLink;

    void Play();
    void RateUs();
    void PrivacyPolicy();
    void MoreGames();
    void SetVolume();
    // true: sound on (stored 0, global volume 1); false: muted (stored 1, global volume 0).
    void SetAudio(bool status);
    void BtnClickSound();

    void Start() override;
    static void Reflect(sky::TypeBuilder<MainMenu>& t);
};

}  // namespace skyline
