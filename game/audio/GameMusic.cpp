/*
 * Swaps the menu music for the gameplay's own and cuts that short with a sting when a result panel
 * opens. Awake pauses the menu source and remembers having done so, Start begins the two loops,
 * Update polls both panels, and OnDestroy resumes the menu source only if Awake was what paused
 * it.
 */
#include "game/audio/GameMusic.h"

#include "game/flow/BGMusic.h"
#include "platform/core/GameObject.h"

namespace skyline {

void GameMusic::Awake() {
    // Paused in Awake, the moment the scene activates, so the menu tune never plays a frame of
    // the level (nor between two gameplay scenes, one going as the next comes).
    BGMusic* menu = BGMusic::Instance();
    if (menu && menu->BGSource && menu->BGSource->isPlaying()) {
        menu->BGSource->Pause();
        m_pausedMenuMusic = true;
    }
}

void GameMusic::Start() {
    BGMusic* menu = BGMusic::Instance();
    if (Music) {
        // Copied once: a later change to the menu source's volume does not reach Music. With no
        // menu source, Music keeps its own volume.
        if (menu && menu->BGSource) Music->volume = menu->BGSource->volume;
        Music->loop = true;
        if (!Music->isPlaying()) Music->Play();
    }
    if (Ambience) {
        Ambience->loop = true;
        if (!Ambience->isPlaying()) Ambience->Play();
    }
}

// Acts only on the step from closed to open, which the caller's `wasOpen` remembers for each
// panel. A null panel counts as closed, and closing a panel does not restart the music.
void GameMusic::PanelSting(const sky::Ref<sky::GameObject>& panel, bool& wasOpen, const sky::AssetRef<sky::AudioClip>& sting) {
    bool open = panel && panel->activeInHierarchy();
    if (open && !wasOpen) {
        if (Music) Music->Stop();
        if (Stings && sting) Stings->PlayOneShot(sting);
    }
    wasOpen = open;
}

void GameMusic::Update() {
    PanelSting(LevelCompletePanel, m_completeOpen, LevelComplete);
    PanelSting(LevelFailPanel, m_failOpen, LevelFailed);
}

void GameMusic::OnDestroy() {
    if (!m_pausedMenuMusic) return;
    if (BGMusic* menu = BGMusic::Instance(); menu && menu->BGSource) menu->BGSource->UnPause();
}

void GameMusic::Reflect(sky::TypeBuilder<GameMusic>& t) {
    t.Field("Music", &GameMusic::Music)
        .Field("Ambience", &GameMusic::Ambience)
        .Field("Stings", &GameMusic::Stings)
        .Field("LevelComplete", &GameMusic::LevelComplete)
        .Field("LevelFailed", &GameMusic::LevelFailed)
        .Field("LevelCompletePanel", &GameMusic::LevelCompletePanel)
        .Field("LevelFailPanel", &GameMusic::LevelFailPanel);
}

}  // namespace skyline
