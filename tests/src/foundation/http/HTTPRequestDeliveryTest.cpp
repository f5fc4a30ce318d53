#include "RequestTestSupport.h"

#include "foundation/delivery/RequestDelivery.h"
#include "foundation/http/HTTPRequestError.h"
#include "support/ManualClock.h"
#include "support/TestSockets.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

// Larger than the two sides' socket buffers together: a request this size
// cannot have been taken whole by the kernel before the server reads it.
constexpr std::size_t kLargeBodyBytes = 16 * 1024 * 1024;

// A stand-in that takes one connection, reads as far as it is told and then
// resets it (no reply, not even a clean close).
class ResettingStandIn {
public:
    enum class ReadsUpTo { Nothing, TheHead, TheWholeRequest };

    explicit ResettingStandIn(ReadsUpTo readsUpTo)
        : m_readsUpTo(readsUpTo) {
        m_listenFd = support::sockets::listenOnLoopback(m_port);
        // Small buffers on what it accepts: a large request stays mostly on the client.
        int small = 4096;
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        m_thread = std::thread([this] { serveOne(); });
    }
    ~ResettingStandIn() {
        ::shutdown(m_listenFd, SHUT_RDWR);
        m_thread.join();
        ::close(m_listenFd);
    }
    ResettingStandIn(const ResettingStandIn&) = delete;
    ResettingStandIn& operator=(const ResettingStandIn&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/v20/postBook.php"; }
    // The request bytes it read before the reset.
    std::size_t bytesRead() const { return m_bytesRead.load(); }

private:
    void serveOne() {
        int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            return;
        std::string received;
        auto readMore = [&] {
            char buffer[4096];
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            received.append(buffer, static_cast<std::size_t>(n));
            return true;
        };
        if (m_readsUpTo != ReadsUpTo::Nothing) {
            while (received.find("\r\n\r\n") == std::string::npos && readMore()) {
            }
        }
        if (m_readsUpTo == ReadsUpTo::TheWholeRequest) {
            const std::size_t headEnd = received.find("\r\n\r\n") + 4;
            std::size_t length = 0;
            const std::size_t field = received.find("Content-Length: ");
            if (field != std::string::npos && field < headEnd)
                length = std::stoul(received.substr(field + 16));
            while (received.size() < headEnd + length && readMore()) {
            }
        }
        m_bytesRead = received.size();
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }

    const ReadsUpTo m_readsUpTo;
    std::uint16_t m_port{0};
    int m_listenFd{-1};
    std::atomic<std::size_t> m_bytesRead{0};
    std::thread m_thread;
};

class HTTPRequestDeliveryTest : public RequestTest {
protected:
    std::shared_ptr<HTTPRequest> start(const std::string& url, std::size_t bodyBytes,
                                       const std::shared_ptr<RecordingDelegate>& delegate) {
        auto req = HTTPRequest::requestWithURL(url);
        req->setTimeOutSeconds(10);
        req->setAllowsResend(false);
        if (bodyBytes > 0)
            req->appendPostData(core::Bytes(bodyBytes, 'x'));
        req->setDelegate(delegate);
        req->startAsynchronous();
        return req;
    }
};

// Whether the service may have acted on a failed request is on the error:
// sent whole (the kernel took head and body) or any reply byte come back.
TEST_F(HTTPRequestDeliveryTest, TheErrorSaysWhetherTheRequestWasSentWhole) {
    struct Case {
        const char* name;
        ResettingStandIn::ReadsUpTo readsUpTo;
        std::size_t bodyBytes;
        bool sentWhole;
    };
    const std::vector<Case> cases = {
        {"reset before reading anything", ResettingStandIn::ReadsUpTo::Nothing, kLargeBodyBytes, false},
        {"reset after the head, before the body", ResettingStandIn::ReadsUpTo::TheHead, kLargeBodyBytes,
         false},
        {"reset after a whole POST", ResettingStandIn::ReadsUpTo::TheWholeRequest, 64, true},
        {"reset after a whole bodyless GET", ResettingStandIn::ReadsUpTo::TheWholeRequest, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResettingStandIn standIn(c.readsUpTo);
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = start(standIn.url(), c.bodyBytes, delegate);
        ASSERT_TRUE(waitForOutcome(*delegate, 10));
        ASSERT_EQ(delegate->errors.size(), 1u);
        const core::Error& error = delegate->errors[0];
        EXPECT_EQ(error.code, HTTPRequestError::kConnectionFailure);
        EXPECT_EQ(RequestDelivery::requestSentWhole(error), c.sentWhole);
        EXPECT_FALSE(RequestDelivery::replyStarted(error));
        EXPECT_EQ(RequestDelivery::outcomeUnknown(error), c.sentWhole);
    }
}

// The facts are recorded where the service layer's decision alone reads them: a screen holding the
// error finds nothing of them in its userInfo, under their old keys or any other.
TEST_F(HTTPRequestDeliveryTest, AScreenFindsNothingOfTheDeliveryInTheErrorsUserInfo) {
    server.route("/v20/postBook.php", [](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text("{\"isok\":1,\"result\":{\"order_id\":\"88002\"}}");
        reply.cutAfterBytes = 40; // part of the head
        return reply;
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = start(server.url("/v20/postBook.php"), 64, delegate);
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_EQ(delegate->errors.size(), 1u);
    const core::Error& error = delegate->errors[0];
    EXPECT_TRUE(RequestDelivery::requestSentWhole(error));
    EXPECT_TRUE(RequestDelivery::replyStarted(error));
    EXPECT_TRUE(error.userInfo["HTTPRequestSentWhole"].isNull());
    EXPECT_TRUE(error.userInfo["HTTPRequestReplyStarted"].isNull());
    for (const std::string& key : error.userInfo.keys())
        EXPECT_FALSE(error.userInfo[key].isBool()) << key;
}

TEST_F(HTTPRequestDeliveryTest, ARefusedConnectionOrCertificateWasNotSentAndACutReplyWas) {
    // A server whose certificate nobody trusts: the handshake fails before the request goes.
    support::TestHttpServer::Options untrusted;
    untrusted.tls = true;
    support::TestHttpServer tlsServer(untrusted);
    server.route("/v20/postBook.php", [](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text("{\"isok\":1,\"result\":{\"order_id\":\"88001\"}}");
        reply.cutAfterBytes = 40; // part of the head
        return reply;
    });
    struct Case {
        const char* name;
        std::string url;
        bool sentWhole;
        bool replyStarted;
    };
    const std::vector<Case> cases = {
        {"refused",
         "http://127.0.0.1:" + std::to_string(support::sockets::closedLoopbackPort()) + "/v20/postBook.php",
         false, false},
        {"certificate refused", tlsServer.url("/v20/postBook.php"), false, false},
        {"reply cut", server.url("/v20/postBook.php"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = start(c.url, 64, delegate);
        ASSERT_TRUE(waitForOutcome(*delegate));
        ASSERT_EQ(delegate->errors.size(), 1u);
        const core::Error& error = delegate->errors[0];
        EXPECT_EQ(error.code, HTTPRequestError::kConnectionFailure);
        EXPECT_EQ(RequestDelivery::requestSentWhole(error), c.sentWhole);
        EXPECT_EQ(RequestDelivery::replyStarted(error), c.replyStarted);
        EXPECT_EQ(RequestDelivery::outcomeUnknown(error), c.sentWhole || c.replyStarted);
    }
}

TEST_F(HTTPRequestDeliveryTest, ATimeOutSaysWhetherTheRequestWasSentWhole) {
    server.route("/silent", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.neverAnswer = true;
        return reply;
    });
    // A listener whose queue of connections is full: the next connect is
    // never answered, so the request times out before it has a connection.
    std::uint16_t fullPort = 0;
    int full = support::sockets::listenOnLoopback(fullPort);
    ASSERT_GE(full, 0);
    ASSERT_EQ(::listen(full, 0), 0);
    int filler = support::sockets::connectToLoopback(fullPort);
    ASSERT_GE(filler, 0);

    struct Case {
        const char* name;
        std::string url;
        bool sentWhole;
    };
    const std::vector<Case> cases = {
        {"before connecting", "http://127.0.0.1:" + std::to_string(fullPort) + "/v20/postBook.php", false},
        {"after writing", server.url("/silent"), true},
    };
    support::ManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = start(c.url, 0, delegate);
        ASSERT_TRUE(support::spinMainUntil([&] { return req->readStreamIsScheduled(); }, 5));
        if (c.sentWhole) {
            ASSERT_TRUE(server.waitForRequests(1, 5));
        }
        support::spinMainFor(0.1);
        clock.advance(10.5);
        ASSERT_TRUE(waitForOutcome(*delegate));
        ASSERT_EQ(delegate->errors.size(), 1u);
        const core::Error& error = delegate->errors[0];
        EXPECT_EQ(error.code, HTTPRequestError::kRequestTimedOut);
        EXPECT_EQ(RequestDelivery::requestSentWhole(error), c.sentWhole);
        EXPECT_EQ(RequestDelivery::outcomeUnknown(error), c.sentWhole);
    }
    ::close(filler);
    ::close(full);
}

} // namespace
} // namespace lirvo::testing
