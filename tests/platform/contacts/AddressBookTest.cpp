/*
 * Tests requests for access to the address book, whose state belongs to the whole process: the
 * authorization status, a scripted answer and the requests still waiting. A request is answered at
 * once when the status is decided or an answer is scripted, and otherwise waits for
 * answerAccessRequests(). Answers can come on another thread, so waitForAnswers() has to run
 * before the recorded ones are read.
 */
#include "contacts/AddressBook.h"

#include "core/Settings.h"
#include "device/DeviceFacts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using contacts::AddressBook;
using contacts::AuthorizationStatus;

class AddressBookTest : public ::testing::Test {
protected:
    void SetUp() override { AddressBook::resetForTesting(); }
    void TearDown() override {
        AddressBook::resetForTesting();
        core::Settings::clearOverrides();
    }

    // Requests access and records each answer with the thread it came on.
    void request() {
        // The callback holds a bare this, so its answer must have come before the fixture ends.
        // The lock covers both lists, as answers may arrive together and vector<bool> packs
        // neighbours into shared storage.
        AddressBook::requestAccess([this](bool granted, const std::optional<core::Error>& error) {
            std::lock_guard guard(lock);
            answers.push_back(granted);
            threads.push_back(std::this_thread::get_id());
            EXPECT_FALSE(error.has_value());
        });
    }

    std::mutex lock;
    std::vector<bool> answers;
    std::vector<std::thread::id> threads;
};

TEST_F(AddressBookTest, AuthorisationExistsFromSystemSix) {
    // 10.3 shows that versions are compared by number: as text it sorts before 6.0 and would come
    // out false.
    for (auto [version, expected] : std::vector<std::pair<const char*, bool>>{
             {"5.1", false}, {"5.1.1", false}, {"6.0", true}, {"7.0", true}, {"10.3", true}}) {
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value(version));
        EXPECT_EQ(AddressBook::hasAuthorization(), expected) << version;
    }
}

TEST_F(AddressBookTest, AWaitingPromptIsAnsweredLaterOnAnotherThread) {
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::NotDetermined);
    request();
    request();
    EXPECT_EQ(AddressBook::accessRequestCount(), 2u);
    EXPECT_EQ(AddressBook::waitingAccessRequests(), 2u);
    EXPECT_TRUE(answers.empty()) << "nobody answered yet";

    // One call answers both waiting requests, and each gets its own callback.
    AddressBook::answerAccessRequests(true);
    AddressBook::waitForAnswers();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    for (auto id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::Authorized);
    EXPECT_EQ(AddressBook::waitingAccessRequests(), 0u);
}

TEST_F(AddressBookTest, AScriptedAnswerOrADecidedStatusAnswersAtOnce) {
    struct Case {
        const char* what;
        AuthorizationStatus status;
        // Empty means no scripted answer; the rows that use it have a decided status, so nothing
        // is left waiting.
        std::optional<bool> answer;
        bool granted;
        AuthorizationStatus after;
    };
    const std::vector<Case> cases = {
        {"prompt said yes", AuthorizationStatus::NotDetermined, true, true, AuthorizationStatus::Authorized},
        {"prompt said no", AuthorizationStatus::NotDetermined, false, false, AuthorizationStatus::Denied},
        {"denied before", AuthorizationStatus::Denied, true, false, AuthorizationStatus::Denied},
        {"restricted", AuthorizationStatus::Restricted, std::nullopt, false, AuthorizationStatus::Restricted},
        {"authorised before", AuthorizationStatus::Authorized, std::nullopt, true,
         AuthorizationStatus::Authorized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // State and recorded answers outlive a row, so both are cleared. The status is set after
        // the reset, not before, or it would be lost.
        AddressBook::resetForTesting();
        answers.clear();
        AddressBook::setAuthorizationStatus(c.status);
        AddressBook::setAccessAnswer(c.answer);
        request();
        AddressBook::waitForAnswers();
        // A decided status wins over the script: "denied before" is scripted to say yes and still
        // gets false.
        EXPECT_EQ(answers, std::vector<bool>{c.granted});
        EXPECT_EQ(AddressBook::authorizationStatus(), c.after);
        EXPECT_EQ(AddressBook::waitingAccessRequests(), 0u);
    }
}

} // namespace
