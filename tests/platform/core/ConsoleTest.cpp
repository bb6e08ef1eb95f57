/*
 * Checks that the console hands out each logged line once through TakeNew, and that sequence
 * numbers keep counting while older lines are dropped to stay within the capacity.
 */
#include "platform/core/Console.h"

#include <gtest/gtest.h>

#include <thread>

namespace sky {
namespace {

TEST(Console, TakeNewReturnsEachLineOnce) {
    Console c;
    c.SetEcho(false);
    c.Log("a");
    c.Warning("b");
    auto first = c.TakeNew();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].level, LogLevel::Warning);
    EXPECT_EQ(first[1].sequence, first[0].sequence + 1);
    c.Error("c");
    auto second = c.TakeNew();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].text, "c");
    EXPECT_TRUE(c.TakeNew().empty());
}

TEST(Console, KeepsAtMostCapacityAndTakesLinesFromThreads) {
    Console c;
    c.SetEcho(false);
    c.SetCapacity(100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&c] {
            for (int i = 0; i < 500; ++i) c.Log("line");
        });
    for (auto& t : threads) t.join();
    auto lines = c.Lines();
    ASSERT_EQ(lines.size(), 100u);
    // Four threads log 500 lines each, so numbers run from 0 to 1999 and the newest kept line must
    // carry 1999.
    EXPECT_EQ(lines.back().sequence, 1999u) << "no line lost its number";
}

}  // namespace
}  // namespace sky
