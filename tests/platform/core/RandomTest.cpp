/*
 * Checks that equal seeds give equal sequences and that each kind of draw stays within its bounds,
 * by drawing repeatedly from fixed seeds so that a failure can be repeated.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(Random, SeedReproducesTheSequence) {
    Random a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        float x = a.value();
        EXPECT_EQ(x, b.value());
        (void)c.value();
    }
    a.Seed(7);
    b.Seed(7);
    EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
    EXPECT_NE(Random(1).value(), Random(2).value());
}

TEST(Random, RangesHoldTheirBounds) {
    Random r(3);
    // These flags show that both ends of the int range, 0 and 3, really occur; 2000 draws over
    // four values leave ample chances.
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        float f = r.Range(-2.0f, 5.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 5.0f);
        int n = r.Range(0, 4);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 4) << "the int range excludes max";
        sawMin |= n == 0;
        sawMaxMinusOne |= n == 3;
        EXPECT_LE(glm::length(r.insideUnitSphere()), 1.0f);
        EXPECT_NEAR(glm::length(r.onUnitSphere()), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(r.rotation()), 1.0f, 1e-4f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    EXPECT_EQ(r.Range(5, 5), 5);
    // A reversed range gives back its first argument, as an empty one does.
    EXPECT_EQ(r.Range(5, 2), 5);
}

}  // namespace
}  // namespace sky
