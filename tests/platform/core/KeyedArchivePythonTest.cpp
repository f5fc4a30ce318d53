// Python's plistlib as the independent side: it reads what our archiver
// writes, and writes archives by hand for our unarchiver to read.
#include "ArchiveTestRecord.h"
#include "core/FileSystem.h"
#include "core/KeyedArchiveFormat.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using archivetest::SampleRecord;
using core::ArchiveObject;
using core::Bytes;
using core::Date;
using core::Error;
using core::FileSystem;
using core::KeyedArchiver;
using core::KeyedUnarchiver;
using core::Value;

namespace {

// Date takes seconds since 1970, so k2001 + 86400.25 lies a day and a quarter second after the
// start of 2001, and k2001 - 1.5 lies before it, which is negative when counted from 2001.
constexpr double k2001 = core::KeyedArchiveFormat::kSecondsFrom1970To2001;

std::string script() {
    return support::sourceDir() + "/tests/platform/core/keyed_archive_check.py";
}

std::shared_ptr<SampleRecord> record(const char* title) {
    auto made = std::make_shared<SampleRecord>();
    made->count = -7;
    // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit in an
    // int before the minus is applied.
    made->small = -2147483647 - 1;
    // This is 2^53 + 1, the first whole number a double cannot hold; passed through one, it would
    // come back as 9007199254740992.
    made->large = 9007199254740993LL;
    made->flag = true;
    made->ratio = 1.5f;
    made->precise = 0.1;
    made->title = title;
    made->info = Value::dictionary({{"stars", 5}, {"tags", Value::array({"wifi", "早餐"})}});
    return made;
}

// Returns void because ASSERT_TRUE needs that. A failed check leaves only this helper; the caller
// goes on, with the test already marked as failed.
void save(const std::string& path, const std::optional<Bytes>& data) {
    ASSERT_TRUE(data.has_value());
    ASSERT_TRUE(FileSystem::writeAtomically(path, *data));
}

} // namespace

TEST(KeyedArchivePythonTest, PlistlibReadsOurArchives) {
    SampleRecord::registerClass();
    support::TempDir folder;

    Value values = Value::dictionary({
        {"name", "上海浦东 青禾酒店"},
        {"when", Value(Date(k2001 + 86400.25))},
        {"list", Value::array({1, Value(), "二"})},
        {"bytes", Value(Bytes{0x00, 0x01, 0xFE})},
        {"count", 42},
        {"ratio", 2.5},
        {"flag", true},
        {"nested", Value::dictionary({{"inner", Value::dictionary({{"deep", Value::array()}})}})},
    });
    save(folder.file("values.archive"), KeyedArchiver::archivedDataWithRootObject(values));

    auto withChild = record("上海 外滩");
    withChild->child = record("child");
    save(folder.file("record.archive"), KeyedArchiver::archivedDataWithRootObject(withChild));

    // A finished archive travels as plain bytes inside another one, so the reader has to unpack
    // twice to reach the inner values.
    std::optional<Bytes> inner = KeyedArchiver::archivedDataWithRootObject(
        Value::dictionary({{"inner", "值"}, {"when", Value(Date(k2001 - 0.5))}}));
    ASSERT_TRUE(inner);
    save(folder.file("nested.archive"), KeyedArchiver::archivedDataWithRootObject(Value::dictionary(
                                            {{"kind", "outer"}, {"payload", Value(*inner)}})));

    // Driven step by step because the one-call form used above takes no class name mapping. The
    // mapping is set before the record is encoded, and the bytes are taken only after
    // finishEncoding().
    KeyedArchiver renaming;
    renaming.setClassName("LegacyRecord", SampleRecord::kClassName);
    renaming.encodeObject(ArchiveObject(withChild), "object");
    ASSERT_TRUE(renaming.finishEncoding());
    save(folder.file("renamed.archive"), renaming.encodedData());

    // Starts at -1, so a status that was never filled in cannot pass for success.
    int status = -1;
    std::string output =
        support::runCommand("python3 '" + script() + "' check '" + folder.path() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
    // The count matches the four files saved above, so a script that skipped one would fail here
    // even with status 0.
    EXPECT_EQ(output, "checked 4 archives\n");
}

TEST(KeyedArchivePythonTest, WeReadArchivesPlistlibWrote) {
    SampleRecord::registerClass();
    support::TempDir folder;
    int status = -1;
    std::string output =
        support::runCommand("python3 '" + script() + "' write '" + folder.path() + "' 2>&1", &status);
    // Stops the test here, since without the script's files there is nothing to read below; the
    // output includes Python's error text through 2>&1.
    ASSERT_EQ(status, 0) << output;

    Error error;
    Value values = KeyedUnarchiver::unarchiveObjectWithData(
        FileSystem::readFile(folder.file("python-values.archive")).value(), &error);
    ASSERT_TRUE(values.isDictionary()) << error.message;
    Value expected = Value::dictionary({
        {"shared1", Value::array({"共享", 3})},
        {"shared2", Value::array({"共享", 3})},
        {"none", Value()},
        {"when", Value(Date(k2001 - 1.5))},
        {"emoji", "😀 表情"},
        {"real", 0.25},
        {"yes", true},
        {"bytes", Value(Bytes{0x00, 0xFF})},
    });
    // setEntry keeps a null member where set() would drop it, so the comparison covers a key that
    // is present but null.
    expected.setEntry("none", Value());
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(values.contains("none"));
    // Equal content would also be true of two separate copies; this asks that both keys lead to
    // one and the same array.
    EXPECT_TRUE(values["shared1"].isSameObject(values["shared2"]));
    // Looks at the type as well as the value, so a boolean read back as a number is caught.
    EXPECT_TRUE(values["yes"].isBool());

    KeyedUnarchiver coder(FileSystem::readFile(folder.file("python-record.archive")).value(),
                          {SampleRecord::kClassName});
    auto read = coder.decodeObjectForKey("object").objectAs<SampleRecord>();
    // Stops before the field checks, which all go through this pointer.
    ASSERT_TRUE(read) << coder.error().message;
    EXPECT_EQ(read->count, 11);
    EXPECT_EQ(read->small, -3);
    // Needs more than 32 bits: cut to an int, 1LL << 40 would read as 0.
    EXPECT_EQ(read->large, 1LL << 40);
    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->ratio, 0.5f);
    EXPECT_EQ(read->precise, 1e-3);
    EXPECT_EQ(read->title, Value("来自 python"));
    EXPECT_TRUE(read->info.isNull());
    EXPECT_FALSE(read->child);
}
