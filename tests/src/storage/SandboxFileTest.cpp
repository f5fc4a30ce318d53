/*
 * Checks the helper that builds paths, makes folders, and reads, writes and deletes files inside
 * the application's folders. A name is checked before it becomes part of a path, and a refusal is
 * logged and shows as an empty path, an empty optional or, for the emptying call, no effect. The
 * fixture places both home and bundle in one temporary directory, so tests can put bait files
 * outside the permitted folders and see that they stay untouched.
 */
#include "storage/SandboxFile.h"

#include "core/FileSystem.h"
#include "core/Log.h"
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
        // Made here because tests write resources into it, and opening an output stream does not
        // create folders.
        FileSystem::createDirectories(home.file("bundle/images"));
        FileSystem::setBundleDirectory(home.file("bundle"));
    }
    void TearDown() override { FileSystem::setBundleDirectory(""); }

    support::TempDir home;
};

} // namespace

TEST_F(SandboxFileTest, FoldersOfTheApplication) {
    // Compared with FileSystem and not with literal paths, so the folder layout is defined in one
    // place.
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
    // With a folder argument the call creates that folder but not the file, so the returned path
    // is ready to be written to.
    EXPECT_EQ(SandboxFile::GetPathForDocuments("a.db", "Store"), documents + "/Store/a.db");
    EXPECT_TRUE(FileSystem::isDirectory(documents + "/Store"));
    EXPECT_EQ(SandboxFile::GetPathForCaches("p.png", "Thumbs"), caches + "/Thumbs/p.png");
    EXPECT_TRUE(FileSystem::isDirectory(caches + "/Thumbs"));

    // The plain path builders create nothing.
    EXPECT_EQ(SandboxFile::GetPathForDocuments("x.sav"), documents + "/x.sav");
    EXPECT_EQ(SandboxFile::GetPathForCaches("y"), caches + "/y");
    // The bundle holds no Info.plist here: a resource path is built without checking that the file
    // exists.
    EXPECT_EQ(SandboxFile::GetPathForResource("Info.plist"), home.file("bundle/Info.plist"));
    EXPECT_EQ(SandboxFile::GetPathForResource("a.png", "images"), home.file("bundle/images/a.png"));
    EXPECT_FALSE(FileSystem::exists(documents + "/x.sav"));
}

TEST_F(SandboxFileTest, WritesPropertyListsAndReadsBytes) {
    const std::string path = SandboxFile::GetPathForDocuments("list.plist");
    ASSERT_TRUE(SandboxFile::WriteFileArray(Value::array({"a", 1}), path));
    // GetDataForPath returns the raw bytes, so the parser is called here to compare values and not
    // their exact text.
    Value array = core::PropertyList::parse(*SandboxFile::GetDataForPath(path));
    EXPECT_EQ(array, Value::array({"a", 1}));

    // Overwrites the array in the same file. From here on the dictionary is the content that the
    // refused writes must preserve.
    ASSERT_TRUE(SandboxFile::WriteFileDictionary(Value::dictionary({{"k", "v"}}), path));
    EXPECT_EQ(core::PropertyList::parse(*SandboxFile::GetDataForPath(path)), Value::dictionary({{"k", "v"}}));

    // Refused writes leave the file as it was.
    Value withNull = Value::array();
    withNull.append(Value());
    EXPECT_FALSE(SandboxFile::WriteFileArray(withNull, path));
    EXPECT_FALSE(SandboxFile::WriteFileArray(Value::dictionary(), path));
    EXPECT_FALSE(SandboxFile::WriteFileDictionary(Value::array(), path));
    EXPECT_EQ(core::PropertyList::parse(*SandboxFile::GetDataForPath(path)), Value::dictionary({{"k", "v"}}));

    // A missing file gives an empty optional, which is distinct from a file with no bytes.
    EXPECT_FALSE(SandboxFile::GetDataForPath(path + ".missing"));
    std::ofstream(home.file("bundle/images/a.bin")) << "resource";
    // Called for its side effect: the folder must exist before the stream below can create a file
    // in it.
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

    // The listing is recursive and relative to the folder. Folders appear as entries of their own,
    // ahead of what they contain.
    EXPECT_EQ(SandboxFile::GetSubpathsAtPath(folder),
              (std::vector<std::string>{"a.txt", "inner", "inner/b.txt"}));
    // A missing folder lists as empty, so the result does not tell it from an empty one.
    EXPECT_TRUE(SandboxFile::GetSubpathsAtPath(folder + "/none").empty());

    EXPECT_TRUE(SandboxFile::IsFileExists(folder + "/a.txt"));
    // The check answers true for folders as well as files.
    EXPECT_TRUE(SandboxFile::IsFileExists(folder + "/inner"));
    EXPECT_TRUE(SandboxFile::DeleteFile(folder + "/a.txt"));
    EXPECT_FALSE(SandboxFile::IsFileExists(folder + "/a.txt"));
    // True means that the file is gone afterwards, not that this call removed it.
    EXPECT_TRUE(SandboxFile::DeleteFile(folder + "/a.txt")) << "nothing there is fine";

    std::ofstream(folder + "/c.txt") << "c";
    // The folder now holds c.txt and inner/b.txt. Emptying it removes the nested folder too but
    // keeps the folder itself.
    SandboxFile::deleteAllForDocumentsDir("Old");
    EXPECT_TRUE(FileSystem::isDirectory(folder));
    EXPECT_TRUE(SandboxFile::GetSubpathsAtPath(folder).empty());
}

// Names of files and folders never lead out of the folder they are meant for.
TEST_F(SandboxFileTest, NamesThatAreNoFileNamesAreRefused) {
    const std::string documents = FileSystem::documentsDirectory();
    FileSystem::createDirectories(documents + "/Keep");
    // Two bait files: this one would vanish if a refused folder were emptied after all, and
    // secret.txt in the home folder would be readable through "..".
    std::ofstream(documents + "/Keep/k.txt") << "kept";
    std::ofstream(home.file("secret.txt")) << "secret";

    // A file name must be a single path component. That is why "a/b" is refused although it would
    // stay inside the folder, and "." because it names the folder itself.
    for (const std::string name : {"..", ".", "", "../secret.txt", "a/b", "/etc/passwd"}) {
        SCOPED_TRACE("name \"" + name + "\"");
        core::Log::Capture log;
        EXPECT_FALSE(SandboxFile::IsFileName(name));
        EXPECT_EQ(SandboxFile::GetPathForDocuments(name), "");
        EXPECT_EQ(SandboxFile::GetPathForDocuments(name, "Keep"), "");
        EXPECT_EQ(SandboxFile::GetPathForCaches(name), "");
        EXPECT_EQ(SandboxFile::GetPathForCaches(name, "Thumbs"), "");
        EXPECT_EQ(SandboxFile::GetPathForResource(name), "");
        EXPECT_EQ(SandboxFile::GetPathForResource(name, "images"), "");
        EXPECT_EQ(SandboxFile::CreateList(documents, name), "");
        EXPECT_FALSE(SandboxFile::GetDataForDocuments(name, "Keep"));
        EXPECT_FALSE(SandboxFile::GetDataForResource(name, "images"));
        EXPECT_TRUE(log.contains("SandboxFile: refused the name"));
    }
    // A folder may have several parts, but each must be a valid name. "Keep/" and "a//b" fail on
    // an empty part, and "Keep/../.." would climb from the documents folder to the one above it.
    for (const std::string folder : {"..", "Keep/../..", "/tmp", "", "Keep/", "a//b"}) {
        SCOPED_TRACE("folder \"" + folder + "\"");
        core::Log::Capture log;
        EXPECT_FALSE(SandboxFile::IsFolderName(folder));
        EXPECT_EQ(SandboxFile::GetDirectoryForDocuments(folder), "");
        EXPECT_EQ(SandboxFile::GetDirectoryForCaches(folder), "");
        EXPECT_EQ(SandboxFile::GetPathForDocuments("k.txt", folder), "");
        // The file asked for really exists one level up, so following ".." would return data and
        // fail this check.
        EXPECT_FALSE(SandboxFile::GetDataForDocuments("secret.txt", folder));
        // Returns no result to check, so its effect is verified after the loop: had "Keep/" been
        // accepted, k.txt would be gone.
        SandboxFile::deleteAllForDocumentsDir(folder);
        EXPECT_TRUE(log.contains("SandboxFile: refused the folder"));
    }
    EXPECT_TRUE(FileSystem::exists(documents + "/Keep/k.txt")) << "nothing was emptied";
    EXPECT_TRUE(FileSystem::exists(home.file("secret.txt")));
    EXPECT_FALSE(FileSystem::exists(home.path() + "/../secret.txt"));

    // What the client itself uses passes.
    EXPECT_TRUE(SandboxFile::IsFileName("lirvo.db"));
    // Leading dots are fine; only a name that is exactly "." or ".." is special.
    EXPECT_TRUE(SandboxFile::IsFileName("..hidden"));
    EXPECT_TRUE(SandboxFile::IsFolderName("DataBase"));
    // A slash between two valid parts is allowed in a folder name, though not in a file name.
    EXPECT_TRUE(SandboxFile::IsFolderName("DataBase/old"));
}
