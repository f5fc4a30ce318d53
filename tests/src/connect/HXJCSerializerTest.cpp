/*
 * Checks the exact JSON text the serializer writes, the messages it fails with, how its formatter
 * hooks are called, how often its cache is used, and where nesting stops. Texts are compared with
 * literals first, and many are also put, with the tree they stand for, in one shared list that
 * checkWithPython() later has Python read back. A text that Python would read as something else,
 * or could not read, therefore has to be popped from that list right after it is written. Failing
 * cases go through failure(), which leaves the list alone.
 */
#include "connect/HXJCSerializer.h"
#include "HXJCTestSupport.h"
#include "connect/HXJSONCodecSerializing.h"
#include "connect/HXJSONDecoder.h"
#include "core/Exception.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using core::Value;
using hxjctest::canonical;
using hxjctest::pythonCanonical;
using lirvo::HXJCSerializer;
using lirvo::HXJCValue;
using lirvo::HXJSONDecoder;

namespace {

constexpr std::uint32_t kPretty = HXJCSerializer::HXJCSerializeOptionPretty;
constexpr std::uint32_t kEscapeUnicode = HXJCSerializer::HXJCSerializeOptionEscapeUnicode;
constexpr std::uint32_t kEscapeSlashes = HXJCSerializer::HXJCSerializeOptionEscapeForwardSlashes;

// Every text the encoder wrote in these tests, with the tree it stands for,
// for python to read back at the end.
std::vector<std::pair<std::string, Value>>& written() {
    // One list for the whole process, handed out by reference, so entries outlive the test that
    // adds them and stay until checkWithPython() clears them or a test pops them.
    static std::vector<std::pair<std::string, Value>> texts;
    return texts;
}

// A null meaning stands for "the object itself", so pass a tree only where the text reads back as
// something other than object.toValue(). A failed write is reported without ending the test and
// yields an empty string, with nothing recorded.
std::string write(const HXJCValue& object, std::uint32_t options = 0, const Value& meaning = Value()) {
    core::Error error;
    std::optional<std::string> text =
        lirvo::HXJSONCodecSerializing::JSONStringWithOptions(object, options, &error);
    EXPECT_TRUE(text.has_value()) << error.message;
    if (!text)
        return {};
    written().emplace_back(*text, meaning.isNull() ? object.toValue() : meaning);
    return *text;
}

// Returns the message for the caller to compare, after checking what all these failures share: no
// text, one domain and the code -1.
std::string failure(const HXJCValue& object, std::uint32_t options = 0) {
    core::Error error;
    EXPECT_FALSE(lirvo::HXJSONCodecSerializing::JSONStringWithOptions(object, options, &error).has_value());
    EXPECT_EQ(error.domain, "HXJCErrorDomain");
    EXPECT_EQ(error.code, -1);
    return error.message;
}

// python's json.loads reads every text written so far back as its tree.
void checkWithPython() {
    std::vector<std::string> texts;
    for (const auto& [text, tree] : written())
        texts.push_back(text);
    std::vector<std::string> theirs = pythonCanonical(texts);
    // Stops before the loop indexes theirs with positions taken from texts. On a mismatch the
    // first returned entry is printed, as it is the best clue to what went wrong.
    ASSERT_EQ(theirs.size(), texts.size()) << (theirs.empty() ? "" : theirs.front());
    // Texts and trees are paired by position, so written() must not change between collecting the
    // texts and this loop.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(theirs[i], canonical(written()[i].second)) << texts[i];
    // The next call then checks only texts written after this one.
    written().clear();
}

// The mutable form gives a tree whose dictionary() can be altered afterwards, which the tests use
// to add a number as a key and to make a dictionary contain itself.
HXJCValue decodeForSerializer(const std::string& text, bool mutableResult = false) {
    HXJSONDecoder decoder;
    return mutableResult ? decoder.mutableObjectWithUTF8String(text.data(), text.size())
                         : decoder.objectWithUTF8String(text.data(), text.size());
}

// Answers a single selector, so the same object serves both the working call and the call with a
// selector it does not know. It reads the object as a date, so it must be given nothing else.
class FormattingDelegate final : public lirvo::HXJCSerializerDelegate {
public:
    bool respondsToSelector(const std::string& selector) const override { return selector == "jsonFor:"; }
    HXJCValue performSelector(const std::string&, const HXJCValue& object) override {
        ++calls;
        // std::to_string prints six decimals, so 1700000000.5 becomes "date:1700000000.500000".
        return HXJCValue::string("date:" +
                                 std::to_string(object.platformValue().asDate().timeIntervalSince1970()));
    }
    int calls{0};
};

} // namespace

TEST(HXJCSerializerTest, CompactAndPrettyText) {
    Value ba = Value::dictionary({{"b", 1}, {"a", Value::array({true, false, Value()})}});
    EXPECT_EQ(write(ba), "{\"b\":1,\"a\":[true,false,null]}") << "compact keeps the dictionary's order";
    // The pretty option sorts the keys, so "a" now comes before "b", and indents by two spaces per
    // level.
    EXPECT_EQ(write(ba, kPretty), "{\n  \"a\": [\n    true,\n    false,\n    null\n  ],\n  \"b\": 1\n}");
    // An empty array still gets its line breaks and an indented blank line in pretty form.
    EXPECT_EQ(write(Value::array(), kPretty), "[\n  \n]");
    EXPECT_EQ(write(Value::dictionary()), "{}");
    // Pretty sorts by UTF-16 code units: U+FF21 comes after U+1F600 (a surrogate pair) there.
    EXPECT_EQ(write(Value::dictionary({{"\xEF\xBC\xA1", 1}, {"\xF0\x9F\x98\x80", 2}}), kPretty),
              "{\n  \"\xF0\x9F\x98\x80\": 2,\n  \"\xEF\xBC\xA1\": 1\n}");

    // Numbers.
    EXPECT_EQ(write(Value::array({0.1})), "[0.10000000000000001]");
    // The lowest 64-bit value has no positive counterpart in long long, so code that negates
    // before printing digits would break here.
    EXPECT_EQ(write(Value::array({std::numeric_limits<long long>::min(), 0, -1})),
              "[-9223372036854775808,0,-1]");
    // The decimal loses its trailing zero in the text, so the tree to compare with is given as the
    // double 299.5.
    EXPECT_EQ(write(Value::array({Value::decimal("299.50")}), 0, Value::array({299.5})), "[299.5]");
    // The first number is 2^64 - 1, too large for a signed 64-bit integer, and must keep every
    // digit. The third shows 17 significant digits at work: 1.5e300 is written as
    // 1.5000000000000001e+300.
    HXJCValue decoded = decodeForSerializer("[18446744073709551615,-0,1.5e300,2]");
    EXPECT_EQ(write(decoded), "[18446744073709551615,-0,1.5000000000000001e+300,2]");
    written().pop_back(); // "%.17g" writes -0 as "-0", which reads back as the integer 0

    // Strings.
    EXPECT_EQ(write(Value::array({"\xF0\x9F\x98\x80"})), "[\"\xF0\x9F\x98\x80\"]");
    // U+1F600 lies above U+FFFF and needs two escapes: less 0x10000 it is 0xF600, whose upper bits
    // 0x3D give d83d and lower ten bits 0x200 give de00. U+4E0A fits in one.
    EXPECT_EQ(write(Value::array({"\xF0\x9F\x98\x80 上"}), kEscapeUnicode), "[\"\\ud83d\\ude00 \\u4e0a\"]");
    // 0x1F is a control character that JSON requires to be escaped, while 0x7F is not and goes out
    // as it is.
    EXPECT_EQ(write(Value::array({"\x1F\x7F"})), "[\"\\u001f\x7F\"]");
    // The slash stays bare here because escaping it is optional in JSON and needs kEscapeSlashes,
    // as the next check shows.
    EXPECT_EQ(write(Value::array({"a/b \"q\" \\ \b\f\n\r\t"})), "[\"a/b \\\"q\\\" \\\\ \\b\\f\\n\\r\\t\"]");
    EXPECT_EQ(write(Value::array({"a/b"}), kEscapeSlashes), "[\"a\\/b\"]");
    // The explicit length 6 keeps the NUL and the two letters after it, where a plain C string
    // would end at "nul".
    EXPECT_EQ(write(Value::array({std::string("nul\0in", 6)})), "[\"nul\\u0000in\"]");

    // The string forms, with and without quotes.
    using namespace lirvo::HXJSONCodecSerializing;
    // These calls accept a string at the root, which JSONStringWithOptions refuses.
    EXPECT_EQ(JSONString(HXJCValue::string("say \"hi\"")), "\"say \\\"hi\\\"\"");
    // Leaving out the quotes does not turn off escaping, so the slash still gets its backslash.
    EXPECT_EQ(JSONStringWithOptionsIncludeQuotes(HXJCValue::string("a/b"), kEscapeSlashes, false), "a\\/b");
    std::optional<core::Bytes> data = JSONData(Value::dictionary({{"k", "v"}}));
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), "{\"k\":\"v\"}");
    EXPECT_EQ(JSONDataWithOptionsIncludeQuotes(HXJCValue::string("x"), 0, false), core::Bytes{'x'});
    checkWithPython();
}

TEST(HXJCSerializerTest, WhatCannotBeWrittenFailsWithItsMessage) {
    EXPECT_EQ(failure(Value::array({std::nan("")})),
              "Floating point values must be finite.  JSON does not support NaN or Infinity.");
    EXPECT_EQ(failure(Value::array({std::numeric_limits<double>::infinity()})),
              "Floating point values must be finite.  JSON does not support NaN or Infinity.");
    HXJCValue numberKey = decodeForSerializer("{}", true);
    // setObject takes the value first and the key second, so the number 1 is the key here.
    numberKey.dictionary()->setObject(HXJCValue::string("v"), HXJCValue::signedInteger(1));
    EXPECT_EQ(failure(numberKey), "Key must be a string object.");
    EXPECT_EQ(failure(Value::array({Value(core::Date(0))})), "Unable to serialize object class NSDate.");
    EXPECT_EQ(failure(Value::array({Value(core::Bytes{1})})), "Unable to serialize object class NSData.");
    // The byte 0xFF can never occur in UTF-8.
    EXPECT_EQ(failure(Value::array({std::string("\xFF")})),
              "An error occurred converting the contents of a NSString to UTF8.");
    // These bytes are well formed and encode U+FFFE, a noncharacter, which is refused when the
    // text has to be escaped.
    EXPECT_EQ(failure(Value::array({"\xEF\xBF\xBE"}), kEscapeUnicode), "Error converting UTF8.");
    EXPECT_EQ(failure(HXJCValue::string("s")),
              "Unable to serialize object class NSString, expected a NSArray or NSDictionary.");

    core::Error error;
    // With the string flag set the root must be a string, so an array is refused even though it is
    // a normal root elsewhere.
    EXPECT_TRUE(HXJCSerializer::serialize(Value::array(), 0,
                                          HXJCSerializer::HXJCEncodeOptionStringObj |
                                              HXJCSerializer::HXJCEncodeOptionAsString,
                                          nullptr, nullptr, {}, &error)
                    .isNull());
    EXPECT_EQ(error.message, "Unable to serialize object class NSArray, expected a NSString.");
    // Zero names no form of output, which is an error of its own. The same error object is reused,
    // so its message must be replaced.
    EXPECT_TRUE(HXJCSerializer::serialize(Value::array(), 0, 0, nullptr, nullptr, {}, &error).isNull());
    EXPECT_EQ(error.message, "Unknown encode as type.");
}

TEST(HXJCSerializerTest, TheFormatterAnswersForUnsupportedObjectsOncePerObject) {
    using namespace lirvo::HXJSONCodecSerializing;
    const Value when(core::Date(1700000000.5));
    const Value bytes(core::Bytes{0xAB});
    int blockCalls = 0;
    // The answer may be a string or a whole container, which is then serialized in place of the
    // object.
    HXJCSerializer::Formatter block = [&](const HXJCValue& object) -> HXJCValue {
        ++blockCalls;
        if (object.platformValue().isDate())
            return HXJCValue::string("2023-11-14");
        return HXJCValue(
            Value::array({"bytes", static_cast<long long>(object.platformValue().asData().size())}));
    };
    // Two objects under four keys: the count below depends on both uses of each being recognized
    // as the same object.
    Value tree = Value::dictionary({{"when", when}, {"again", when}, {"bytes", bytes}, {"more", bytes}});
    core::Error error;
    std::optional<std::string> text =
        JSONStringWithOptionsSerializeUnsupportedClassesUsingBlock(tree, 0, block, &error);
    ASSERT_TRUE(text) << error.message;
    EXPECT_EQ(
        *text,
        "{\"when\":\"2023-11-14\",\"again\":\"2023-11-14\",\"bytes\":[\"bytes\",1],\"more\":[\"bytes\",1]}");
    EXPECT_EQ(blockCalls, 2) << "one call per object, the second meeting copied";
    // Added by hand since this text did not pass through write(). The tree holds the formatter's
    // answers, as dates and data have no JSON form to read back.
    written().emplace_back(*text, Value::dictionary({{"when", "2023-11-14"},
                                                     {"again", "2023-11-14"},
                                                     {"bytes", Value::array({"bytes", 1})},
                                                     {"more", Value::array({"bytes", 1})}}));

    // An answer that is again of no kind fails, naming both classes.
    HXJCSerializer::Formatter stubborn = [](const HXJCValue&) { return HXJCValue(Value(core::Date(0))); };
    EXPECT_FALSE(JSONStringWithOptionsSerializeUnsupportedClassesUsingBlock(Value::array({bytes}), 0,
                                                                            stubborn, &error));
    EXPECT_EQ(error.message,
              "Unable to serialize object class NSDate that was returned by the unsupported class "
              "formatter.  Original object class was NSData.");
    // A null answer counts as no answer, so the message names the original class alone.
    HXJCSerializer::Formatter silent = [](const HXJCValue&) { return HXJCValue(); };
    EXPECT_FALSE(
        JSONStringWithOptionsSerializeUnsupportedClassesUsingBlock(Value::array({bytes}), 0, silent, &error));
    EXPECT_EQ(error.message, "Unable to serialize object class NSData.");

    // The delegate form.
    auto delegate = std::make_shared<FormattingDelegate>();
    text = JSONStringWithOptionsSerializeUnsupportedClassesUsingDelegate(Value::array({when}), 0, delegate,
                                                                         "jsonFor:", &error);
    ASSERT_TRUE(text) << error.message;
    EXPECT_EQ(*text, "[\"date:1700000000.500000\"]");
    EXPECT_EQ(delegate->calls, 1);
    // Misuse of the delegate arguments throws instead of filling in an error. The empty array
    // holds nothing to format, so the exception has to come from checking the arguments
    // themselves.
    auto raises = [&](const std::string& selector, const char* reason) {
        try {
            JSONStringWithOptionsSerializeUnsupportedClassesUsingDelegate(Value::array(), 0, delegate,
                                                                          selector);
            ADD_FAILURE() << reason;
        } catch (const core::Exception& raised) {
            EXPECT_EQ(raised.name(), "NSInvalidArgumentException");
            EXPECT_EQ(raised.reason(), reason);
        }
    };
    raises("", "The delegate argument is not NULL, but the selector argument is NULL.");
    raises(
        "other:",
        "The serializeUnsupportedClassesUsingDelegate: delegate does not respond to the selector argument.");
}

TEST(HXJCSerializerTest, TheEncodeCacheNeverChangesTheOutput) {
    // One string object as the value of 500 keys, and 500 equal strings.
    const Value shared("同一个字符串 with \"quotes\"");
    Value one = Value::dictionary();
    Value many = Value::dictionary();
    for (int i = 0; i < 500; ++i) {
        one.set("key" + std::to_string(i), shared);
        // Building a new string makes a separate object with equal text, which the cache must not
        // take for the shared one.
        many.set("key" + std::to_string(i), Value(std::string(shared.asString())));
    }
    for (std::uint32_t options : {0u, kPretty, kEscapeUnicode}) {
        SCOPED_TRACE(options);
        HXJCSerializer serializer;
        core::Value cached =
            serializer.serializeObject(one, options, HXJCSerializer::HXJCEncodeOptionAsString);
        EXPECT_EQ(serializer.copiesFromCache(), 499u) << "converted once, copied 499 times";
        core::Value uncached =
            serializer.serializeObject(many, options, HXJCSerializer::HXJCEncodeOptionAsString);
        // Zero after the 499 of the previous call shows that the count starts afresh with each
        // call, and that equal but separate strings are not matched.
        EXPECT_EQ(serializer.copiesFromCache(), 0u);
        EXPECT_EQ(cached, uncached);
        if (options == 0)
            written().emplace_back(cached.asString(), one);
    }

    // The decoder's shared keys and values are the same objects too.
    HXJCValue decoded = decodeForSerializer("[\"k\",\"k\",{\"k\":\"k\"}]");
    HXJCSerializer serializer;
    core::Value text = serializer.serializeObject(decoded, 0, HXJCSerializer::HXJCEncodeOptionAsString);
    EXPECT_EQ(text, Value("[\"k\",\"k\",{\"k\":\"k\"}]"));
    // "k" occurs four times, once as a key, so the first is converted and the other three are
    // copied.
    EXPECT_EQ(serializer.copiesFromCache(), 3u);
    checkWithPython();
}

TEST(HXJCSerializerTest, DeepAndSelfContainingCollectionsStopAtTheDepthLimit) {
    // Far deeper than the limit, so the serializer has to give up early and not follow the tree to
    // its end.
    Value deep = Value::array();
    for (int i = 0; i < 100000; ++i)
        deep = Value::array({deep});
    EXPECT_EQ(failure(deep), "Maximum nesting depth (1024) exceeded.");

    // Starts with one array and wraps it kMaxNestingDepth - 1 times, giving exactly the deepest
    // tree allowed. Each level adds "[" and "]", hence 2048 characters for 1024 levels.
    Value limit = Value::array();
    for (std::size_t i = 1; i < HXJCSerializer::kMaxNestingDepth; ++i)
        limit = Value::array({limit});
    EXPECT_EQ(write(limit).size(), 2 * HXJCSerializer::kMaxNestingDepth);
    written().pop_back(); // python's reader stops at its own recursion limit

    HXJCValue loop = decodeForSerializer("{}", true);
    // The dictionary now holds itself, so walking it has no natural end and the depth limit is
    // what stops it.
    loop.dictionary()->setObject(loop, HXJCValue::string("self"));
    EXPECT_EQ(failure(loop), "Maximum nesting depth (1024) exceeded.");
    loop.dictionary()->removeObjectForKey(HXJCValue::string("self")); // let it go

    // Taking deep apart one level at a time keeps its destruction off the stack.
    while (deep.isArray() && !deep.empty())
        deep = Value(deep.at(0));
}
