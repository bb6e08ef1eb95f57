#include "game/flow/FPSCounter.h"

#include "platform/core/World.h"

#include <cmath>

namespace skyline {

void FPSCounter::Start() {
    m_Text = GetComponent<sky::Text>();
    if (m_Text) m_Text->SetEnabled(world().settings().GetInt(developerSetting, 0) != 0);
}

void FPSCounter::Update() {
    // Real frame time, smoothed as the engine smooths the game's: a panel that holds the game
    // at time scale 0.0001 must not turn 60 frames a second into 0 (or, with the per-frame
    // cap, into hundreds).
    const float real = world().time.unscaledDeltaTime;
    m_SmoothRealDelta = m_SmoothRealDelta > 0 ? m_SmoothRealDelta + (real - m_SmoothRealDelta) * 0.2f : real;
    const float d = m_SmoothRealDelta;
    if (timer > 0) timer -= d;
    else timer = refresh;
    if (timer <= 0 && d > 0) // The tolerance keeps a steady 60 fps (d a hair above 1/60 in float) from reading 59.
        avgFramerate = std::trunc(1.0f / d + 1e-3f);
    sky::Text* text = m_Text.Get();
    if (!text) return;
    if (!m_HasWritten || avgFramerate != m_WrittenRate || display != m_WrittenDisplay || text->text != m_Written) {
        m_Written = Label();
        m_WrittenRate = avgFramerate;
        m_WrittenDisplay = display;
        m_HasWritten = true;
        text->text = m_Written;
    }
}

std::string FPSCounter::Label() const {
    std::string out = display;
    const std::string value = std::to_string(static_cast<long long>(avgFramerate));
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + value.size()))
        out.replace(at, 3, value);
    return out;
}

void FPSCounter::Reflect(sky::TypeBuilder<FPSCounter>& t) {
    t.Field("timer", &FPSCounter::timer)
        .Field("refresh", &FPSCounter::refresh)
        .Field("avgFramerate", &FPSCounter::avgFramerate)
        .Field("display", &FPSCounter::display)
        .Field("developerSetting", &FPSCounter::developerSetting)
        .Field("m_Text", &FPSCounter::m_Text);
}

}  // namespace skyline
