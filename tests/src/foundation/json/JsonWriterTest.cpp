/*
 * Pins down the exact text the JSON writer produces and the exact errors it leaves when it refuses
 * a value. The first tests cover layout, key order, escapes and numbers on small trees. The later
 * ones compare the writer's error trace, flattened to code and message pairs, and check that the
 * trace is gone after a later success. The last test covers the free function that returns compact
 * text or nothing.
 */
#include "foundation/json/JsonWriter.h"
#include "foundation/json/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using core::Value;
using lirvo::JsonWriter;

namespace {

using Trail = std::vector<std::pair<std::int64_t, std::string>>;

// Keeps the order of the trace and drops everything but code and message, so a trail can be
// compared with a literal. No trace and an empty trace both give an empty trail.
Trail writerTrailOf(const lirvo::JsonBase& base) {
    Trail trail;
    if (base.errorTrace()) {
        for (const auto& error : *base.errorTrace())
            trail.emplace_back(error.code, error.message);
    }
    return trail;
}

Value sample() {
    return Value::dictionary({{"a", Value::array({1, true, Value()})}});
}

} // namespace

TEST(JsonWriter, WritesCompactAndHumanReadableText) {
    JsonWriter writer;
    EXPECT_EQ(writer.stringWithObject(sample()), "{\"a\":[1,true,null]}");

    writer.setHumanReadable(true);
    // Each level indents by two spaces, and the colon has a space on both sides.
    EXPECT_EQ(writer.stringWithObject(sample()), "{\n  \"a\" : [\n    1,\n    true,\n    null\n  ]\n}");
    // Empty containers have nothing between their brackets.
    Value empties = Value::array({Value::array(), Value::dictionary(), Value::array({Value::dictionary()})});
    EXPECT_EQ(writer.stringWithObject(empties), "[\n  [],\n  {},\n  [\n    {}\n  ]\n]");
    EXPECT_EQ(writer.stringWithObject(Value::dictionary()), "{}");
}

TEST(JsonWriter, NoDepthLimitKeepsTheIndentRight) {
    JsonWriter limited;
    limited.setHumanReadable(true);
    JsonWriter unlimited;
    unlimited.setHumanReadable(true);
    // Zero lifts the limit instead of refusing all nesting: the three levels of this tree are
    // still written.
    unlimited.setMaxDepth(0);
    Value deep = Value::dictionary({{"a", Value::array({Value::array({1}), 2})}, {"b", 3}});
    // Without this check two refusals would compare equal below and the test would pass on
    // nothing.
    ASSERT_TRUE(limited.stringWithObject(deep));
    EXPECT_EQ(unlimited.stringWithObject(deep), limited.stringWithObject(deep));
}

TEST(JsonWriter, SortKeysOrdersMembersByUtf16Units) {
    JsonWriter writer;
    Value value = Value::dictionary({{"b", 1}, {"a", 2}, {"B", 3}, {"ab", 4}});
    // Unsorted members come out in the order they were given.
    EXPECT_EQ(writer.stringWithObject(value), "{\"b\":1,\"a\":2,\"B\":3,\"ab\":4}");
    writer.setSortKeys(true);
    // Upper case comes first (B is 0x42, a is 0x61), and a key sorts before a longer one that it
    // begins: a, ab, b.
    EXPECT_EQ(writer.stringWithObject(value), "{\"B\":3,\"a\":2,\"ab\":4,\"b\":1}");

    // A character beyond U+FFFF stands as a surrogate pair, which sorts before
    // U+E000..U+FFFF though its code point is larger.
    Value wide = Value::dictionary({{"\xef\xbc\xa1", 1}, {"😀", 2}, {"上", 3}, {"é", 4}});
    // The first units are 00E9, 4E0A, D83D and FF21, so the emoji comes third; by code point,
    // 1F600 would put it last.
    EXPECT_EQ(writer.stringWithObject(wide), "{\"é\":4,\"上\":3,\"😀\":2,\"\xef\xbc\xa1\":1}");
}

TEST(JsonWriter, EscapesOnlyControlsQuotesAndBackslashes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"a/b", "\"a/b\""},
        {"上海 😀", "\"上海 😀\""},
        {"\x01", "\"\\u0001\""},
        {"\x1f", "\"\\u001f\""},
        {std::string(1, '\0'), "\"\\u0000\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {"say \"hi\" \\ 上海\t", "\"say \\\"hi\\\" \\\\ 上海\\t\""},
        {"\x7f", "\"\x7f\""},
    };
    JsonWriter writer;
    for (const auto& [text, json] : cases) {
        // The array is needed because stringWithObject refuses a bare string at the top level.
        auto written = writer.stringWithObject(Value::array({Value(text)}));
        ASSERT_TRUE(written) << text;
        EXPECT_EQ(*written, "[" + json + "]") << text;
    }
}

TEST(JsonWriter, NumbersAndFragments) {
    JsonWriter writer;
    // Decimals keep their digits: 1.50 does not lose its zero, and 18446744073709551620 is written
    // whole though it exceeds 64 bits.
    Value numbers = Value::array({-5, INT64_MIN, 0.5, -0.25, 1e300, Value::decimal("1.50"),
                                  Value::decimal("18446744073709551620"), false});
    EXPECT_EQ(writer.stringWithObject(numbers),
              "[-5,-9223372036854775808,0.5,-0.25,1e+300,1.50,18446744073709551620,false]");
    // Unlike stringWithObject, the fragment call accepts a bare string, number or null.
    EXPECT_EQ(writer.stringWithFragment(Value("x")), "\"x\"");
    EXPECT_EQ(writer.stringWithFragment(Value(7)), "7");
    EXPECT_EQ(writer.stringWithFragment(Value()), "null");
}

TEST(JsonWriter, RefusedValuesLeaveTheExactErrorTrail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One empty array wrapped 512 times makes 513 levels, too many for a writer whose depth limit
    // was not set.
    Value tooDeep = Value::array();
    for (int i = 0; i < 512; ++i)
        tooDeep = Value::array({tooDeep});
    // Trails run from the cause outwards and end with the top-level error, code 4. A refused
    // dictionary value adds an entry naming its key between the two; a refused array element or a
    // key with invalid UTF-8 adds none. A decimal that is not a number is reported as NaN.
    const std::pair<Value, Trail> cases[] = {
        {Value("bare"), {{4, "Not valid type for JSON"}}},
        {Value(3), {{4, "Not valid type for JSON"}}},
        {Value(), {{4, "Not valid type for JSON"}}},
        {Value::array({nan}), {{1, "NaN is not a valid number in JSON"}, {4, "Not valid type for JSON"}}},
        {Value::array({inf}),
         {{1, "Infinity is not a valid number in JSON"}, {4, "Not valid type for JSON"}}},
        {Value::array({-inf}),
         {{1, "Infinity is not a valid number in JSON"}, {4, "Not valid type for JSON"}}},
        {Value::array({Value::decimal("abc")}),
         {{1, "NaN is not a valid number in JSON"}, {4, "Not valid type for JSON"}}},
        {Value::dictionary({{"k", nan}}),
         {{1, "NaN is not a valid number in JSON"},
          {1, "Unsupported value for key k in object"},
          {4, "Not valid type for JSON"}}},
        {Value::array({Value(core::Bytes{1, 2})}),
         {{1, "JSON serialisation not supported for data"}, {4, "Not valid type for JSON"}}},
        {Value::dictionary({{"when", core::Date(0)}}),
         {{1, "JSON serialisation not supported for date"},
          {1, "Unsupported value for key when in object"},
          {4, "Not valid type for JSON"}}},
        {Value::array({Value(std::string("\xff"))}),
         {{1, "Invalid UTF-8 in string"}, {4, "Not valid type for JSON"}}},
        {Value::dictionary({{"\xc3", 1}}), {{1, "Invalid UTF-8 in string"}, {4, "Not valid type for JSON"}}},
        {tooDeep, {{7, "Nested too deep"}, {4, "Not valid type for JSON"}}},
    };
    for (const auto& [value, trail] : cases) {
        // A new writer for each case keeps one case's errors out of the next trail.
        JsonWriter writer;
        core::Error last;
        EXPECT_FALSE(writer.stringWithObject(value, &last)) << value.description();
        EXPECT_EQ(writerTrailOf(writer), trail) << value.description();
        // The out parameter receives the last entry of the trail, not the cause, so the code is 4
        // in every case.
        EXPECT_EQ(last.code, 4);
        EXPECT_EQ(last.domain, JsonWriter::kErrorDomain);
    }
}

TEST(JsonWriter, StringWithFragmentReportsWithoutTheTopLevelError) {
    JsonWriter writer;
    EXPECT_FALSE(writer.stringWithFragment(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(writerTrailOf(writer), (Trail{{1, "NaN is not a valid number in JSON"}}));
    // The same writer is used again on purpose: a successful call must clear the trace that the
    // refusal above left.
    EXPECT_EQ(writer.stringWithFragment(Value::array()), "[]");
    EXPECT_FALSE(writer.errorTrace());
}

TEST(JsonRepresentation, WritesCompactTextOrNothing) {
    EXPECT_EQ(lirvo::json::JSONRepresentation(sample()), "{\"a\":[1,true,null]}");
    // Bare values are refused here as in stringWithObject, and a NaN inside an array makes the
    // whole result empty.
    EXPECT_FALSE(lirvo::json::JSONRepresentation(Value("bare")));
    EXPECT_FALSE(lirvo::json::JSONRepresentation(Value::array({std::nan("")})));
}
