/*
 * Checks loading and saving of property lists by base name and extension. A load takes the file
 * from the documents folder if one exists there and otherwise from the bundle, while a save writes
 * to the documents folder. Failure shows as a null value on load and as false on save. The home
 * folder is a temporary directory for each test, and Python's plistlib acts as an independent
 * reader, so the tests that compare with it need python3 on the path.
 */
#include "storage/LocalFileTool.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using core::FileSystem;
using core::Value;
using lirvo::LocalFileTool;

namespace {

class LocalFileToolTest : public ::testing::Test {
protected:
    void SetUp() override { FileSystem::setHome(home.path()); }
    // The bundle setting is process-wide and one test points it into its temporary home, so it is
    // reset after every test.
    void TearDown() override { FileSystem::setBundleDirectory(""); }

    // Binary mode keeps the bytes unchanged for before-and-after comparisons. A file that cannot
    // be opened reads as an empty string.
    static std::string readText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // What python3's plistlib makes of a file, as JSON (dates as ISO text,
    // data as hexadecimal), read back into a value.
    static std::string plistlibJson(const std::string& path) {
        // Sorted keys give the output a fixed order, and non-ASCII text is printed as it is, so a
        // test can compare the whole string. The converter handles the two property list types
        // that JSON lacks.
        std::string script = "import json,plistlib,sys,datetime\n"
                             "def conv(o):\n"
                             "  if isinstance(o,bytes): return {'hex': o.hex()}\n"
                             "  if isinstance(o,datetime.datetime): return {'date': o.isoformat()}\n"
                             "  raise TypeError(o)\n"
                             "v=plistlib.load(open(sys.argv[1],'rb'))\n"
                             "print(json.dumps(v,default=conv,ensure_ascii=False,sort_keys=True))\n";
        std::string scriptPath = FileSystem::tmpDirectory() + "/read_plist.py";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before python3 opens it.
        std::ofstream(scriptPath) << script;
        // Starts as a failure value, so a status that is never filled in cannot pass for success.
        int status = -1;
        std::string output = support::runCommand("python3 '" + scriptPath + "' '" + path + "'", &status);
        EXPECT_EQ(status, 0) << output;
        return output;
    }

    support::TempDir home;
};

} // namespace

TEST_F(LocalFileToolTest, CityListComesFromTheBundleUntilTheDocumentsCopyExists) {
    const std::string bundled = FileSystem::bundleDirectory() + "/cityList.sav";
    ASSERT_TRUE(FileSystem::exists(bundled));
    // Kept for the last check, which proves that saving under the same name left the bundled file
    // alone.
    const std::string bundledBytes = readText(bundled);

    // The new home holds no cityList.sav yet, so this content can only come from the bundle.
    Value cities = LocalFileTool::loadMutableArrayFromFile("cityList", "sav");
    ASSERT_TRUE(cities.isArray());
    ASSERT_GE(cities.size(), 2u);
    EXPECT_EQ(cities.at(0)["ecityid"], Value("0101"));
    for (const Value& city : cities.items()) {
        for (const char* key : {"cname", "ecityid", "abcd", "pinyin", "suoxie"})
            EXPECT_TRUE(city[key].isString()) << key;
    }
    // Our reading of the bundled file agrees with python's, city by city.
    std::string ours;
    for (const Value& city : cities.items()) {
        // The keys stand in alphabetical order to match sorted(c) in the script below. A city
        // becomes one line such as "Y|远山|0901|yuanshan|ys|". Python prints every key it finds, so
        // an extra key in the bundled file would make the two texts differ.
        for (const char* key : {"abcd", "cname", "ecityid", "pinyin", "suoxie"})
            ours += city[key].asString() + "|";
        ours += "\n";
    }
    int status = -1;
    std::string theirs = support::runCommand("python3 -c \"import plistlib,sys\n"
                                             "for c in plistlib.load(open(sys.argv[1],'rb')):\n"
                                             " print(''.join(c[k]+'|' for k in sorted(c)))\" '" +
                                                 bundled + "'",
                                             &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ours, theirs);

    // The loaded list is the caller's own, mutable: change it and save it.
    Value first = cities.at(0);
    // The element shares its object with the list, so this changes cities too; the saved copy is
    // expected to hold the new name without the element being put back.
    first.set("cname", "新名");
    cities.append(Value::dictionary(
        {{"cname", "远山"}, {"ecityid", "0901"}, {"abcd", "Y"}, {"pinyin", "yuanshan"}, {"suoxie", "ys"}}));
    ASSERT_TRUE(LocalFileTool::saveMutableArrayToFile(cities, "cityList", "sav"));
    EXPECT_TRUE(FileSystem::exists(FileSystem::documentsDirectory() + "/cityList.sav"));

    // The same call now finds the documents copy, which takes precedence over the bundle.
    Value saved = LocalFileTool::loadMutableArrayFromFile("cityList", "sav");
    EXPECT_EQ(saved, cities);
    // Equal in content but a separate object: the list was read from the file, not handed back
    // from memory.
    EXPECT_FALSE(saved.isSameObject(cities));
    EXPECT_EQ(saved.at(0)["cname"], Value("新名"));
    EXPECT_EQ(readText(bundled), bundledBytes) << "the bundle is never written";
}

TEST_F(LocalFileToolTest, SavedFilesAreXmlPropertyListsThatPlistlibReads) {
    // Holds one value of each kind a property list can store, plus nesting. The date counts
    // seconds from 1970: 44 years with 11 leap days are 16071 days, and 16071 * 86400 =
    // 1388534400.
    Value login = Value::dictionary({
        {"userName", "旅客 one"},
        {"count", 42},
        {"ratio", 0.5},
        {"remember", true},
        {"since", Value(core::Date(1388534400))}, // 2014-01-01T00:00:00Z
        {"blob", Value(core::Bytes{0x00, 0xFF, 0x10})},
        {"history", Value::array({"a", Value::dictionary({{"k", "v"}})})},
    });
    ASSERT_TRUE(LocalFileTool::saveMutableDictonaryToFile(login, "loginInfo", "sav"));
    const std::string path = LocalFileTool::documentsPath("loginInfo", "sav");
    EXPECT_EQ(path, FileSystem::documentsDirectory() + "/loginInfo.sav");

    const std::string text = readText(path);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<plist version=\"1.0\">"), std::string::npos);

    // The bytes 00 FF 10 come back as "00ff10", and true stays a boolean instead of turning into
    // 1. The final newline comes from Python's print.
    EXPECT_EQ(plistlibJson(path),
              "{\"blob\": {\"hex\": \"00ff10\"}, \"count\": 42, \"history\": [\"a\", {\"k\": \"v\"}], "
              "\"ratio\": 0.5, \"remember\": true, \"since\": {\"date\": \"2014-01-01T00:00:00\"}, "
              "\"userName\": \"旅客 one\"}\n");

    EXPECT_EQ(LocalFileTool::loadMutableDictonaryFromFile("loginInfo", "sav"), login);
}

TEST_F(LocalFileToolTest, SaveThatCannotSerialiseFailsAndKeepsTheOldFile) {
    // Both files start out valid, so any damage done by the refused saves below would show.
    ASSERT_TRUE(LocalFileTool::saveMutableArrayToFile(Value::array({"old"}), "historyCity", "sav"));
    ASSERT_TRUE(
        LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"4", true}}), "MengZhao", "sav"));
    const std::string arrayFile = LocalFileTool::documentsPath("historyCity", "sav");
    const std::string dictionaryFile = LocalFileTool::documentsPath("MengZhao", "sav");
    const std::string arrayBefore = readText(arrayFile);
    const std::string dictionaryBefore = readText(dictionaryFile);

    Value withNull = Value::array({"new"});
    // A property list has no element for null, so this list cannot be serialised.
    withNull.append(Value());
    EXPECT_FALSE(LocalFileTool::saveMutableArrayToFile(withNull, "historyCity", "sav"));
    // Here the null sits one level down, and below it hides under a dictionary key. A check of the
    // top-level elements alone would let both through.
    Value nestedNull = Value::array({Value::dictionary({{"k", "v"}}), withNull});
    EXPECT_FALSE(LocalFileTool::saveMutableArrayToFile(nestedNull, "historyCity", "sav"));
    EXPECT_FALSE(LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"list", withNull}}),
                                                           "MengZhao", "sav"));
    // A value of the wrong kind is refused as well.
    EXPECT_FALSE(LocalFileTool::saveMutableArrayToFile(Value::dictionary(), "historyCity", "sav"));
    EXPECT_FALSE(LocalFileTool::saveMutableDictonaryToFile(Value::array(), "MengZhao", "sav"));
    EXPECT_FALSE(LocalFileTool::saveMutableArrayToFile(Value("text"), "historyCity", "sav"));

    // Comparing raw bytes also catches a file that was truncated or half written. A save must
    // therefore know that it can serialise the value before it touches the old file.
    EXPECT_EQ(readText(arrayFile), arrayBefore);
    EXPECT_EQ(readText(dictionaryFile), dictionaryBefore);
    EXPECT_EQ(LocalFileTool::loadMutableArrayFromFile("historyCity", "sav"), Value::array({"old"}));
}

TEST_F(LocalFileToolTest, LoadAnswersNullWhenThereIsNothingUsable) {
    // The bundle moves into the temporary home so that a broken file can be placed there. One bad
    // file lies in the bundle and the other in the documents folder, which covers both sources.
    FileSystem::setBundleDirectory(home.file("bundle"));
    FileSystem::createDirectories(home.file("bundle"));
    std::ofstream(home.file("bundle/broken.sav")) << "<plist><array><string>unterminated";
    std::ofstream(FileSystem::documentsDirectory() + "/garbage.sav") << "\x01\x02 not a property list";
    ASSERT_TRUE(LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"userName", "u"}}), "loginInfo",
                                                          "sav"));
    ASSERT_TRUE(LocalFileTool::saveMutableArrayToFile(Value::array({"x"}), "searchWord0", "sav"));

    struct Case {
        const char* name;
        bool asArray;
    };
    const Case cases[] = {
        {"missing", true},   {"missing", false},     // neither documents nor bundle
        {"broken", true},    {"garbage", false},     // bytes that are no property list
        {"loginInfo", true}, {"searchWord0", false}, // root of the other kind
    };
    for (const Case& c : cases) {
        // For example, loginInfo parses well but its root is a dictionary, so asking for an array
        // gives null. The caller gets the same null for a missing, an unreadable and a mismatched
        // file.
        Value loaded = c.asArray ? LocalFileTool::loadMutableArrayFromFile(c.name, "sav")
                                 : LocalFileTool::loadMutableDictonaryFromFile(c.name, "sav");
        EXPECT_TRUE(loaded.isNull()) << c.name << (c.asArray ? " as array" : " as dictionary");
    }
}

TEST_F(LocalFileToolTest, DamagedDocumentsCopyDoesNotFallBackToTheBundle) {
    // The documents copy is the user's: when it is damaged the caller is told
    // (null) rather than silently handed the initial content.
    std::ofstream(FileSystem::documentsDirectory() + "/cityList.sav") << "damaged";
    // Existence alone decides which file is read; whether its content parses comes later. The
    // failed load also leaves the damaged file in place.
    EXPECT_TRUE(LocalFileTool::loadMutableArrayFromFile("cityList", "sav").isNull());
    EXPECT_EQ(readText(FileSystem::documentsDirectory() + "/cityList.sav"), "damaged");
}

// The base name and the extension are parts of one file name in the
// documents folder: neither may lead out of it.
TEST_F(LocalFileToolTest, NamesThatLeadOutOfTheDocumentsFolderAreRefused) {
    FileSystem::createDirectories(FileSystem::documentsDirectory());
    // A valid dictionary, so if "../outside" were followed the load would succeed and the null
    // check below would fail.
    std::ofstream(home.file("outside.sav")) << "<plist><dict/></plist>";
    const std::string before = readText(home.file("outside.sav"));
    // The extension can climb as well: "loginInfo" with "sav/../../x" would end at x in the home
    // folder, which is why the last check looks there. An empty name or extension is refused too.
    const std::pair<std::string, std::string> cases[] = {
        {"../outside", "sav"},        {"..", "sav"}, {"a/b", "sav"},
        {"loginInfo", "sav/../../x"}, {"", "sav"},   {"x", ""},
    };
    for (const auto& [name, extension] : cases) {
        SCOPED_TRACE(name + " . " + extension);
        // A new capture for each pair, so the message must come from this pair and not from an
        // earlier one.
        core::Log::Capture log;
        EXPECT_EQ(LocalFileTool::documentsPath(name, extension), "");
        EXPECT_TRUE(LocalFileTool::loadMutableDictonaryFromFile(name, extension).isNull());
        EXPECT_TRUE(LocalFileTool::loadMutableArrayFromFile(name, extension).isNull());
        EXPECT_FALSE(
            LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"k", "v"}}), name, extension));
        EXPECT_FALSE(LocalFileTool::saveMutableArrayToFile(Value::array({"v"}), name, extension));
        EXPECT_TRUE(log.contains("LocalFileTool: refused the file"));
    }
    EXPECT_EQ(readText(home.file("outside.sav")), before);
    EXPECT_FALSE(FileSystem::exists(home.file("x")));
}
