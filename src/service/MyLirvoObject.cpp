/*
 * Holds the signed-in member's details in one Snapshot, guarded by one lock. A login reply is
 * checked and read into a local Snapshot, which then replaces the stored one as a whole. Getters
 * return copies taken under the lock, so callers hold no reference into the shared state. Two
 * getter calls lock twice and another thread may change the member between them; snapshot() gives
 * fields that belong together.
 */
#include "service/MyLirvoObject.h"

#include "core/Text.h"
#include "service/ReplyFields.h"
#include "storage/SharedInstance.h"

namespace lirvo {

std::shared_ptr<MyLirvoObject> MyLirvoObject::sharedMyLirvoObject() {
    return SharedInstance<MyLirvoObject>::get();
}

void MyLirvoObject::resetSharedForTesting() {
    SharedInstance<MyLirvoObject>::resetForTesting();
}

void MyLirvoObject::initializationAll() {
    std::lock_guard guard(m_lock);
    m_state = Snapshot{};
}

bool MyLirvoObject::fillFromLoginReply(const core::Value& loginDictionary) {
    const core::Value& result = loginDictionary["result"];
    // A reply that names no user, or gives no login key, signs nobody in: the
    // user's calls would go out without an id or a key, the service would
    // answer each with "请重新登录", and the account would be remembered for
    // nobody. Blanks name nothing.
    const auto names = [&result](const char* key) {
        // Trimming serves this test only: a "userid" of two spaces counts as missing.
        return !core::text::trimWhitespaceAndNewlines(ReplyFields::text(result[key])).empty();
    };
    // Returns before the state is touched, so a rejected reply leaves an earlier member signed in.
    if (!result.isDictionary() || !names("userid") || !names("key"))
        return false;
    // Filled before the lock is taken, so other threads see either the old member or the complete
    // new one. Money, nickname and username are not required for a login.
    Snapshot signedIn;
    signedIn.loginBool = true;
    signedIn.money = ReplyFields::text(result["money"]);
    signedIn.nickname = ReplyFields::text(result["nickname"]);
    signedIn.userid = ReplyFields::text(result["userid"]);
    signedIn.username = ReplyFields::text(result["username"]);
    signedIn.key = ReplyFields::text(result["key"]);
    std::lock_guard guard(m_lock);
    m_state = std::move(signedIn);
    return true;
}

MyLirvoObject::Snapshot MyLirvoObject::snapshot() const {
    std::lock_guard guard(m_lock);
    return m_state;
}

bool MyLirvoObject::loginBool() const {
    std::lock_guard guard(m_lock);
    return m_state.loginBool;
}

// Changes the flag alone: after setting false, the user id and key are still stored.
// initializationAll clears everything together.
void MyLirvoObject::setLoginBool(bool value) {
    std::lock_guard guard(m_lock);
    m_state.loginBool = value;
}

std::string MyLirvoObject::money() const {
    std::lock_guard guard(m_lock);
    return m_state.money;
}

void MyLirvoObject::setMoney(std::string value) {
    std::lock_guard guard(m_lock);
    m_state.money = std::move(value);
}

std::string MyLirvoObject::nickname() const {
    std::lock_guard guard(m_lock);
    return m_state.nickname;
}

void MyLirvoObject::setNickname(std::string value) {
    std::lock_guard guard(m_lock);
    m_state.nickname = std::move(value);
}

std::string MyLirvoObject::userid() const {
    std::lock_guard guard(m_lock);
    return m_state.userid;
}

void MyLirvoObject::setUserid(std::string value) {
    std::lock_guard guard(m_lock);
    m_state.userid = std::move(value);
}

std::string MyLirvoObject::username() const {
    std::lock_guard guard(m_lock);
    return m_state.username;
}

void MyLirvoObject::setUsername(std::string value) {
    std::lock_guard guard(m_lock);
    m_state.username = std::move(value);
}

std::string MyLirvoObject::key() const {
    std::lock_guard guard(m_lock);
    return m_state.key;
}

// Takes the value as given, without the blank check that fillFromLoginReply applies to a key, and
// leaves loginBool unchanged.
void MyLirvoObject::setKey(std::string value) {
    std::lock_guard guard(m_lock);
    m_state.key = std::move(value);
}

} // namespace lirvo
