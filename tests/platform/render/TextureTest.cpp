/*
 * Shows that a generated Texture runs its pixel source lazily and once, and fits the result to its
 * size.
 */
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(TextureTest, AGeneratedTextureIsPaintedOnceOnFirstUseAndKeepsItsSize) {
    int painted = 0;
    Texture t(2, 1, [&painted] {
        ++painted;
        return std::vector<uint8_t>{1, 2, 3, 4};  // one pixel short
    });
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(painted, 0) << "nothing asked for the pixels yet";
    // Two pixels need 8 bytes; the 4 missing ones are filled with zeros.
    EXPECT_EQ(t.pixels(), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
    t.pixels();
    EXPECT_EQ(painted, 1);

    Texture empty(1, 1, Texture::PixelSource{});
    EXPECT_EQ(empty.pixels().size(), 4u);
}

}  // namespace
}  // namespace sky
