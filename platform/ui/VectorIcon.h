#pragma once
// An icon drawn from vector shapes in its rectangle (fitted to the shorter side, centred), in
// its colour: the HUD's actions, the menus' symbols, the rating stars and level locks. While
// the button it sits on (a Selectable or an on-screen TouchButton on this object or its
// parent) is held, the icon shrinks a little and brightens, so a press shows under the thumb.
#include "platform/ui/Graphic.h"

namespace sky {

enum class IconShape { Punch, Combo, Jump, Dodge, Zip, Shoot, Pause, Help, Lock, Star, Play, Home, Restart, Car, Exit, Brake, Hand };
// When the icon shows, by the state of the Selectable on its parent (a level button's lock).
enum class IconVisibility { Always, WhenDisabled, WhenEnabled };
template <class E> struct EnumNames;
template <> struct EnumNames<IconVisibility> {
    static constexpr const char* names[] = {"Always", "WhenDisabled", "WhenEnabled"};
};
template <> struct EnumNames<IconShape> {
    static constexpr const char* names[] = {"Punch", "Combo", "Jump", "Dodge", "Zip", "Shoot", "Pause", "Help", "Lock",
                                            "Star", "Play", "Home", "Restart", "Car", "Exit", "Brake", "Hand"};
};

class VectorIcon : public Graphic {
public:
    IconShape icon = IconShape::Star;
    // Fraction of the rectangle's shorter side the icon spans, 0..1.
    float size = 0.62f;
    // A darker copy drawn offset down-right under the icon, in canvas units (0: none).
    float shadowOffset = 3;
    IconVisibility visibility = IconVisibility::Always;

    VectorIcon() { raycastTarget = false; }
    // True while the button this icon belongs to is held.
    bool pressed() const;
    // False when `visibility` hides it now.
    bool shown() const;

    void Draw(UiDrawContext& ctx, const Rect& screenRect, float groupAlpha) override;
    static void Reflect(TypeBuilder<VectorIcon>& t);
};

}  // namespace sky
