/*
 * Multiplies a graphic's colour by its tint and the group alpha, of which only the group alpha is
 * clamped here.
 */
#include "platform/ui/Graphic.h"

#include "platform/reflect/Registry.h"

namespace sky {

Color Graphic::DrawColor(float groupAlpha) const {
    return {color.r * m_tint.r, color.g * m_tint.g, color.b * m_tint.b, color.a * m_tint.a * Mathf::Clamp01(groupAlpha)};
}

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace sky
