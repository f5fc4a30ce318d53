/*
 * Tests the object that holds the signed-in user: one shared instance, filled from a login reply,
 * emptied at logout and read from several threads. Signing in is all or nothing, so a reply
 * without a usable userid and key leaves the former user in place. A reader that needs several
 * fields together takes a snapshot(), since a new login could fall between two separate getter
 * calls.
 */
#include "service/MyLirvoObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lirvo {
namespace {

using core::Value;

// The username is made from the userid: "5001" without its first two characters is "01", which
// gives "10012345601". A userid of fewer than two characters would make substr() throw.
Value loginReply(const std::string& userid, const std::string& key, Value money) {
    return Value::dictionary({{"isok", 1},
                              {"msg", "登录成功"},
                              {"result", Value::dictionary({{"userid", userid},
                                                            {"username", "100123456" + userid.substr(2)},
                                                            {"key", key},
                                                            {"money", money},
                                                            {"nickname", "旅人" + userid}})}});
}

TEST(MyLirvoObjectTest, OneSharedInstanceThatStartsSignedOut) {
    // An earlier test in the same program may have created the shared instance; unless it is
    // dropped, the threads below do not race to create it.
    MyLirvoObject::resetSharedForTesting();
    std::vector<std::shared_ptr<MyLirvoObject>> seen(8);
    std::vector<std::thread> threads;
    // The vector has its full size before the first thread starts and each thread writes only its
    // own slot, so the slots need no lock.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = MyLirvoObject::sharedMyLirvoObject(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& instance : seen)
        EXPECT_EQ(instance, seen.front());
    EXPECT_EQ(MyLirvoObject::sharedMyLirvoObject(), seen.front());

    MyLirvoObject::Snapshot state = seen.front()->snapshot();
    EXPECT_FALSE(state.loginBool);
    for (const std::string* text :
         {&state.money, &state.nickname, &state.userid, &state.username, &state.key})
        EXPECT_TRUE(text->empty());
}

TEST(MyLirvoObjectTest, ALoginReplySignsInAndLogoutSignsOut) {
    MyLirvoObject user;
    EXPECT_TRUE(user.fillFromLoginReply(loginReply("5001", "k-5001", 120.5)));
    EXPECT_TRUE(user.loginBool());
    EXPECT_EQ(user.userid(), "5001");
    EXPECT_EQ(user.username(), "10012345601");
    EXPECT_EQ(user.key(), "k-5001");
    EXPECT_EQ(user.money(), "120.5") << "a number becomes its decimal text";
    EXPECT_EQ(user.nickname(), "旅人5001");

    // A reply without its "result" object signs nobody in and changes nothing.
    for (const Value& reply :
         {Value(), Value::dictionary({{"isok", 1}}), Value::dictionary({{"result", Value::array({1})}})}) {
        EXPECT_FALSE(user.fillFromLoginReply(reply));
        EXPECT_EQ(user.userid(), "5001");
    }
    // A user id or login key missing, empty or of blanks signs nobody in either.
    for (const Value& result :
         {Value::dictionary({{"userid", 5002}}), Value::dictionary({{"userid", "5002"}, {"key", ""}}),
          Value::dictionary({{"userid", "5002"}, {"key", " \t"}}),
          Value::dictionary({{"userid", "  "}, {"key", "k-5002"}})}) {
        EXPECT_FALSE(user.fillFromLoginReply(Value::dictionary({{"result", result}})));
        EXPECT_EQ(user.userid(), "5001");
    }
    // Other missing entries of the result arrive as empty texts, never "(null)".
    EXPECT_TRUE(user.fillFromLoginReply(
        Value::dictionary({{"result", Value::dictionary({{"userid", 5002}, {"key", "k-5002"}})}})));
    EXPECT_EQ(user.userid(), "5002");
    EXPECT_EQ(user.key(), "k-5002");
    EXPECT_EQ(user.money(), "");

    user.initializationAll();
    EXPECT_FALSE(user.loginBool());
    EXPECT_EQ(user.userid(), "");
    EXPECT_EQ(user.key(), "");
}

TEST(MyLirvoObjectTest, ReadersOnOtherThreadsNeverSeeOneUsersIdWithAnothersKey) {
    auto user = std::make_shared<MyLirvoObject>();
    const Value first = loginReply("5001", "key-of-5001", "120");
    const Value second = loginReply("5003", "key-of-5003", "35");
    user->fillFromLoginReply(first);

    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                MyLirvoObject::Snapshot state = user->snapshot();
                // Each reply's key is built from its userid, so a snapshot with 5001 and
                // key-of-5003 counts as mixed. Signed-out snapshots are passed over, because their
                // empty key would not match "key-of-" either.
                if (state.loginBool && state.key != "key-of-" + state.userid)
                    ++mixed;
                ++reads;
            }
        });
    }
    // Goes on past 20000 rounds until 1000 snapshots were taken, so the test cannot pass before
    // the readers have run. Even rounds sign in 5003 and odd ones 5001; a logout follows rounds 0,
    // 7, 14 and so on, and thus comes after either user in turn.
    for (int round = 0; round < 20000 || reads.load() < 1000; ++round) {
        user->fillFromLoginReply(round % 2 ? first : second);
        if (round % 7 == 0)
            user->initializationAll();
    }
    // Must be set before the joins: the readers loop until they see it.
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

} // namespace
} // namespace lirvo
