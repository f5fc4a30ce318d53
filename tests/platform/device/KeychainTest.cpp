/*
 * Checks the keychain both in memory and kept in a property list file. Items are keyed by service
 * and account, and results come back as status codes, with the found item written through an
 * optional pointer. The file tests reopen the same path with a new keychain object to see what was
 * really saved, and look at the permissions of the file and its folder. The rest covers failure:
 * damaged files, folders that cannot be made, and what may appear in the log.
 */
#include "device/Keychain.h"
#include "device/KeychainFile.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "support/TempDir.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using device::Keychain;
using device::KeychainItem;
using device::KeychainQuery;

namespace {

// The label is set to the service, which is why queries in these tests that give the service as
// the label find such items.
KeychainItem item(std::string service, std::string account, std::string secret) {
    return KeychainItem{service, account, service, core::bytesFromString(secret)};
}

std::string secretOf(Keychain& keychain, const std::string& service, const std::string& account) {
    KeychainItem found;
    if (keychain.copyMatching({service, account, std::nullopt}, Keychain::Return::Data, &found) !=
            Keychain::kSuccess ||
        !found.data)
        return "<none>";
    return core::stringFromBytes(*found.data);
}

// Keeps just the nine permission bits, without the file type. A path that cannot be examined gives
// 0, which matches none of the modes expected here.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Keychain, ItemsAreKeyedByServiceAndAccount) {
    auto keychain = Keychain::createInMemory();
    EXPECT_EQ(keychain->add(item("loginService", "alice", "pw-a")), Keychain::kSuccess);
    EXPECT_EQ(keychain->add(item("loginService", "bob", "pw-b")), Keychain::kSuccess);
    EXPECT_EQ(keychain->add(item("other", "alice", "pw-c")), Keychain::kSuccess);
    // The same service and account again is refused and leaves the first secret in place, as the
    // "pw-a" look-up confirms. Sharing only the service or only the account is no clash.
    EXPECT_EQ(keychain->add(item("loginService", "alice", "again")), Keychain::kDuplicateItem);

    EXPECT_EQ(secretOf(*keychain, "loginService", "alice"), "pw-a");
    EXPECT_EQ(secretOf(*keychain, "loginService", "bob"), "pw-b");
    EXPECT_EQ(secretOf(*keychain, "other", "alice"), "pw-c");
    EXPECT_EQ(keychain->copyMatching({"loginService", "carol", std::nullopt}, Keychain::Return::Attributes),
              Keychain::kItemNotFound);

    KeychainItem attributes;
    ASSERT_EQ(
        keychain->copyMatching({"other", "alice", std::nullopt}, Keychain::Return::Attributes, &attributes),
        Keychain::kSuccess);
    EXPECT_EQ(attributes.service, "other");
    EXPECT_EQ(attributes.account, "alice");
    EXPECT_EQ(attributes.label, "other");
    EXPECT_FALSE(attributes.data) << "an attributes look-up hands back no secret";
}

TEST(Keychain, UpdateAndRemoveMatchOnlyWhatTheQueryNames) {
    auto keychain = Keychain::createInMemory();
    keychain->add(item("svc", "alice", "old"));
    keychain->add(KeychainItem{"svc", "bob", "another label", core::bytesFromString("bob-old")});

    // The label takes part in the match when the query names it.
    EXPECT_EQ(keychain->update({"svc", "bob", "svc"}, core::bytesFromString("x")), Keychain::kItemNotFound);
    EXPECT_EQ(secretOf(*keychain, "svc", "bob"), "bob-old");
    EXPECT_EQ(keychain->update({"svc", "alice", "svc"}, core::bytesFromString("new")), Keychain::kSuccess);
    EXPECT_EQ(secretOf(*keychain, "svc", "alice"), "new");
    EXPECT_EQ(secretOf(*keychain, "svc", "bob"), "bob-old");

    EXPECT_EQ(keychain->remove({"svc", "alice", std::nullopt}), Keychain::kSuccess);
    EXPECT_EQ(keychain->remove({"svc", "alice", std::nullopt}), Keychain::kItemNotFound);
    EXPECT_EQ(keychain->count(), 1u);
}

TEST(Keychain, AnItemMayCarryNoData) {
    auto keychain = Keychain::createInMemory();
    ASSERT_EQ(keychain->add(KeychainItem{"svc", "empty", "svc", std::nullopt}), Keychain::kSuccess);
    KeychainItem found;
    // The result object starts with old data on purpose: a look-up that succeeds on an item
    // without data has to clear it, or the caller would take the stale bytes for the item's
    // secret.
    found.data = core::bytesFromString("stale");
    EXPECT_EQ(keychain->copyMatching({"svc", "empty", std::nullopt}, Keychain::Return::Data, &found),
              Keychain::kSuccess);
    EXPECT_FALSE(found.data);
}

TEST(Keychain, FileKeepsItemsAcrossRunsReadableByItsOwnerOnly) {
    support::TempDir home;
    // Neither folder in this path exists in the new directory yet; the first save has to make
    // them.
    const std::string path = home.file("Library/Keychains/keychain.plist");
    {
        // The block ends the first keychain's life before the file is examined, so everything
        // found below comes from disk.
        auto keychain = Keychain::createWithFile(path);
        ASSERT_EQ(keychain->add(item("loginService", "alice", "s3cret-pw")), Keychain::kSuccess);
        ASSERT_EQ(keychain->add(KeychainItem{"svc", "empty", "svc", std::nullopt}), Keychain::kSuccess);
        ASSERT_EQ(
            keychain->update({"loginService", "alice", "loginService"}, core::bytesFromString("s3cret-2")),
            Keychain::kSuccess);
    }
    // Owner read and write for the file; the folder needs the execute bit as well, so that its
    // owner can enter it.
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(home.file("Library/Keychains")), 0700u);
    // Only the keychain file is left in its folder: no temporary file stays behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(home.file("Library/Keychains")))
        ++entries;
    EXPECT_EQ(entries, 1u);

    // A fresh object has nothing in memory, so the count of 2 and the updated secret prove that
    // both the adds and the update were written.
    auto reopened = Keychain::createWithFile(path);
    EXPECT_EQ(reopened->count(), 2u);
    EXPECT_EQ(secretOf(*reopened, "loginService", "alice"), "s3cret-2");
    KeychainItem found;
    EXPECT_EQ(reopened->copyMatching({"svc", "empty", std::nullopt}, Keychain::Return::Data, &found),
              Keychain::kSuccess);
    EXPECT_FALSE(found.data);

    EXPECT_EQ(reopened->remove({"loginService", "alice", std::nullopt}), Keychain::kSuccess);
    // The removal must reach the file too: of the two items, a third keychain object finds one.
    EXPECT_EQ(Keychain::createWithFile(path)->count(), 1u);
}

TEST(Keychain, FileThatOthersCouldReadIsNarrowed) {
    support::TempDir home;
    const std::string path = home.file("keychain.plist");
    Keychain::createWithFile(path)->add(item("svc", "a", "pw"));
    // The permissions are widened behind the keychain's back. A mere read through a new object
    // must bring them back to 0600, without waiting for a save.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(secretOf(*Keychain::createWithFile(path), "svc", "a"), "pw");
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(Keychain, FolderThatOthersCouldEnterIsNarrowed) {
    // An existing folder, by a save and by a read alike.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read" : "save");
        support::TempDir home;
        const std::string folder = home.file("Library/Keychains");
        const std::string path = folder + "/keychain.plist";
        std::filesystem::create_directories(folder);
        // A read needs something to find, so the item is stored while the folder still has its
        // first mode. This has to come before the `chmod` below, since the save would narrow the
        // folder again.
        if (readOnly)
            Keychain::createWithFile(path)->add(item("svc", "a", "pw"));
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        auto keychain = Keychain::createWithFile(path);
        if (readOnly)
            EXPECT_EQ(secretOf(*keychain, "svc", "a"), "pw");
        else
            ASSERT_EQ(keychain->add(item("svc", "a", "pw")), Keychain::kSuccess);
        // Either use, a save or a read, must have taken the folder from 0755 to 0700.
        EXPECT_EQ(modeOf(folder), 0700u);
    }
}

TEST(Keychain, TemporaryFileIsPrivateAndClosedOnExec) {
    support::TempDir home;
    device::KeychainFile file(home.file("keychain.plist"));
    std::string temporary;
    // The caller gets an open descriptor and the file's name, and has to close the one and remove
    // the other, as the end of this test does.
    const int fd = file.openTemporary(&temporary);
    ASSERT_GE(fd, 0);
    // The name is the keychain file's own path with a dot and more after it, so the temporary file
    // lies in the same folder.
    EXPECT_TRUE(temporary.starts_with(home.file("keychain.plist.")));
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "a started program must not inherit it";
    EXPECT_EQ(modeOf(temporary), 0600u);
    ::close(fd);
    ::unlink(temporary.c_str());
}

TEST(Keychain, DamagedFileIsReportedAndLeftAsItIs) {
    support::TempDir home;
    const std::string path = home.file("keychain.plist");
    const std::string cases[] = {
        "not a property list at all",
        // A property list of the wrong shape: an item without an account.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>items</key><array>"
        "<dict><key>service</key><string>s</string><key>label</key><string>s</string></dict>"
        "</array></dict></plist>\n",
    };
    for (const std::string& damaged : cases) {
        { std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged; }
        // The capture is in place before the keychain is made, so the report is caught whether it
        // comes on opening or on first use. The damaged text is already on disk by now, since the
        // stream above was closed at the end of its own block.
        core::Log::Capture log;
        auto keychain = Keychain::createWithFile(path);
        // Damage has its own status: answering "not found" would let a caller believe that the
        // keychain is empty and store a new secret over it.
        EXPECT_EQ(keychain->copyMatching({"s", "a", std::nullopt}, Keychain::Return::Data),
                  Keychain::kDecodeError);
        // Adding and removing have to fail as well, because either would end in a save that
        // replaces the file.
        EXPECT_EQ(keychain->add(item("s", "a", "pw")), Keychain::kDecodeError);
        EXPECT_EQ(keychain->remove({"s", "a", std::nullopt}), Keychain::kDecodeError);
        EXPECT_EQ(contentsOf(path), damaged) << "a damaged keychain is never overwritten";
        EXPECT_TRUE(log.contains("damaged"));
    }
}

TEST(Keychain, SecretsNeverReachTheLog) {
    support::TempDir home;
    core::Log::Capture log;
    auto keychain = Keychain::createWithFile(home.file("k/keychain.plist"));
    // The secrets in this test share the ending "never-logged", so the one check at the end covers
    // add, update, look-up and removal together.
    keychain->add(item("svc", "alice", "pw-never-logged"));
    keychain->update({"svc", "alice", "svc"}, core::bytesFromString("pw2-never-logged"));
    secretOf(*keychain, "svc", "alice");
    keychain->remove({"svc", "alice", std::nullopt});
    EXPECT_FALSE(log.contains("never-logged"));
}

TEST(Keychain, ProcessKeychainLivesUnderLibraryUnlessReplaced) {
    support::TempHome home;
    // The process keychain is made once, under the home of its first use: made again here, for
    // this home, and let go at the end, so no later test finds this home's keychain.
    Keychain::setDefaultKeychain(nullptr);
    // The default path is worked out from the library directory of the current home, here the
    // temporary one.
    EXPECT_EQ(Keychain::defaultFilePath(),
              core::FileSystem::libraryDirectory() + "/Keychains/keychain.plist");
    ASSERT_EQ(Keychain::defaultKeychain()->add(item("svc", "a", "pw")), Keychain::kSuccess);
    EXPECT_EQ(modeOf(Keychain::defaultFilePath()), 0600u);

    auto memory = Keychain::createInMemory();
    Keychain::setDefaultKeychain(memory);
    // The replacement is handed out as the same object, and it starts empty: nothing is carried
    // over from the file.
    EXPECT_EQ(Keychain::defaultKeychain(), memory);
    EXPECT_EQ(memory->count(), 0u);

    // Back to the file: the item added before is still there.
    Keychain::setDefaultKeychain(nullptr);
    // Setting null drops the current default, and the next use makes a new one from the file, so
    // the item can only have come from disk.
    EXPECT_EQ(secretOf(*Keychain::defaultKeychain(), "svc", "a"), "pw");
    Keychain::setDefaultKeychain(nullptr);
}

TEST(Keychain, FailedWriteUndoesTheChange) {
    support::TempDir home;
    { std::ofstream(home.file("plain-file")) << "x"; }
    // The folder of the keychain file cannot be made: it would sit below a plain file.
    auto keychain = Keychain::createWithFile(home.file("plain-file/keychain.plist"));
    // Adding changes the items in memory and the file together. When the write fails the caller
    // gets the I/O error, and the item must not linger in memory, or later look-ups would find a
    // secret that is lost at the next start.
    EXPECT_EQ(keychain->add(item("svc", "alice", "pw")), Keychain::kIOError);
    EXPECT_EQ(keychain->count(), 0u);
    EXPECT_EQ(keychain->copyMatching({"svc", "alice", std::nullopt}, Keychain::Return::Attributes),
              Keychain::kItemNotFound);
}
