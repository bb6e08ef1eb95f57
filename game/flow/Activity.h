#pragma once
// One level's mission. Hidden when created (so every mission object is placed switched on);
// switched on by the mission manager, it fires In_It, moves the current player to its start
// and shows its objective, which holds the game until accepted.
//
// A mission ends once: the first LevelComplete or LevelFailed decides the result, and any
// later one (a countdown running out behind the result panel, a death that lands after the
// goal) is ignored with a console line, so one play never pays twice or shows two results.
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

    // Fires Level_Complete, then the HUD's level-complete screen with RewardCash; nothing
    // but a console line when the mission already has its result.
    void LevelComplete();
    // Fires Level_Failed, then the HUD's level-failed screen; likewise only once.
    void LevelFailed();

    enum class Result { None, Completed, Failed };
    Result result() const { return m_result; }

    void Awake() override;
    void OnEnable() override;
    static void Reflect(sky::TypeBuilder<Activity>& t);

private:
    bool AcceptResult(Result result, const char* call);
    bool m_hidden = false;
    Result m_result = Result::None;
};

}  // namespace skyline
