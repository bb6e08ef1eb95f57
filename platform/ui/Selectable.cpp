/*
 * Fades the tint of a target graphic towards the colour of the widget's current state. Awake
 * settles the starting colour at once, then Update picks the wanted colour each frame and blends
 * towards it. The pressed and hovered flags are set from outside through SetPressed and
 * SetHovered.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace sky {

void ColorBlock::Reflect(RecordBuilder<ColorBlock>& r) {
    r.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::Awake() {
    // A graphic set in the scene is kept, and the one on this object is looked up when there is
    // none.
    if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());
    if (Graphic* g = targetGraphic.Get()) g->SetTint(IsInteractable() ? colors.normalColor : colors.disabledColor);
    m_to = m_from = targetGraphic ? targetGraphic->tint() : Color::White();
}

void Selectable::Update() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    Color want = !IsInteractable() ? colors.disabledColor
                 : m_pressed       ? colors.pressedColor
                 : m_hovered       ? colors.highlightedColor
                                   : colors.normalColor;
    // A new fade starts from the tint now shown, not from the old target, so a change halfway
    // through a fade does not jump.
    if (!(want == m_to)) {
        m_from = g->tint();
        m_to = want;
        m_fade = 0;
    }
    // Transitions run in real time so paused screens (time scale 0.0001) still respond.
    float d = colors.fadeDuration;
    // With fadeDuration 0.1 and a frame of 0.02 s the fade advances by 0.2; a duration of zero or
    // less finishes at once and avoids the division.
    m_fade = d <= 0 ? 1 : std::min(1.0f, m_fade + world().time.unscaledDeltaTime / d);
    auto lerp = [&](float a, float b) { return a + (b - a) * m_fade; };
    g->SetTint({lerp(m_from.r, m_to.r), lerp(m_from.g, m_to.g), lerp(m_from.b, m_to.b), lerp(m_from.a, m_to.a)});
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("colors", &Selectable::colors)
        .Op("SetInteractable", &Selectable::SetInteractable);
}

}  // namespace sky
