/*
 * Drives the password helper against an in-memory keychain. The fixture installs its own keychain
 * as the process-wide default, which is how the static calls under test reach it, and keeps a
 * pointer to the same object so that a test can plant or inspect items behind the helper's back.
 * An outcome has two parts, the return value and an optional error out-parameter, and neither
 * suffices alone: a read that finds nothing and a read that fails both return no password.
 */
#include "storage/KeychainUtils.h"

#include "core/Log.h"
#include "device/Keychain.h"

#include <gtest/gtest.h>

using device::Keychain;
using device::KeychainItem;
using device::KeychainQuery;
using lirvo::KeychainUtils;

namespace {

// The test framework builds a new fixture object for each test, so the keychain starts empty and
// the error unset, and tests may run in any order.
class KeychainUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { Keychain::setDefaultKeychain(keychain); }
    // The default outlives the fixture object, so the test's keychain is taken out of it again.
    void TearDown() override { Keychain::setDefaultKeychain(nullptr); }

    std::string storedSecret(const std::string& service, const std::string& account) {
        KeychainItem found;
        // The third query field stays empty so that the label plays no part in the match; the item
        // labelled "odd label" further down is found this way.
        if (keychain->copyMatching({service, account, std::nullopt}, Keychain::Return::Data, &found) !=
                Keychain::kSuccess ||
            !found.data)
            return "<none>";
        return core::stringFromBytes(*found.data);
    }

    std::shared_ptr<Keychain> keychain{Keychain::createInMemory()};
    KeychainUtils::ErrorOut error;
};

// Gives 0 for an unset error, so a comparison with an expected code fails with a readable number
// instead of dereferencing nothing.
std::int64_t codeOf(const KeychainUtils::ErrorOut& error) {
    return error ? error->code : 0;
}

} // namespace

TEST_F(KeychainUtilsTest, StoreReadUpdateDelete) {
    EXPECT_TRUE(KeychainUtils::storeUsername("alice", "first-pw", "loginService", true, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(KeychainUtils::getPasswordForUsername("alice", "loginService", &error), "first-pw");
    EXPECT_FALSE(error);

    KeychainItem attributes;
    ASSERT_EQ(keychain->copyMatching({"loginService", "alice", std::nullopt}, Keychain::Return::Attributes,
                                     &attributes),
              Keychain::kSuccess);
    EXPECT_EQ(attributes.label, "loginService") << "the label is the service name";

    // Same service and account with updating on: the secret is replaced in place, hence a count of
    // 1 and not 2.
    EXPECT_TRUE(KeychainUtils::storeUsername("alice", "second-pw", "loginService", true, &error));
    EXPECT_EQ(KeychainUtils::getPasswordForUsername("alice", "loginService"), "second-pw");
    EXPECT_EQ(keychain->count(), 1u);

    EXPECT_TRUE(KeychainUtils::deleteItemForUsername("alice", "loginService", &error));
    EXPECT_FALSE(error);
    // No password and no error together mean "not there"; a caller must look at the error to tell
    // this from a failed read.
    EXPECT_EQ(KeychainUtils::getPasswordForUsername("alice", "loginService", &error), std::nullopt);
    EXPECT_FALSE(error) << "a missing item is no error";
    EXPECT_EQ(keychain->count(), 0u);
}

TEST_F(KeychainUtilsTest, ExistingPasswordIsKeptWhenSameOrNotToBeUpdated) {
    ASSERT_TRUE(KeychainUtils::storeUsername("alice", "kept", "loginService", true));
    // Mark the item so that any write to it would show.
    ASSERT_EQ(keychain->update({"loginService", "alice", std::nullopt}, core::bytesFromString("kept")),
              Keychain::kSuccess);

    EXPECT_TRUE(KeychainUtils::storeUsername("alice", "kept", "loginService", true, &error));
    EXPECT_FALSE(error);
    // With updating off, a different password is dropped and the call still answers true. True
    // therefore does not prove that the given password is the stored one.
    EXPECT_TRUE(KeychainUtils::storeUsername("alice", "other", "loginService", false, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(storedSecret("loginService", "alice"), "kept");
}

TEST_F(KeychainUtilsTest, MissingArgumentsGiveMinus2000) {
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        // The read cases turn their optional result into a bool so that all calls fit one
        // signature. The call runs only when invoked in the loop, after the error has been reset.
        std::function<bool()> call;
    };
    const Case cases[] = {
        {"read without user",
         [&] { return KeychainUtils::getPasswordForUsername(none, "s", &error).has_value(); }},
        {"read without service",
         [&] { return KeychainUtils::getPasswordForUsername("u", none, &error).has_value(); }},
        {"store without user", [&] { return KeychainUtils::storeUsername(none, "p", "s", true, &error); }},
        {"store without password",
         [&] { return KeychainUtils::storeUsername("u", none, "s", true, &error); }},
        {"store without service", [&] { return KeychainUtils::storeUsername("u", "p", none, true, &error); }},
        {"delete without user", [&] { return KeychainUtils::deleteItemForUsername(none, "s", &error); }},
        {"delete without service", [&] { return KeychainUtils::deleteItemForUsername("u", none, &error); }},
    };
    for (const Case& c : cases) {
        // Without the reset, the error left by the previous case could satisfy the checks for this
        // one.
        error.reset();
        EXPECT_FALSE(c.call()) << c.what;
        // This has to stop the test on failure, because the next lines dereference the error.
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain, "KeychainUtilsErrorDomain") << c.what;
        EXPECT_EQ(error->code, -2000) << c.what;
    }
    EXPECT_EQ(keychain->count(), 0u);
}

TEST_F(KeychainUtilsTest, ItemWithoutDataIsReportedAndReplacedOnStore) {
    // Planted through the keychain itself, because storeUsername refuses a missing password and so
    // cannot create such an item.
    ASSERT_EQ(keychain->add(KeychainItem{"loginService", "alice", "loginService", std::nullopt}),
              Keychain::kSuccess);

    EXPECT_EQ(KeychainUtils::getPasswordForUsername("alice", "loginService", &error), std::nullopt);
    // An item without data is an error, unlike a missing item, which reads as no password and no
    // error.
    EXPECT_EQ(codeOf(error), -1999);
    EXPECT_EQ(error->domain, "KeychainUtilsErrorDomain");

    // Even with updateExisting off: an item without data holds no password to keep.
    EXPECT_TRUE(KeychainUtils::storeUsername("alice", "fresh", "loginService", false, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(storedSecret("loginService", "alice"), "fresh");
    EXPECT_EQ(keychain->count(), 1u);
}

TEST_F(KeychainUtilsTest, KeychainFailuresCarryTheKeychainStatus) {
    // Deleting what is not there.
    EXPECT_FALSE(KeychainUtils::deleteItemForUsername("nobody", "loginService", &error));
    EXPECT_EQ(codeOf(error), -25300);

    // Updating an item whose label is not the service name: the update finds
    // nothing and the old password stays.
    ASSERT_EQ(keychain->add(KeychainItem{"loginService", "bob", "odd label", core::bytesFromString("old")}),
              Keychain::kSuccess);
    EXPECT_FALSE(KeychainUtils::storeUsername("bob", "new", "loginService", true, &error));
    EXPECT_EQ(codeOf(error), -25300);
    EXPECT_EQ(storedSecret("loginService", "bob"), "old");
}

TEST_F(KeychainUtilsTest, ErrorIsClearedOnEntry) {
    // A stale error is planted before a call that succeeds. Callers reuse one error variable, so
    // success has to clear it, both when storing and when reading.
    error = core::Error{"KeychainUtilsErrorDomain", -25300, {}, {}};
    EXPECT_TRUE(KeychainUtils::storeUsername("alice", "pw", "loginService", true, &error));
    EXPECT_FALSE(error);
    error = core::Error{"KeychainUtilsErrorDomain", -25300, {}, {}};
    EXPECT_EQ(KeychainUtils::getPasswordForUsername("alice", "loginService", &error), "pw");
    EXPECT_FALSE(error);
}

TEST_F(KeychainUtilsTest, DeleteAnswersYesOnlyWhenAnItemWentAway) {
    // Without an error out-parameter the answer is the same.
    EXPECT_FALSE(KeychainUtils::deleteItemForUsername("alice", "loginService"));
    ASSERT_TRUE(KeychainUtils::storeUsername("alice", "pw", "loginService", true));
    EXPECT_TRUE(KeychainUtils::deleteItemForUsername("alice", "loginService"));
    EXPECT_FALSE(KeychainUtils::deleteItemForUsername("alice", "loginService"));
}

TEST_F(KeychainUtilsTest, PasswordsNeverReachTheLog) {
    // The capture must exist before the calls. They cover adding, replacing, reading and deleting,
    // and both passwords end in the same text, so one search finds either.
    core::Log::Capture log;
    KeychainUtils::storeUsername("alice", "pw-not-for-logs", "loginService", true);
    KeychainUtils::storeUsername("alice", "pw2-not-for-logs", "loginService", true);
    KeychainUtils::getPasswordForUsername("alice", "loginService");
    KeychainUtils::deleteItemForUsername("alice", "loginService");
    EXPECT_FALSE(log.contains("not-for-logs"));
}
