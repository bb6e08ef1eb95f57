#pragma once
// One level's mission. Hidden when created (so every mission object is placed switched on);
// switched on by the mission manager, it fires In_It, moves the current player to its start
// and shows its objective, which holds the game until accepted.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace skyline {

class Activity : public sky::Component {
public:
    // Coins paid on completion.
    int RewardCash = 0;
    // May hold rich-text markup.
    std::string LevelObjective;
    sky::Ref<sky::Transform> PlayerStartPosition;
    sky::SceneEvent In_It;
    sky::SceneEvent Level_Complete;
    sky::SceneEvent Level_Failed;

    // Fires Level_Complete, then the HUD's level-complete screen with RewardCash.
    void LevelComplete();
    // Fires Level_Failed, then the HUD's level-failed screen.
    void LevelFailed();

    void Awake() override;
    void OnEnable() override;
    static void Reflect(sky::TypeBuilder<Activity>& t);

private:
    bool m_hidden = false;
};

}  // namespace skyline
