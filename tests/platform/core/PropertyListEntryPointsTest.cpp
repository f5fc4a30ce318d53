/*
 * Checks two ways into property lists: turning values into bytes and back, and keeping a
 * dictionary in a file. Failures are expected as an empty optional, a null value or false, and
 * most checks also look at the error code. The file test uses one path throughout, so each step
 * depends on what the one before left there.
 */
#include "core/DictionaryFile.h"
#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/PropertyListSerialization.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using core::Bytes;
using core::DictionaryFile;
using core::Error;
using core::FileSystem;
using core::PropertyList;
using core::PropertyListSerialization;
using core::Value;

TEST(PropertyListEntryPointsTest, SerialisationIsBinaryByDefaultAndReadsEitherFormat) {
    Value command =
        Value::dictionary({{"command", "1020"}, {"title", "分享"}, {"thumbData", Value(Bytes{1, 2})}});
    // No format is passed here, which makes this the check of the default; the XML call below
    // names its own.
    std::optional<Bytes> binary = PropertyListSerialization::dataWithPropertyList(command);
    ASSERT_TRUE(binary);
    // A binary list opens with these eight bytes: the magic "bplist" and the version "00".
    EXPECT_EQ(std::string(binary->begin(), binary->begin() + 8), "bplist00");
    std::optional<Bytes> xml =
        PropertyListSerialization::dataWithPropertyList(command, PropertyList::Format::Xml);
    ASSERT_TRUE(xml);

    const std::pair<Bytes, PropertyList::Format> forms[] = {{*binary, PropertyList::Format::Binary},
                                                            {*xml, PropertyList::Format::Xml}};
    for (const auto& [data, expected] : forms) {
        PropertyList::Format format{};
        EXPECT_EQ(PropertyListSerialization::propertyListWithData(data, &format), command);
        EXPECT_EQ(format, expected);
    }

    // Nothing in, nothing out.
    Error error;
    EXPECT_FALSE(
        PropertyListSerialization::dataWithPropertyList(Value(), PropertyList::Format::Binary, &error));
    EXPECT_EQ(error.code, PropertyList::kWriteInvalidError);
    EXPECT_TRUE(PropertyListSerialization::propertyListWithData(Bytes(), nullptr, &error).isNull());
    EXPECT_EQ(error.code, PropertyList::kReadCorruptError);
}

TEST(PropertyListEntryPointsTest, ADictionaryFileIsNoneWhenMissingOrDamaged) {
    support::TempDir folder;
    const std::string path = folder.file("HRSdkConfig.plist");
    Value config = Value::dictionary({{"ConfigTimeStamp", 1700000000}, {"ReportEnable", true}});

    Error error;
    EXPECT_TRUE(DictionaryFile::dictionaryWithContentsOfFile(path, &error).isNull());
    EXPECT_EQ(error.code, PropertyList::kFileReadNoSuchFileError);

    ASSERT_TRUE(DictionaryFile::writeToFile(config, path, &error)) << error.message;
    Bytes written = FileSystem::readFile(path).value();
    std::string text(written.begin(), written.end());
    EXPECT_NE(text.find("<?xml"), std::string::npos) << "written as XML";
    EXPECT_EQ(DictionaryFile::dictionaryWithContentsOfFile(path), config);

    // What cannot be written leaves the file as it was.
    Value unwritable = Value::dictionary({{"bad", Value::array({Value()})}});
    // Two kinds of refusal: a null, which has no property list form, inside a nested array, and a
    // root that is an array. Reading config back afterwards shows that neither changed the file's
    // content.
    EXPECT_FALSE(DictionaryFile::writeToFile(unwritable, path, &error));
    EXPECT_FALSE(DictionaryFile::writeToFile(Value::array({1}), path, &error));
    EXPECT_EQ(DictionaryFile::dictionaryWithContentsOfFile(path), config);

    // A file of something else, or of damaged bytes, is no dictionary.
    ASSERT_TRUE(PropertyList::writeFile(path, Value::array({1, 2})));
    // The array is a readable property list and only its root is of the wrong kind, yet the code
    // is the one that damaged bytes give.
    EXPECT_TRUE(DictionaryFile::dictionaryWithContentsOfFile(path, &error).isNull());
    EXPECT_EQ(error.code, PropertyList::kReadCorruptError);
    // These five bytes begin an XML declaration and stop, so there is no root to read.
    ASSERT_TRUE(FileSystem::writeAtomically(path, Bytes{'<', '?', 'x', 'm', 'l'}));
    EXPECT_TRUE(DictionaryFile::dictionaryWithContentsOfFile(path, &error).isNull());
    EXPECT_EQ(error.code, PropertyList::kReadCorruptError);
}
