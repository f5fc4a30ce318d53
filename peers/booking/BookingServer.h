#pragma once

#include "booking/Catalog.h"
#include "booking/LoggedRequest.h"
#include "booking/ReplyScript.h"
#include "booking/ServiceKeys.h"
#include "booking/ServiceState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
} // namespace httplib

namespace booking {

class EndpointTable;
struct IncomingRequest;
struct Reply;
struct UploadedFile;

// The booking web service stand-in: an HTTP/1.1 server on a loopback address
// that answers the phone client's calls from invented data and keeps what the
// client changes (accounts, guests, orders, comments, photos) for the run.
//
// Tests start it on a free port, script its replies, read the log of what the
// client sent and look into its state:
//
//   booking::BookingServer server;
//   ASSERT_TRUE(server.start());
//   server.failWithStatus("/v20/search.php", 503, 1);
//   ... point the client at server.baseAddress() ...
//   auto sent = server.requests("/v20/search.php");
//
// One server answers every host of the service (API, www, open gateway,
// union, image host, web pages): point every host setting at baseAddress().
// A call is looked up by path and method (unknown path 404, wrong method 405),
// then its required parameters are checked (present and not empty), then its
// signature ("code", the cancel key, "md", the older digests); member calls
// also need the member's current login key. A refusal is the failure reply
// {"isok":0,"msg":...} with status 200. A restart gives a fresh state and an
// empty script. The log masks secrets (card numbers but their last four,
// security codes, identity numbers, passwords, login and cancel keys) before
// it stores a request.
class BookingServer final {
public:
    struct Options {
        std::string host{"127.0.0.1"};
        int port{0}; // 0: any free port (see port())
        std::string dataDirectory{defaultDataDirectory()};
        ServiceKeys keys{ServiceKeys::fromSettings()};
        // The service's clock in Unix seconds (order times, default stay dates);
        // empty for the system clock.
        std::function<std::int64_t()> clock;
        // One line per request on standard output: method, path and status,
        // never parameters.
        bool printRequests{false};
        // A request body longer than this is answered 413 unread.
        std::size_t maxRequestBodyBytes{16 * 1024 * 1024};
        // False: every answer ends its connection ("Connection: close"), so a
        // client never sends a call over a connection an earlier call opened.
        bool keepsConnections{true};
        // Runs on the server's thread once a call's turn has come (after any
        // hold or delay), before its answer, scripted or not, goes out: a tool
        // driving a client waits there until the client is at rest. Given the
        // call's path.
        std::function<void(const std::string& path)> beforeAnswer;
    };

    BookingServer();
    explicit BookingServer(Options options);
    ~BookingServer();
    BookingServer(const BookingServer&) = delete;
    BookingServer& operator=(const BookingServer&) = delete;

    // Loads the data and starts listening; false (with a message) when the data
    // cannot be read or the address cannot be bound.
    bool start(std::string* error = nullptr);
    // Stops listening, releases held requests (each is answered, then its
    // connection ends), ends the connections kept open between requests and
    // waits for the server thread: no client keeps it waiting.
    void stop();
    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:<port>": the base address of every host of the service ("http://[::1]:<port>"
    // for an IPv6 host, in brackets as an address writes one).
    std::string baseAddress() const;

    // Scripting. `path` is a request path ("/v20/search.php") or "*" for all;
    // `times` limits a rule to that many requests (-1: until cleared). Rules
    // apply in the order they were added.
    void replaceReply(const std::string& path, ScriptedReply reply, int times = -1);
    void replaceReply(const std::string& path, const std::string& jsonBody, int times = -1);
    void failWithStatus(const std::string& path, int status, int times = -1);
    // Answers `status` with `body` in place of the service's reply: a gateway's failure. With
    // `afterActing` the service acts on the request first (an order is made, a guest added), so
    // the failure hides a change that was made; without, the service never sees the request.
    void failWith(const std::string& path, int status, FailBody body, bool afterActing, int times = -1);
    // Answers a whole reply (status and headers, a Content-Length that matches) whose body is only
    // the first half of a reply's: the service's own with `afterActing` (it acted), else a sample's.
    void cutReply(const std::string& path, bool afterActing, int times = -1);
    // Closes the connection before the service sees the request.
    void dropConnection(const std::string& path, int times = -1);
    // The service acts on the request (an order is made, a guest added), then
    // the connection closes without its answer: a reply lost on the way back.
    void loseReply(const std::string& path, int times = -1);
    // Lets the service answer, then sends its reply rewritten (ReplyRewrite).
    void rewriteReply(const std::string& path, ReplyRewrite::Kind kind, int times = -1);
    void delayReply(const std::string& path, double seconds, int times = -1);
    // Requests on a held path are logged at once but answered only after release.
    void holdReplies(const std::string& path);
    void releaseReplies(const std::string& path);
    // Every answer waits (nothing marked held) until called again with false.
    void setAllAnswersWait(bool wait) { m_script.setAllAnswersWait(wait); }
    void clearScript(const std::string& path);
    void clearScripts();
    // What is in force: the rules in the order they apply, the held paths,
    // and how many requests on a path wait for a release right now.
    std::vector<ScriptRule> scriptRules() const { return m_script.rules(); }
    std::vector<std::string> heldPaths() const { return m_script.heldPaths(); }
    std::size_t heldRequestsWaiting(const std::string& path) const { return m_script.waitingOn(path); }
    bool isHeld(const std::string& path) const { return m_script.isHeld(path); }

    // The request log (secrets masked).
    std::vector<LoggedRequest> requests() const;
    std::vector<LoggedRequest> requests(const std::string& path) const;
    std::size_t requestCount(const std::string& path) const;
    // Test-only: the bytes of the files a logged request uploaded, in the
    // order of its `files` (the log itself keeps none).
    std::vector<std::string> uploadedFileBytes(std::size_t sequence) const;
    bool waitForRequests(const std::string& path, std::size_t count, double timeoutSeconds) const;
    void clearRequests();

    // Runs `f` on the service's state under its lock (after start()).
    template <class F> auto withState(F&& f) {
        std::lock_guard lock(m_stateMutex);
        return f(*m_state);
    }
    // The verification code last sent to a mobile number ("" when none).
    std::string resetCodeFor(const std::string& mobile);
    // The current login key of a member ("" before the first login).
    std::string loginKeyFor(const std::string& mobile);

    // The calls the service answers: {method, path}, method "ANY" for pages (after start()).
    std::vector<std::pair<std::string, std::string>> endpoints() const;

    const Catalog& catalog() const { return *m_catalog; }
    const ServiceKeys& keys() const { return m_options.keys; }

    // The data folder of the source tree.
    static std::string defaultDataDirectory();

private:
    struct Impl;

    // ---- one request, on a server thread ----
    // A POST or PUT: reads the plain or multipart body, then serves it.
    // A body the library would not hand over whole: 413 when it is over the limit (`overLimit`:
    // our own reading cut it off there), else 400.
    void refuseBody(const httplib::Request& request, httplib::Response& response, bool overLimit) const;
    void serveWithBody(Impl& impl, const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader);
    // Logs the request, then answers it by the script or by its endpoint.
    void serve(Impl& impl, const httplib::Request& request, httplib::Response& response, std::string body,
               std::vector<UploadedFile> files, bool multipart);
    // Carries out a scripted drop, failure, cut or reply the service never sees; the status
    // answered (0: hung up). A rule that lets the service act first (a lost answer, a rewrite,
    // a cut or failure after acting) is carried out by serve() itself.
    static int answerFromScript(const ScriptRule& rule, const httplib::Request& request,
                                httplib::Response& response);
    // Notes in the log what the script is about to do to the request.
    void markScripted(std::size_t sequence, const std::string& path, const ReplyScript::Decision& decision);
    // Notes the status in the log, and prints the request's line when asked.
    void finishRequest(std::size_t sequence, const IncomingRequest& incoming, int status);
    // Checks a request the way the service does and lets its endpoint answer.
    Reply answer(const EndpointTable& endpoints, const IncomingRequest& request, const std::string& base);

    Options m_options;
    std::shared_ptr<const Catalog> m_catalog;
    std::unique_ptr<ServiceState> m_state; // guarded by m_stateMutex
    std::mutex m_stateMutex;
    RequestLog m_log;
    ReplyScript m_script;
    std::unique_ptr<Impl> m_impl;
};

} // namespace booking
