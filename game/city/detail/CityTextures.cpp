#include "game/city/detail/CityTextures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace skyline::city::detail {

namespace {

uint32_t Mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}
float Rand(uint32_t seed, int x, int y) {
    return static_cast<float>(Mix(Mix(seed, static_cast<uint32_t>(x)), static_cast<uint32_t>(y)) & 0xffff) / 65535.0f;
}
// Value noise that wraps every `period` cells, so the texture tiles without a seam.
float Noise(uint32_t seed, float x, float y, int period) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int i, int j) { return Rand(seed, ((i % period) + period) % period, ((j % period) + period) % period); };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height * 4), 255) {}
    // y counts up from the bottom row, which the renderer samples at v = 0.
    void Set(int x, int y, sky::Color c) {
        uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
        p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[3] = 255;
    }
};

// The texture is painted on first use: headless nothing samples it, so nothing is painted.
template <class Paint> std::shared_ptr<sky::Texture> Deferred(int w, int h, Paint paint) {
    return std::make_shared<sky::Texture>(w, h, [w, h, paint = std::move(paint)] {
        Image img(w, h);
        paint(img);
        return std::move(img.px);
    });
}

sky::Color Scale(sky::Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }
sky::Color Lerp(sky::Color a, sky::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// One pane of glass: darker at the bottom, a sky sheen at the top, some panes lit from within
// or half covered by a blind.
sky::Color Glass(const Style& s, uint32_t seed, int window, float u, float v) {
    float r = Rand(seed, window, 7);
    sky::Color base = Scale(s.window, 0.75f + 0.5f * Rand(seed, window, 3));
    if (r < 0.06f) base = Lerp(sky::Color{0.92f, 0.80f, 0.56f, 1}, base, 0.25f);  // a lit room
    else if (r < 0.22f && v > 0.55f) base = Lerp(s.trim, base, 0.35f);     // a blind half down
    sky::Color sheen = Lerp(base, sky::Color{0.85f, 0.92f, 1.0f, 1}, 0.35f);
    float t = std::clamp(v * 0.9f + (u - 0.5f) * 0.25f, 0.0f, 1.0f);
    return Lerp(base, sheen, t * t);
}

}  // namespace

std::shared_ptr<sky::Texture> MakeFacadeTexture(const Style& s, uint32_t seed) {
    constexpr int cell = 64;
    return Deferred(cell * kFacadeBays, cell * kFacadeFloors, [=](Image& img) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const int bay = x / cell, floor = y / cell, window = floor * kFacadeBays + bay;
                const float u = static_cast<float>(x % cell) / cell, v = static_cast<float>(y % cell) / cell;
                const float grain = 0.92f + 0.12f * Noise(seed, static_cast<float>(x) / 6, static_cast<float>(y) / 6, img.w / 6);
                sky::Color wall = Scale(s.wall, grain);
                sky::Color c = wall;
                switch (s.pattern) {
                    case FacadePattern::Punched: {
                        const bool inWindow = u > 0.22f && u < 0.78f && v > 0.28f && v < 0.82f;
                        const bool frame = u > 0.19f && u < 0.81f && v > 0.25f && v < 0.85f;
                        const bool sill = u > 0.16f && u < 0.84f && v > 0.20f && v < 0.26f;
                        const bool mullion = std::abs(u - 0.5f) < 0.02f;
                        if (inWindow) c = mullion ? s.trim : Glass(s, seed, window, (u - 0.22f) / 0.56f, (v - 0.28f) / 0.54f);
                        else if (sill) c = Scale(s.trim, 0.9f);
                        else if (frame) c = s.trim;
                        else if (v < 0.05f) c = Scale(wall, 0.85f);  // a string course between storeys
                        break;
                    }
                    case FacadePattern::Bands: {
                        const bool band = v > 0.3f && v < 0.9f;
                        const bool mullion = u < 0.03f || u > 0.97f;
                        if (band) c = mullion ? Scale(s.trim, 0.8f) : Glass(s, seed, window, u, (v - 0.3f) / 0.6f);
                        else if (v > 0.26f && v <= 0.3f) c = s.trim;
                        break;
                    }
                    case FacadePattern::Curtain: {
                        const bool mullion = u < 0.04f || u > 0.96f;
                        const bool spandrel = v < 0.14f;
                        if (mullion) c = s.trim;
                        else if (spandrel) c = Scale(wall, 0.8f + 0.1f * v / 0.14f);
                        else c = Glass(s, seed, window, u, (v - 0.14f) / 0.86f);
                        break;
                    }
                }
                img.Set(x, y, c);
            }
    });
}

std::shared_ptr<sky::Texture> MakeShopfrontTexture(uint32_t seed) {
    constexpr int cell = 64;
    return Deferred(cell * kFacadeBays, cell, [=](Image& img) {
        const sky::Color awnings[4] = {{0.72f, 0.16f, 0.14f, 1}, {0.13f, 0.42f, 0.30f, 1}, {0.16f, 0.28f, 0.55f, 1}, {0.85f, 0.62f, 0.18f, 1}};
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const int bay = x / cell;
                const float u = static_cast<float>(x % cell) / cell, v = static_cast<float>(y) / cell;
                sky::Color frame{0.18f, 0.18f, 0.2f, 1};
                sky::Color c = frame;
                const bool door = (Mix(seed, static_cast<uint32_t>(bay)) & 3) == 0 && u > 0.36f && u < 0.64f && v < 0.7f;
                if (v > 0.78f) {
                    // An awning with stripes.
                    sky::Color a = awnings[Mix(seed + 1, static_cast<uint32_t>(bay)) % 4];
                    c = (static_cast<int>(u * 8) % 2) ? a : Lerp(a, sky::Color{0.95f, 0.93f, 0.88f, 1}, 0.8f);
                    if (v > 0.96f) c = Scale(a, 0.6f);
                } else if (door) {
                    c = (u > 0.4f && u < 0.6f && v > 0.06f && v < 0.66f) ? sky::Color{0.32f, 0.42f, 0.5f, 1} : frame;
                } else if (u > 0.06f && u < 0.94f && v > 0.12f && v < 0.74f) {
                    // A shop window: display light at the bottom, reflections at the top.
                    float t = (v - 0.12f) / 0.62f;
                    c = Lerp(sky::Color{0.78f, 0.70f, 0.52f, 1}, sky::Color{0.45f, 0.6f, 0.72f, 1}, std::sqrt(t));
                } else if (v <= 0.12f) {
                    c = sky::Color{0.42f, 0.4f, 0.38f, 1};
                }
                img.Set(x, y, c);
            }
    });
}

std::shared_ptr<sky::Texture> MakeRoofTexture(uint32_t seed) {
    return Deferred(128, 128, [=](Image& img) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                float n = 0.6f * Noise(seed, x / 3.0f, y / 3.0f, 128 / 3) + 0.4f * Rand(seed, x, y);
                float k = 0.45f + 0.18f * n;
                img.Set(x, y, {k, k * 0.98f, k * 0.95f, 1});
            }
    });
}

std::shared_ptr<sky::Texture> MakeAsphaltTexture(uint32_t seed) {
    return Deferred(256, 256, [=](Image& img) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                float patches = Noise(seed + 5, x / 32.0f, y / 32.0f, 8);
                float fine = Rand(seed, x, y);
                float k = 0.20f + 0.05f * patches + 0.06f * fine;
                img.Set(x, y, {k, k, k * 1.04f, 1});
            }
    });
}

std::shared_ptr<sky::Texture> MakePavementTexture(uint32_t seed) {
    return Deferred(128, 128, [=](Image& img) {
        constexpr int slab = 32;  // four slabs per repeat, one metre each
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const int sx = x / slab, sy = y / slab;
                const bool joint = x % slab == 0 || y % slab == 0;
                float k = 0.50f + 0.05f * Rand(seed, sx + 17, sy) + 0.04f * Rand(seed, x, y);
                if (joint) k *= 0.82f;
                img.Set(x, y, {k, k * 0.97f, k * 0.92f, 1});
            }
    });
}

std::shared_ptr<sky::Texture> MakeGrassTexture(uint32_t seed) {
    return Deferred(128, 128, [=](Image& img) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                float patches = Noise(seed + 9, x / 16.0f, y / 16.0f, 8);
                float blade = Rand(seed + 3, x, y);
                float k = 0.75f + 0.2f * patches + 0.15f * blade;
                img.Set(x, y, {0.28f * k, 0.50f * k, 0.20f * k, 1});
            }
    });
}

std::shared_ptr<sky::Texture> MakePaletteTexture(const Layout& layout) {
    constexpr int cell = 16;
    std::vector<sky::Color> trims;
    for (const Style& style : layout.styles) trims.push_back(style.trim);
    return Deferred(cell * kPaletteGrid, cell * kPaletteGrid, [trims = std::move(trims)](Image& img) {
        sky::Color slots[kPaletteGrid * kPaletteGrid];
        for (auto& c : slots) c = {1, 0, 1, 1};
        slots[static_cast<int>(Swatch::Marking)] = {0.92f, 0.92f, 0.88f, 1};
        slots[static_cast<int>(Swatch::MarkingYellow)] = {0.93f, 0.76f, 0.2f, 1};
        slots[static_cast<int>(Swatch::Kerb)] = {0.70f, 0.69f, 0.66f, 1};
        slots[static_cast<int>(Swatch::DarkMetal)] = {0.16f, 0.17f, 0.19f, 1};
        slots[static_cast<int>(Swatch::LampGlow)] = {1.0f, 0.93f, 0.72f, 1};
        slots[static_cast<int>(Swatch::Trunk)] = {0.36f, 0.25f, 0.16f, 1};
        slots[static_cast<int>(Swatch::Leaf)] = {0.30f, 0.52f, 0.22f, 1};
        slots[static_cast<int>(Swatch::LeafDark)] = {0.20f, 0.40f, 0.18f, 1};
        slots[static_cast<int>(Swatch::Wood)] = {0.55f, 0.38f, 0.22f, 1};
        slots[static_cast<int>(Swatch::Water)] = {0.35f, 0.60f, 0.78f, 1};
        slots[static_cast<int>(Swatch::Tank)] = {0.50f, 0.36f, 0.26f, 1};
        slots[static_cast<int>(Swatch::Vent)] = {0.62f, 0.64f, 0.66f, 1};
        slots[static_cast<int>(Swatch::Hut)] = {0.72f, 0.68f, 0.60f, 1};
        slots[static_cast<int>(Swatch::ClockFace)] = {0.96f, 0.94f, 0.86f, 1};
        slots[static_cast<int>(Swatch::Bronze)] = {0.55f, 0.42f, 0.20f, 1};
        slots[static_cast<int>(Swatch::Stone)] = {0.78f, 0.75f, 0.70f, 1};
        for (size_t i = 0; i < trims.size() && kStyleSwatch + i < std::size(slots); ++i) slots[kStyleSwatch + i] = trims[i];
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) img.Set(x, y, slots[(y / cell) * kPaletteGrid + x / cell]);
    });
}

sky::Vector2 SwatchUv(int slot) {
    return {(static_cast<float>(slot % kPaletteGrid) + 0.5f) / kPaletteGrid, (static_cast<float>(slot / kPaletteGrid) + 0.5f) / kPaletteGrid};
}

}  // namespace skyline::city::detail
