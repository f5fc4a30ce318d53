/*
 * Checks the JSON parser and writer against Python's json module. A document goes through our
 * parser and writer and, as a file, through a python3 script that prints it in four styles; the
 * texts must match byte for byte. A second test starts from a tree built in code, to show that
 * Python accepts our text and prints it back the same.
 */
#include "foundation/json/JsonParser.h"
#include "foundation/json/JsonWriter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using core::Value;

namespace {

// Hand-made documents in the shapes the booking service replies with. Their
// non-integer numbers are written the way python prints floats, so python's
// text of a document is a fair reference for ours.
const char* const kDocuments[] = {
    R"json({"isok":1,"msg":"","result":{"total":1234,"page":1,"pagesize":20,"hotels":[
        {"hotelid":"40101001","name":"上海外滩霁月云庭酒店","address":"中山东一路2号",
         "lat":31.230416,"lng":121.473701,"price":2888,"star":5,"score":4.8,
         "tags":["商务","豪华"],"bonus":null,"facilities":{"wifi":true,"parking":false}},
        {"hotelid":"40101002","name":"栖云快捷酒店(人民广场店)","address":"西藏中路 \"268\" 号",
         "lat":31.2317,"lng":121.4762,"price":199,"star":2,"score":4.2,"tags":[],"bonus":15,
         "facilities":{}}]}})json",
    R"json(["quote \" backslash \\ slash \/ tab \t newline \n cr \r bs \b ff \f", "ctl \u0001 \u001f \u0000 end",
        "emoji \ud83d\ude00 clef \uD834\uDD1E", "accents \u00e9\u00E8", "", "plain ascii", "中文\t混合"])json",
    R"json([0,-0,1,-1,9223372036854775807,-9223372036854775807,9223372036854775808,-9223372036854775808,
        18446744073709551620,1.5,-0.25,299.5,0.001,123456.789])json",
    R"json({"a":[],"b":{},"c":[[[]]],"d":[{"e":[{"f":{}}]}],"g":[true,false,null]})json",
    R"json({"k\"ey":1,"新\n行":2,"ü":3,"Zebra":4,"apple":5,"Apple":6,"酒店":{"房间":[{"价格":388}]}})json",
};

// Python's text of a document: compact, human-readable as our writer makes
// it, compact with sorted keys, and compact in ASCII with escapes.
std::vector<std::string> pythonTexts(const std::string& path) {
    const std::string script = "import json,sys\n"
                               "o=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                               "outs=[json.dumps(o,ensure_ascii=False,separators=(',',':')),\n"
                               "      json.dumps(o,ensure_ascii=False,indent=2,separators=(',',' : ')),\n"
                               "      json.dumps(o,ensure_ascii=False,separators=(',',':'),sort_keys=True),\n"
                               "      json.dumps(o,ensure_ascii=True,separators=(',',':'))]\n"
                               "sys.stdout.buffer.write(b'\\0'.join(x.encode('utf-8') for x in outs))\n";
    support::TempDir dir;
    // The unnamed stream closes at the end of this statement, so the script is fully on disk
    // before python3 starts.
    std::ofstream(dir.file("script.py")) << script;
    int status = -1;
    std::string out = support::runCommand("python3 " + dir.file("script.py") + " " + path, &status);
    // An ASSERT can't be used in a function that returns a value. After a failed run with no
    // output the loop yields one empty part, and the callers' size check stops the test.
    EXPECT_EQ(status, 0);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs one past the last byte because the last text has no separator after it. For "ab\0c", i
    // = 2 cuts "ab" and sets start to 3, then i = 4 cuts "c".
    for (std::size_t i = 0; i <= out.size(); ++i) {
        if (i == out.size() || out[i] == '\0') {
            parts.push_back(out.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// A refused value becomes "<failed>", which is not JSON and so matches no reference text; the
// comparison then fails with a readable message.
std::string write(const Value& value, bool humanReadable, bool sortKeys) {
    lirvo::JsonWriter writer;
    writer.setHumanReadable(humanReadable);
    writer.setSortKeys(sortKeys);
    return writer.stringWithObject(value).value_or("<failed>");
}

} // namespace

TEST(JsonRoundTrip, ParsedAndWrittenDocumentsMatchPython) {
    support::TempDir dir;
    for (const char* document : kDocuments) {
        // Opening the stream truncates the file, so nothing of a longer previous document stays
        // behind.
        std::ofstream(dir.file("doc.json")) << document;
        auto reference = pythonTexts(dir.file("doc.json"));
        ASSERT_EQ(reference.size(), 4u);

        lirvo::JsonParser parser;
        auto value = parser.objectWithString(document);
        ASSERT_TRUE(value) << document;
        // Numbers must agree in form too: Python reads -0 as the integer 0 and prints 0, and it
        // keeps all digits of 18446744073709551620, which is beyond 64 bits.
        EXPECT_EQ(write(*value, false, false), reference[0]);
        EXPECT_EQ(write(*value, true, false), reference[1]);
        // Python sorts keys by code point, our writer by UTF-16 units. The two orders agree as
        // long as no key here goes beyond U+FFFF.
        EXPECT_EQ(write(*value, false, true), reference[2]);

        // Python's all-ASCII text (every non-ASCII character escaped, those
        // beyond U+FFFF as surrogate pairs) reads back to the same tree.
        auto fromAscii = parser.objectWithString(reference[3]);
        ASSERT_TRUE(fromAscii) << reference[3];
        EXPECT_EQ(*fromAscii, *value);
        // Writing the tree again also compares the order of the members, whatever equality makes
        // of it.
        EXPECT_EQ(write(*fromAscii, false, false), reference[0]);
    }
}

TEST(JsonRoundTrip, OurTextReadsBackInPython) {
    // A tree built by hand, written by us, read by python and written back.
    Value hotel = Value::dictionary({
        {"name", "北京松涛饭店 \"贵宾楼\""},
        {"rooms", Value::array({Value::dictionary({{"type", "大床房"}, {"price", 688}, {"breakfast", true}}),
                                Value::dictionary(
                                    {{"type", "双床房\t(无窗)"}, {"price", 598}, {"breakfast", false}})})},
        {"notes", Value::array({"a/b", "\x01\x1f", "😀", ""})},
        {"rate", 0.5},
    });
    support::TempDir dir;
    std::string ours = write(hotel, false, false);
    std::ofstream(dir.file("ours.json")) << ours;
    auto reference = pythonTexts(dir.file("ours.json"));
    ASSERT_EQ(reference.size(), 4u);
    // Python's reader rejects raw control characters in strings, so this also shows that \x01 and
    // \x1f were escaped.
    EXPECT_EQ(reference[0], ours);
    EXPECT_EQ(reference[1], write(hotel, true, false));
}
