// Whether the client is at rest towards the service (what the embedded
// stand-in waits for before each answer), with requests behind a proxy script.
#include "world/ClientAtRest.h"

#include "core/OperationQueue.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "foundation/http/NetworkThread.h"
#include "foundation/image/WebImageDownloader.h"
#include "foundation/image/WebImageDownloaderDelegate.h"
#include "support/MainLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lirvo::launcher {

using world::ClientAtRest;

namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class Outcomes final : public HTTPRequestDelegate {
public:
    void requestFinished(HTTPRequest&) override { ++ended; }
    void requestFailed(HTTPRequest&) override { ++ended; }
    int ended{0};
};

// Holds the network thread until let go (what a busy one does to the queue's
// requests: started, they have not run yet). The thread shares what it waits
// on, so a let-go that ends this holder never leaves it reading a holder gone.
class HeldNetworkThread final {
public:
    HeldNetworkThread() {
        NetworkThread::perform([state = m_state] {
            std::unique_lock guard(state->lock);
            state->changed.wait(guard, [&] { return state->letGo; });
        });
    }
    ~HeldNetworkThread() { letGo(); }
    void letGo() {
        std::lock_guard guard(m_state->lock);
        m_state->letGo = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool letGo{false};
    };
    std::shared_ptr<State> m_state{std::make_shared<State>()};
};

// A request waiting for its proxy script's download, which waits for a place
// in the queue, waits for an answer as the download does: the client is at
// rest. (The places were held by requests whose answers the stand-in held
// until the client was at rest, and it took the request for one about to go
// out: each answer waited its two seconds.) While the download runs, the
// request is not at rest.
TEST(ClientAtRestTest, ARequestWhoseScriptsDownloadWaitsForAPlaceWaitsForAnAnswer) {
    support::TestHttpServer server;
    server.route("/held", [](const TestHttpRequest&) { return TestHttpReply::text("held"); });
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    server.route("/proxy.pac", [](const TestHttpRequest&) {
        return TestHttpReply::text("function FindProxyForURL(url, host) { return 'DIRECT'; }");
    });
    server.holdReplies("/held");
    server.holdReplies("/proxy.pac");
    core::OperationQueue& queue = HTTPRequest::sharedQueue();
    const int places = queue.maxConcurrentOperationCount();
    auto outcomes = std::make_shared<Outcomes>();
    std::vector<std::shared_ptr<HTTPRequest>> requests;
    auto start = [&](const std::string& path, bool scripted) {
        auto request = HTTPRequest::requestWithURL(server.url(path));
        if (scripted)
            request->setPACurl(core::Url::parse(server.url("/proxy.pac")));
        request->setDelegate(outcomes);
        request->startAsynchronous();
        requests.push_back(request);
        return request;
    };

    std::shared_ptr<HTTPRequest> scripted;
    {
        // Three requests and the scripted one start, and before they run the
        // queue loses its places (as when other scripts' downloads end).
        HeldNetworkThread held;
        for (int i = 0; i < 3; ++i)
            start("/held", false);
        scripted = start("/a", true);
        queue.setMaxConcurrentOperationCount(1);
    }
    ASSERT_TRUE(server.waitForRequests(3, 5));
    ASSERT_TRUE(support::spinMainUntil([&] { return scripted->PACFileRequest() != nullptr; }, 5));
    EXPECT_FALSE(scripted->hasGoneOut());
    EXPECT_FALSE(scripted->PACFileRequest()->isExecuting());
    EXPECT_EQ(ClientAtRest::busyWith(), std::nullopt);

    // Its download gets a place (the places back, and the one made for it
    // still there): the client waits for it and the script.
    queue.setMaxConcurrentOperationCount(queue.maxConcurrentOperationCount() - 1 + places);
    ASSERT_TRUE(server.waitForRequests(4, 5));
    EXPECT_NE(ClientAtRest::busyWith(), std::nullopt);
    server.releaseReplies("/proxy.pac");
    server.releaseReplies("/held");
    EXPECT_TRUE(support::spinMainUntil([&] { return outcomes->ended == 4; }, 10));
    EXPECT_TRUE(scripted->hasGoneOut());
    EXPECT_EQ(queue.maxConcurrentOperationCount(), places);
}

// A list's next page and the pictures of the rows a scroll uncovered go out
// together; the page's reload withdraws a picture still loading. So the page
// is answered only once the main thread has taken each picture that went
// out: the picture's bytes are then in the cache on every run, not on those
// where its answer happened to come first. Pictures themselves wait for no
// picture.
TEST(ClientAtRestTest, AnAnswerWaitsUntilThePicturesThatWentOutAreTakenButAPictureDoesNot) {
    class Heard final : public WebImageDownloaderDelegate {
    public:
        void imageDownloaderDidFinishWithImage(WebImageDownloader&, const ui::ImagePtr&) override { ++ended; }
        void imageDownloaderDidFailWithError(WebImageDownloader&,
                                             const std::optional<core::Error>&) override {
            ++ended;
        }
        int ended{0};
    };
    support::TestHttpServer server;
    server.route("/pic.png",
                 [](const TestHttpRequest&) { return TestHttpReply::text("not much of a picture"); });
    server.holdReplies("/pic.png");
    auto heard = std::make_shared<Heard>();
    auto downloader = WebImageDownloader::downloaderWithURL(*core::Url::parse(server.url("/pic.png")), heard);
    ASSERT_TRUE(server.waitForRequests(1, 5));
    ASSERT_TRUE(support::spinMainUntil([] { return ClientAtRest::now(); }, 5));

    const std::optional<std::string> page = ClientAtRest::busyWith(true);
    ASSERT_NE(page, std::nullopt);
    EXPECT_NE(page->find("/pic.png"), std::string::npos) << *page;
    EXPECT_EQ(ClientAtRest::busyWith(false), std::nullopt);

    // Answered, but not yet taken by the main thread: still not at rest for the page.
    server.releaseReplies("/pic.png");
    std::shared_ptr<HTTPRequest> request = downloader->connection();
    ASSERT_NE(request, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!request->isFinished() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(request->isFinished());
    EXPECT_NE(ClientAtRest::busyWith(true), std::nullopt);
    request.reset();

    ASSERT_TRUE(support::spinMainUntil([&] { return heard->ended == 1; }, 5));
    EXPECT_EQ(ClientAtRest::busyWith(true), std::nullopt);
    EXPECT_EQ(WebImageDownloader::unansweredDownloads().size(), 0u);
}

} // namespace
} // namespace lirvo::launcher
