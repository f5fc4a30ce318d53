/*
 * Checks that UrlCredentialStorage keeps one default credential for each ProtectionSpace on top of
 * a Keychain. A credential's persistence decides where it goes: Permanent ones reach the keychain,
 * ForSession ones stay in the storage object and None is not kept. Lasting storage is shown by
 * building a second storage on the same keychain file after the first is gone.
 */
#include "device/UrlCredentialStorage.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

using device::Keychain;
using device::ProtectionSpace;
using device::UrlCredential;
using device::UrlCredentialStorage;

TEST(UrlCredentialStorageTest, KeepsOneDefaultPerSpaceAndKeepsSpacesApart) {
    UrlCredentialStorage storage(Keychain::createInMemory());
    // Host and protocol are given in mixed case on purpose: the lookup below uses lower case and
    // must reach the same space.
    ProtectionSpace space = ProtectionSpace::server("Example.org", 8080, "HTTP", "staff");
    EXPECT_FALSE(storage.defaultCredential(space));

    ASSERT_TRUE(storage.setDefaultCredential({"ann", "one", UrlCredential::Persistence::Permanent}, space));
    // A second default for the space replaces the first, so the lookup gives bob and not ann.
    ASSERT_TRUE(storage.setDefaultCredential({"bob", "two", UrlCredential::Persistence::Permanent}, space));
    auto found = storage.defaultCredential(ProtectionSpace::server("example.org", 8080, "http", "staff"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->user, "bob");
    EXPECT_EQ(found->password, "two");

    // Another realm, port, protocol or a proxy of the same host and port is another space.
    EXPECT_FALSE(storage.defaultCredential(ProtectionSpace::server("example.org", 8080, "http", "other")));
    EXPECT_FALSE(storage.defaultCredential(ProtectionSpace::server("example.org", 8081, "http", "staff")));
    EXPECT_FALSE(storage.defaultCredential(ProtectionSpace::server("example.org", 8080, "https", "staff")));
    // Host, port and realm all match; only being a proxy sets this space apart.
    EXPECT_FALSE(storage.defaultCredential(ProtectionSpace::httpProxy("example.org", 8080, "staff")));

    storage.removeDefaultCredential(space);
    EXPECT_FALSE(storage.defaultCredential(space));
    storage.removeDefaultCredential(space); // removing nothing is harmless
}

TEST(UrlCredentialStorageTest, SessionCredentialsStayInMemoryAndNoneIsNotKept) {
    // The test holds the keychain as well as the storage, so it can count the entries directly.
    std::shared_ptr<Keychain> keychain = Keychain::createInMemory();
    UrlCredentialStorage storage(keychain);
    ProtectionSpace proxy = ProtectionSpace::httpProxy("proxy.local", 3128, "");
    storage.setDefaultCredential({"ann", "s", UrlCredential::Persistence::ForSession}, proxy);
    // No entry in the keychain, yet the next line finds the credential: it lives in the storage
    // object.
    EXPECT_EQ(keychain->count(), 0u);
    ASSERT_TRUE(storage.defaultCredential(proxy));
    EXPECT_EQ(storage.defaultCredential(proxy)->password, "s");

    ProtectionSpace server = ProtectionSpace::server("h", 80, "http", "r");
    storage.setDefaultCredential({"ann", "s", UrlCredential::Persistence::None}, server);
    EXPECT_FALSE(storage.defaultCredential(server));
}

TEST(UrlCredentialStorageTest,
     PermanentCredentialsOutliveTheStoreInAnOwnerOnlyFileWithoutThePasswordInItsName) {
    support::TempDir dir;
    std::string path = dir.path() + "/keychain.plist";
    ProtectionSpace space = ProtectionSpace::server("example.org", 443, "https", "r");
    {
        // The storage and its keychain end with this block, so what is found later can only have
        // come from the file.
        UrlCredentialStorage storage(Keychain::createWithFile(path));
        ASSERT_TRUE(storage.setDefaultCredential(
            {"ann", "CorrectHorse", UrlCredential::Persistence::Permanent}, space));
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(space.key().find("CorrectHorse"), std::string::npos);

    UrlCredentialStorage again(Keychain::createWithFile(path));
    auto found = again.defaultCredential(space);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->user, "ann");
    EXPECT_EQ(found->password, "CorrectHorse");
    // The persistence comes back too, so a loaded credential still counts as permanent.
    EXPECT_EQ(found->persistence, UrlCredential::Persistence::Permanent);
}

TEST(UrlCredentialStorageTest, ARealmCannotPoseAsAnotherSpace) {
    // The parts of a space are kept apart, so text in a realm cannot reach into the next part.
    ProtectionSpace a = ProtectionSpace::server("h", 80, "http", "r 1:x");
    ProtectionSpace b = ProtectionSpace::server("h", 80, "http", "r");
    // In one space the x ends the realm, in the other it begins the authentication method, so
    // similar text lies on either side of the border between the two parts.
    b.authenticationMethod = "x " + b.authenticationMethod;
    EXPECT_NE(a.key(), b.key());
}
