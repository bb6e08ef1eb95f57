#pragma once
// The screen fader of a scene: a full-screen image whose canvas-group alpha covers (1) or
// reveals (0) the picture. A scene with a fader opens by revealing over 1.5 s; Fading covers
// over 1 s, holds until `Delay` game seconds after it began, then reveals over 1 s. The tweens
// run on real time, the hold on game time.
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace skyline {

class Fader : public sky::Component {
public:
    static Fader* Instance();

    sky::Ref<sky::CanvasGroup> FadeImage;

    // Starts Fading(Delay) on this fader.
    void Fade(float Delay);
    // Cover, hold until Delay seconds of game time from the start, reveal.
    sky::Routine Fading(float Delay);

    void Awake() override;
    static void Reflect(sky::TypeBuilder<Fader>& t);

private:
    void TweenTo(float alpha, float seconds);
    sky::Tween m_tween;
    static inline sky::SceneSingleton<Fader> instance;
};

}  // namespace skyline
