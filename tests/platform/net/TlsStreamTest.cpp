/*
 * Runs HTTP streams over TLS against local test servers: trust in certificates, reuse of
 * connections, proxy tunnels, client certificates and large bodies. The fixture starts a TLS
 * server for each of its tests, and a test that wants an answer from it either adds its
 * certificate as an anchor or switches validation off for one stream. Anchors and pooled
 * connections are shared by the whole process, so the fixture clears both afterwards; otherwise
 * one test's trust could decide the next one's result. The last tests create TlsSession objects
 * directly on a socket pair, with no server.
 */
#include "StreamTestSupport.h"

#include "net/ClientIdentity.h"
#include "net/ConnectionPool.h"
#include "net/StreamError.h"
#include "net/TlsSession.h"
#include "net/TlsTrust.h"
#include "support/TestCertificate.h"
#include "support/TestHttpServer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using support::TestHttpReply;
using support::TestHttpRequest;
using support::TestHttpServer;

namespace {

class TlsStreamTest : public ::testing::Test {
protected:
    TlsStreamTest()
        : server(tlsOptions()) {
        // The reply repeats the Host header, so the body shows which host and port the client
        // asked for.
        server.route("/secure", [](const TestHttpRequest& request) {
            return TestHttpReply::text("secret of " + request.header("Host").value_or("?"));
        });
    }
    // Runs before the fixture's members are destroyed, so the pool is emptied while the server
    // still exists.
    void TearDown() override {
        net::TlsTrust::resetAnchorsForTesting();
        net::ConnectionPool::shared().removeAll();
    }
    // Static because the constructor calls it to build `server`, before the fixture is complete.
    static TestHttpServer::Options tlsOptions() {
        TestHttpServer::Options options;
        options.tls = true;
        return options;
    }
    TestHttpServer server;
};

// A session made for the named peer "hotel.example" on one end of a socket pair.
void expectSessionForNamedPeer() {
    int fds[2] = {-1, -1};
    // In a helper, ASSERT returns from the helper alone; the calling test goes on.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    net::TlsOptions options;
    options.peerName = "hotel.example";
    core::Error error;
    // The session is a temporary and is gone before its descriptor is closed below. Nothing
    // answers on the other end, so this covers setting up a session and not a handshake.
    EXPECT_TRUE(net::TlsSession::create(fds[0], options, &error)) << error.description();
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace

TEST_F(TlsStreamTest, SelfSignedServerFailsWithTheTlsKind) {
    StreamRun run(makeStream("GET", server.url("/secure")));
    // True here means that an outcome came in time, not that the request worked; the next line
    // asks which outcome it was.
    ASSERT_TRUE(run.run());
    ASSERT_TRUE(run.failed);
    EXPECT_EQ(net::StreamError::kindOf(run.error), net::StreamErrorKind::Tls) << run.error.description();
    EXPECT_EQ(run.error.domain, "NSOSStatusErrorDomain");
    EXPECT_GE(run.error.code, -9818);
    EXPECT_LE(run.error.code, -9800);
    EXPECT_FALSE(net::StreamError::isRetryable(run.error));
    // The failure comes before any HTTP request has reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TlsStreamTest, ValidationSwitchedOffForOneStreamPassesForThatStreamOnly) {
    auto lax = makeStream("GET", server.url("/secure"));
    lax->setValidatesCertificateChain(false);
    StreamRun laxRun(lax);
    ASSERT_TRUE(laxRun.run());
    ASSERT_TRUE(laxRun.ended) << laxRun.error.description();
    EXPECT_EQ(laxRun.body, "secret of 127.0.0.1:" + std::to_string(server.port()));

    // The next stream, validating, is not helped by the first one's choice.
    StreamRun strict(makeStream("GET", server.url("/secure")));
    ASSERT_TRUE(strict.run());
    EXPECT_TRUE(strict.failed);
    EXPECT_EQ(net::StreamError::kindOf(strict.error), net::StreamErrorKind::Tls);
}

TEST_F(TlsStreamTest, ALaxConnectionIsNeverReusedByAValidatingStream) {
    // Both streams share the URL, the persistence setting and the stream ID, so validation is the
    // one thing that differs. With another difference, a missing reuse would prove nothing about
    // validation.
    auto open = [&](bool validates) {
        auto stream = makeStream("GET", server.url("/secure"));
        stream->setValidatesCertificateChain(validates);
        stream->setAttemptPersistentConnection(true);
        stream->setRequestStreamID(21);
        return stream;
    };
    StreamRun lax(open(false));
    ASSERT_TRUE(lax.run());
    ASSERT_TRUE(lax.ended);
    StreamRun strict(open(true));
    ASSERT_TRUE(strict.run());
    // Had it taken over the lax connection, it would have ended with a body; failing shows that it
    // judged the certificate itself.
    EXPECT_TRUE(strict.failed);
    EXPECT_FALSE(strict.stream->reusedConnection());
}

TEST_F(TlsStreamTest, TrustedCertificateIsCheckedForTheHostName) {
    ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(server.certificatePem()));
    struct Case {
        std::string host;
        bool passes;
    };
    // The certificate names 127.0.0.1 and localhost.
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"localhost", true}}) {
        SCOPED_TRACE(c.host);
        // The URL is put together by hand because the host in it is what the certificate is
        // checked against.
        StreamRun run(
            makeStream("GET", "https://" + c.host + ":" + std::to_string(server.port()) + "/secure"));
        ASSERT_TRUE(run.run());
        EXPECT_EQ(run.ended, c.passes) << run.error.description();
    }

    support::TestCertificate otherName =
        support::TestCertificate::selfSigned("elsewhere.example", {}, {"elsewhere.example"});
    TestHttpServer::Options options;
    options.tls = true;
    options.certificate = otherName;
    TestHttpServer impostor(options);
    ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(otherName.certificatePem));
    StreamRun run(makeStream("GET", impostor.url("/secure")));
    ASSERT_TRUE(run.run());
    ASSERT_TRUE(run.failed);
    EXPECT_EQ(net::StreamError::kindOf(run.error), net::StreamErrorKind::Tls) << run.error.description();
}

TEST_F(TlsStreamTest, PlainServerBehindAnHttpsUrlIsATlsFailure) {
    // Made without the tls option, so it has no handshake to offer to the client.
    TestHttpServer plain;
    StreamRun run(makeStream("GET", "https://127.0.0.1:" + std::to_string(plain.port()) + "/"));
    ASSERT_TRUE(run.run(5));
    ASSERT_TRUE(run.failed);
    EXPECT_EQ(net::StreamError::kindOf(run.error), net::StreamErrorKind::Tls) << run.error.description();
}

TEST_F(TlsStreamTest, HttpsThroughAProxyTunnelsAndKeepsProxyCredentialsFromTheServer) {
    // The proxy speaks plain HTTP, so it can record the CONNECT request, while the request inside
    // the tunnel is encrypted for the server.
    TestHttpServer proxy;
    ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(server.certificatePem()));
    auto message = net::HttpMessage::createRequest("GET", server.url("/secure"), "1.1");
    // Set on the request for the server, yet it must travel with CONNECT and be gone from what the
    // server receives.
    message->setHeaderField("Proxy-Authorization", "Basic cHJveHk6c2VjcmV0");
    auto stream = net::HttpReadStream::create(message);
    // The https request goes through the second proxy argument; the first is left empty.
    stream->setHttpProxy(std::nullopt, net::ProxyServer{"127.0.0.1", proxy.port()});
    StreamRun run(stream);
    ASSERT_TRUE(run.run());
    ASSERT_TRUE(run.ended) << run.error.description();

    auto connect = proxy.lastRequest();
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->method, "CONNECT");
    // CONNECT names host and port with no path, while the server below sees the path alone.
    EXPECT_EQ(connect->target, "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(connect->header("Proxy-Authorization"), "Basic cHJveHk6c2VjcmV0");
    auto origin = server.lastRequest();
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->target, "/secure");
    EXPECT_FALSE(origin->header("Proxy-Authorization"));
}

TEST_F(TlsStreamTest, ProxyRefusingTheTunnelAnswersTheRequest) {
    TestHttpServer proxy;
    proxy.route("CONNECT", [](const TestHttpRequest&) {
        return TestHttpReply::withStatus(407, "who are you")
            .withHeader("Proxy-Authenticate", "Basic realm=\"p\"");
    });
    // No anchor is needed although validation stays on: the proxy refuses before a handshake with
    // the server could begin.
    auto stream = makeStream("GET", server.url("/secure"));
    stream->setHttpProxy(std::nullopt, net::ProxyServer{"127.0.0.1", proxy.port()});
    StreamRun run(stream);
    ASSERT_TRUE(run.run());
    // A refused tunnel is a normal end and not a stream error: status, header and body are the
    // proxy's own.
    ASSERT_TRUE(run.ended) << run.error.description();
    EXPECT_EQ(run.status(), 407);
    EXPECT_EQ(run.stream->responseHeader()->headerField("Proxy-Authenticate"), "Basic realm=\"p\"");
    EXPECT_EQ(run.body, "who are you");
}

TEST(TlsClientIdentity, IsPresentedWhenTheServerAsks) {
    support::TestCertificate client = support::TestCertificate::selfSigned("lirvo-client", {}, {});
    TestHttpServer::Options options;
    options.tls = true;
    // The client certificate is self-signed, so it serves as its own root on the server's side.
    options.trustedClientCertificatePem = client.certificatePem;
    TestHttpServer server(options);
    server.route("/who", [](const TestHttpRequest& request) {
        return TestHttpReply::text(request.peerCertificateSubject);
    });

    core::Error error;
    auto identity = net::ClientIdentity::fromPem(client.certificatePem, client.privateKeyPem, &error);
    ASSERT_TRUE(identity) << error.message;
    auto stream = makeStream("GET", server.url("/who"));
    // Spares the test an anchor for the server, which a plain TEST has no fixture to clear again.
    stream->setValidatesCertificateChain(false);
    stream->setClientIdentity(identity);
    StreamRun run(stream);
    ASSERT_TRUE(run.run());
    ASSERT_TRUE(run.ended) << run.error.description();
    // Searches for the name because the subject text may hold more than it.
    EXPECT_NE(run.body.find("CN=lirvo-client"), std::string::npos) << run.body;

    EXPECT_FALSE(net::ClientIdentity::fromPem(client.certificatePem, "not a key", &error));
    EXPECT_FALSE(error.message.empty());
}

TEST_F(TlsStreamTest, LargeBodiesArriveWholeAcrossPausesAndSmallReads) {
    // TLS keeps decrypted bytes the socket no longer announces; a client
    // reading in small pieces and a pause in the middle must still get all.
    std::string text;
    // The running numbers make pieces differ, so one that is lost, doubled or out of place changes
    // the text.
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i)
        text += "room " + std::to_string(i) + ",";
    server.route("/big", [&](const TestHttpRequest&) {
        TestHttpReply reply = TestHttpReply::text(text);
        reply.chunked = true;
        // A TLS record holds at most 16384 bytes, so a chunk of 100000 needs at least seven
        // records, and a hundred reads of 1000 to take it in.
        reply.chunkSize = 100000;
        return reply;
    });
    auto stream = makeStream("GET", server.url("/big"));
    stream->setValidatesCertificateChain(false);
    StreamRun run(stream);
    run.readChunk = 1000;
    // run() would go on to the end in one call; the steps are taken singly here to pause between
    // them.
    run.attach();
    ASSERT_TRUE(stream->open());
    // At 300000 of more than 2 million bytes, the larger part of the body is still to come when
    // the pause starts.
    ASSERT_TRUE(support::spinMainUntil([&] { return run.body.size() > 300000; }, 10));
    stream->unscheduleFromRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    support::spinMainFor(0.05);
    stream->scheduleInRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    ASSERT_TRUE(run.finish(20));
    ASSERT_TRUE(run.ended) << run.error.description();
    // Compared inside EXPECT_TRUE so that a mismatch prints two sizes and not megabytes of text.
    EXPECT_TRUE(run.body == text) << run.body.size() << " of " << text.size();
}

// Without a name there is nothing to check the certificate against: the
// session is refused before a byte of the handshake leaves.
TEST(TlsSessionSetUp, AnEmptyPeerNameIsRefusedBeforeTheHandshake) {
    // The name is required with validation switched off too.
    for (bool validates : {true, false}) {
        SCOPED_TRACE(validates ? "validating" : "not validating");
        int fds[2] = {-1, -1};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
        net::TlsOptions options;
        options.validatesCertificateChain = validates;
        options.peerName = "";
        core::Error error;
        std::unique_ptr<net::TlsSession> session = net::TlsSession::create(fds[0], options, &error);
        EXPECT_FALSE(session);
        EXPECT_EQ(net::StreamError::kindOf(error), net::StreamErrorKind::Tls) << error.description();
        EXPECT_NE(error.message.find("no peer name"), std::string::npos) << error.message;
        char byte = 0;
        // The socket does not block, so -1 means that nothing is waiting. fds[0] has to be open
        // still, because a closed end would give 0.
        EXPECT_EQ(::recv(fds[1], &byte, 1, 0), -1); // nothing was sent
        ::close(fds[0]);
        ::close(fds[1]);
    }
    // A named peer still gets its session.
    expectSessionForNamedPeer();
}

// A session made on the network thread while the main thread forgets the
// added roots (a test ending while a connection still starts) holds a
// reference of its own to the context it came from: freeing the session after
// the reset frees nothing twice. Made sessions are freed on another thread.
TEST(TlsSessionSetUp, ASessionMadeWhileTheRootsAreResetKeepsItsContext) {
    // Made once before the thread starts, so that the loop below spends its time on adding and
    // resetting.
    const std::string anchor = support::TestCertificate::selfSigned().certificatePem;
    std::atomic<bool> done{false};
    std::thread maker([&done] {
        net::TlsOptions options;
        options.peerName = "hotel.example";
        // Many short rounds, so that creating a session and resetting the roots get many chances
        // to overlap.
        for (int i = 0; i < 2000; ++i) {
            int fds[2] = {-1, -1};
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0)
                break;
            core::Error error;
            std::unique_ptr<net::TlsSession> session = net::TlsSession::create(fds[0], options, &error);
            // Frees the session on this thread while its descriptor is still open.
            session.reset();
            ::close(fds[0]);
            ::close(fds[1]);
        }
        // Reached after a failed socketpair() as well, or the loop on the main thread would spin
        // forever.
        done = true;
    });
    // Each turn ends with the reset, so no anchor is left behind although there is no fixture to
    // clear it.
    while (!done) {
        net::TlsTrust::addAnchorCertificate(anchor);
        net::TlsTrust::resetAnchorsForTesting();
    }
    // A std::thread destroyed while still joinable ends the process.
    maker.join();
    // The next session is made from a fresh context, with the roots added since.
    expectSessionForNamedPeer();
}
