#include "game/flow/Fader.h"

#include "game/flow/detail/FlowSupport.h"

namespace skyline {

Fader* Fader::Instance() { return instance.Get(); }

void Fader::Awake() {
    instance.Claim(this);
    if (!FadeImage) return;
    FadeImage->alpha = 1;
    TweenTo(0, 1.5f);
}

void Fader::TweenTo(float alpha, float seconds) {
    if (!FadeImage) return;
    // One fade at a time: a newer request takes over from wherever the last one got to.
    m_tween.Kill();
    m_tween = detail::FadeGroup(*FadeImage, alpha, seconds, /*realtime=*/true);
}

void Fader::Fade(float Delay) { StartRoutine(Fading(Delay)); }

sky::Routine Fader::Fading(float Delay) {
    TweenTo(1, 1);
    co_await sky::WaitForSeconds{Delay};
    TweenTo(0, 1);
}

void Fader::Reflect(sky::TypeBuilder<Fader>& t) {
    t.Field("FadeImage", &Fader::FadeImage).Op("Fade", &Fader::Fade);
}

}  // namespace skyline
