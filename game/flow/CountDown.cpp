/*
 * Counts down into an optional slider and label. Activation starts a routine that loads the full
 * time and waits out the delay, then sets IsCountDown. That flag lets Update take time off Timer
 * each frame, until it reaches zero or Stop_CountDown clears the flag.
 */
#include "game/flow/CountDown.h"

#include "platform/core/World.h"

#include <string>

namespace skyline {

void CountDown::OnEnable() { StartRoutine(StartCounting()); }

sky::Routine CountDown::StartCounting() {
    if (Filler) {
        // The range goes first, so a slider that limits its value to the range can show the full
        // time.
        Filler->maxValue = CountDown_Time;
        Filler->SetValue(CountDown_Time);
    }
    Timer = CountDown_Time;
    if (IsUnScaledTime) co_await sky::WaitForSecondsRealtime{StarDelay};
    else co_await sky::WaitForSeconds{StarDelay};
    IsCountDown = true;
    Timer_Start.Invoke();
}

void CountDown::Update() {
    if (!IsCountDown) return;
    Timer -= world().time.unscaledDeltaTime;
    if (Filler) Filler->SetValue(Timer);
    // The cast drops the fraction: 9.98 reads 9, and the label already shows 0 during the last
    // second.
    if (CountDown_Text) CountDown_Text->text = std::to_string(static_cast<int>(Timer));
    if (Timer <= 0) {
        // Cleared before the event, so the next Update does not fire it again.
        IsCountDown = false;
        Timer_Complete.Invoke();
    }
}

void CountDown::Stop_CountDown() {
    IsCountDown = false;
    Stop_Timer.Invoke();
}

void CountDown::Reflect(sky::TypeBuilder<CountDown>& t) {
    t.Field("IsUnScaledTime", &CountDown::IsUnScaledTime)
        .Field("CountDown_Time", &CountDown::CountDown_Time)
        .Field("StarDelay", &CountDown::StarDelay)
        .Field("CountDown_Text", &CountDown::CountDown_Text)
        .Field("Filler", &CountDown::Filler)
        .Field("IsCountDown", &CountDown::IsCountDown)
        .Field("Timer", &CountDown::Timer)
        .Field("Timer_Start", &CountDown::Timer_Start)
        .Field("Stop_Timer", &CountDown::Stop_Timer)
        .Field("Timer_Complete", &CountDown::Timer_Complete)
        .Op("Stop_CountDown", &CountDown::Stop_CountDown);
}

}  // namespace skyline
