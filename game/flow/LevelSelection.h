#pragma once
// The level selection: one button per level in level order, of which 0..UnlockedLevels are
// interactable (all of them once UnlockedLevels reaches the button count), and the balance.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <vector>

namespace skyline {

class LevelSelection : public sky::Component {
public:
    sky::Ref<sky::AudioSource> Source;
    sky::AssetRef<sky::AudioClip> BtnSound;
    sky::Ref<sky::Text> CoinsText;
    // Button i selects level i.
    std::vector<sky::Ref<sky::Button>> Levels;

    // Stores the level (unchecked: a level without a mission is the mission manager's case)
    // and loads "GamePlay".
    void SelectLevel(int Index);
    void BackToMainMenu();
    void BtnClickSound();
    void UnlockLevels();

    void Awake() override;
    static void Reflect(sky::TypeBuilder<LevelSelection>& t);
};

}  // namespace skyline
