// Checks the screenshot gallery's pictures: each must decode and be neither blank nor one
// uniform colour (a scene that failed to draw, a window that never showed).
//   skyline_gallery_check <picture.png>...
#include "platform/render/Texture.h"

#include <cmath>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: skyline_gallery_check <picture.png>...\n");
        return 2;
    }
    int bad = 0;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        auto tex = sky::Texture::LoadFile(argv[i], error);
        if (!tex) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            ++bad;
            continue;
        }
        const auto& px = tex->pixels();
        const size_t n = px.size() / 4;
        double sum = 0, sq = 0;
        size_t dark = 0;
        for (size_t p = 0; p < n; ++p) {
            double l = 0.299 * px[p * 4] + 0.587 * px[p * 4 + 1] + 0.114 * px[p * 4 + 2];
            sum += l;
            sq += l * l;
            if (l < 8) ++dark;
        }
        const double mean = n ? sum / static_cast<double>(n) : 0;
        const double spread = n ? std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean)) : 0;
        const bool blank = n == 0 || dark > n * 98 / 100;
        const bool uniform = spread < 4.0;
        std::printf("%s: %dx%d, mean %.0f, spread %.1f%s%s\n", argv[i], tex->width(), tex->height(), mean, spread,
                    blank ? ", BLANK" : "", uniform ? ", UNIFORM" : "");
        if (blank || uniform) ++bad;
    }
    return bad == 0 ? 0 : 1;
}
