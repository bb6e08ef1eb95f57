/*
 * Turns an image's settings into calls on the UI draw context. The rectangle is first fitted to
 * the sprite's aspect and the corner radius settled in pixels; then the image is drawn whole, as a
 * strip from one side, or as a radial fan. Rounded shapes are used only when there is no texture,
 * and the outline belongs to the Simple path.
 */
#include "platform/ui/Image.h"

#include "platform/reflect/Registry.h"
#include "platform/ui/UiDrawContext.h"
#include "platform/ui/detail/VectorShapes.h"

#include <algorithm>
#include <cmath>

namespace sky {

void Image::Draw(UiDrawContext& ctx, const Rect& rect, float groupAlpha) {
    Color c = DrawColor(groupAlpha);
    if (c.a <= 0) return;
    std::shared_ptr<Texture> tex = sprite.asset ? sprite.asset->texture : nullptr;
    Rect r = rect;
    if (preserveAspect && tex && tex->height() > 0 && r.height > 0) {
        float aspect = static_cast<float>(tex->width()) / tex->height();
        // A square texture in a 200x100 rectangle has aspect 1, so the width becomes 100 and x
        // moves by 50, which keeps the picture centred.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    float radius = cornerRadius * ctx.scaleFactor();
    if (cornerRadius < 0) {
        // Both sides must reach 95% of the screen, so a wide but low bar still gets rounded
        // corners. At scale 1 a 400x100 panel gets min(16, 20) = 16 pixels and a 50x50 one gets
        // 10.
        bool fullScreen = r.width >= 0.95f * static_cast<float>(ctx.screenWidth()) && r.height >= 0.95f * static_cast<float>(ctx.screenHeight());
        radius = fullScreen ? 0 : std::min(16 * ctx.scaleFactor(), 0.2f * std::min(r.width, r.height));
    }
    const bool shaped = !tex && (radius > 0.5f || outlineWidth > 0);
    auto outline = [&] {
        if (outlineWidth <= 0) return;
        // c.a already contains color.a, so dividing it out leaves only the tint and group fade: a
        // half-transparent fill in a group at 0.5 gives 0.25 / 0.5 = 0.5 for the outline. The
        // floor avoids a division by zero.
        Color o{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * c.a / std::max(0.001f, color.a)};
        detail::StrokeRoundedRect(ctx, r, radius, outlineWidth * ctx.scaleFactor(), o);
    };
    if (type == ImageType::Simple) {
        if (shaped) {
            detail::FillRoundedRect(ctx, r, radius, c);
            outline();
        } else {
            ctx.DrawImage(r, tex, {0, 0}, {1, 1}, c);
        }
        return;
    }
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        bool h = fillMethod == FillMethod::Horizontal;
        bool fromEnd = fillOrigin == 1;
        Rect part = r;
        Vector2 uv0(0, 0), uv1(1, 1);
        if (h) {
            part.width = r.width * f;
            // The texture range is cut together with the rectangle, so the sprite is uncovered
            // rather than squeezed. At f = 0.25 from the right, a 200 wide image draws its last 50
            // pixels with u from 0.75 to 1.
            if (fromEnd) { part.x = r.x + r.width - part.width; uv0.x = 1 - f; } else { uv1.x = f; }
        } else {
            part.height = r.height * f;
            if (fromEnd) { part.y = r.y + r.height - part.height; uv0.y = 1 - f; } else { uv1.y = f; }
        }
        if (shaped) detail::FillRoundedRect(ctx, part, radius, c);
        else ctx.DrawImage(part, tex, uv0, uv1, c);
        return;
    }
    // Radial: a fan from the centre, starting at the top, clockwise unless fillOrigin is 1.
    Vector2 centre = r.center();
    // Angles grow counter-clockwise with y up, so the negative direction turns clockwise.
    float dir = fillOrigin == 1 ? 1.0f : -1.0f;
    // A full turn takes 64 steps and a quarter 16, so no step exceeds 1/64 of a turn, which the
    // split below relies on.
    int steps = std::max(2, static_cast<int>(std::ceil(64 * f)));
    std::vector<Vector2> pts{centre}, uvs{{0.5f, 0.5f}};
    for (int i = 0; i <= steps; ++i) {
        float a = Mathf::PI * 0.5f + dir * 2 * Mathf::PI * f * static_cast<float>(i) / steps;
        Vector2 d(std::cos(a), std::sin(a));
        // Project onto the rectangle's border so the fill covers corners too.
        float s = 1.0f / std::max(std::fabs(d.x), std::fabs(d.y));
        // At 45 degrees d is about (0.707, 0.707) and s 1.414, which puts uv on the corner (1, 1).
        Vector2 uv = Vector2(0.5f) + d * s * 0.5f;
        pts.push_back(r.min() + uv * Vector2(r.width, r.height));
        uvs.push_back(uv);
    }
    // Split into convex pieces of at most a quarter turn each.
    const int per = 16;
    // Index 0 is the centre, so border points start at 1. Neighbouring pieces share the point at
    // start + per, which leaves no gap between them; a full turn has 65 border points and makes
    // four pieces.
    for (int start = 1; start < static_cast<int>(pts.size()) - 1; start += per) {
        std::vector<Vector2> p{centre}, u{{0.5f, 0.5f}};
        for (int i = start; i <= std::min(start + per, static_cast<int>(pts.size()) - 1); ++i) {
            p.push_back(pts[static_cast<size_t>(i)]);
            u.push_back(uvs[static_cast<size_t>(i)]);
        }
        ctx.FillConvex(p, u, tex, c);
    }
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("outlineWidth", &Image::outlineWidth)
        .Field("outlineColor", &Image::outlineColor);
}

}  // namespace sky
