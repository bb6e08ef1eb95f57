#pragma once
// The gameplay's music and the city's ambience, in place of the menu music: while this
// component lives the menu music (BGMusic) is paused, and it resumes where it stopped when the
// gameplay scene goes. When the level-complete or level-failed panel opens the music stops
// and the matching sting plays once.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class GameMusic : public sky::Component {
public:
    // Looping 2D sources; the music takes the menu music's volume (the player's slider).
    sky::Ref<sky::AudioSource> Music;
    sky::Ref<sky::AudioSource> Ambience;
    // 2D source for the stings.
    sky::Ref<sky::AudioSource> Stings;
    sky::AssetRef<sky::AudioClip> LevelComplete;
    sky::AssetRef<sky::AudioClip> LevelFailed;
    sky::Ref<sky::GameObject> LevelCompletePanel;
    sky::Ref<sky::GameObject> LevelFailPanel;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(sky::TypeBuilder<GameMusic>& t);

private:
    void PanelSting(const sky::Ref<sky::GameObject>& panel, bool& wasOpen, const sky::AssetRef<sky::AudioClip>& sting);
    bool m_pausedMenuMusic = false;
    bool m_completeOpen = false;
    bool m_failOpen = false;
};

}  // namespace skyline
