#include "storage/SandboxFile.h"

#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using core::FileSystem;
using core::Value;
using lirvo::SandboxFile;

namespace {

class SandboxFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileSystem::setHome(home.path());
        FileSystem::createDirectories(home.file("bundle/images"));
        FileSystem::setBundleDirectory(home.file("bundle"));
    }
    void TearDown() override { FileSystem::setBundleDirectory(""); }

    support::TempDir home;
};

} // namespace

TEST_F(SandboxFileTest, FoldersOfTheApplication) {
    EXPECT_EQ(SandboxFile::GetHomeDirectoryPath(), FileSystem::home());
    EXPECT_EQ(SandboxFile::GetDocumentPath(), FileSystem::documentsDirectory());
    EXPECT_EQ(SandboxFile::GetCachePath(), FileSystem::cachesDirectory());
    EXPECT_EQ(SandboxFile::GetLibraryPath(), FileSystem::libraryDirectory());
    EXPECT_EQ(SandboxFile::GetTmpPath(), FileSystem::tmpDirectory());

    // The folder-making operations create what is missing, parents included.
    const std::string documents = FileSystem::documentsDirectory();
    const std::string caches = FileSystem::cachesDirectory();
    EXPECT_EQ(SandboxFile::GetDirectoryForDocuments("DataBase/old"), documents + "/DataBase/old");
    EXPECT_TRUE(FileSystem::isDirectory(documents + "/DataBase/old"));
    EXPECT_EQ(SandboxFile::GetDirectoryForCaches("ImageCache"), caches + "/ImageCache");
    EXPECT_TRUE(FileSystem::isDirectory(caches + "/ImageCache"));
    EXPECT_EQ(SandboxFile::CreateList(documents, "Lists"), documents + "/Lists");
    EXPECT_TRUE(FileSystem::isDirectory(documents + "/Lists"));
    EXPECT_EQ(SandboxFile::GetPathForDocuments("a.db", "Store"), documents + "/Store/a.db");
    EXPECT_TRUE(FileSystem::isDirectory(documents + "/Store"));
    EXPECT_EQ(SandboxFile::GetPathForCaches("p.png", "Thumbs"), caches + "/Thumbs/p.png");
    EXPECT_TRUE(FileSystem::isDirectory(caches + "/Thumbs"));

    // The plain path builders create nothing.
    EXPECT_EQ(SandboxFile::GetPathForDocuments("x.sav"), documents + "/x.sav");
    EXPECT_EQ(SandboxFile::GetPathForCaches("y"), caches + "/y");
    EXPECT_EQ(SandboxFile::GetPathForResource("Info.plist"), home.file("bundle/Info.plist"));
    EXPECT_EQ(SandboxFile::GetPathForResource("a.png", "images"), home.file("bundle/images/a.png"));
    EXPECT_FALSE(FileSystem::exists(documents + "/x.sav"));
}

TEST_F(SandboxFileTest, WritesPropertyListsAndReadsBytes) {
    const std::string path = SandboxFile::GetPathForDocuments("list.plist");
    ASSERT_TRUE(SandboxFile::WriteFileArray(Value::array({"a", 1}), path));
    Value array = core::PropertyList::parse(*SandboxFile::GetDataForPath(path));
    EXPECT_EQ(array, Value::array({"a", 1}));

    ASSERT_TRUE(SandboxFile::WriteFileDictionary(Value::dictionary({{"k", "v"}}), path));
    EXPECT_EQ(core::PropertyList::parse(*SandboxFile::GetDataForPath(path)), Value::dictionary({{"k", "v"}}));

    // Refused writes leave the file as it was.
    Value withNull = Value::array();
    withNull.append(Value());
    EXPECT_FALSE(SandboxFile::WriteFileArray(withNull, path));
    EXPECT_FALSE(SandboxFile::WriteFileArray(Value::dictionary(), path));
    EXPECT_FALSE(SandboxFile::WriteFileDictionary(Value::array(), path));
    EXPECT_EQ(core::PropertyList::parse(*SandboxFile::GetDataForPath(path)), Value::dictionary({{"k", "v"}}));

    EXPECT_FALSE(SandboxFile::GetDataForPath(path + ".missing"));
    std::ofstream(home.file("bundle/images/a.bin")) << "resource";
    SandboxFile::GetDirectoryForDocuments("Notes");
    std::ofstream(FileSystem::documentsDirectory() + "/Notes/n.txt") << "note";
    EXPECT_EQ(core::stringFromBytes(*SandboxFile::GetDataForResource("a.bin", "images")), "resource");
    EXPECT_EQ(core::stringFromBytes(*SandboxFile::GetDataForDocuments("n.txt", "Notes")), "note");
    EXPECT_FALSE(SandboxFile::GetDataForResource("none.bin", "images"));
}

TEST_F(SandboxFileTest, ListsAndDeletes) {
    const std::string folder = SandboxFile::GetDirectoryForDocuments("Old");
    SandboxFile::CreateList(folder, "inner");
    std::ofstream(folder + "/a.txt") << "a";
    std::ofstream(folder + "/inner/b.txt") << "b";

    EXPECT_EQ(SandboxFile::GetSubpathsAtPath(folder),
              (std::vector<std::string>{"a.txt", "inner", "inner/b.txt"}));
    EXPECT_TRUE(SandboxFile::GetSubpathsAtPath(folder + "/none").empty());

    EXPECT_TRUE(SandboxFile::IsFileExists(folder + "/a.txt"));
    EXPECT_TRUE(SandboxFile::IsFileExists(folder + "/inner"));
    EXPECT_TRUE(SandboxFile::DeleteFile(folder + "/a.txt"));
    EXPECT_FALSE(SandboxFile::IsFileExists(folder + "/a.txt"));
    EXPECT_TRUE(SandboxFile::DeleteFile(folder + "/a.txt")) << "nothing there is fine";

    std::ofstream(folder + "/c.txt") << "c";
    SandboxFile::deleteAllForDocumentsDir("Old");
    EXPECT_TRUE(FileSystem::isDirectory(folder));
    EXPECT_TRUE(SandboxFile::GetSubpathsAtPath(folder).empty());
}
