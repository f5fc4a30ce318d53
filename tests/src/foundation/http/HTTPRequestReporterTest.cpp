/*
 * Checks that a reporter hands one finished message to its delegate, its block and its queue
 * object in a fixed order, and that a report from another thread aborts the process. The listeners
 * and the block append to one shared vector, so its contents are the order of the calls. The
 * request is never started, so no server is needed.
 */
#include "RequestTestSupport.h"

#include "core/ThreadCheck.h"
#include "foundation/http/HTTPRequestReporter.h"

#include <thread>

namespace lirvo::testing {
namespace {

// The order of one message: the delegate, then the block, then the queue
// object; listeners cleared meanwhile hear nothing.
TEST(HTTPRequestReporter, DelegateThenBlockThenQueueAndNothingOnceCleared) {
    support::TempHome home;
    auto request = HTTPRequest::requestWithURL("http://127.0.0.1:9/rooms");
    // Declared before the listeners, which keep a reference to it.
    std::vector<std::string> heard;
    struct Listener : RecordingDelegate {
        explicit Listener(std::vector<std::string>& log, std::string name)
            : log(log)
            , name(std::move(name)) {}
        void requestFinished(HTTPRequest&) override { log.push_back(name); }
        std::vector<std::string>& log;
        std::string name;
    };
    auto delegate = std::make_shared<Listener>(heard, "delegate");
    auto queue = std::make_shared<Listener>(heard, "queue");
    std::recursive_mutex lock;
    HTTPRequestReporter reporter(lock);
    reporter.setDelegate(delegate);
    reporter.setQueue(queue);
    reporter.setCompletionBlock([&] { heard.push_back("block"); });
    reporter.reportFinished(*request);
    EXPECT_EQ(heard, (std::vector<std::string>{"delegate", "block", "queue"}));

    reporter.clearListeners();
    support::spinMainFor(0.01); // the blocks go on the main thread
    reporter.reportFinished(*request);
    // Still three entries: a fourth would mean that a listener outlived the clearing.
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_FALSE(reporter.hasListener(HTTPRequestReporter::Listener::Started));
}

TEST(HTTPRequestReporterDeathTest, AMessageOffTheMainThreadAborts) {
    if (!core::ThreadCheck::kEnabled)
        GTEST_SKIP() << "thread checks are off in this build";
    // This style runs the test binary again for the dying child instead of only forking, which
    // matters because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto request = HTTPRequest::requestWithURL("http://127.0.0.1:9/rooms");
            std::recursive_mutex lock;
            HTTPRequestReporter reporter(lock);
            std::thread other([&] { reporter.reportFinished(*request); });
            other.join();
        },
        "Thread check failed: .*must run on the main thread");
}

} // namespace
} // namespace lirvo::testing
