/*
 * Checks that created identifiers are distinct upper-case version-4 strings, and that seeding the
 * shared random source makes them repeat.
 */
#include "device/Uuid.h"

#include "core/RandomSource.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(Uuid, CanonicalUpperCaseVersion4Form) {
    const std::regex canonical("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = device::Uuid::createString();
        ASSERT_EQ(id.size(), 36u);
        EXPECT_TRUE(std::regex_match(id, canonical)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Uuid, ASeededRandomSourceRepeatsTheIdentifiers) {
    core::RandomSource::useSeed(2024);
    std::string first = device::Uuid::createString();
    core::RandomSource::useSeed(2024);
    EXPECT_EQ(device::Uuid::createString(), first);
    EXPECT_EQ(first[14], '4') << "still a version-4 identifier";
    // The source is shared by the whole process, so the seed is taken off again; otherwise later
    // draws would go on from the fixed sequence.
    core::RandomSource::useSystem();
    EXPECT_NE(device::Uuid::createString(), first);
}
