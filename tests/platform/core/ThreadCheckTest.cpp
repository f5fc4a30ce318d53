#include "core/ThreadCheck.h"
#include "core/RunLoop.h"

#include <gtest/gtest.h>

#include <thread>

using core::ThreadCheck;

namespace {

// Runs `body` on a fresh thread and waits for it.
template <typename Body> void onOtherThread(Body body) {
    std::thread other(body);
    other.join();
}

TEST(ThreadCheckTest, BelongsToTheThreadThatMadeItUntilDetached) {
    if (!ThreadCheck::kEnabled)
        GTEST_SKIP() << "thread checks are off in this build";
    ThreadCheck check;
    EXPECT_TRUE(check.isCurrent());
    bool otherIsCurrent = true;
    onOtherThread([&] { otherIsCurrent = check.isCurrent(); });
    EXPECT_FALSE(otherIsCurrent);
    EXPECT_TRUE(check.isCurrent());

    // Detached, the next checked call claims it, wherever it comes from.
    check.detach();
    onOtherThread([&] { otherIsCurrent = check.isCurrent(); });
    EXPECT_TRUE(otherIsCurrent);
    EXPECT_FALSE(check.isCurrent());
}

TEST(ThreadCheckTest, ACopyBelongsToTheCopyingThread) {
    if (!ThreadCheck::kEnabled)
        GTEST_SKIP() << "thread checks are off in this build";
    ThreadCheck original;
    bool copyIsCurrentThere = false;
    ThreadCheck* copy = nullptr;
    onOtherThread([&] {
        copy = new ThreadCheck(original);
        copyIsCurrentThere = copy->isCurrent();
    });
    EXPECT_TRUE(copyIsCurrentThere);
    EXPECT_FALSE(copy->isCurrent());
    delete copy;
    EXPECT_TRUE(original.isCurrent());
}

TEST(ThreadCheckTest, IsSilentOnTheRightThread) {
    ThreadCheck check;
    check.assertCurrent();
    ThreadCheck::assertMainThread();
    EXPECT_TRUE(core::RunLoop::isMainThread());
}

TEST(ThreadCheckTest, ChecksOffAcceptEveryThread) {
    if (ThreadCheck::kEnabled)
        GTEST_SKIP() << "thread checks are on in this build";
    ThreadCheck check;
    bool otherIsCurrent = false;
    onOtherThread([&] {
        otherIsCurrent = check.isCurrent();
        check.assertCurrent();
        ThreadCheck::assertMainThread();
    });
    EXPECT_TRUE(otherIsCurrent);
}

TEST(ThreadCheckDeathTest, AMainThreadCallFromAnotherThreadAborts) {
    if (!ThreadCheck::kEnabled)
        GTEST_SKIP() << "thread checks are off in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(onOtherThread([] { ThreadCheck::assertMainThread(); }),
                 "Thread check failed: .*must run on the main thread");
}

TEST(ThreadCheckDeathTest, AnObjectCallFromAnotherThreadAborts) {
    if (!ThreadCheck::kEnabled)
        GTEST_SKIP() << "thread checks are off in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ThreadCheck check;
    EXPECT_DEATH(onOtherThread([&] { check.assertCurrent(); }),
                 "Thread check failed: .*must run on this object's thread");
}

} // namespace
