/*
 * Checks what the JSON decoder accepts and rejects: the tree it builds, the first error with its
 * position, the sharing of string objects between parses, the nesting limit and the exceptions
 * raised on misuse. Many tests go through decode(), which makes a fresh decoder and returns either
 * the show() text or the error's fields. Tests on sharing keep one decoder for several parses,
 * because the cache belongs to the decoder, and compare object identity as well as text. Two tests
 * use a reference of their own: python's json module for whole documents, and a small model of the
 * cache.
 */
#include "connect/HXJSONDecoder.h"
#include "HXJCTestSupport.h"
#include "connect/HXJSONCodecDeserializing.h"
#include "core/InternalInconsistencyException.h"
#include "core/InvalidArgumentException.h"

#include <gtest/gtest.h>

using hxjctest::show;
using lirvo::HXJCValue;
using lirvo::HXJSONDecoder;

namespace {

constexpr std::uint32_t kComments = HXJSONDecoder::HXJCParseOptionComments;
constexpr std::uint32_t kUnicodeNewlines = HXJSONDecoder::HXJCParseOptionUnicodeNewlines;
constexpr std::uint32_t kLoose = HXJSONDecoder::HXJCParseOptionLooseUnicode;
constexpr std::uint32_t kTextAfter = HXJSONDecoder::HXJCParseOptionPermitTextAfterValidJSON;

// The answer to a byte that starts no token, such as a form feed or a byte-order mark, and also to
// a literal or to white space that runs into the end of the input.
constexpr const char* kUnexpected =
    "Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', '\"STRING\"', 'NUMBER'.";

// What one parse gave. Success fills shown and leaves the positions at -1; failure leaves shown
// empty and fills the rest.
struct Outcome {
    std::string shown;   // the result as show() prints it, when the parse succeeds
    std::string message; // the first error, when it fails
    long long atIndex{-1};
    long long line{-1};
};

// Parses with a new decoder, so no cached atom carries over from an earlier call. Each failure is
// also checked here for its domain, its code and the message repeated in userInfo, which the
// callers then need not do.
Outcome decode(const std::string& text, std::uint32_t options = 0) {
    HXJSONDecoder decoder(options);
    core::Error error;
    HXJCValue result = decoder.objectWithUTF8String(text.data(), text.size(), &error);
    Outcome outcome;
    // Nil is the sign of failure. A JSON null has a kind of its own, so it cannot be mistaken for
    // this.
    if (!result.isNil()) {
        outcome.shown = show(result);
        // A parse that succeeds must leave the caller's error untouched.
        EXPECT_TRUE(error.message.empty()) << error.message;
        return outcome;
    }
    outcome.message = error.message;
    EXPECT_EQ(error.domain, "HXJCErrorDomain");
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.userInfo["NSLocalizedDescription"], core::Value(error.message));
    outcome.atIndex = error.userInfo["HXJCAtIndexKey"].asInteger();
    outcome.line = error.userInfo["HXJCLineNumberKey"].asInteger();
    return outcome;
}

} // namespace

// Runs one table of inputs through decode(). A row names either the tree it expects or the first
// error, with the byte index and line where these matter.
TEST(HXJSONDecoderTest, TheEdgeCasesOfTheReader) {
    struct Case {
        const char* name;
        std::string input;
        std::uint32_t options;
        std::string shown;   // empty: the parse fails
        std::string message; // the first error
        long long atIndex;   // -1: not checked
        long long line;
    };
    // The doubled backslashes put the escapes themselves into the JSON. The decoder joins them:
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80 in UTF-8.
    const std::string surrogatePair = "[\"\\ud83d\\ude00\"]";
    const Case cases[] = {
        {"empty input", "", 0, "", "Reached the end of the buffer.", 0, 1},
        {"only spaces", "   ", 0, "", kUnexpected, 3, 1},
        {"cut after a comma", "[1,", 0, "", "Reached the end of the buffer.", 3, 1},
        {"cut inside a nested array", "[[1,", 0, "", "Internal error: Object == NULL", -1, 1},
        {"cut inside an array in an object", "{\"a\":[1,", 0, "", "Internal error: Object == NULL.", -1, 1},
        {"a literal alone", "true ", 0, "", "Expected either '[' or '{'.", -1, 1},
        {"a literal ending the input", "true", 0, "", kUnexpected, -1, 1},
        {"a number alone", "1 ", 0, "", "Expected either '[' or '{'.", -1, 1},
        {"a literal cut off", "[true", 0, "", kUnexpected, -1, 1},
        {"a literal", "[true]", 0, "[true]", "", -1, -1},
        {"a trailing comma", "[1,]", 0, "", "Unexpected ']'.", -1, 1},
        {"two values", "[1 2]", 0, "", "Unexpected value.", -1, 1},
        {"a leading comma", "[,1]", 0, "", "Unexpected ','.", -1, 1},
        {"an object's trailing comma", "{\"a\":1,}", 0, "", "Unexpected '}'.", -1, 1},
        {"a key without a colon", "{\"a\" 1}", 0, "", "Expected ':'.", -1, 1},
        {"a colon after a value", "[1:2]", 0, "", "Expected a comma or a ']', not ':'", -1, 1},
        {"a number as a key", "{1:2}", 0, "", "Expected a \"STRING\" or a '}', not '1'", -1, 1},
        {"a key after a key", "{\"a\":1 \"b\":2}", 0, "", "Unexpected string.", -1, 1},
        {"no value after a key", "{\"a\":}", 0, "", "Expected a value or a '}', not '}'", -1, 1},
        {"an array in place of a value", "[1,:]", 0, "", "Expected a value, not ':'", -1, 1},
        {"a leading zero", "[01]", 0, "", "Unexpected value.", -1, 1},
        {"minus zero", "[-0]", 0, "[d-0]", "", -1, -1},
        {"a lone minus", "[-]", 0, "", "Invalid number.", -1, 1},
        {"a point without digits", "[1.]", 0, "", "Invalid number.", -1, 1},
        {"an exponent without digits", "[1e+]", 0, "", "Invalid number.", -1, 1},
        {"a number at the end", "[1", 0, "", "Invalid number.", -1, 1},
        {"numbers of every kind", "[0,-1,1.5,2e3,9223372036854775807,-9223372036854775808]", 0,
         "[0,-1,d1.5,d2000,9223372036854775807,-9223372036854775808]", "", -1, -1},
        {"the largest unsigned", "[18446744073709551615]", 0, "[u18446744073709551615]", "", -1, -1},
        {"past the largest unsigned", "[18446744073709551616]", 0, "",
         "The value '18446744073709551616' exceeded the maximum value that could be represented: "
         "18446744073709551615.",
         -1, 1},
        {"just past the signed range", "[9223372036854775808]", 0, "[u9223372036854775808]", "", -1, -1},
        {"below the signed range", "[-9223372036854775809]", 0, "",
         "The value '-9223372036854775809' exceeded the minimum value that could be represented: "
         "-9223372036854775808.",
         -1, 1},
        {"a double overflow", "[1e400]", 0, "",
         "The value '1e400' could not be represented as a 'double' due to overflow.", -1, 1},
        {"a subnormal double", "[5e-324]", 0, "[d4.9406564584124654e-324]", "", -1, -1},
        {"a double underflow", "[1e-400]", 0, "",
         "The value '1e-400' could not be represented as a 'double' due to underflow.", -1, 1},
        {"a surrogate pair", surrogatePair, 0, "[\"\xF0\x9F\x98\x80\"]", "", -1, -1},
        {"a lone high surrogate", "[\"\\ud83d\"]", 0, "",
         "Required a second \\u Unicode escape sequence following a surrogate \\u Unicode escape sequence.",
         -1, 1},
        {"a lone high surrogate, loose", "[\"\\ud83dx\"]", kLoose, "[\"\xEF\xBF\xBDx\"]", "", -1, -1},
        {"a high surrogate and no low one", "[\"\\ud83d\\u0041\"]", 0, "",
         "Illegal \\u Unicode escape sequence.", -1, 1},
        {"a broken pair, loose", "[\"\\ud83d\\u0041z\"]", kLoose, "[\"\xEF\xBF\xBDz\"]", "", -1, -1},
        {"an escaped U+0000", "[\"\\u0000\"]", 0, "", "Illegal \\u Unicode escape sequence.", -1, 1},
        {"a non-character, loose", "[\"\\ufdd0\"]", kLoose, "[\"\xEF\xBF\xBD\"]", "", -1, -1},
        {"a bad hex digit", "[\"\\u12g4\"]", 0, "",
         "Unexpected character found in \\u Unicode escape sequence.  Found 'g', expected [0-9a-fA-F].", -1,
         1},
        {"an unknown escape", "[\"\\x\"]", 0, "", "Invalid escape sequence found in \"\" string.", -1, 1},
        {"a raw tab", "[\"a\tb\"]", 0, "", "Invalid character < 0x20 found in string: 0x09.", -1, 1},
        {"an overlong NUL", "[\"\xC0\x80\"]", 0, "", "Illegal UTF8 sequence found in \"\" string.", -1, 1},
        {"an overlong NUL, loose", "[\"a\xC0\x80z\"]", kLoose, "[\"a\xEF\xBF\xBDz\"]", "", -1, -1},
        {"stray continuation bytes, loose", "[\"a\x80\x80z\"]", kLoose, "[\"a\xEF\xBF\xBD\xEF\xBF\xBDz\"]",
         "", -1, -1},
        {"UTF-8 cut by the end", "[\"\xE4\xB8", 0, "",
         "End of buffer reached while parsing UTF8 in \"\" string.", -1, 1},
        {"a string cut by the end", "[\"abc", 0, "", "Invalid string.", -1, 1},
        {"escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", 0, "[\"\"\\/\b\f\n\r\t\"]", "", -1, -1},
        {"CJK text as it is", "[\"上海\"]", 0, "[\"上海\"]", "", -1, -1},
        {"an equal key replaces", "{\"a\":1,\"a\":2}", 0, "{\"a\":2}", "", -1, -1},
        {"text after the value", "[1] x", 0, "",
         "A valid JSON object was parsed but there were additional non-white-space characters remaining.", 4,
         1},
        {"text after the value, permitted", "[1] x", kTextAfter, "[1]", "", -1, -1},
        {"a comment after the value", "[1] /* note */", kComments, "[1]", "", -1, -1},
        {"a comment without the option", "[1] /* note */", 0, "",
         "A valid JSON object was parsed but there were additional non-white-space characters remaining.", -1,
         1},
        {"comments inside", "[1, // one\n 2 /* two\n */]", kComments, "[1,2]", "", -1, -1},
        {"an error on the third line", "[1,\n2,\r\n:]", 0, "", "Expected a value, not ':'", -1, 3},
        {"unicode newlines count", "[1,\xE2\x80\xA8\xC2\x85:]", kUnicodeNewlines, "",
         "Expected a value, not ':'", -1, 3},
        {"unicode newlines without the option", "[1,\xE2\x80\xA8]", 0, "", kUnexpected, -1, 1},
        {"a byte-order mark", "\xEF\xBB\xBF[1]", 0, "", kUnexpected, 0, 1},
        {"form feed is no white space", "[1,\f2]", 0, "", kUnexpected, -1, 1},
        {"empty collections", "[[],{},\"\"]", 0, "[[],{},\"\"]", "", -1, -1},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure reported in this pass of the loop.
        SCOPED_TRACE(c.name);
        Outcome outcome = decode(c.input, c.options);
        // No row expects empty text from a parse that succeeds, since even an empty array shows as
        // "[]"; empty can therefore stand for failure.
        if (!c.shown.empty()) {
            EXPECT_EQ(outcome.shown, c.shown) << outcome.message;
            continue;
        }
        // Catches input that was wrongly accepted, and prints the tree it produced.
        EXPECT_EQ(outcome.shown, "");
        EXPECT_EQ(outcome.message, c.message);
        if (c.atIndex >= 0) {
            EXPECT_EQ(outcome.atIndex, c.atIndex);
        }
        if (c.line >= 0) {
            EXPECT_EQ(outcome.line, c.line);
        }
    }
}

// Compares objects with isSameObject(), not just their text, to see when the decoder hands out an
// atom it already has.
TEST(HXJSONDecoderTest, TheCacheSharesStringsAcrossParsesUntilCleared) {
    HXJSONDecoder decoder;
    const std::string text = "{\"city\":\"上海\",\"list\":[\"city\",\"\"]}";
    HXJCValue first = decoder.objectWithUTF8String(text.data(), text.size());
    HXJCValue second = decoder.objectWithUTF8String(text.data(), text.size());
    ASSERT_FALSE(first.isNil());
    // Despite its name this is the first element of the list. Its text equals the member name
    // "city", which the checks below rely on.
    HXJCValue key = first.dictionary()->objectForKey("list").array()->objectAtIndex(0);
    EXPECT_EQ(key.asString(), "city");
    EXPECT_TRUE(key.isSameObject(second.dictionary()->objectForKey("list").array()->objectAtIndex(0)))
        << "the same key object in both parses";
    std::vector<HXJCValue> keys;
    // Passing nullptr for the objects asks for the keys alone.
    first.dictionary()->getObjects(nullptr, &keys);
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const HXJCValue& k) {
        return k.isSameObject(key);
    })) << "a key and a value of equal text are one object";
    // The empty string is one shared constant, never cached.
    EXPECT_TRUE(first.dictionary()->objectForKey("list").array()->objectAtIndex(1).isSameObject(
        second.dictionary()->objectForKey("list").array()->objectAtIndex(1)));

    // The values from the earlier parses stay alive past this call, so the next parse cannot reuse
    // their addresses and a new object is sure to compare as different.
    decoder.clearCache();
    HXJCValue third = decoder.objectWithUTF8String(text.data(), text.size());
    EXPECT_FALSE(key.isSameObject(third.dictionary()->objectForKey("list").array()->objectAtIndex(0)));
    // Equality goes by content, so the two separate objects are still equal.
    EXPECT_EQ(key, third.dictionary()->objectForKey("list").array()->objectAtIndex(0));

    // Another decoder has its own cache.
    HXJSONDecoder other;
    HXJCValue fourth = other.objectWithUTF8String(text.data(), text.size());
    EXPECT_FALSE(
        third.dictionary()->objectForKey("city").isSameObject(fourth.dictionary()->objectForKey("city")));

    // Numbers of one kind and value come from the cache too; kinds stay apart.
    const std::string numbers = "[1,1,1.0,18446744073709551615]";
    // 1 and 1.0 are equal as numbers, yet the second must come back as d1 and not as the cached
    // integer.
    HXJCValue parsed = decoder.objectWithUTF8String(numbers.data(), numbers.size());
    EXPECT_EQ(show(parsed), "[1,1,d1,u18446744073709551615]");
}

// Tries the last depth allowed, the first one refused and one far beyond, where the parse must
// still end with an ordinary error.
TEST(HXJSONDecoderTest, DeepNestingStopsWithAnError) {
    for (std::size_t depth : {std::size_t{1024}, std::size_t{1025}, std::size_t{100000}}) {
        SCOPED_TRACE(depth);
        // The brackets balance, so depth is the one thing that can be wrong with this text.
        std::string text = std::string(depth, '[') + std::string(depth, ']');
        Outcome outcome = decode(text);
        if (depth <= HXJSONDecoder::kMaxNestingDepth) {
            EXPECT_EQ(outcome.message, "");
        } else {
            EXPECT_EQ(outcome.message, "Maximum nesting depth (1024) exceeded.");
        }
    }
    // Objects count towards the same limit as arrays: 1100 of them, each the value of its parent's
    // "a", must fail in the same way.
    std::string nestedObjects;
    for (int i = 0; i < 1100; ++i)
        nestedObjects += "{\"a\":";
    nestedObjects += "1" + std::string(1100, '}');
    EXPECT_EQ(decode(nestedObjects).message, "Maximum nesting depth (1024) exceeded.");
}

// Covers the mutable and immutable results first, then the calls that raise an exception instead
// of filling in an error. The order matters at the end, where the decoder gives up its state.
TEST(HXJSONDecoderTest, MutableResultsAndMisuse) {
    HXJSONDecoder decoder;
    const std::string text = "{\"a\":[1]}";
    HXJCValue immutable = decoder.objectWithUTF8String(text.data(), text.size());
    HXJCValue mutableResult = decoder.mutableObjectWithUTF8String(text.data(), text.size());
    EXPECT_FALSE(immutable.dictionary()->isMutable());
    EXPECT_FALSE(immutable.dictionary()->objectForKey("a").array()->isMutable());
    EXPECT_TRUE(mutableResult.dictionary()->isMutable());
    EXPECT_TRUE(mutableResult.dictionary()->objectForKey("a").array()->isMutable()) << "nested ones too";

    core::Bytes data(text.begin(), text.end());
    // The forms that take data must read the same bytes to the same tree as the string form,
    // whether the data is passed by reference or by pointer.
    EXPECT_EQ(show(decoder.objectWithData(data)), "{\"a\":[1]}");
    EXPECT_EQ(show(decoder.parseJSONData(&data)), "{\"a\":[1]}");
    EXPECT_TRUE(decoder.mutableObjectWithData(data).dictionary()->isMutable());

    // Runs the call and compares the name and reason of the core::Exception it raises. Returning
    // normally is a failure too, and any other exception type passes through to the test
    // framework, which reports it.
    auto raises = [](auto call, const char* name, const char* reason) {
        try {
            call();
            ADD_FAILURE() << "no exception for " << reason;
        } catch (const core::Exception& raised) {
            EXPECT_EQ(raised.name(), name);
            EXPECT_EQ(raised.reason(), reason);
        }
    };
    // 16 sets a bit above the four lowest and is refused, while 15 sets all four of those and is
    // accepted.
    raises([] { HXJSONDecoder bad(16); }, "NSInvalidArgumentException", "Invalid parse options.");
    EXPECT_NO_THROW(HXJSONDecoder(15));
    // The null check comes before the length check: an empty buffer would otherwise end as a parse
    // error and not as an exception.
    raises([&] { decoder.objectWithUTF8String(nullptr, 0); }, "NSInvalidArgumentException",
           "The string argument is NULL.");
    // The cast picks the overload that takes a pointer.
    raises([&] { decoder.objectWithData(static_cast<const core::Bytes*>(nullptr)); },
           "NSInvalidArgumentException", "The jsonData argument is NULL.");
    // Has to stay last on this decoder, because parsing with it raises from here on.
    decoder.releaseState();
    raises([&] { decoder.objectWithData(data); }, "NSInternalInconsistencyException", "parseState is NULL.");
}

// Exercises the free functions, which need no decoder from the caller, on both strings and data.
TEST(HXJSONDecoderTest, TheOneShotFormsOnStringsAndData) {
    using namespace lirvo::HXJSONCodecDeserializing;
    EXPECT_EQ(show(objectFromJSONString("[1,\"x\"]")), "[1,\"x\"]");
    EXPECT_FALSE(objectFromJSONString("[1]").array()->isMutable());
    EXPECT_TRUE(mutableObjectFromJSONString("[1]").array()->isMutable());
    core::Error error;
    // The same text is refused without the comments option and accepted with it on the next line.
    EXPECT_TRUE(objectFromJSONStringWithParseOptions("[1] // c", 0, &error).isNil());
    EXPECT_EQ(show(objectFromJSONStringWithParseOptions("[1] // c", kComments, &error)), "[1]");
    // The byte 0xFF occurs in no valid UTF-8. The string form reports this with a message of its
    // own, unlike the decoder's "Illegal UTF8 sequence" for raw bytes.
    EXPECT_TRUE(objectFromJSONStringWithParseOptions(std::string("[\"\xFF\"]"), 0, &error).isNil());
    EXPECT_EQ(error.message, "An error occurred converting the contents of a NSString to UTF8.");
    EXPECT_EQ(error.domain, "HXJCErrorDomain");

    const std::string text = "{\"k\":true}";
    core::Bytes data(text.begin(), text.end());
    EXPECT_EQ(show(objectFromJSONData(data)), "{\"k\":true}");
    EXPECT_TRUE(mutableObjectFromJSONData(data).dictionary()->isMutable());
    // Empty data is a parse error; it is the null pointer that raises.
    EXPECT_TRUE(mutableObjectFromJSONDataWithParseOptions(core::Bytes(), 0, &error).isNil());
    EXPECT_EQ(error.message, "Reached the end of the buffer.");
}

// Decodes a set of documents here and in python, brings both results to canonical text and
// compares them by position.
TEST(HXJSONDecoderTest, ValidDocumentsDecodeAsPythonReadsThem) {
    // Documents both readers accept: no top-level scalar, no -0, no
    // non-characters or escaped U+0000, no integer past 64 bits, no NaN.
    const std::vector<std::string> corpus = {
        "[]",
        "{}",
        "[0, 1, -1, 9223372036854775807, -9223372036854775808, 9223372036854775808, 18446744073709551615]",
        "[0.5, -2.25, 1e10, 1E-5, 6.02214076e+23, 123.456e-7, 0.0, 1.7976931348623157e308, 5e-324]",
        "{\"name\": \"上海浦东 \\u4e0a\\u6d77\", \"emoji\": \"\\ud83d\\ude00 😀\", \"esc\": "
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}",
        "{\"a\": {\"b\": {\"c\": [true, false, null, {\"d\": []}]}}, \"e\": [[[[]]]]}",
        "  \r\n\t{ \"spaced\" :\r\n [ 1 ,\t2 ] }  \n",
        "{\"dup\": 1, \"other\": 2, \"dup\": 3}",
        "[\"\\u0001\\u001f\\u007f\\u0080\\u07ff\\u0800\\uffef\\ud800\\udc00\\udbff\\udffd\"]",
        "{\"\": \"\", \"k\": \"\"}",
        "[\"mixed ascii and 中文 and ελληνικά\", 42, {\"x\": -0.0001}]",
    };
    std::vector<std::string> ours;
    // One decoder reads the whole corpus, so atoms cached from one document are there while the
    // next is read.
    HXJSONDecoder decoder;
    for (const std::string& text : corpus) {
        core::Error error;
        HXJCValue value = decoder.objectWithUTF8String(text.data(), text.size(), &error);
        // Not an ASSERT: the loop goes on and still adds an entry, so ours[i] keeps its place
        // beside corpus[i].
        EXPECT_FALSE(value.isNil()) << text << ": " << error.message;
        // canonical() works on core::Value, so this comparison covers the conversion by toValue()
        // as well as the parse.
        ours.push_back(hxjctest::canonical(value.toValue()));
    }
    std::vector<std::string> theirs = hxjctest::pythonCanonical(corpus);
    // Must stop the test, since the loop below indexes theirs by corpus position. If python
    // failed, the front entry carries its output.
    ASSERT_EQ(theirs.size(), corpus.size()) << (theirs.empty() ? "" : theirs.front());
    for (std::size_t i = 0; i < corpus.size(); ++i)
        EXPECT_EQ(ours[i], theirs[i]) << corpus[i];
}

// Slides each special sequence through a string of plain letters, varying what comes before and
// after it, and expects the same reading at every offset.
TEST(HXJSONDecoderTest, StringsReadAlikeWhereverTheirSpecialBytesFall) {
    // Plain text is passed several bytes at a time: a quote, an escape, a
    // control byte, a UTF-8 sequence (good or bad) must be seen at any
    // position and length of a string, near the end of the input too.
    struct Special {
        const char* name;
        std::string bytes;   // put into the string
        std::string decoded; // what it reads as; empty: the parse fails
        std::string message; // the first error when it fails
    };
    // The rejected sequences are well formed in shape but not in value: ED A0 80 would be U+D800,
    // EF B7 90 U+FDD0, F4 90 80 80 U+110000, and E0 80 AF is '/' spread over three bytes. The lone
    // 0x80 and the control byte 0x1F fail on sight.
    const Special specials[] = {
        {"nothing", "", "", ""},
        {"an escape", "\\n", "\n", ""},
        {"an escaped quote", "\\\"", "\"", ""},
        {"a two-byte sequence", "\xC3\xA9", "\xC3\xA9", ""},
        {"a three-byte sequence", "\xE4\xB8\x8A", "\xE4\xB8\x8A", ""},
        {"a four-byte sequence", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", ""},
        {"DEL", "\x7F", "\x7F", ""},
        {"a control byte", "\x1F", "", "Invalid character < 0x20 found in string: 0x1f."},
        {"a stray continuation byte", "\x80", "", "Illegal UTF8 sequence found in \"\" string."},
        {"a surrogate in UTF-8", "\xED\xA0\x80", "", "Illegal UTF8 sequence found in \"\" string."},
        {"a non-character in UTF-8", "\xEF\xB7\x90", "", "Illegal UTF8 sequence found in \"\" string."},
        {"U+FFFE in UTF-8", "\xEF\xBF\xBE", "", "Illegal UTF8 sequence found in \"\" string."},
        {"U+1FFFF in UTF-8", "\xF0\x9F\xBF\xBF", "", "Illegal UTF8 sequence found in \"\" string."},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "", "Illegal UTF8 sequence found in \"\" string."},
        {"an overlong form", "\xE0\x80\xAF", "", "Illegal UTF8 sequence found in \"\" string."},
    };
    for (const Special& special : specials) {
        // Offsets 0 to 17 go past two groups of eight bytes. The string's text starts at byte 2 of
        // the input, so with 6 letters before it the special sequence starts at byte 8.
        for (std::size_t before = 0; before <= 17; ++before) {
            for (std::size_t after :
                 {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}}) {
                SCOPED_TRACE(std::string(special.name) + ", " + std::to_string(before) + " bytes before, " +
                             std::to_string(after) + " after");
                const std::string head(before, 'a');
                const std::string tail(after, 'z');
                // Judged by the message and not by decoded, because the row "nothing" succeeds and
                // decodes to no text at all.
                const bool good = special.message.empty();
                // The string last in the input (two bytes follow it) and then
                // followed by more text.
                for (const std::string& rest : {std::string("]"), std::string(",\"next value\",1]")}) {
                    Outcome outcome = decode("[\"" + head + special.bytes + tail + "\"" + rest);
                    if (good) {
                        EXPECT_EQ(outcome.message, "");
                        EXPECT_EQ(outcome.shown, "[\"" + head + special.decoded + tail + "\"" +
                                                     (rest == "]" ? "]" : ",\"next value\",1]"));
                    } else {
                        EXPECT_EQ(outcome.message, special.message);
                    }
                }
            }
        }
    }
    // The end of the input inside a string, after runs of every length.
    for (std::size_t length = 0; length <= 17; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(decode("[\"" + std::string(length, 'a')).message, "Invalid string.");
    }
}

// Follows strings of many lengths from the JSON text to the stored bytes, then looks them up again
// by their text.
TEST(HXJSONDecoderTest, StringsKeepTheirBytesAtEveryLength) {
    // Decoded (as a key and as a value, plain and with an escape) and made
    // directly, from empty to far past a heap block's first bytes; the text
    // is followed by a zero byte, as callers handing it on to C may expect.
    for (std::size_t length : {0, 1, 7, 8, 15, 16, 17, 23, 24, 255, 4096, 100000}) {
        SCOPED_TRACE(length);
        std::string text;
        // Cycling through the alphabet makes a lost or shifted byte visible, which a run of one
        // letter would hide inside the string.
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        // The second form ends in a backslash and an n, two bytes that decode to one: 23 letters
        // are written as 25 bytes and read as 24. That sends the same text through the escape
        // path.
        for (const std::string& written : {text, text + "\\n"}) {
            const std::string decoded = written == text ? text : text + "\n";
            const std::string json = "{\"" + written + "\":[\"" + written + "\"]}";
            // A new decoder for each text, so nothing comes from a cache filled by an earlier
            // length.
            HXJSONDecoder decoder;
            HXJCValue result = decoder.objectWithUTF8String(json.data(), json.size());
            ASSERT_FALSE(result.isNil());
            std::vector<HXJCValue> keys;
            result.dictionary()->getObjects(nullptr, &keys);
            // Must stop the test, because keys[0] is read next.
            ASSERT_EQ(keys.size(), 1u);
            const HXJCValue& value = result.dictionary()->objectForKey(keys[0]).array()->objectAtIndex(0);
            for (const HXJCValue& string : {keys[0], value}) {
                EXPECT_EQ(string.asString(), decoded);
                // Reads one byte past the end of the text. This holds only while the string
                // storage keeps a zero there, so a change to that storage must keep it too.
                EXPECT_EQ(string.asString().data()[decoded.size()], '\0');
            }
            EXPECT_NE(result.dictionary()->objectForKey(decoded).array(), nullptr) << "found by its text";
        }
    }
    // The explicit length keeps the zero inside the text; without it the string would end after
    // "a".
    const std::string withZero("a\0b", 3);
    HXJCValue made = HXJCValue::string(withZero);
    EXPECT_EQ(made.asString(), withZero);
    HXJCValue copied = made;
    // Copying a value shares its string object and does not make a second one.
    EXPECT_TRUE(copied.isSameObject(made));
    // A default-made value reads as empty text and raises nothing.
    EXPECT_EQ(HXJCValue().asString(), "");
}

// Pins down which kind a number becomes and how it rounds at the limits of each kind.
TEST(HXJSONDecoderTest, IntegersAndDoublesAtTheEdgesOfTheirKinds) {
    struct Case {
        const char* number;
        std::string shown; // empty: fails
        std::string message;
    };
    // The digit count alone does not settle the kind: 9999999999999999999 has 19 digits and needs
    // unsigned, and its negative fits nowhere. Written as an integer, 9007199254740993 (2^53 + 1)
    // stays exact, but with ".0" it rounds to 9007199254740992. A subnormal such as 1.5e-320 is
    // accepted with the precision it has, while -1e-330 would round to zero and is an error; a
    // written zero such as 0e5 is not.
    const Case cases[] = {
        {"999999999999999999", "999999999999999999", ""},
        {"9999999999999999999", "u9999999999999999999", ""},
        {"10000000000000000000", "u10000000000000000000", ""},
        {"99999999999999999999", "",
         "The value '99999999999999999999' exceeded the maximum value that could be represented: "
         "18446744073709551615."},
        {"-999999999999999999", "-999999999999999999", ""},
        {"-9223372036854775807", "-9223372036854775807", ""},
        {"-9999999999999999999", "",
         "The value '-9999999999999999999' exceeded the minimum value that could be represented: "
         "-9223372036854775808."},
        {"-0", "d-0", ""},
        {"0", "0", ""},
        {"0.0", "d0", ""},
        {"-0.0", "d-0", ""},
        {"0e5", "d0", ""},
        {"1.5e-320", "d1.4999833007740245e-320", ""},
        {"2.2250738585072014e-308", "d2.2250738585072014e-308", ""},
        {"1.7976931348623157e308", "d1.7976931348623157e+308", ""},
        {"1.8e308", "", "The value '1.8e308' could not be represented as a 'double' due to overflow."},
        {"-1e-330", "", "The value '-1e-330' could not be represented as a 'double' due to underflow."},
        {"0.1", "d0.10000000000000001", ""},
        {"31.230416", "d31.230416000000002", ""},
        {"9007199254740993", "9007199254740993", ""},
        {"9007199254740993.0", "d9007199254740992", ""},
        {"123456789012345678901234567890e-10", "d1.2345678901234567e+19", ""},
        {"1E+2", "d100", ""},
        // Fractions of up to 15 digits and of more: the nearest double either way.
        {"-121.473701", "d-121.47370100000001", ""},
        {"0.3", "d0.29999999999999999", ""},
        {"123456789012.345", "d123456789012.345", ""},
        {"1234567890123.456", "d1234567890123.4561", ""},
        {"0.000000000000001", "d1.0000000000000001e-15", ""},
        {"8.589973e9", "d8589973000", ""},
        {"2.675", "d2.6749999999999998", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The brackets are needed twice over: a number alone at the top level is refused, and so
        // is one that touches the end of the input.
        Outcome outcome = decode(std::string("[") + c.number + "]");
        if (!c.shown.empty()) {
            EXPECT_EQ(outcome.shown, "[" + c.shown + "]") << outcome.message;
        } else {
            // A number wrongly accepted leaves the message empty, so this comparison fails for it
            // as well.
            EXPECT_EQ(outcome.message, c.message);
        }
    }
}

TEST(HXJSONDecoderTest, TheCacheKeepsAndReplacesAtomsByItsProbingRules) {
    // A model of the cache for strings: four probes from the hash, the first
    // empty slot takes a new atom, else the first slot probed. Which strings
    // come back as the object met before must follow it exactly, through
    // many parses that fill the cache and push atoms out.
    struct Slot {
        // One slot of the model. The object pointer serves as an identity to compare and is not
        // read through.
        bool used{false};
        std::uint32_t hash{0};
        std::string text;
        const void* object{nullptr};
    };
    // The decoder's own slot count and hash function are used, so the model follows a change to
    // either. Masking with kCacheSlots - 1 needs the count to be a power of two.
    std::vector<Slot> slots(HXJSONDecoder::kCacheSlots);
    // The object the cache holds for `text`, and where it would put a new one.
    auto probe = [&](const std::string& text, std::size_t* home) -> Slot* {
        const std::uint32_t hash = HXJSONDecoder::stringHash(text);
        const auto size = static_cast<std::uint32_t>(text.size());
        *home = hash & (HXJSONDecoder::kCacheSlots - 1);
        // The step depends on the length: a four-letter text moves on by 4 + 5 + 3 = 12, so it
        // looks 0, 12, 24 and 36 slots from its hash, wrapping at the end of the table.
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::size_t slot = (hash + (size + 5u + 3u) * k) & (HXJSONDecoder::kCacheSlots - 1);
            // The search can end here, because this test replaces atoms but does not remove them:
            // no match can lie beyond an empty slot on the same path.
            if (!slots[slot].used) {
                *home = slot;
                return nullptr;
            }
            // Two texts may share a hash, so the text has to match too.
            if (slots[slot].hash == hash && slots[slot].text == text)
                return &slots[slot];
        }
        // All four slots hold other atoms. home still names the first one, whose atom the caller
        // will replace.
        return nullptr;
    };

    HXJSONDecoder decoder;
    std::vector<HXJCValue> kept; // every result stays alive, so no storage is reused
    // A fixed seed makes every run produce the same texts, so a failure can be repeated.
    std::uint32_t seed = 7;
    auto next = [&] {
        // The unsigned product wraps by design, and the low bits, the weakest of such a generator,
        // are shifted out. 8400 draws from 3000 numbers are sure to repeat.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 3000;
    };
    std::size_t shared = 0;
    for (int parse = 0; parse < 12; ++parse) {
        std::vector<std::string> texts;
        std::string text = "[";
        for (int i = 0; i < 700; ++i) {
            // Short and long texts, some differing only in the middle.
            const std::uint32_t n = next();
            // Equal numbers give equal texts: 8 gives "x8" and 9 gives the long form. The texts
            // hold no quote or backslash, so they can go into the JSON unescaped.
            texts.push_back(n % 4 == 0
                                ? "x" + std::to_string(n)
                                : "long text of the hotel " + std::to_string(n) + " in the middle, same end");
            text += (i ? ",\"" : "\"") + texts.back() + "\"";
        }
        text += "]";
        HXJCValue result = decoder.objectWithUTF8String(text.data(), text.size());
        ASSERT_FALSE(result.isNil());
        kept.push_back(result);
        // Replays the finished parse on the model in element order, the order in which the strings
        // stand in the text. Since each miss changes the slots, another order would give other
        // hits.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const HXJCValue& atom = result.array()->objectAtIndex(i);
            ASSERT_EQ(atom.asString(), texts[i]);
            std::size_t home = 0;
            // The model expects a hit, so the decoder must have returned this very object.
            if (Slot* cached = probe(texts[i], &home)) {
                ASSERT_EQ(atom.stringStorage(), cached->object) << "parse " << parse << ", element " << i;
                ++shared;
            } else {
                // A miss must yield an object that no slot holds, not just one that differs from
                // the atom about to be replaced.
                for (const Slot& slot : slots)
                    ASSERT_NE(atom.stringStorage(), slot.object) << "a new object, parse " << parse;
                // Overwrites whatever was in the slot, so a text pushed out here counts as new
                // when it next appears.
                slots[home] = Slot{true, HXJSONDecoder::stringHash(texts[i]), texts[i], atom.stringStorage()};
            }
        }
    }
    // Guards against an empty success: with hardly any hits, the identity check above would have
    // proved little.
    EXPECT_GT(shared, 1000u) << "atoms were met again";
}
