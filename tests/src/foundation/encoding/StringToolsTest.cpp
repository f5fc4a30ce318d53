/*
 * Pins down the text helpers through tables of inputs and expected results, with most of the
 * weight on edge cases such as empty text, non-ASCII characters and malformed UTF-8. The tests
 * share no state and can run in any order.
 */
#include "foundation/encoding/StringTools.h"

#include <gtest/gtest.h>

using namespace lirvo::encoding;

TEST(StringTools, VersionStringCompare) {
    struct Case {
        const char* version;
        const char* other;
        int order;
    };
    // The part before "a" compares as text, so "1.10" sorts below "1.9" because '1' is less than
    // '9'. The number after "a" compares by value, so a2 sorts below a10. A version without the
    // suffix beats one with it, a suffix that is no number equals 0, and a second suffix does not
    // separate a3a1 from a3a9.
    const Case cases[] = {
        {"1.0", "1.0a2", 1},   {"1.0a2", "1.0", -1},      {"1.0a2", "1.0a10", -1}, {"1.0a10", "1.0a2", 1},
        {"1.0", "1.0", 0},     {"1.10", "1.9", -1},       {"1.9", "1.10", 1},      {"2.0", "1.9a5", 1},
        {"1.0a3", "1.0a3", 0}, {"1.0a3a1", "1.0a3a9", 0}, {"1.0a2", "1.0a2a1", 1}, {"", "", 0},
        {"1.0", "1.0.1", -1},  {"1.0ax", "1.0a0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versionStringCompare(c.version, c.other), c.order) << c.version << " vs " << c.other;
}

TEST(StringTools, TelephoneWithReformat) {
    // Spaces, brackets and hyphens go; a plus sign and a tab stay.
    const std::pair<const char*, const char*> cases[] = {
        {"(000) 555-0100", "0005550100"},
        {"10020138000", "10020138000"},
        {"+86 100-2013-8000", "+8610020138000"},
        {"  ", ""},
        {"", ""},
        {"400-000-(0000)", "4000000000"},
        {"000\t5550100", "000\t5550100"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(telephoneWithReformat(input), expected) << input;
}

TEST(StringTools, ContainsStringIgnoresCase) {
    EXPECT_TRUE(containsString("Harbour", "BOUR"));
    EXPECT_TRUE(containsString("上海Harbour酒店", "harbour酒"));
    // An empty search text counts as not contained, unlike std::string::find, which would find it
    // at 0.
    EXPECT_FALSE(containsString("Harbour", ""));
    EXPECT_FALSE(containsString("", "a"));
    EXPECT_FALSE(containsString("Harbor", "bour"));
}

TEST(StringTools, WhitespaceTests) {
    struct Case {
        std::string text;
        bool whitespaceAndNewlines;
        bool emptyOrWhitespace;
    };
    // Line breaks, U+2028 among them, separate the two predicates. The lone 0xff byte is not valid
    // UTF-8 and satisfies neither.
    const Case cases[] = {
        {"", true, true},
        {" \t", true, true},
        {"\u3000\u00a0", true, true}, // ideographic and
                                      // no-break spaces
        {"\n", true, false},
        {" \r\n ", true, false},
        {"\u2028", true, false},
        {" a ", false, false},
        {"上海", false, false},
        {"\xff", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines) << c.text;
        EXPECT_EQ(isEmptyOrWhitespace(c.text), c.emptyOrWhitespace) << c.text;
    }
}
