/*
 * Pins down how the JSON parser and writer behave: which texts and values they take, the exact
 * output, and the codes and texts of each failure. The tests are templates over a set of names and
 * build their codecs from its Parser, Writer or Both, so they hold no state between them. A
 * failure is compared as a trace, innermost error first, through traceOf, and expectChained checks
 * how its errors are linked. The writer's output is also read back by python3, as a judge that
 * shares no code with it.
 */
#pragma once

// What the connect layer's JSON codec promises, written once and run through
// every set of names it is known by (the connect layer's and the usage
// analytics'): a test binary includes this header once and instantiates the
// suite with its names, for example
//
//   struct KiteNames { using Base = ...; using Parser = ...; using Writer = ...; using Both = ...; };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Kite, JsonCodecContract, KiteNames);

#include "core/Value.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace json_contract {

using core::Value;

inline constexpr const char* kDomain = "org.kelmarund.JSON.ErrorDomain";

using Trace = std::vector<std::pair<std::int64_t, std::string>>;

// The codes and texts of a trace, innermost first.
template <typename Codec> Trace traceOf(const Codec& codec) {
    // A codec without a trace gives an empty one here, which the table in ParsingEdgeCases uses to
    // mean success. Tests that must tell "no trace" from an empty one ask errorTrace() directly.
    Trace trace;
    if (codec.errorTrace()) {
        for (const auto& error : *codec.errorTrace())
            trace.emplace_back(error.code, error.message);
    }
    return trace;
}

// Every error of a trace is in the layer's domain, carries its text as its
// description and points at the error before it.
template <typename Codec> void expectChained(const Codec& codec) {
    // A failed ASSERT leaves only this helper, not the test that called it. It also guards the
    // dereference in the next line.
    ASSERT_TRUE(codec.errorTrace());
    const auto& errors = *codec.errorTrace();
    for (std::size_t i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(errors[i].message);
        EXPECT_EQ(errors[i].domain, kDomain);
        EXPECT_EQ(errors[i].userInfo["NSLocalizedDescription"].asString(), errors[i].message);
        // The cause is stored as a dictionary with domain, code and userInfo, not as an error
        // object. For "[1,x]", error 0 is "Unrecognised leading character" with no cause, and
        // error 1 is the array's, whose cause repeats the code and text of error 0.
        const Value& underlying = errors[i].userInfo["NSUnderlyingError"];
        if (i == 0) {
            EXPECT_TRUE(underlying.isNull());
        } else {
            EXPECT_EQ(underlying["domain"].asString(), kDomain);
            EXPECT_EQ(underlying["code"].asInteger(), errors[i - 1].code);
            EXPECT_EQ(underlying["userInfo"]["NSLocalizedDescription"].asString(), errors[i - 1].message);
        }
    }
}

// nested(2, "1") gives "[[1]]", and without an inner text the innermost array is empty. The number
// of levels must not be negative, as the cast would turn it into a huge length.
inline std::string nested(int levels, const std::string& inner = "") {
    return std::string(static_cast<std::size_t>(levels), '[') + inner +
           std::string(static_cast<std::size_t>(levels), ']');
}

// python3's reading of each text: ascii() of json.loads with decimals kept
// as decimal.Decimal, so a number's exact text shows.
inline std::vector<std::string> pythonReadings(const std::vector<std::string>& texts) {
    // Each text goes into a file of its own, so no text needs quoting for the shell, and one
    // python3 process reads them all in order. ascii() escapes line breaks and everything outside
    // ASCII, so each reading takes exactly one line. A text that python rejects ends the script
    // early, which gives a non-zero status and fewer lines than texts.
    support::TempDir dir;
    for (std::size_t i = 0; i < texts.size(); ++i)
        std::ofstream(dir.file(std::to_string(i) + ".json"), std::ios::binary) << texts[i];
    std::ofstream(dir.file("read.py"))
        << "import decimal, json, sys\n"
           "for path in sys.argv[1:]:\n"
           "    with open(path, encoding='utf-8') as f:\n"
           "        print(ascii(json.loads(f.read(), parse_float=decimal.Decimal)))\n";
    std::string command = "python3 " + dir.file("read.py");
    for (std::size_t i = 0; i < texts.size(); ++i)
        command += " " + dir.file(std::to_string(i) + ".json");
    int status = -1;
    std::string out = support::runCommand(command, &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Collects only lines closed by a newline: "a\nb\n" gives "a" and "b", and no empty entry
    // follows the last newline.
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

// Empty on purpose: each test creates its own parser or writer, so options and traces set in one
// cannot reach another.
template <typename Names> class JsonCodecContract : public ::testing::Test {};

// Declares the suite without types. The tests exist for a set of names only once a test binary
// instantiates the suite with it.
TYPED_TEST_SUITE_P(JsonCodecContract);

TYPED_TEST_P(JsonCodecContract, ParsingEdgeCases) {
    struct Case {
        const char* name;
        std::optional<std::string> text; // nullopt: no string at all
        bool fragment;                   // fragmentWithString, else objectWithString
        Trace trace;                     // empty: parses
        const char* written;             // the compact text of what parsed
    };
    // The array adds this error on top of the one from the member that failed, so many cases below
    // end with it.
    const std::string expectedValue = "Expected value while parsing array";
    // Traces run from the inside out: in "[01]" the number fails with 2, then the array adds 3. A
    // trailing comma or an early end is the container's own error and stands alone. The surrogates
    // d83d and de00 join to 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, written as four UTF-8 bytes.
    // A repeated key keeps its first place but takes the last value. The parser is also more
    // lenient than the JSON standard: it accepts a missing comma between values, and \v and \f as
    // blanks at the end.
    const std::vector<Case> cases = {
        {"trailing comma in an array", "[1,2,]", false, {{9, "Trailing comma disallowed in array"}}, ""},
        {"trailing comma in an object",
         R"({"a":1,})",
         false,
         {{9, "Trailing comma disallowed in object"}},
         ""},
        {"leading zero", "[01]", false, {{2, "Leading 0 disallowed in number"}, {3, expectedValue}}, ""},
        {"lone minus", "[-]", false, {{2, "No digits after initial minus"}, {3, expectedValue}}, ""},
        {"nothing after the point",
         "[1.]",
         false,
         {{2, "No digits after decimal point"}, {3, expectedValue}},
         ""},
        {"nothing after the exponent",
         "[1e]",
         false,
         {{2, "No digits after exponent"}, {3, expectedValue}},
         ""},
        {"leading plus", "[+1]", false, {{2, "Leading + disallowed in number"}, {3, expectedValue}}, ""},
        {"a letter after the value", "[1] x", false, {{10, "Garbage after JSON"}}, ""},
        {"blanks after the value", "[1] \t\r\n\v\f ", false, {}, "[1]"},
        {"unterminated string", "\"abc", true, {{5, "Unescaped control character '0x0'"}}, ""},
        {"raw control character", "\"a\tb\"", true, {{5, "Unescaped control character '0x9'"}}, ""},
        {"bare number as an object", "3", false, {{4, "Valid fragment, but not JSON"}}, ""},
        {"bare number as a fragment", "3", true, {}, "3"},
        {"lone low surrogate",
         R"("\udc00")",
         true,
         {{6, "Invalid high character in surrogate pair"}, {6, "Broken unicode character"}},
         ""},
        {"high surrogate without its low one",
         R"("\ud83dx")",
         true,
         {{6, "Missing low character in surrogate pair"}, {6, "Broken unicode character"}},
         ""},
        {"high surrogate with a second high one",
         R"("\ud83d\ud83d")",
         true,
         {{6, "Invalid low surrogate char"}, {6, "Broken unicode character"}},
         ""},
        {"short hex quad",
         R"("\u12")",
         true,
         {{6, "Missing hex digit in quad"}, {6, "Missing hex quad"}, {6, "Broken unicode character"}},
         ""},
        {"surrogate pair", R"("\ud83d\uDE00")", true, {}, "\"\xF0\x9F\x98\x80\""},
        {"escapes", R"("\"\\\/\b\f\n\r\t\u4e2D")", true, {}, R"("\"\\/\b\f\n\r\t中")"},
        {"illegal escape", R"("\x")", true, {{8, "Illegal escape sequence '0x78'"}}, ""},
        {"end right after an escape", "\"a\\n", true, {{11, "Unexpected EOF while parsing string"}}, ""},
        {"nil", std::nullopt, true, {{12, "Input was 'nil'"}}, ""},
        {"empty text", "", true, {{11, "Unexpected end of string"}}, ""},
        {"open array", "[1,", false, {{11, "End of input while parsing array"}}, ""},
        {"open object", R"({"a":1)", false, {{11, "End of input while parsing object"}}, ""},
        {"misspelt literals", "[tru]", false, {{3, "Expected 'true'"}, {3, expectedValue}}, ""},
        {"misspelt null", "nul", true, {{3, "Expected 'null'"}}, ""},
        {"key that is no string", "{1:2}", false, {{3, "Object key string expected"}}, ""},
        {"missing colon", R"({"a" 1})", false, {{3, "Expected ':' separating key and value"}}, ""},
        {"missing member value",
         R"({"a":})",
         false,
         {{3, "Unrecognised leading character"}, {3, "Object value expected for key: a"}},
         ""},
        {"text that is not UTF-8",
         "[\"\xC3\x28\"]",
         false,
         {{3, "Invalid UTF-8 in string"}, {3, expectedValue}},
         ""},
        {"values without a comma", "[1 2]", false, {}, "[1,2]"},
        {"later duplicate key wins", R"({"a":1,"b":2,"a":3})", false, {}, R"({"a":3,"b":2})"},
        {"literals and null members",
         R"({"t":true,"f":false,"n":null,"e":[],"o":{}})",
         false,
         {},
         R"({"t":true,"f":false,"n":null,"e":[],"o":{}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parser for each case, so that a trace can only come from the text at hand.
        typename TypeParam::Parser parser;
        auto value = c.fragment ? parser.fragmentWithString(c.text) : parser.objectWithString(c.text);
        // Compared before the branch, so a case that should parse but does not still reports the
        // errors it met.
        EXPECT_EQ(traceOf(parser), c.trace);
        if (c.trace.empty()) {
            // A failure here ends the whole test, not just this case, because the value is
            // dereferenced below.
            ASSERT_TRUE(value);
            EXPECT_FALSE(parser.errorTrace());
            // A new writer is compact and does not sort, so the text shows the members in the
            // order in which the parser stored them.
            typename TypeParam::Writer writer;
            EXPECT_EQ(writer.stringWithFragment(*value).value_or("<failed>"), c.written);
        } else {
            EXPECT_FALSE(value);
            expectChained(parser);
        }
    }
}

TYPED_TEST_P(JsonCodecContract, EveryNumberIsADecimalKeptAsItsText) {
    typename TypeParam::Parser parser;
    // Each of these would lose something as a double: 1.50 its last zero, 2E+3 its notation, and
    // the 23-digit integer its lower digits, which do not fit 64 bits either.
    auto value = parser.objectWithString("[3, -0, 1.50, 2E+3, 12345678901234567890123, -7e-2]");
    ASSERT_TRUE(value);
    std::vector<std::string> texts;
    for (const Value& number : value->items()) {
        EXPECT_TRUE(number.isDecimal());
        texts.push_back(number.asString());
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"3", "-0", "1.50", "2E+3", "12345678901234567890123", "-7e-2"}));
    auto three = parser.fragmentWithString("3");
    ASSERT_TRUE(three);
    EXPECT_TRUE(three->isDecimal());
    EXPECT_EQ(three->asString(), "3");
    // Equality looks at the number, not at how it is held: the parsed decimal equals a value made
    // from the integer 3.
    EXPECT_EQ(*three, Value(3));
}

TYPED_TEST_P(JsonCodecContract, NestingLimit) {
    typename TypeParam::Parser parser;
    EXPECT_EQ(parser.maxDepth(), 512u);
    // Depth counts containers, not scalars: the 1 inside 512 arrays adds no level, and one more
    // array goes over the limit.
    EXPECT_TRUE(parser.objectWithString(nested(512, "1")));
    EXPECT_FALSE(parser.objectWithString(nested(513, "1")));
    ASSERT_TRUE(parser.errorTrace());
    ASSERT_EQ(parser.errorTrace()->size(), 513u); // the limit, then one "expected value" per array around it
    EXPECT_EQ(parser.errorTrace()->front().code, 7);
    EXPECT_EQ(parser.errorTrace()->front().message, "Nested too deep");
    EXPECT_EQ(parser.errorTrace()->back().message, "Expected value while parsing array");

    parser.setMaxDepth(2);
    // Objects count like arrays: {} stands at level 2 here, which is still allowed, while the next
    // text opens a third level.
    EXPECT_TRUE(parser.objectWithString("[[1],{}]"));
    EXPECT_FALSE(parser.objectWithString("[[[1]]]"));
    EXPECT_EQ(parser.errorTrace()->front().code, 7);

    // 0 lifts the configured limit, but not the stack's.
    parser.setMaxDepth(0);
    // The fixed limit is 2048 levels. Going beyond it is reported with the same code 7 as the
    // configured limit, so callers need not tell the two apart.
    EXPECT_TRUE(parser.objectWithString(nested(2048)));
    EXPECT_FALSE(parser.objectWithString(nested(2049)));
    EXPECT_EQ(parser.errorTrace()->front().code, 7);

    typename TypeParam::Writer writer;
    EXPECT_EQ(writer.maxDepth(), 512u);
    // The empty array is level 1 and the loop wraps it 511 times. Wrapping it once more below
    // makes 513, so the writer counts levels as the parser does.
    Value deep = Value::array(); // 512 levels
    for (int i = 1; i < 512; ++i)
        deep = Value::array({deep});
    EXPECT_TRUE(writer.stringWithObject(deep));
    EXPECT_FALSE(writer.stringWithObject(Value::array({deep})));
    EXPECT_EQ(traceOf(writer).front(), (std::pair<std::int64_t, std::string>{7, "Nested too deep"}));
}

TYPED_TEST_P(JsonCodecContract, FailedArrayMemberLeavesATrail) {
    typename TypeParam::Parser parser;
    EXPECT_FALSE(parser.objectWithString("[1,x]"));
    // The x is met first, so its error comes first, and the array that was waiting for a value
    // adds its own after it.
    EXPECT_EQ(traceOf(parser),
              (Trace{{3, "Unrecognised leading character"}, {3, "Expected value while parsing array"}}));
    expectChained(parser);

    // A new run starts a new trail; a success leaves none.
    EXPECT_FALSE(parser.objectWithString("[}"));
    // Two errors, not four: those of the previous text were dropped when this run began.
    EXPECT_EQ(traceOf(parser).size(), 2u);
    EXPECT_TRUE(parser.objectWithString("[]"));
    EXPECT_FALSE(parser.errorTrace());

    // The trail can be written to by hand and is observed.
    int willChange = 0;
    int didChange = 0;
    // From here on both observers count. The trace is empty at this point, because the last text
    // parsed without error.
    parser.onErrorTraceWillChange() = [&] { ++willChange; };
    parser.onErrorTraceDidChange() = [&] { ++didChange; };
    parser.addErrorWithCode(3, "by hand");
    EXPECT_EQ(traceOf(parser), (Trace{{3, "by hand"}}));
    parser.clearErrorTrace();
    EXPECT_FALSE(parser.errorTrace());
    // One call for the added error and one for the clearing. Each change announces itself both
    // before and after.
    EXPECT_EQ(willChange, 2);
    EXPECT_EQ(didChange, 2);
}

TYPED_TEST_P(JsonCodecContract, WriterSortsAndIndents) {
    typename TypeParam::Writer writer;
    EXPECT_FALSE(writer.humanReadable());
    EXPECT_FALSE(writer.sortKeys());
    // The members are deliberately out of order (d, c, e), and so are the outer ones (b, a, f), so
    // that sorted and unsorted output cannot look alike.
    Value inner = Value::dictionary({{"d", Value::array({1, "x"})}, {"c", true}, {"e", Value::array()}});
    Value outer =
        Value::dictionary({{"b", inner}, {"a", Value::decimal("2.50")}, {"f", Value::dictionary()}});

    // Compact and in the dictionaries' own order unless told otherwise.
    EXPECT_EQ(writer.stringWithObject(outer).value_or("<failed>"),
              R"({"b":{"d":[1,"x"],"c":true,"e":[]},"a":2.50,"f":{}})");

    writer.setSortKeys(true);
    writer.setHumanReadable(true);
    // Sorting reaches the nested dictionary too, while array members keep their order. Each level
    // indents by two spaces, the colon has a space on both sides, and empty containers stay on one
    // line. 2.50 keeps its zero, as decimals are written as their text.
    EXPECT_EQ(writer.stringWithObject(outer).value_or("<failed>"), "{\n"
                                                                   "  \"a\" : 2.50,\n"
                                                                   "  \"b\" : {\n"
                                                                   "    \"c\" : true,\n"
                                                                   "    \"d\" : [\n"
                                                                   "      1,\n"
                                                                   "      \"x\"\n"
                                                                   "    ],\n"
                                                                   "    \"e\" : []\n"
                                                                   "  },\n"
                                                                   "  \"f\" : {}\n"
                                                                   "}");
    // The strings' plain order: upper case before lower, by UTF-16 units.
    writer.setHumanReadable(false);
    // The last two keys are U+FF21 and U+1F600. In UTF-16 the second begins with the unit D83D,
    // which is below FF21, so it sorts first. Comparing the UTF-8 bytes would give the opposite,
    // since EF is below F0.
    Value keys =
        Value::dictionary({{"b", 1}, {"a", 2}, {"B", 3}, {"\xEF\xBC\xA1", 4}, {"\xF0\x9F\x98\x80", 5}});
    EXPECT_EQ(writer.stringWithObject(keys).value_or("<failed>"),
              "{\"B\":3,\"a\":2,\"b\":1,\"\xF0\x9F\x98\x80\":5,\"\xEF\xBC\xA1\":4}");
}

TYPED_TEST_P(JsonCodecContract, WriterEscapesOnlyWhatItMust) {
    typename TypeParam::Writer writer;
    EXPECT_EQ(writer.stringWithFragment(Value("tab\there\x01")).value_or("<failed>"), R"("tab\there\u0001")");
    EXPECT_EQ(writer.stringWithFragment(Value("\"\\\b\f\n\r\x1F")).value_or("<failed>"),
              R"("\"\\\b\f\n\r\u001f")");
    // The slash and characters outside ASCII go out as they are, although the parser also accepts
    // them in escaped form.
    EXPECT_EQ(writer.stringWithFragment(Value("a/b 酒店 \xF0\x9F\x98\x80")).value_or("<failed>"),
              "\"a/b 酒店 \xF0\x9F\x98\x80\"");
    EXPECT_EQ(writer.stringWithFragment(Value(true)).value_or("<failed>"), "true");
    EXPECT_EQ(writer.stringWithFragment(Value()).value_or("<failed>"), "null");
    EXPECT_EQ(writer.stringWithFragment(Value(-42)).value_or("<failed>"), "-42");
}

TYPED_TEST_P(JsonCodecContract, WriterFailures) {
    typename TypeParam::Writer writer;
    // Anything but a container at the top.
    EXPECT_FALSE(writer.stringWithObject(Value("text")));
    // The code is 4, as when the parser meets a bare scalar, but the text differs, so the two
    // cannot share one expected message.
    EXPECT_EQ(traceOf(writer), (Trace{{4, "Not valid type for JSON"}}));
    expectChained(writer);

    // A container that cannot be written keeps its own errors, with nothing on top.
    Value withData = Value::dictionary({{"k", Value(core::Bytes{1, 2})}});
    EXPECT_FALSE(writer.stringWithObject(withData));
    // An object adds an error that names the key of the failing member. An array adds nothing, as
    // the NaN below shows: its trace has one entry although the number sits inside an array.
    EXPECT_EQ(traceOf(writer), (Trace{{1, "JSON serialisation not supported for data"},
                                      {1, "Unsupported value for key k in object"}}));
    expectChained(writer);
    EXPECT_FALSE(writer.stringWithFragment(Value::array({Value::decimal("NaN")})));
    EXPECT_EQ(traceOf(writer), (Trace{{1, "NaN is not a valid number in JSON"}}));
    // The byte FF cannot occur in valid UTF-8, so the writer refuses the string instead of putting
    // out broken text.
    EXPECT_FALSE(writer.stringWithFragment(Value(std::string("\xFF"))));
    EXPECT_EQ(traceOf(writer), (Trace{{1, "Invalid UTF-8 in string"}}));

    // A new run starts clean.
    EXPECT_TRUE(writer.stringWithObject(Value::array()));
    EXPECT_FALSE(writer.errorTrace());
}

TYPED_TEST_P(JsonCodecContract, PythonReadsWhatTheWriterWrites) {
    struct Case {
        Value value;
        bool humanReadable;
        const char* python; // ascii() of python's reading
    };
    // The expected texts are python's spelling, not the writer's: Decimal shows -0.5e-3 as -0.0005
    // but leaves 1E+2 alone. 9223372036854775807 is the largest signed 64-bit integer and would
    // come back changed if it passed through a double. Indented output is included, to show that
    // the added blanks do not alter the meaning.
    const std::vector<Case> cases = {
        {Value::dictionary({{"name", "酒店 \"A\""},
                            {"price", Value::decimal("299.00")},
                            {"rooms", -3},
                            {"open", true},
                            {"tags", Value::array({Value(), false, ""})}}),
         false,
         R"({'name': '\u9152\u5e97 "A"', 'price': Decimal('299.00'), 'rooms': -3, 'open': True, 'tags': [None, False, '']})"},
        {Value::array(
             {Value::decimal("-0.5e-3"), Value::decimal("1E+2"), Value(9223372036854775807LL), "a/b\\c"}),
         true, R"([Decimal('-0.0005'), Decimal('1E+2'), 9223372036854775807, 'a/b\\c'])"},
        {Value::dictionary({{"ctl", "\t\x01\x1F\n"},
                            {"emoji", "\xF0\x9F\x98\x80"},
                            {"nested", Value::dictionary({{"x", Value::array()}})}}),
         true, R"({'ctl': '\t\x01\x1f\n', 'emoji': '\U0001f600', 'nested': {'x': []}})"},
    };
    // All texts are written first, so that python3 starts once for the whole table.
    std::vector<std::string> texts;
    for (const Case& c : cases) {
        typename TypeParam::Writer writer;
        writer.setHumanReadable(c.humanReadable);
        texts.push_back(writer.stringWithObject(c.value).value_or("<failed>"));
    }
    auto readings = pythonReadings(texts);
    // Must hold before the loop, which uses one index for both lists. If python stopped early
    // there would be fewer readings than cases.
    ASSERT_EQ(readings.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(readings[i], cases[i].python) << texts[i];
}

TYPED_TEST_P(JsonCodecContract, BothInOneObject) {
    typename TypeParam::Both json;
    EXPECT_EQ(json.maxDepth(), 512u);

    // The error out-parameter gets the last error; the object's own trace
    // becomes a copy of the parser's.
    core::Error error;
    // The error handed out is the outermost one, from the array. What really went wrong, the x, is
    // found inside its userInfo.
    EXPECT_FALSE(json.objectWithString("[1,x]", &error));
    EXPECT_EQ(error.domain, kDomain);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Expected value while parsing array");
    EXPECT_EQ(error.userInfo["NSUnderlyingError"]["userInfo"]["NSLocalizedDescription"].asString(),
              "Unrecognised leading character");
    EXPECT_EQ(traceOf(json),
              (Trace{{3, "Unrecognised leading character"}, {3, "Expected value while parsing array"}}));
    expectChained(json);

    // A success leaves the object's own trace as it was.
    auto array = json.objectWithString("[1]");
    ASSERT_TRUE(array);
    // Still the two errors of the failed call before. So with this object a present trace does not
    // mean that the last call failed: the returned value has to be checked. The parser on its own
    // clears its trace on success.
    EXPECT_EQ(traceOf(json).size(), 2u);

    // Scalars only where allowed.
    EXPECT_FALSE(json.objectWithString("3", false, &error));
    EXPECT_EQ(error.code, 4);
    auto three = json.objectWithString("3", true, &error);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->asString(), "3");
    // A null error pointer is allowed: the caller simply gets no details.
    EXPECT_TRUE(json.fragmentWithString("\"x\"", nullptr));
    EXPECT_FALSE(json.fragmentWithString(std::nullopt, &error));
    EXPECT_EQ(error.code, 12);
    EXPECT_FALSE(json.objectWithString(std::nullopt));
    // The new trace replaces the old one instead of being added to it, so one entry is left. No
    // error pointer was given here, which shows that the trace is taken over without one.
    EXPECT_EQ(traceOf(json), (Trace{{12, "Input was 'nil'"}}));

    // Writing: the same rules, the writer's trace taken over on failure.
    EXPECT_FALSE(json.stringWithObject(Value(3), &error));
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "Not valid type for JSON");
    EXPECT_EQ(json.stringWithObject(Value(3), true, &error).value_or("<failed>"), "3");
    EXPECT_EQ(json.stringWithFragment(Value("x"), nullptr).value_or("<failed>"), "\"x\"");
    // A failing write goes through the same two channels as a failing parse: the out-parameter and
    // the object's own trace.
    EXPECT_FALSE(json.stringWithFragment(Value(core::Bytes{1}), &error));
    EXPECT_EQ(traceOf(json), (Trace{{1, "JSON serialisation not supported for data"}}));
    EXPECT_FALSE(json.stringWithObject(Value::array({Value(core::Bytes{1})})));
    // The same single entry as for the bare value, since an array adds no error of its own when
    // writing.
    EXPECT_EQ(traceOf(json), (Trace{{1, "JSON serialisation not supported for data"}}));

    // Options are the writer's; the limit is set on both and read from the parser.
    json.setSortKeys(true);
    json.setHumanReadable(true);
    EXPECT_EQ(json.stringWithObject(Value::dictionary({{"b", 1}, {"a", 2}})).value_or("<failed>"),
              "{\n  \"a\" : 2,\n  \"b\" : 1\n}");
    json.setMaxDepth(1);
    EXPECT_EQ(json.maxDepth(), 1u);
    EXPECT_FALSE(json.objectWithString("[[1]]", &error));
    EXPECT_EQ(error.code, 3); // the limit, then the array around it
    EXPECT_EQ(json.errorTrace()->front().code, 7);
    // With a limit of 1 the inner array is refused here too. The writer's array adds nothing on
    // top, so the last error is the limit itself with code 7, where parsing gave 3.
    EXPECT_FALSE(json.stringWithObject(Value::array({Value::array()}), &error));
    EXPECT_EQ(error.code, 7);

    // Taking over a trace is one change for its observers.
    int changes = 0;
    json.onErrorTraceDidChange() = [&] { ++changes; };
    // This text leaves two errors, yet the observer is called once, because the finished trace is
    // put in place as a whole and not error by error.
    EXPECT_FALSE(json.objectWithString("[1,x]"));
    EXPECT_EQ(changes, 1);
}

// Each test of the suite has to be named here as well. gtest complains about a test that is
// defined but not listed, so a new one needs both.
REGISTER_TYPED_TEST_SUITE_P(JsonCodecContract, ParsingEdgeCases, EveryNumberIsADecimalKeptAsItsText,
                            NestingLimit, FailedArrayMemberLeavesATrail, WriterSortsAndIndents,
                            WriterEscapesOnlyWhatItMust, WriterFailures, PythonReadsWhatTheWriterWrites,
                            BothInOneObject);

} // namespace json_contract
