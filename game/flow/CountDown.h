#pragma once
// A countdown with a slider and a label of whole seconds left. Each activation resets it and,
// after StarDelay (real or game time as chosen), starts it; once started it always counts in
// real time, so it keeps running while a pause or objective panel holds the game.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace skyline {

class CountDown : public sky::Component {
public:
    // The start delay is real time when set, game time otherwise.
    bool IsUnScaledTime = false;
    // Seconds the countdown lasts.
    float CountDown_Time = 10;
    // Seconds between activation and the start.
    float StarDelay = 0;
    sky::Ref<sky::Text> CountDown_Text;
    sky::Ref<sky::Slider> Filler;
    bool IsCountDown = false;
    // Seconds left.
    float Timer = 0;
    sky::SceneEvent Timer_Start;
    sky::SceneEvent Stop_Timer;
    sky::SceneEvent Timer_Complete;

    void Stop_CountDown();

    void OnEnable() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<CountDown>& t);

private:
    sky::Routine StartCounting();
};

}  // namespace skyline
