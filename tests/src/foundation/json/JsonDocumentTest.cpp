// Trees read by the parser keep the documents' strings, numbers and
// containers together in one storage; these cases check that such trees
// behave as any others wherever that storage could show.
#include "foundation/json/JsonParser.h"
#include "foundation/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using core::Value;
using lirvo::JsonParser;

namespace {

Value parse(JsonParser& parser, const std::string& text) {
    auto value = parser.objectWithString(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Value());
}

} // namespace

// One parser reads document after document, failed ones among them; each
// tree, and any part of it, lives on by itself.
TEST(JsonDocument, TreesOutliveTheirParserAndEachOther) {
    JsonParser parser;
    Value first = parse(parser, R"({"name":"青禾之舍（外滩店）","rate":1.50,"rooms":[{"id":1},{"id":2}]})");
    EXPECT_FALSE(parser.objectWithString(R"({"a":["b","c",{"d":"e")").has_value());
    Value second = parse(parser, R"(["x\ty","é",-9223372036854775808])");
    Value name = first["name"];
    Value room = first["rooms"].at(1);
    first = Value();
    EXPECT_EQ(name.asString(), "青禾之舍（外滩店）");
    EXPECT_EQ(room["id"].asInteger(), 2);
    EXPECT_EQ(second, Value::array({"x\ty", "é", Value::decimal("-9223372036854775808")}));
    EXPECT_EQ(second.at(2).asString(), "-9223372036854775808");
}

// Keys with escapes, repeated keys and objects of any size read as
// documented: a repeated key keeps its first place and its last value.
TEST(JsonDocument, ObjectsOfAnySizeKeepKeyOrderAndLastValues) {
    JsonParser parser;
    Value escaped = parse(parser, R"({"a\nb":"x\u00e9y","a\nb":"again","\u4e2d":null})");
    EXPECT_EQ(escaped.keys(), (std::vector<std::string>{"a\nb", "中"}));
    EXPECT_EQ(escaped["a\nb"].asString(), "again");
    EXPECT_TRUE(escaped.contains("中"));

    for (int size : {31, 32, 33, 200}) {
        std::string text = "{";
        Value expected = Value::dictionary();
        for (int i = 0; i < size; ++i) {
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
            expected.setEntry("k" + std::to_string(i), i);
        }
        text += "\"k3\":\"again\"}";
        expected.setEntry("k3", "again");
        Value made = parse(parser, text);
        EXPECT_EQ(made.keys(), expected.keys()) << size;
        EXPECT_EQ(made, expected) << size;
        EXPECT_EQ(made["k3"].asString(), "again") << size;
        EXPECT_EQ(made["k" + std::to_string(size - 1)].asInteger(), size - 1) << size;
    }
}

// More distinct keys than a document shares: every one is still found.
TEST(JsonDocument, ManyDistinctKeysAreAllFound) {
    std::string text = "[";
    for (int object = 0; object < 500; ++object) {
        text += object ? ",{" : "{";
        for (int i = 0; i < 12; ++i)
            text += (i ? ",\"" : "\"") + std::to_string(object * 12 + i) + "\":" + std::to_string(i);
        text += "}";
    }
    text += "]";
    JsonParser parser;
    Value made = parse(parser, text);
    ASSERT_EQ(made.size(), 500u);
    for (int n = 0; n < 6000; n += 11)
        EXPECT_EQ(made.at(static_cast<std::size_t>(n / 12))[std::to_string(n)].asInteger(), n % 12) << n;
}

// A parsed tree written back gives the same text, read on another thread
// while this one lets go of it.
TEST(JsonDocument, ATreeHandedToAnotherThreadWritesTheSameText) {
    const std::string text =
        R"({"hotels":[{"id":"401","lat":31.2304,"tags":["商务","\ud83d\ude00"]}],"n":2})";
    JsonParser parser;
    Value tree = parse(parser, text);
    std::string written;
    std::thread reader([copy = tree, &written] {
        lirvo::JsonWriter writer;
        written = writer.stringWithObject(copy).value_or("");
    });
    tree = Value();
    reader.join();
    EXPECT_EQ(written, R"({"hotels":[{"id":"401","lat":31.2304,"tags":["商务","😀"]}],"n":2})");
}
