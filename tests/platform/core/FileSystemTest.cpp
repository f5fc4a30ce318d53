/*
 * Exercises the file functions on a real disk, mostly inside a temporary home that a test sets up
 * before it asks for any path. Failures are judged twice, by the errno value handed back in an
 * Error and by what is left in the folder afterwards. writeAtomically is both a subject and the
 * tool that prepares files for other tests, so a fault in it shows up in many places.
 */
#include "core/FileSystem.h"
#include "support/TempHome.h"

#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using core::Bytes;
using core::Error;
using core::FileSystem;

namespace {

// Keeps the permission bits together with the set-id and sticky bits, and drops the file type. A
// failed stat gives 0, so a missing file fails the comparison with an expected mode.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

Bytes bytesOf(const std::string& text) {
    return core::bytesFromString(text);
}

} // namespace

TEST(FileSystem, HomeHasTheSandboxFoldersAndIsPrivate) {
    support::TempHome home;
    EXPECT_EQ(FileSystem::home(), home.path());
    const std::pair<std::string, std::string> folders[] = {
        {FileSystem::documentsDirectory(), "/Documents"},
        {FileSystem::libraryDirectory(), "/Library"},
        {FileSystem::preferencesDirectory(), "/Library/Preferences"},
        {FileSystem::cachesDirectory(), "/Library/Caches"},
        {FileSystem::tmpDirectory(), "/tmp"},
    };
    for (const auto& [path, suffix] : folders) {
        EXPECT_EQ(path, home.path() + suffix);
        EXPECT_TRUE(FileSystem::isDirectory(path)) << path;
    }
    EXPECT_EQ(modeOf(home.path()), 0700u);
}

TEST(FileSystem, BundleIsTheResourcesFolderUnlessOverridden) {
    EXPECT_EQ(FileSystem::bundleDirectory(), std::string(LIRVO_SOURCE_DIR) + "/resources");
    FileSystem::setBundleDirectory("/somewhere/else");
    EXPECT_EQ(FileSystem::bundleDirectory(), "/somewhere/else");
    // The override is set through a static function and outlives this test, so the second call
    // brings the default folder back for whatever runs next in the process.
    FileSystem::setBundleDirectory("");
    EXPECT_EQ(FileSystem::bundleDirectory(), std::string(LIRVO_SOURCE_DIR) + "/resources");
}

TEST(FileSystem, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    support::TempHome home;
    std::string path = FileSystem::documentsDirectory() + "/note.sav";
    ASSERT_TRUE(FileSystem::writeAtomically(path, bytesOf("first")));
    EXPECT_EQ(modeOf(path), FileSystem::kDefaultFilePermissions);
    // The mode is changed between the two writes because a file replaced by renaming a new one
    // over it takes the new file's mode, unless the old mode is carried across.
    ASSERT_TRUE(FileSystem::setPermissions(path, 0640));
    ASSERT_TRUE(FileSystem::writeAtomically(path, bytesOf("second, longer")));
    EXPECT_EQ(FileSystem::readFile(path), bytesOf("second, longer"));
    EXPECT_EQ(modeOf(path), 0640u) << "a rewrite keeps the file's permissions";
    // A temporary file left beside the target would appear here as a second name.
    EXPECT_EQ(FileSystem::contentsOfDirectory(FileSystem::documentsDirectory()),
              (std::vector<std::string>{"note.sav"}));

    std::string secret = FileSystem::libraryDirectory() + "/secret";
    ASSERT_TRUE(FileSystem::writeAtomically(secret, bytesOf("key"), 0600, nullptr));
    EXPECT_EQ(modeOf(secret), 0600u);
    // Empty content is a valid write: the file stays and its size drops to 0.
    ASSERT_TRUE(FileSystem::writeAtomically(path, Bytes()));
    EXPECT_EQ(FileSystem::fileSize(path), 0u);
}

TEST(FileSystem, FailedAtomicWriteReportsAndLeavesNothingBehind) {
    support::TempHome home;
    std::string documents = FileSystem::documentsDirectory();
    ASSERT_TRUE(FileSystem::createDirectories(documents + "/folder"));
    struct Case {
        std::string path;
        int code;
    };
    const Case cases[] = {
        {documents + "/missing/file", ENOENT}, // the parent must exist
        {documents + "/folder", EISDIR},       // never replaces a folder
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        // A fresh Error for each row, so that a code left over from the row before cannot pass for
        // this one.
        Error error;
        EXPECT_FALSE(FileSystem::writeAtomically(c.path, bytesOf("x"), &error)) << c.path;
        EXPECT_EQ(error.domain, FileSystem::kErrorDomain);
        EXPECT_EQ(error.code, c.code) << c.path << ": " << error.message;
    }
    // Both places are listed, since a leftover could lie beside the target or inside the folder
    // that was named as one.
    EXPECT_EQ(FileSystem::contentsOfDirectory(documents), (std::vector<std::string>{"folder"}));
    EXPECT_EQ(FileSystem::contentsOfDirectory(documents + "/folder"), (std::vector<std::string>{}));
}

TEST(FileSystem, ReaderNeverSeesAHalfWrittenFile) {
    support::TempHome home;
    std::string path = FileSystem::documentsDirectory() + "/big";
    // The buffers differ in length as well as in letter, so a short read, a mixture or an old tail
    // equals neither of them.
    const Bytes a(256 * 1024, 'a');
    const Bytes b(512 * 1024, 'b');
    ASSERT_TRUE(FileSystem::writeAtomically(path, a));
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (writing) {
            std::optional<Bytes> seen = FileSystem::readFile(path);
            // A failed read counts as torn too: the file exists from the first write on, so the
            // reader must not meet a moment when the old one is gone and the new one is not yet
            // there.
            if (!seen || (*seen != a && *seen != b))
                ++torn;
        }
    });
    // The file starts as a, and i = 0 writes b, so each pass really changes the content.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(FileSystem::writeAtomically(path, i % 2 ? a : b));
    // Cleared before the join, because the reader loops until it sees false.
    writing = false;
    reader.join();
    EXPECT_EQ(torn, 0);
}

// A file is read whole whatever its size says: exactly (including nothing and
// sizes at the reading chunk's edges), not at all (a pipe), or wrongly (a
// system file that says 0).
TEST(FileSystem, ReadsAFileWholeWhateverItsSizeSays) {
    support::TempHome home;
    const std::string folder = FileSystem::documentsDirectory();
    auto pattern = [](std::size_t bytes) {
        Bytes made(bytes);
        // The value depends on the position, so a lost, repeated or swapped chunk shows. With at *
        // 7 alone the pattern would repeat every 256 bytes and 64 KB chunks would look alike; at /
        // 251 shifts it, so byte 0 is 0 while byte 65536 is 261 cut to 8 bits, which is 5.
        for (std::size_t at = 0; at < bytes; ++at)
            made[at] = static_cast<std::uint8_t>(at * 7 + at / 251);
        return made;
    };
    for (std::size_t bytes : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                              std::size_t{65537}, std::size_t{300000}}) {
        SCOPED_TRACE(bytes);
        const std::string path = folder + "/file" + std::to_string(bytes);
        ASSERT_TRUE(FileSystem::writeAtomically(path, pattern(bytes)));
        EXPECT_EQ(FileSystem::readFile(path), pattern(bytes));
    }

    // A pipe has no size: 200 KB arrive in pieces, several reading chunks long.
    const std::string pipePath = folder + "/pipe";
    ASSERT_EQ(::mkfifo(pipePath.c_str(), 0600), 0);
    const Bytes sent = pattern(200 * 1024);
    // Opening a pipe for writing waits until someone opens it for reading, and the other way
    // round, so both ends on one thread would hang.
    std::thread writer([&] {
        FILE* out = std::fopen(pipePath.c_str(), "wb");
        if (out == nullptr)
            return;
        // 204800 bytes make 20 pieces of 10000 and a last one of 4800, which the min() cuts to
        // size.
        for (std::size_t at = 0; at < sent.size(); at += 10000)
            std::fwrite(sent.data() + at, 1, std::min<std::size_t>(10000, sent.size() - at), out);
        // Closing the only writing end gives the reader its end of file; there is no size that
        // could tell it to stop.
        std::fclose(out);
    });
    std::optional<Bytes> piped = FileSystem::readFile(pipePath);
    writer.join();
    EXPECT_EQ(piped, sent);

    // The system's own files say 0 and hold text.
    std::optional<Bytes> status = FileSystem::readFile("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(core::stringFromBytes(*status).find("Name:"), std::string::npos);
}

TEST(FileSystem, ItemFactsAndModificationDate) {
    support::TempHome home;
    std::string file = FileSystem::documentsDirectory() + "/five";
    ASSERT_TRUE(FileSystem::writeAtomically(file, bytesOf("12345")));
    EXPECT_TRUE(FileSystem::exists(file));
    EXPECT_FALSE(FileSystem::isDirectory(file));
    EXPECT_EQ(FileSystem::fileSize(file), 5u);
    EXPECT_TRUE(FileSystem::exists(FileSystem::documentsDirectory()));

    std::string missing = FileSystem::documentsDirectory() + "/none";
    EXPECT_FALSE(FileSystem::exists(missing));
    // No value keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(FileSystem::fileSize(missing), std::nullopt);
    EXPECT_EQ(FileSystem::modificationDate(missing), std::nullopt);
    Error error;
    EXPECT_EQ(FileSystem::readFile(missing, &error), std::nullopt);
    EXPECT_EQ(error.code, ENOENT);

    // Seven days back, with a fraction: what the image cache's expiry relies on.
    core::Date weekAgo(1700000000.25);
    ASSERT_TRUE(FileSystem::setModificationDate(file, weekAgo));
    EXPECT_DOUBLE_EQ(FileSystem::modificationDate(file)->timeIntervalSince1970(), 1700000000.25);
    EXPECT_FALSE(FileSystem::setModificationDate(missing, weekAgo, &error));
    EXPECT_EQ(error.code, ENOENT);
}

TEST(FileSystem, RemoveMoveAndCreateFolders) {
    support::TempHome home;
    std::string root = FileSystem::documentsDirectory();
    ASSERT_TRUE(FileSystem::createDirectories(root + "/a/b/c"));
    EXPECT_TRUE(FileSystem::createDirectories(root + "/a/b/c")) << "an existing folder is fine";
    ASSERT_TRUE(FileSystem::writeAtomically(root + "/a/b/c/f", bytesOf("f")));
    ASSERT_TRUE(FileSystem::writeAtomically(root + "/a/.hidden", bytesOf("h")));
    ASSERT_TRUE(FileSystem::writeAtomically(root + "/other", bytesOf("o")));

    // Names come sorted, hidden ones included, and without the "." and ".." entries that the
    // system lists.
    EXPECT_EQ(FileSystem::contentsOfDirectory(root + "/a"), (std::vector<std::string>{".hidden", "b"}));
    // Paths are relative to the folder asked about, and a folder comes before what it holds.
    EXPECT_EQ(FileSystem::subpathsOfDirectory(root + "/a"),
              (std::vector<std::string>{".hidden", "b", "b/c", "b/c/f"}));

    // A symbolic link is listed where it lies, not as the place it points to.
    ASSERT_EQ(::symlink((root + "/other").c_str(), (root + "/a/b/link").c_str()), 0);
    EXPECT_EQ(FileSystem::subpathsOfDirectory(root + "/a"),
              (std::vector<std::string>{".hidden", "b", "b/c", "b/c/f", "b/link"}));

    Error error;
    EXPECT_FALSE(FileSystem::createDirectories(root + "/other/x", &error)) << "a file stands in the way";
    EXPECT_FALSE(FileSystem::contentsOfDirectory(root + "/nowhere", &error));
    EXPECT_EQ(error.code, ENOENT);

    // An existing target is refused with EEXIST, where a bare POSIX rename() of a folder onto a
    // file would report ENOTDIR.
    EXPECT_FALSE(FileSystem::moveItem(root + "/a", root + "/other", &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(FileSystem::readFile(root + "/other"), bytesOf("o")) << "a refused move touches nothing";
    ASSERT_TRUE(FileSystem::moveItem(root + "/a", root + "/moved"));
    EXPECT_FALSE(FileSystem::exists(root + "/a"));
    EXPECT_EQ(FileSystem::readFile(root + "/moved/b/c/f"), bytesOf("f"));
    EXPECT_FALSE(FileSystem::moveItem(root + "/a", root + "/again", &error));
    EXPECT_EQ(error.code, ENOENT);

    // The tree still holds the link to root/other. Removing it must take the link and not the file
    // it points to, which the removal of root/other below confirms by succeeding.
    ASSERT_TRUE(FileSystem::removeItem(root + "/moved"));
    EXPECT_FALSE(FileSystem::exists(root + "/moved"));
    ASSERT_TRUE(FileSystem::removeItem(root + "/other"));
    // Removing what is already gone is an error, not a quiet success.
    EXPECT_FALSE(FileSystem::removeItem(root + "/other", &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(FileSystem::contentsOfDirectory(root), (std::vector<std::string>{}));
}

TEST(FileSystem, UniqueTemporaryPathsAreFreshAndDistinct) {
    support::TempHome home;
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        std::string path = FileSystem::uniqueTemporaryPath("download-");
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(path.rfind(FileSystem::tmpDirectory() + "/download-", 0), 0u) << path;
        // 1 for the slash, 9 for "download-" and 32 for the part that differs from call to call.
        EXPECT_EQ(path.size(), FileSystem::tmpDirectory().size() + 1 + 9 + 32);
        // Only a name is handed out and no file is made, so the set below, not the disk, has to
        // reveal a repeated path.
        EXPECT_FALSE(FileSystem::exists(path));
        seen.insert(path);
    }
    EXPECT_EQ(seen.size(), 500u);
}
