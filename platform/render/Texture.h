#pragma once
// RGBA8 images in memory and the sprites the UI draws from them. PNG files load through the
// content assets ("sprites/Coin.png"); the renderer uploads a texture the first time it is drawn.
#include "platform/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sky {

class Texture {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba);
    // Pixels made by `source` on first use (the first pixels() call, e.g. the GPU upload), so a
    // generated texture costs nothing where nothing samples it (headless). `source` must give
    // width * height * 4 bytes (a shorter or longer answer is cut or padded with zeros); it
    // runs at most once, on the thread that first asks, and is released after.
    using PixelSource = std::function<std::vector<uint8_t>()>;
    Texture(int width, int height, PixelSource source);
    // A 1x1 texture of one colour.
    static std::shared_ptr<Texture> Solid(Color color);
    // Reads a PNG (or any format stb_image knows); nullptr with `error` set when it cannot.
    static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file, std::string& error);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Rows top to bottom, 4 bytes per pixel.
    const std::vector<uint8_t>& pixels() const;
    // Unique for the process; lets the renderer key its GPU copies.
    uint64_t id() const { return m_id; }

private:
    int m_width, m_height;
    mutable std::vector<uint8_t> m_pixels;
    mutable PixelSource m_source;
    mutable std::once_flag m_made;
    uint64_t m_id;
};

// A whole texture used as a UI image. Loaded from image files in content/.
struct Sprite {
    std::shared_ptr<Texture> texture;
    std::string name;
    Vector2 size() const { return texture ? Vector2(texture->width(), texture->height()) : Vector2(0); }
};

}  // namespace sky
