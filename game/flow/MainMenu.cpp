/*
 * Start settles the advertising library, volume slider, scenery, balance and sound switch, and the
 * other methods answer menu events. Volume and mute are separate controls: SetVolume changes the
 * music source, SetAudio the listener's global volume, so neither overwrites the other. Of the
 * two, only the mute choice is kept in GameData.
 */
#include "game/flow/MainMenu.h"

#include "game/flow/BGMusic.h"
#include "game/flow/GameData.h"
#include "game/flow/Loading.h"
#include "game/flow/detail/FlowSupport.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/facade/AddsCalling.h"
#include "platform/audio/AudioListener.h"

namespace skyline {

void MainMenu::Start() {
    if (vantora::Vantora* lib = vantora::Vantora::Instance()) {
        if (lib->initCallSent) {
            if (auto* ads = detail::Facade()) ads->ShowBanner();
        } else {
            lib->initVantora(true, sky::admob::AdPosition::Top, sky::max::BannerPosition::TopCenter, false);
        }
    }
    if (VolumeSldier) {
        // Set without notifying, so the slider's change event stays quiet and the direct SetVolume
        // call below applies the value once.
        VolumeSldier->SetValueWithoutNotify(1);
        SetVolume();
    }
    if (Env) Env->SetActive(true);
    if (CoinsText) CoinsText->text = std::to_string(GameData::PlayerCoins());
    // SetAudio also writes the choice back, so an odd stored value such as 7 counts as on and
    // becomes 0.
    SetAudio(GameData::Audio() != 1);
}

// Works from the slider's current value, so a scene event can call it without an argument. If the
// music object, its source or the slider is absent, the volume stays as it was.
void MainMenu::SetVolume() {
    BGMusic* music = BGMusic::Instance();
    if (!music || !music->BGSource || !VolumeSldier) return;
    music->BGSource->volume = VolumeSldier->value();
}

// Stored value, global volume and SoundOnBtn change together in both branches. Code that mutes by
// another route would be overruled at the next menu start, which applies the stored choice again.
void MainMenu::SetAudio(bool status) {
    if (status) {
        GameData::SetAudio(0);
        sky::AudioListener::SetVolume(1, &world());
        if (SoundOnBtn) SoundOnBtn->SetActive(true);
    } else {
        if (SoundOnBtn) SoundOnBtn->SetActive(false);
        GameData::SetAudio(1);
        sky::AudioListener::SetVolume(0, &world());
    }
}

void MainMenu::BtnClickSound() {
    if (Source && BtnSound.asset) Source->PlayOneShot(BtnSound);
}

void MainMenu::Play() {
    BtnClickSound();
    // Laod waits one real second before it issues the load, so the interstitial below is requested
    // while the menu scene is still in place.
    if (Loading* loading = Loading::Instance()) loading->LoadScene("LevelSelection");
    if (auto* ads = detail::Facade()) ads->ShowInterestitial();
}

void MainMenu::RateUs() {
    BtnClickSound();
    world().application.OpenURL(RateUsLink);
}

void MainMenu::PrivacyPolicy() {
    BtnClickSound();
    world().application.OpenURL(PrivacyPolicyLink);
}

void MainMenu::MoreGames() {
    BtnClickSound();
    world().application.OpenURL(MoreGamesLink);
}

void MainMenu::Reflect(sky::TypeBuilder<MainMenu>& t) {
    t.Field("Source", &MainMenu::Source)
        .Field("BtnSound", &MainMenu::BtnSound)
        .Field("CoinsText", &MainMenu::CoinsText)
        .Field("Env", &MainMenu::Env)
        .Field("VolumeSldier", &MainMenu::VolumeSldier)
        .Field("SoundOnBtn", &MainMenu::SoundOnBtn)
        .Field("RateUsLink", &MainMenu::RateUsLink)
        .Field("PrivacyPolicyLink", &MainMenu::PrivacyPolicyLink)
        .Field("MoreGamesLink", &MainMenu::MoreGamesLink)
        .Op("Play", &MainMenu::Play)
        .Op("RateUs", &MainMenu::RateUs)
        .Op("PrivacyPolicy", &MainMenu::PrivacyPolicy)
        .Op("MoreGames", &MainMenu::MoreGames)
        .Op("SetVolume", &MainMenu::SetVolume)
        .Op("SetAudio", &MainMenu::SetAudio)
        .Op("BtnClickSound", &MainMenu::BtnClickSound);
}

}  // namespace skyline
