#include "core/RunLoop.h"
#include "core/ThreadCheck.h"
#include "net/HttpMessage.h"
#include "net/HttpReadStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

std::shared_ptr<net::HttpReadStream> makeStream() {
    return net::HttpReadStream::create(
        net::HttpMessage::createRequest("GET", "http://127.0.0.1:9/", net::HttpMessage::kVersion1_1));
}

// A finished stream waiting in the connection pool has no client and no run
// loop; the request that takes its connection over closes it on its own thread.
TEST(HttpReadStreamThreadTest, AnIdleStreamMayBeClosedFromAnotherThread) {
    std::shared_ptr<net::HttpReadStream> stream = makeStream();
    ASSERT_TRUE(stream);
    stream->setClient(net::StreamEvent::kHasBytesAvailable, [](net::HttpReadStream&, unsigned) {});
    stream->scheduleInRunLoop(core::RunLoop::current(), core::RunLoop::kDefaultMode);
    stream->setClient(0, {});
    stream->unscheduleFromRunLoop(core::RunLoop::current(), core::RunLoop::kDefaultMode);
    std::thread([&] { stream->close(); }).join();
    EXPECT_EQ(stream->streamStatus(), net::StreamStatus::Closed);
}

TEST(HttpReadStreamThreadDeathTest, AStreamInUseAbortsWhenCalledFromAnotherThread) {
    if (!core::ThreadCheck::kEnabled)
        GTEST_SKIP() << "thread checks are off in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::shared_ptr<net::HttpReadStream> stream = makeStream();
    ASSERT_TRUE(stream);
    stream->setClient(net::StreamEvent::kHasBytesAvailable, [](net::HttpReadStream&, unsigned) {});
    stream->scheduleInRunLoop(core::RunLoop::current(), core::RunLoop::kDefaultMode);
    EXPECT_DEATH(std::thread([&] { stream->close(); }).join(),
                 "Thread check failed: close .*HttpReadStream.cpp.*must run on this object's thread");
    // Scheduled but no longer listened to is still in use: its loop drives it.
    stream->setClient(0, {});
    EXPECT_DEATH(std::thread([&] { stream->close(); }).join(), "Thread check failed");
    stream->close();
}

} // namespace
