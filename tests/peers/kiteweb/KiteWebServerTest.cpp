#include "kiteweb/KiteWebServer.h"
#include "kiteweb/KiteLoginEndpoints.h"

#include "support/TempDir.h"
#include "support/TestSockets.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// What a client of the vendor's services sends with every Open API call.
const char* kCommon = "sdkv=1.8&sdkp=i&status_os=7.0&status_machine=iPhone6%2C1&status_version=7&format=json"
                      "&oauth_consumer_key=100392817";

// Members are destroyed in reverse order, so the server goes before the directory that holds its
// certificate file.
class KiteWebServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        caPath = dir.file("ca.pem");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a client loads it.
        std::ofstream(caPath) << server.certificatePem();
    }

    // A client that trusts only the stand-in's certificate and checks the host.
    std::unique_ptr<httplib::SSLClient> openApi() {
        // Each call makes a client with a connection of its own, which lets a second thread or a
        // request after a dropped connection start fresh.
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server.openApiPort());
        client->set_ca_cert_path(caPath.c_str());
        client->enable_server_certificate_verification(true);
        client->set_connection_timeout(5);
        client->set_read_timeout(5);
        return client;
    }

    support::TempDir dir;
    std::string caPath;
    kiteweb::KiteWebServer server;
};

// The token must not appear in the parsed parameter, the raw query or the summary, while the open
// id stays readable.
TEST_F(KiteWebServerTest, OpenApiAnswersOverVerifiedTlsAndMasksSecrets) {
    auto client = openApi();
    httplib::Headers headers = {{"Cookie", "_uin=10001;_oskey=@secret"}};
    auto reply = client->Get(
        std::string("/user/get_user_info?") + kCommon + "&access_token=TOKEN123&openid=OPEN1", headers);
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);
    const auto json = nlohmann::json::parse(reply->body);
    EXPECT_EQ(json["ret"], 0);
    EXPECT_EQ(json["nickname"], "小风筝");

    auto logged = server.requests("/user/get_user_info");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].secure);
    EXPECT_EQ(logged[0].param("access_token"), "***");
    EXPECT_EQ(logged[0].param("openid"), "OPEN1");
    // Logged parameters are percent-decoded: the query carried "iPhone6%2C1".
    EXPECT_EQ(logged[0].param("status_machine"), "iPhone6,1");
    EXPECT_EQ(logged[0].rawQuery.find("TOKEN123"), std::string::npos);
    EXPECT_NE(logged[0].rawQuery.find("access_token=***"), std::string::npos);
    // Masking works inside the cookie header as well, value by value: _oskey is hidden and _uin is
    // kept.
    EXPECT_EQ(logged[0].header("Cookie"), "_uin=10001;_oskey=***");
    EXPECT_EQ(logged[0].status, 200);
    EXPECT_EQ(logged[0].summary().find("TOKEN123"), std::string::npos);
}

// A call needs the SDK fields, format=json and one pair of credentials, either access_token with
// openid or skey with uin.
TEST_F(KiteWebServerTest, CommonParametersAreChecked) {
    struct Case {
        const char* name;
        std::string query;
        int ret;
        std::string msg;
    };
    // The message names one parameter even if several are absent: without any SDK field it is
    // sdkv. A format other than json is reported in the same words as a missing one.
    const std::vector<Case> cases = {
        {"all there", std::string(kCommon) + "&access_token=T&openid=O", 0, ""},
        {"login key instead of token", std::string(kCommon) + "&skey=K&uin=1", 0, ""},
        {"no credentials", kCommon, 100001, "缺少参数access_token"},
        {"token without open id", std::string(kCommon) + "&access_token=T", 100001, "缺少参数openid"},
        {"no SDK information", "format=json&oauth_consumer_key=1&access_token=T&openid=O", 100001,
         "缺少参数sdkv"},
        {"format not json",
         std::string("sdkv=1.8&sdkp=i&status_os=7.0&status_machine=m&status_version=7"
                     "&format=xml&oauth_consumer_key=1&access_token=T&openid=O"),
         100001, "缺少参数format"},
    };
    auto client = openApi();
    for (const Case& c : cases) {
        auto reply = client->Get("/photo/list_album?" + c.query);
        ASSERT_TRUE(reply) << c.name;
        const auto json = nlohmann::json::parse(reply->body);
        EXPECT_EQ(json["ret"], c.ret) << c.name;
        // An empty msg in the table means that the text is not compared.
        if (!c.msg.empty()) {
            EXPECT_EQ(json["msg"], c.msg) << c.name;
        }
    }
    // A wrong method is reported by a ret code in the JSON body, an unknown path by the HTTP
    // status.
    auto wrongMethod = client->Post("/photo/list_album", kCommon, "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(nlohmann::json::parse(wrongMethod->body)["ret"], 100002);
    auto unknown = client->Get("/no/such_cgi");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

// Each scripted rule is set for a number of requests and used up by them, so the steps depend on
// their order.
TEST_F(KiteWebServerTest, Scripting) {
    auto client = openApi();
    const std::string path = std::string("/user/get_user_info?") + kCommon + "&access_token=T&openid=O";

    // These two bytes are not valid UTF-8, which shows that a scripted body is passed on
    // unchanged.
    server.replaceReply("/user/get_user_info", std::string("\xd6\xd0", 2), 503, 1, "text/plain");
    auto bytes = client->Get(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->status, 503);
    EXPECT_EQ(bytes->body, std::string("\xd6\xd0", 2));

    // The star makes the rule apply without naming the path.
    server.answerRet("*", 100030, 1);
    auto ret = client->Get(path);
    ASSERT_TRUE(ret);
    EXPECT_EQ(nlohmann::json::parse(ret->body)["ret"], 100030);

    auto normal = client->Get(path); // both rules were used up
    ASSERT_TRUE(normal);
    EXPECT_EQ(nlohmann::json::parse(normal->body)["ret"], 0);

    server.dropConnection("/user/get_user_info", 1);
    auto dropped = client->Get(path);
    // Either no reply or one without status 200 counts as dropped.
    EXPECT_FALSE(dropped && dropped->status == 200);

    server.holdReplies("/user/get_user_info");
    // Written by the thread and read only after the join. It ends as 0 if no reply came, so -1 and
    // 0 both differ from a real status.
    int heldStatus = -1;
    // The request blocks until the replies are released, so it needs its own thread. Its client
    // gives up reading after 5 seconds, and the release has to come before that.
    std::thread waiting([&] {
        auto held = openApi()->Get(path);
        heldStatus = held ? held->status : 0;
    });
    // Five requests on this path: the 503, the 100030, the normal one, the dropped one and the
    // held one. The last argument is the time limit in seconds.
    ASSERT_TRUE(server.waitForRequests("/user/get_user_info", 5, 5)); // logged at once
    // A request is logged on arrival, and its status stays 0 while the reply is held.
    EXPECT_EQ(server.requests("/user/get_user_info").back().status, 0);
    server.releaseReplies("/user/get_user_info");
    waiting.join();
    EXPECT_EQ(heldStatus, 200);
}

TEST_F(KiteWebServerTest, PlainListenerServesWhatIsAdded) {
    httplib::Client plain("127.0.0.1", server.plainPort());
    auto missing = plain.Get("/added/page");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // Pages can be added while the server is running: the same path gave a 404 just before.
    server.addPlain("/added/page", [](const kiteweb::KiteLoggedRequest& request) {
        return kiteweb::KiteWebServer::PlainReply{200, "text/plain", "ok " + request.param("a"), {}};
    });
    auto found = plain.Get("/added/page?a=1&skey=S");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->body, "ok 1");
    auto logged = server.requests("/added/page");
    // The 404 was logged as well, so the request that found the page is at index 1.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_FALSE(logged[1].secure);
    EXPECT_EQ(logged[1].param("skey"), "***");
    EXPECT_EQ(server.plainAddress(), "http://127.0.0.1:" + std::to_string(server.plainPort()));
}

// The login pages on the open-API host: each scripted answer of the
// authorisation page, and "m_me" plain, wrapped or as the script gives it.
TEST_F(KiteWebServerTest, LoginPagesAnswerAsScripted) {
    // Puts the login pages on the fixture's server, which is why they are reached through the Open
    // API client.
    kiteweb::KiteLoginEndpoints pages(server);
    using Outcome = kiteweb::KiteLoginEndpoints::Outcome;
    auto client = openApi();
    const std::string authorize =
        std::string(kiteweb::KiteLoginEndpoints::kAuthorizePath) +
        "?response_type=token&client_id=100392817&redirect_uri=auth%3A%2F%2Fwww.kite.example";
    // The location is the full redirect target. The token outcomes start from the decoded
    // redirect_uri and differ in "#" or "?" before the parameters; the cancel address holds the
    // client id 100392817 after "heron".
    struct Case {
        Outcome outcome;
        std::string location;
    };
    for (const Case& test : std::vector<Case>{
             {Outcome::TokenInFragment,
              "auth://www.kite.example#access_token=ACCESS0TOKEN&openid=OPENID0001&expires_in=7200"},
             {Outcome::TokenInQuery,
              "auth://www.kite.example?access_token=ACCESS0TOKEN&openid=OPENID0001&expires_in=7200"},
             {Outcome::Cancel, "heron100392817://cancel"},
             {Outcome::Browser, "auth://browser?fall_to_wv=1"}}) {
        SCOPED_TRACE(test.location);
        pages.setOutcome(test.outcome);
        auto reply = client->Get(authorize);
        ASSERT_TRUE(reply) << httplib::to_string(reply.error());
        // The client does not follow redirects unless told to, so the 302 and its Location can be
        // read here.
        EXPECT_EQ(reply->status, 302);
        EXPECT_EQ(reply->get_header_value("Location"), test.location);
    }
    // The outcome is still Browser from the last round of the loop; browser_error=1 alone turns
    // the redirect into a page.
    auto page = client->Get(authorize + "&browser_error=1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << "after a failed browser attempt the page stays";
    EXPECT_NE(page->body.find(kiteweb::KiteLoginEndpoints::kPageTitle), std::string::npos);
    pages.setOutcome(Outcome::Failure);
    EXPECT_FALSE(client->Get(authorize)) << "the connection is dropped";
    EXPECT_EQ(server.requests(kiteweb::KiteLoginEndpoints::kAuthorizePath).back().param("client_id"),
              "100392817");

    // Opens a new connection for each query and gives "none" if no reply came, which matches no
    // expected body.
    auto me = [&](const std::string& query) {
        auto reply = openApi()->Get(std::string(kiteweb::KiteLoginEndpoints::kMePath) + "?" + query);
        return reply ? reply->body : std::string("none");
    };
    EXPECT_EQ(me("access_token=T&oauth_consumer_key=100392817"),
              "callback( {\"client_id\":\"100392817\",\"openid\":\"OPENID0001\"} );\n");
    // This is a local copy, so each change takes effect only with the next setScript.
    auto script = pages.script();
    script.meForm = kiteweb::KiteLoginEndpoints::MeForm::Plain;
    pages.setScript(script);
    EXPECT_EQ(nlohmann::json::parse(me("access_token=T"))["openid"], "OPENID0001");
    // A missing token still gets a JSON body, one with an "error" member.
    EXPECT_TRUE(nlohmann::json::parse(me("")).contains("error")) << "no token";
    script.meForm = kiteweb::KiteLoginEndpoints::MeForm::AsGiven;
    script.meReply = "callback()";
    pages.setScript(script);
    EXPECT_EQ(me("access_token=T"), "callback()");
    EXPECT_EQ(server.requests(kiteweb::KiteLoginEndpoints::kMePath).back().param("access_token"), "***");
}

// A TLS connection of the client's own making, trusting only the stand-in's
// certificate for 127.0.0.1, kept open after its answer.
class KeptTlsConnection {
public:
    // Sets up trust and the expected address before the handshake, since they are judged during
    // it. Callers must check connected() before they use the object.
    KeptTlsConnection(int port, const std::string& certificatePem)
        : m_fd(support::sockets::connectToLoopback(static_cast<std::uint16_t>(port)))
        , m_context(SSL_CTX_new(TLS_client_method())) {
        // The BIO reads straight from the string's memory, so the PEM text has to outlive the
        // parsing below.
        BIO* pem = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
        X509* certificate = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr);
        BIO_free(pem);
        if (certificate != nullptr) {
            // The store takes its own reference, so the free on the next line gives up only this
            // one.
            X509_STORE_add_cert(SSL_CTX_get_cert_store(m_context), certificate);
            X509_free(certificate);
        }
        // With this mode a client handshake fails if the server's certificate does not verify.
        SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
        m_tls = SSL_new(m_context);
        // Ties the check to the address: a trusted certificate issued for another one is refused
        // too.
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_tls), "127.0.0.1");
        SSL_set_fd(m_tls, m_fd);
        // With no socket the handshake is skipped and the object stays unconnected.
        m_connected = m_fd >= 0 && SSL_connect(m_tls) == 1;
    }
    // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it and it is
    // closed here.
    ~KeptTlsConnection() {
        SSL_free(m_tls);
        SSL_CTX_free(m_context);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would free the same TLS objects and close the same descriptor twice.
    KeptTlsConnection(const KeptTlsConnection&) = delete;
    KeptTlsConnection& operator=(const KeptTlsConnection&) = delete;

    bool connected() const { return m_connected; }
    // Sends a kept-alive request and reads until the end of its answer's head
    // and `bodyEnd` (the answers asked here are short); the head and body read.
    std::string ask(const std::string& target, const std::string& bodyEnd) {
        // HTTP/1.1 connections persist by default, so no Connection header is needed to keep this
        // one open.
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (SSL_write(m_tls, request.data(), static_cast<int>(request.size())) <= 0)
            return {};
        std::string answer;
        char buffer[4096];
        // Until the blank line has arrived the inner find gives npos, and a search from there
        // finds nothing, so reading goes on. After that bodyEnd is looked for only from the end of
        // the head, not within it.
        while (answer.find(bodyEnd, answer.find("\r\n\r\n")) == std::string::npos) {
            const int n = SSL_read(m_tls, buffer, sizeof buffer);
            // An end or error while reading returns what has come so far, possibly a partial
            // answer.
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        return answer;
    }
    // Waits (up to `seconds`) for the server's end of the connection.
    bool ended(double seconds) {
        // The descriptor becomes readable for data as well as for a close, so the read below has
        // to tell them apart.
        pollfd readable{m_fd, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(seconds * 1000)) <= 0)
            return false;
        char buffer[256];
        // Data from the server gives a positive count and so false; a close gives zero or less.
        return SSL_read(m_tls, buffer, sizeof buffer) <= 0;
    }

private:
    int m_fd;
    SSL_CTX* m_context;
    SSL* m_tls{nullptr};
    bool m_connected{false};
};

// A client that keeps its connections open does not hold the stop: both
// listeners end them (the TLS one as well as the plain one) and return.
TEST_F(KiteWebServerTest, StopEndsTheConnectionsClientsKeepOpen) {
    // Both connections complete a request first, so the stop meets idle kept-alive connections and
    // not unfinished ones.
    KeptTlsConnection secure(server.openApiPort(), server.certificatePem());
    ASSERT_TRUE(secure.connected());
    const std::string answer = secure.ask(
        std::string("/user/get_user_info?") + kCommon + "&access_token=TOKEN123&openid=OPEN1", "}");
    // A search backwards from position 0 can match only at the start, so this tests the beginning
    // of the status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;

    server.addPlain("/kept", [](const kiteweb::KiteLoggedRequest&) {
        return kiteweb::KiteWebServer::PlainReply{200, "text/plain", "kept", {}};
    });
    const int plain = support::sockets::connectToLoopback(static_cast<std::uint16_t>(server.plainPort()));
    ASSERT_GE(plain, 0);
    const std::string request = "GET /kept HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_TRUE(support::sockets::sendAll(plain, request.data(), request.size()));
    EXPECT_EQ(support::sockets::readResponseStatus(plain, 5), 200);

    // The guard only keeps a stop that waits for its clients from hanging the test.
    auto stopping = std::async(std::launch::async, [&] { server.stop(); });
    // The stop has to return within 3 seconds, which is before either client closes its side.
    ASSERT_EQ(stopping.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "the stop waited for connections its clients keep open";
    EXPECT_TRUE(secure.ended(3));
    EXPECT_TRUE(support::sockets::waitForPeerClose(plain, 3));
    ::close(plain);
}

// Ports another listener holds are refused, either of the two; the first server answers on.
TEST_F(KiteWebServerTest, APortInUseIsRefused) {
    for (const bool openApi : {true, false}) {
        // One port is taken from the running server in each round and the other keeps its default,
        // so the refusal is due to that one.
        kiteweb::KiteWebServer::Options options;
        (openApi ? options.openApiPort : options.plainPort) =
            openApi ? server.openApiPort() : server.plainPort();
        kiteweb::KiteWebServer second(options);
        std::string error;
        EXPECT_FALSE(second.start(&error));
        EXPECT_NE(error.find("the port is in use"), std::string::npos) << error;
        EXPECT_FALSE(second.isRunning());
    }
    httplib::Client plain("127.0.0.1", server.plainPort());
    auto missing = plain.Get("/added/page");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The request went to the first server and is in its log, so the failed starts did not take
    // over its port.
    EXPECT_EQ(server.requests("/added/page").size(), 1u);
}

// The program is stopped by an interrupt, and --preserve-status passes on its own exit status
// instead of the one timeout uses for an expired limit. A status of 0 therefore means that it
// ended normally on the interrupt.
TEST(KiteWebProgram, StartsAndWritesItsCertificate) {
    // The interrupt comes after 5 s: a sanitizer build on a busy machine can take over a second to reach
    // main.
    support::TempDir dir;
    int status = -1;
    const std::string out = support::runCommand("timeout --preserve-status -s INT 5 '" LIRVO_KITEWEB_PROGRAM
                                                "' --quiet --certificate '" +
                                                    dir.file("cert.pem") + "'",
                                                &status);
    EXPECT_EQ(status, 0) << out;
    // Both addresses are printed even with --quiet.
    EXPECT_NE(out.find("lirvo-kiteweb open API on https://127.0.0.1:"), std::string::npos) << out;
    EXPECT_NE(out.find("lirvo-kiteweb other hosts on http://127.0.0.1:"), std::string::npos) << out;
    std::ifstream cert(dir.file("cert.pem"));
    std::string first;
    std::getline(cert, first);
    EXPECT_EQ(first, "-----BEGIN CERTIFICATE-----");
}

// Each option once, as the launcher takes its own: a second port once won silently. A port is a
// number from 0 to 65535.
TEST(KiteWebProgram, ARepeatedOrEmptyOptionIsRefused) {
    // The expected text is only the start of the output, so more may follow it.
    struct Row {
        const char* arguments;
        const char* says;
    };
    // Options are tried both with a space and with an equals sign. The bad ports cover one past
    // the top (65536), trailing letters and a negative number.
    const Row rows[] = {
        {"--plain-port 0 --plain-port 0", "lirvo-kiteweb: --plain-port is given twice\n"},
        {"--open-api-port=0 --quiet --open-api-port=0", "lirvo-kiteweb: --open-api-port is given twice\n"},
        {"--certificate=", "lirvo-kiteweb: --certificate is given an empty value\n"},
        {"--plain-port 65536", "lirvo-kiteweb: bad port '65536'\n"},
        {"--open-api-port=80x", "lirvo-kiteweb: bad port '80x'\n"},
        {"--plain-port=-1", "lirvo-kiteweb: bad port '-1'\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments);
        int status = -1;
        // Error output is joined to the normal output so that the message can be compared. The
        // time limit ends a program that wrongly accepts its arguments and keeps running.
        const std::string out =
            support::runCommand("timeout --preserve-status -s INT 5 '" LIRVO_KITEWEB_PROGRAM "' " +
                                    std::string(row.arguments) + " 2>&1",
                                &status);
        EXPECT_EQ(status, 2) << out;
        EXPECT_EQ(out.rfind(row.says, 0), 0u) << out;
        // The refusal has to come before any listener is announced.
        EXPECT_EQ(out.find(" on https://"), std::string::npos) << out;
    }
}

} // namespace
