#pragma once

#include "core/Value.h"

#include <memory>
#include <mutex>
#include <string>

namespace lirvo {

// The signed-in user: one shared object that the start-up login and the login
// screen fill from the login reply, the logout clears, and every screen that
// needs the user's id or login key reads.
//
// Safe to read and write from any thread: each accessor takes the object's
// lock, and `snapshot()` reads all six properties at once, so a reader on
// another thread never sees the id of one user with the key of another.
// The login key is a secret: nothing here writes it to the log.
class MyLirvoObject final {
public:
    // All six properties as they stood at one moment.
    struct Snapshot {
        bool loginBool{false};
        std::string money;
        std::string nickname;
        std::string userid;
        std::string username;
        std::string key;
    };

    // The shared instance, made on first use under a lock on the class and
    // kept to the end of the process.
    static std::shared_ptr<MyLirvoObject> sharedMyLirvoObject();
    static void resetSharedForTesting();

    // A new object is signed out.
    MyLirvoObject() = default;
    MyLirvoObject(const MyLirvoObject&) = delete;
    MyLirvoObject& operator=(const MyLirvoObject&) = delete;

    // Signed out: loginBool false and the five texts empty.
    void initializationAll();

    // Signs the user in from a successful login reply (the service's
    // `loginDictionary`): loginBool true and "money", "nickname", "userid",
    // "username" and "key" of its "result" copied (numbers as their decimal
    // text, a missing entry as the empty text). A reply without a "result"
    // object, or whose "userid" or "key" is missing, empty or only blanks,
    // signs nobody in and answers false.
    bool fillFromLoginReply(const core::Value& loginDictionary);

    Snapshot snapshot() const;

    bool loginBool() const;
    void setLoginBool(bool value);
    // The account balance (the user centre shows "余额 ￥<money>").
    std::string money() const;
    void setMoney(std::string value);
    std::string nickname() const;
    void setNickname(std::string value);
    // Sent as "userid" or "uid".
    std::string userid() const;
    void setUserid(std::string value);
    // The login name (the mobile number).
    std::string username() const;
    void setUsername(std::string value);
    // The login key, sent as "key" with the user's calls.
    std::string key() const;
    void setKey(std::string value);

private:
    mutable std::mutex m_lock;
    Snapshot m_state; // guarded by m_lock
};

} // namespace lirvo
