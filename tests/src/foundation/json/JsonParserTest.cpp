/*
 * Checks what the parser accepts, what values it builds and which errors it leaves when it refuses
 * a text. Most cases are tables of input and expected result, and each row gets its own parser. A
 * refusal is read back through the error trace, which runs from the innermost failure to the
 * outermost and is flattened by trailOf for comparison. The trace belongs to the last run, so a
 * test that reuses a parser looks at it before parsing again. objectWithString demands an object
 * or array at the top, while fragmentWithString also takes bare values.
 */
#include "foundation/json/JsonParser.h"
#include "foundation/json/Json.h"
#include "foundation/json/JsonWriter.h"

#include "core/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using core::Value;
using lirvo::JsonParser;

namespace {

using Trail = std::vector<std::pair<std::int64_t, std::string>>;

// Keeps the order of the trace, first error first, and gives an empty trail when there is none.
// The domain is dropped, so two parsers with different domains can yield equal trails; tests that
// care about the domain read the trace itself.
Trail trailOf(const lirvo::JsonBase& base) {
    Trail trail;
    if (base.errorTrace()) {
        for (const auto& error : *base.errorTrace())
            trail.emplace_back(error.code, error.message);
    }
    return trail;
}

// nested(3) gives [[[]]]: the innermost array is empty, so the depth is exactly the number of
// levels. Zero levels would give an empty text, which the parser refuses.
std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// The text is a std::string, not a character pointer, because some cases hold a NUL byte in the
// middle.
struct FailureCase {
    std::string text;
    Trail trail;
};

} // namespace

// The whole trail is fixed, not just the first error. Each enclosing level that gives up adds its
// own entry: in {"a":[1, ]} the array reports code 9, then the object adds code 3 for key a. An
// array that fails by its own rule at the top, such as [1,], leaves one entry.
TEST(JsonParser, RefusedTextLeavesTheExactErrorTrail) {
    // Close neighbours differ on purpose. A lone [ ends inside the array and leaves one error, but
    // with a space after it a value is looked for first, which leaves two. A string cut off in
    // plain characters reports control character 0x0, while one cut off right after an escape
    // reports an unexpected EOF. The texts with a raw NUL pass their length, 7, 4 and 7 bytes,
    // since a string made from the bare literal would stop at the NUL.
    const FailureCase cases[] = {
        // Not an object or array, or nothing at all.
        {"", {{11, "Unexpected end of string"}}},
        {" \t\r\n", {{11, "Unexpected end of string"}}},
        {"42", {{4, "Valid fragment, but not JSON"}}},
        {"\"text\"", {{4, "Valid fragment, but not JSON"}}},
        {"true", {{4, "Valid fragment, but not JSON"}}},
        {"null", {{4, "Valid fragment, but not JSON"}}},
        {"[1]x", {{10, "Garbage after JSON"}}},
        {"{} {}", {{10, "Garbage after JSON"}}},
        {"?", {{3, "Unrecognised leading character"}}},
        // Trailing commas.
        {"[1,]", {{9, "Trailing comma disallowed in array"}}},
        {"{\"a\":1,}", {{9, "Trailing comma disallowed in object"}}},
        {"{\"a\":[1, ]}",
         {{9, "Trailing comma disallowed in array"}, {3, "Object value expected for key: a"}}},
        // Numbers.
        {"[01]", {{2, "Leading 0 disallowed in number"}, {3, "Expected value while parsing array"}}},
        {"[-01]", {{2, "Leading 0 disallowed in number"}, {3, "Expected value while parsing array"}}},
        {"[+1]", {{2, "Leading + disallowed in number"}, {3, "Expected value while parsing array"}}},
        {"[-]", {{2, "No digits after initial minus"}, {3, "Expected value while parsing array"}}},
        {"[-x]", {{2, "No digits after initial minus"}, {3, "Expected value while parsing array"}}},
        {"[1.]", {{2, "No digits after decimal point"}, {3, "Expected value while parsing array"}}},
        {"[1.e5]", {{2, "No digits after decimal point"}, {3, "Expected value while parsing array"}}},
        {"[1e]", {{2, "No digits after exponent"}, {3, "Expected value while parsing array"}}},
        {"[1e+]", {{2, "No digits after exponent"}, {3, "Expected value while parsing array"}}},
        // Literals.
        {"[tru]", {{3, "Expected 'true'"}, {3, "Expected value while parsing array"}}},
        {"[fals]", {{3, "Expected 'false'"}, {3, "Expected value while parsing array"}}},
        {"[nul]", {{3, "Expected 'null'"}, {3, "Expected value while parsing array"}}},
        {"[nil]", {{3, "Expected 'null'"}, {3, "Expected value while parsing array"}}},
        // Arrays and objects cut short or malformed.
        {"[", {{11, "End of input while parsing array"}}},
        {"[ ", {{11, "Unexpected end of string"}, {3, "Expected value while parsing array"}}},
        {"[1", {{11, "End of input while parsing array"}}},
        {"{", {{11, "End of input while parsing object"}}},
        {"{ ", {{3, "Object key string expected"}}},
        {"{1:2}", {{3, "Object key string expected"}}},
        {"{\"a\" 1}", {{3, "Expected ':' separating key and value"}}},
        {"{\"a\":}", {{3, "Unrecognised leading character"}, {3, "Object value expected for key: a"}}},
        {"{\"a\":1", {{11, "End of input while parsing object"}}},
        // Strings.
        {"[\"\\x\"]", {{8, "Illegal escape sequence '0x78'"}, {3, "Expected value while parsing array"}}},
        {"[\"\\\xc3\xa9\"]",
         {{8, "Illegal escape sequence '0xc3'"}, {3, "Expected value while parsing array"}}},
        {"[\"\\", {{8, "Illegal escape sequence '0x0'"}, {3, "Expected value while parsing array"}}},
        {"[\"a\tb\"]", {{5, "Unescaped control character '0x9'"}, {3, "Expected value while parsing array"}}},
        {"[\"\x1f\"]",
         {{5, "Unescaped control character '0x1f'"}, {3, "Expected value while parsing array"}}},
        {"[\"abc", {{5, "Unescaped control character '0x0'"}, {3, "Expected value while parsing array"}}},
        {"[\"abc\\n",
         {{11, "Unexpected EOF while parsing string"}, {3, "Expected value while parsing array"}}},
        {"{\"ab", {{5, "Unescaped control character '0x0'"}, {3, "Object key string expected"}}},
        // Unicode escapes.
        {"[\"\\uDE00\"]",
         {{6, "Invalid high character in surrogate pair"},
          {6, "Broken unicode character"},
          {3, "Expected value while parsing array"}}},
        {"[\"\\uD83D\"]",
         {{6, "Missing low character in surrogate pair"},
          {6, "Broken unicode character"},
          {3, "Expected value while parsing array"}}},
        {"[\"\\uD83D\\u0041\"]",
         {{6, "Invalid low surrogate char"},
          {6, "Broken unicode character"},
          {3, "Expected value while parsing array"}}},
        {"[\"\\u12G4\"]",
         {{6, "Missing hex digit in quad"},
          {6, "Missing hex quad"},
          {6, "Broken unicode character"},
          {3, "Expected value while parsing array"}}},
        {"[\"\\uD83D\\uDE0", // cut off inside the low quad
         {{6, "Missing hex digit in quad"},
          {6, "Missing low character in surrogate pair"},
          {6, "Broken unicode character"},
          {3, "Expected value while parsing array"}}},
        {"[\"\\u", // cut off right after the u
         {{6, "Missing hex digit in quad"},
          {6, "Missing hex quad"},
          {6, "Broken unicode character"},
          {3, "Expected value while parsing array"}}},
        // Text that is not UTF-8 fails cleanly, in values and keys alike.
        {"[\"\xff\"]", {{3, "Invalid UTF-8 in string"}, {3, "Expected value while parsing array"}}},
        {"[\"\xe4\xb8\"]", {{3, "Invalid UTF-8 in string"}, {3, "Expected value while parsing array"}}},
        {"[\"a\\n\xed\xa0\x80\"]",
         {{3, "Invalid UTF-8 in string"}, {3, "Expected value while parsing array"}}},
        {"{\"\xc0\xaf\":1}", {{3, "Invalid UTF-8 in string"}, {3, "Object key string expected"}}},
        {"[\xe4\xb8\x8a]",
         {{3, "Unrecognised leading character"}, {3, "Expected value while parsing array"}}},
        // A NUL byte ends a string as a control character and is never a
        // quiet end of the text.
        {std::string("[\"a\0b\"]", 7),
         {{5, "Unescaped control character '0x0'"}, {3, "Expected value while parsing array"}}},
        {std::string("[1]\0", 4), {{10, "Garbage after JSON"}}},
        {std::string("[1]\0[2]", 7), {{10, "Garbage after JSON"}}},
    };
    for (const auto& c : cases) {
        // A new parser for each text, so that the trail can come from this run alone.
        JsonParser parser;
        EXPECT_FALSE(parser.objectWithString(c.text).has_value()) << c.text;
        // Comparing whole vectors also catches an extra entry, a missing one or a changed order.
        EXPECT_EQ(trailOf(parser), c.trail) << c.text;
    }
}

// An absent input is told apart from an empty one: std::nullopt gives code 12, whereas the empty
// string in the table above gives code 11.
TEST(JsonParser, NoInputIsCodeTwelve) {
    JsonParser parser;
    EXPECT_FALSE(parser.objectWithString(std::nullopt));
    EXPECT_EQ(trailOf(parser), (Trail{{12, "Input was 'nil'"}}));
}

// The lone high surrogate sits in an array inside an object, which yields four errors: the missing
// low character, the broken character, the array's missing value and the object's missing value
// for key k.
TEST(JsonParser, TrailChainsEachErrorToTheOneBefore) {
    JsonParser parser;
    core::Error last;
    ASSERT_FALSE(parser.objectWithString("{\"k\":[\"\\uD83D\"]}", &last));
    const auto& trail = *parser.errorTrace();
    ASSERT_EQ(trail.size(), 4u);
    for (std::size_t i = 0; i < trail.size(); ++i) {
        EXPECT_EQ(trail[i].domain, JsonParser::kErrorDomain);
        EXPECT_EQ(trail[i].userInfo["NSLocalizedDescription"].asString(), trail[i].message);
        // The cause is stored as plain data, a dictionary with its own code and userInfo, so it
        // can be followed by key lookups.
        const Value& underlying = trail[i].userInfo["NSUnderlyingError"];
        if (i == 0) {
            // The first error has nothing beneath it. Skipping the rest here also keeps i - 1 from
            // wrapping round, as the index is unsigned.
            EXPECT_TRUE(underlying.isNull());
            continue;
        }
        EXPECT_EQ(underlying["code"].asInteger(), trail[i - 1].code);
        EXPECT_EQ(underlying["userInfo"]["NSLocalizedDescription"].asString(), trail[i - 1].message);
    }
    // The outermost error leads back to the first.
    EXPECT_EQ(last.message, "Object value expected for key: k");
    // Four errors make three links, hence three steps through NSUnderlyingError before the message
    // is read.
    EXPECT_EQ(last.userInfo["NSUnderlyingError"]["userInfo"]["NSUnderlyingError"]["userInfo"]
                           ["NSUnderlyingError"]["userInfo"]["NSLocalizedDescription"]
                               .asString(),
              "Missing low character in surrogate pair");
}

// The two callbacks bracket a change of the trail. A successful run also counts as a change when
// it has an old trail to drop.
TEST(JsonParser, TrailBelongsToTheLastRunAndObserversSeeEachChange) {
    JsonParser parser;
    std::vector<std::string> events;
    parser.onErrorTraceWillChange = [&] { events.push_back("will"); };
    parser.onErrorTraceDidChange = [&] { events.push_back("did"); };

    // This text leaves a single error, and one will/did pair is expected for it.
    ASSERT_FALSE(parser.objectWithString("[1,]"));
    EXPECT_EQ(events, (std::vector<std::string>{"will", "did"}));
    ASSERT_TRUE(parser.objectWithString("[1]"));
    EXPECT_FALSE(parser.errorTrace().has_value());
    EXPECT_EQ(events.size(), 4u); // the trail was dropped: one more change

    // The error argument is written on failure only. Starting from code 99 shows that a successful
    // parse leaves the caller's object alone.
    core::Error untouched{"d", 99, "m", {}};
    ASSERT_TRUE(parser.objectWithString("[]", &untouched));
    EXPECT_EQ(untouched.code, 99);
}

TEST(JsonParser, ValuesComeBackWithTheirKinds) {
    JsonParser parser;
    // The leading blanks include vertical tab and form feed, which the JSON standard does not
    // count as whitespace but this parser skips.
    auto value =
        parser.objectWithString(" \t\n\v\f\r{ \"s\" : \"上海\" , \"i\" : -42 , \"t\" : true , \"f\" : false ,"
                                " \"n\" : null , \"a\" : [ 1 , [ ] , { } ] } \r\n");
    // The streamed part is evaluated only when the assertion fails, and a refused text leaves at
    // least one error. On success there would be no front() to take.
    ASSERT_TRUE(value) << trailOf(parser).front().second;
    ASSERT_TRUE(value->isDictionary());
    // Keys come in document order; sorted, "a" would be first.
    EXPECT_EQ(value->keys(), (std::vector<std::string>{"s", "i", "t", "f", "n", "a"}));
    EXPECT_EQ((*value)["s"].asString(), "上海");
    EXPECT_TRUE((*value)["i"].isInteger());
    EXPECT_EQ((*value)["i"].asInteger(), -42);
    EXPECT_TRUE((*value)["t"].isBool());
    EXPECT_TRUE((*value)["t"].asBool());
    EXPECT_FALSE((*value)["f"].asBool());
    // A null member is present, not a missing key.
    EXPECT_TRUE(value->contains("n"));
    EXPECT_TRUE((*value)["n"].isNull());
    const Value& a = (*value)["a"];
    ASSERT_EQ(a.size(), 3u);
    // Empty containers keep their kind: [ ] and { } are both empty, yet one is an array and the
    // other a dictionary.
    EXPECT_TRUE(a.at(1).isArray() && a.at(1).empty());
    EXPECT_TRUE(a.at(2).isDictionary() && a.at(2).empty());

    auto empty = parser.objectWithString("{}");
    ASSERT_TRUE(empty && empty->isDictionary() && empty->empty());
    // A repeated key is no error. The entry is overwritten, so the size stays 1 and the later
    // value, 2, is found.
    auto duplicate = parser.objectWithString("{\"a\":1,\"a\":2}");
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(duplicate->size(), 1u);
    EXPECT_EQ((*duplicate)["a"].asInteger(), 2);
}

// A whole number becomes an integer if its size is at most INT64_MAX, whatever its sign. Anything
// else is a decimal that must give back the exact source text, trailing zeros and exponent
// spelling included.
TEST(JsonParser, IntegersThatFitStayIntegersOthersKeepTheirText) {
    // The integer flag chooses which expectation is used: value when it is true, decimal when it
    // is false. The other field is just a filler.
    struct Case {
        std::string text;
        bool integer;
        std::int64_t value;
        std::string decimal;
    };
    // The edges matter here. -9223372036854775808 would fit in 64 bits but is kept as text,
    // because the limit is the same on both sides of zero. 18446744073709551620 is 2^64 + 4, so a
    // sum that silently wrapped would come out as 4. "-0" turns into the integer 0 and loses its
    // sign, while "-0.0" keeps it.
    const Case cases[] = {
        {"9223372036854775807", true, INT64_MAX, ""},
        {"-9223372036854775807", true, -INT64_MAX, ""},
        {"0", true, 0, ""},
        {"-0", true, 0, ""},
        {"1234567890123456789", true, 1234567890123456789, ""},
        {"9223372036854775808", false, 0, "9223372036854775808"},
        {"-9223372036854775808", false, 0, "-9223372036854775808"},
        {"18446744073709551620", false, 0, "18446744073709551620"},
        {"99999999999999999999999999999999", false, 0, "99999999999999999999999999999999"},
        {"1.5", false, 0, "1.5"},
        {"1e2", false, 0, "1e2"},
        {"-0.0", false, 0, "-0.0"},
        {"2.50E-3", false, 0, "2.50E-3"},
        // Kept as digits (up to 19 significant ones, up to 63 after the
        // point) or as text beyond: either way the same text comes back.
        {"0.05", false, 0, "0.05"},
        {"-0.000", false, 0, "-0.000"},
        {"12.50", false, 0, "12.50"},
        {"-134.12345678901234", false, 0, "-134.12345678901234"},
        {"9999999999999999999", false, 0, "9999999999999999999"},
        {"1.999999999999999999", false, 0, "1.999999999999999999"},
        {"1.9999999999999999999", false, 0, "1.9999999999999999999"},
        {"0.000000000000000000000000000000000000000000000000000000000000001", false, 0,
         "0.000000000000000000000000000000000000000000000000000000000000001"},
        {"0.0000000000000000000000000000000000000000000000000000000000000010", false, 0,
         "0.0000000000000000000000000000000000000000000000000000000000000010"},
    };
    for (const auto& c : cases) {
        JsonParser parser;
        // The brackets are needed because objectWithString refuses a bare number with code 4.
        auto value = parser.objectWithString("[" + c.text + "]");
        ASSERT_TRUE(value) << c.text;
        const Value& number = value->at(0);
        if (c.integer) {
            EXPECT_TRUE(number.isInteger()) << c.text;
            EXPECT_EQ(number.asInteger(), c.value) << c.text;
        } else {
            EXPECT_TRUE(number.isDecimal()) << c.text;
            EXPECT_EQ(number.asString(), c.decimal) << c.text;
            EXPECT_EQ(number.asStringView(), c.decimal) << c.text;
            // A parsed decimal may be held differently from one made from text. Equality,
            // description and double value must not reveal which of the two it is.
            EXPECT_EQ(number, Value::decimal(c.decimal)) << c.text;
            EXPECT_EQ(number.description(), Value::decimal(c.decimal).description()) << c.text;
            EXPECT_EQ(number.doubleValue(), Value::decimal(c.decimal).doubleValue()) << c.text;
            // Writing goes through the kept text, so 12.50 does not come back as 12.5 and 1e2 does
            // not become 100.
            EXPECT_EQ(lirvo::JsonWriter().stringWithObject(*value), "[" + c.text + "]");
            JsonParser decimals("other.domain", JsonParser::Numbers::DecimalsOnly);
            auto bare = decimals.fragmentWithString(c.text);
            ASSERT_TRUE(bare) << c.text;
            EXPECT_EQ(bare->asString(), c.decimal);
        }
    }
    // Digits are read several at a time: every length, with each kind of
    // byte after the last digit, and at the very end of the text.
    for (std::size_t length = 1; length <= 24; ++length) {
        // Digits cycle from 1 to 9, so no length starts with a zero, which would be refused.
        // Length 11 gives 12345678912.
        std::string digits;
        for (std::size_t i = 0; i < length; ++i)
            digits.push_back(static_cast<char>('1' + i % 9));
        // Three shapes for each length: whole, fraction and exponent. For length 3 they are 123,
        // 7.123 and 123e12; the exponent has at most two digits.
        for (const std::string& number : {digits, "7." + digits, digits + "e" + digits.substr(0, 2)}) {
            for (const std::string& after : {std::string("]"), std::string(" ]"), std::string(",0]"),
                                             std::string("\n]"), std::string("/]")}) {
                JsonParser parser;
                auto value = parser.fragmentWithString("[" + number + after);
                // The slash is the byte just before '0' in ASCII, so a digit test that is off by
                // one would swallow it. Read properly, it ends the number and then starts no
                // value, and the text is refused.
                if (after == "/]") {
                    EXPECT_FALSE(value) << number << after;
                    continue;
                }
                ASSERT_TRUE(value) << number << after;
                // Up to 19 digits the whole numbers here are integers, as 1234567891234567891 is
                // below INT64_MAX; from 20 digits they are decimals. Both are turned back into
                // text so that one comparison serves all lengths.
                EXPECT_EQ(value->at(0).isInteger() ? std::to_string(value->at(0).asInteger())
                                                   : value->at(0).asString(),
                          number)
                    << after;
            }
            JsonParser parser;
            auto bare = parser.fragmentWithString(number);
            ASSERT_TRUE(bare) << number;
            EXPECT_EQ(bare->isInteger() ? std::to_string(bare->asInteger()) : bare->asString(), number);
        }
    }

    JsonParser parser;
    auto price = parser.objectWithString("{\"price\":299.5}");
    ASSERT_TRUE(price);
    // The integer view cuts the fraction off instead of rounding up: 299.5 gives 299.
    EXPECT_EQ((*price)["price"].intValue(), 299);
    EXPECT_DOUBLE_EQ((*price)["price"].doubleValue(), 299.5);
    EXPECT_EQ((*price)["price"].stringValue(), "299.5");
}

TEST(JsonParser, EscapesDecodeToTheirCharacters) {
    // A surrogate pair joins into one character: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200
    // = 0x1F600. An escaped NUL is accepted although a raw one is refused, and its expected string
    // is built by length because the literal "\0" would convert to an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"\\u00e9", "é"},
        {"\\u00E9", "é"},
        {"\\uD83D\\uDE00", "😀"},
        {"\\ud83d\\ude00", "😀"},
        {"\\uDBFF\\uDFFF", "\xf4\x8f\xbf\xbf"}, // U+10FFFF: a high surrogate with U+DFFF is accepted
        {"\\u4E0A\\u6D77", "上海"},
        {"\\uFFFF", "\xef\xbf\xbf"},
        {"\\\"\\\\\\/\\b\\f\\n\\r\\t", "\"\\/\b\f\n\r\t"},
        {"plain \\n then more", "plain \n then more"},
        {"上海\\t酒店", "上海\t酒店"},
        {"", ""},
        {"\\u0000", std::string(1, '\0')},
    };
    for (const auto& [escaped, expected] : cases) {
        JsonParser parser;
        auto value = parser.objectWithString("[\"" + escaped + "\"]");
        ASSERT_TRUE(value) << escaped;
        EXPECT_EQ(value->at(0).asString(), expected) << escaped;
    }
    auto smile = lirvo::json::JSONValue("[\"\\uD83D\\uDE00\"]");
    // The emoji takes four bytes in UTF-8 but counts as two UTF-16 units, one for each half of the
    // pair.
    EXPECT_EQ(core::text::utf16Length(smile.at(0).asString()), 2u);
}

// Strings are checked for UTF-8 while they are scanned, several bytes at a
// time where they can be: every placement of a sequence after runs of ASCII
// or Chinese text must give the answer of the plain byte-by-byte check.
TEST(JsonParser, Utf8CheckHoldsWhereverTheSequenceFalls) {
    // The well-formed probes sit at the edges of the allowed ranges, with the nearest refused
    // forms beside them: U+D7FF is accepted and the surrogate U+D800 is not, U+10FFFF is accepted
    // and the next code point is not. The last probe cuts a sequence short with an escape instead
    // of a plain byte.
    const std::string probes[] = {
        "\xc3\xa9",
        "\xe4\xb8\x8a",
        "\xe0\xa0\x80",
        "\xef\xbf\xbf",
        "\xed\x9f\xbf",
        "\xf0\x90\x80\x80",
        "\xf4\x8f\xbf\xbf", // well-formed edges
        "\xc3",
        "\xe4\xb8",
        "\xe4\x41\x8a",
        "\xe4\xb8\x41", // cut or broken
        "\xe0\x80\x80",
        "\xc0\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80", // overlong, surrogate, too high
        "\xf8\x88\x80\x80",
        "\x80",
        "\xff",
        "\xe4\xb8\\n",
    };
    // The unit is one byte or three, so up to nine repeats put the probe at byte offsets 0 to 9,
    // and then at 0 to 27 in steps of three.
    for (const char* unit : {"a", "上"}) {
        for (std::size_t lead = 0; lead <= 9; ++lead) {
            std::string before;
            for (std::size_t i = 0; i < lead; ++i)
                before += unit;
            for (const std::string& probe : probes) {
                // With nothing after it, a cut sequence runs into the closing quote. The other two
                // endings follow it with an ASCII byte or with the lead byte of a new character.
                for (const char* after : {"", "xyz上海tail", "上"}) {
                    std::string body = before + probe + after;
                    JsonParser parser;
                    auto value = parser.objectWithString("[\"" + body + "\"]");
                    // The expected answer is computed from the body, since a probe's neighbours
                    // are part of what is checked.
                    bool expected = core::text::isValidUtf8(body);
                    ASSERT_EQ(value.has_value(), expected) << lead << " " << unit << " " << probe << after;
                    if (expected) {
                        // None of the well-formed bodies contains an escape, so the decoded string
                        // is the body itself.
                        EXPECT_EQ(value->at(0).asString(), body);
                    } else {
                        // Only the first entry is compared; the array's own error comes after it.
                        EXPECT_EQ(trailOf(parser).front(),
                                  (std::pair<std::int64_t, std::string>{3, "Invalid UTF-8 in string"}));
                    }
                }
            }
        }
    }
}

// With no limit set, 512 levels pass and 513 do not.
TEST(JsonParser, NestingLimitCountsTheOutermostContainer) {
    JsonParser parser;
    EXPECT_TRUE(parser.objectWithString(nested(512)));

    EXPECT_FALSE(parser.objectWithString(nested(513)));
    const auto& trail = *parser.errorTrace();
    // One error comes from the bracket that goes too deep and one from each of the 512 arrays
    // around it, 513 in all.
    ASSERT_EQ(trail.size(), 513u);
    EXPECT_EQ(trail.front().code, 7);
    EXPECT_EQ(trail.front().message, "Nested too deep");
    EXPECT_EQ(trail.back().message, "Expected value while parsing array");

    // Objects count towards the same limit. The text is otherwise complete, with a value inside
    // and 513 closing braces, so depth is its only fault.
    std::string objects;
    for (int i = 0; i < 513; ++i)
        objects += "{\"k\":";
    objects += "1" + std::string(513, '}');
    EXPECT_FALSE(parser.objectWithString(objects));
    EXPECT_EQ(parser.errorTrace()->front().code, 7);

    // A new limit applies to later runs of the same parser and is inclusive: three levels pass,
    // four fail.
    parser.setMaxDepth(3);
    EXPECT_TRUE(parser.objectWithString(nested(3)));
    EXPECT_FALSE(parser.objectWithString(nested(4)));
}

TEST(JsonParser, NoDepthLimitStillStopsAtTheNestingCeiling) {
    JsonParser parser;
    // Zero switches the adjustable limit off, which is why 2000 levels now pass. kNestingCeiling
    // still holds, is itself allowed, and is reported with the same message as the ordinary limit.
    parser.setMaxDepth(0);
    EXPECT_TRUE(parser.objectWithString(nested(2000)));
    EXPECT_TRUE(parser.objectWithString(nested(JsonParser::kNestingCeiling)));
    EXPECT_FALSE(parser.objectWithString(nested(JsonParser::kNestingCeiling + 1)));
    EXPECT_EQ(parser.errorTrace()->front().message, "Nested too deep");
}

TEST(JsonParser, ValuesNeedNoCommaBetweenThem) {
    // The scanner takes a comma when there is one and does not demand it.
    auto value = lirvo::json::JSONValue("[1 2 \"a\"{\"k\":1 \"j\":2}]");
    // The four elements are 1, 2, "a" and the object. The space between 1 and 2 is still needed,
    // or they would read as 12.
    ASSERT_EQ(value.size(), 4u);
    EXPECT_EQ(value.at(1).asInteger(), 2);
    EXPECT_EQ(value.at(3)["j"].asInteger(), 2);
}

// A fragment must still be the whole text apart from blanks around it. Values without commas are
// accepted inside containers but not side by side at the top, so "4 2" is refused.
TEST(JsonParser, FragmentsParseAnyValueAndDecimalsOnlyKeepsEveryNumberAsText) {
    JsonParser parser;
    auto number = parser.fragmentWithString(" 42 ");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->asInteger(), 42);
    auto null = parser.fragmentWithString("null");
    // Success and a null value are separate things: the optional is filled, and the Value in it is
    // null. A refusal leaves the optional empty.
    ASSERT_TRUE(null);
    EXPECT_TRUE(null->isNull());
    EXPECT_FALSE(parser.fragmentWithString("4 2"));
    EXPECT_EQ(trailOf(parser), (Trail{{10, "Garbage after JSON"}}));

    JsonParser decimals("other.domain", JsonParser::Numbers::DecimalsOnly);
    // 7 and -1 would be integers in the default mode, so they show that the mode covers whole
    // numbers too.
    auto value = decimals.objectWithString("[7,-1,2.5]");
    ASSERT_TRUE(value);
    for (const auto& item : value->items())
        EXPECT_TRUE(item.isDecimal());
    EXPECT_EQ(value->at(1).asString(), "-1");
    // Keeping numbers as text does not relax the grammar: a leading zero is still refused, and the
    // error carries the domain given to the constructor.
    EXPECT_FALSE(decimals.objectWithString("[01]"));
    EXPECT_EQ(decimals.errorTrace()->front().domain, "other.domain");
}

// A null result stands for a refusal of whatever sort, with no trail to ask for the reason. A bare
// 3 is refused too, as in objectWithString. Callers that need the cause must use a JsonParser.
TEST(JsonValue, AnythingButAnObjectOrArrayIsNullSilently) {
    EXPECT_TRUE(lirvo::json::JSONValue("<html><body>502 Bad Gateway</body></html>").isNull());
    EXPECT_TRUE(lirvo::json::JSONValue("").isNull());
    EXPECT_TRUE(lirvo::json::JSONValue("3").isNull());
    EXPECT_TRUE(lirvo::json::JSONValue("{\"isok\":1,\"result\":[]}").isDictionary());
    // Each call parses afresh: the tree is the caller's own.
    Value a = lirvo::json::JSONValue("{\"a\":[]}");
    Value b = lirvo::json::JSONValue("{\"a\":[]}");
    // isSameObject compares identity, not content: the two empty arrays look alike but must not be
    // shared between the trees.
    EXPECT_FALSE(a["a"].isSameObject(b["a"]));
}
