/*
 * Holds RGBA pixels in memory, either handed over ready, decoded from a file, or made by a
 * callback at the first pixels() call. Both constructors take a number from one atomic counter, so
 * textures made on different threads still get distinct ids. The byte count is forced to width *
 * height * 4, with a negative side counted as 0.
 */
#include "platform/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace sky {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : m_width(width), m_height(height), m_pixels(std::move(rgba)), m_id(g_nextTextureId++) {
    m_pixels.resize(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 4);
}

Texture::Texture(int width, int height, PixelSource source)
    : m_width(width), m_height(height), m_source(std::move(source)), m_id(g_nextTextureId++) {}

const std::vector<uint8_t>& Texture::pixels() const {
    std::call_once(m_made, [this] {
        if (m_source) m_pixels = std::exchange(m_source, nullptr)();
        m_pixels.resize(static_cast<size_t>(std::max(0, m_width)) * static_cast<size_t>(std::max(0, m_height)) * 4);
    });
    return m_pixels;
}

std::shared_ptr<Texture> Texture::Solid(Color c) {
    // Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    auto to8 = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return std::make_shared<Texture>(1, 1, std::vector<uint8_t>{to8(c.r), to8(c.g), to8(c.b), to8(c.a)});
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file has, so the copy below can rely
    // on w * h * 4 bytes.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = "cannot read image " + file.filename().string() + ": " + (why ? why : "unknown format");
        return nullptr;
    }
    std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(pixels));
}

}  // namespace sky
