/*
 * Checks the process-wide random source in its two states: drawing from the system, and repeating
 * a fixed sequence after a seed. The state is static, so the fixture puts the system source back
 * after each test and a seed cannot carry over into the next one.
 */
#include "core/RandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using core::RandomSource;

namespace {

class RandomSourceTest : public ::testing::Test {
protected:
    void TearDown() override { RandomSource::useSystem(); }
};

TEST_F(RandomSourceTest, TheSystemSourceGivesDifferentNumbersEveryTime) {
    EXPECT_FALSE(RandomSource::isSeeded());
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 100; ++i) {
        seen.insert(RandomSource::next64());
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_NE(RandomSource::bytes(32), RandomSource::bytes(32));
}

TEST_F(RandomSourceTest, ASeedRepeatsTheSameNumbersAndIdentifiers) {
    RandomSource::useSeed(42);
    auto first = RandomSource::bytes(13); // not a whole number of words
    auto firstDraw = RandomSource::uniform(10);
    auto firstWord = RandomSource::next64();
    RandomSource::useSeed(42);
    EXPECT_EQ(RandomSource::bytes(13), first);
    EXPECT_EQ(RandomSource::uniform(10), firstDraw);
    EXPECT_EQ(RandomSource::next64(), firstWord);

    RandomSource::useSeed(43);
    EXPECT_NE(RandomSource::bytes(13), first) << "another seed, other numbers";
    RandomSource::useSystem();
    EXPECT_FALSE(RandomSource::isSeeded());
}

TEST_F(RandomSourceTest, UniformDrawsStayBelowTheBoundAndReachEveryValue) {
    RandomSource::useSeed(7);
    // No value lies below a bound of 0, so 0 is the agreed answer there.
    EXPECT_EQ(RandomSource::uniform(0), 0u);
    EXPECT_EQ(RandomSource::uniform(1), 0u);
    std::array<int, 6> counts{};
    for (int i = 0; i < 6000; ++i) {
        auto value = RandomSource::uniform(6);
        ASSERT_LT(value, 6u);
        ++counts[value];
    }
    // 6000 draws over 6 values average 1000 each; 801 to 1199 leaves room for chance but catches a
    // value that is missing or clearly favoured.
    for (int count : counts) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
}

} // namespace
