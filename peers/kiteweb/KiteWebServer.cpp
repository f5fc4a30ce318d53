/*
 * Runs a TLS and a plain HTTP listener whose catch-all routes both end in serve(). There a request
 * becomes a masked log entry, is matched against the script, waits if its path is held, and is
 * answered by a scripted rule, the Open API endpoints or a registered page. Pages, script and log
 * belong to the server object and not to Impl, so pages can be added before start() and are still
 * there after stop(). Requests run on worker threads, so the page maps are read and written under
 * m_plainMutex.
 */
#include "kiteweb/KiteWebServer.h"

#include "core/Hex.h"
#include "kiteweb/ConnectEndpoints.h"

#include "kiteweb/KiteCertificate.h"
#include "serving/AcceptedSockets.h"
#include "serving/ExclusivePort.h"
#include "serving/ListenThread.h"
#include "serving/WorkerPool.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kiteweb {

namespace {

// The address of a host and port, an IPv6 host in brackets ("http://[::1]:8080").
std::string addressOf(const char* scheme, const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return std::string(scheme) + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Workers start as connections arrive, up to this many.
constexpr int kWorkerThreads = 16;
constexpr std::size_t kMaxRequestBodyBytes = 16 * 1024 * 1024; // bytes

// Form decoding: "+" is a blank, "%XY" a byte, anything else as it stands.
std::string decodeComponent(std::string_view text) {
    std::string out;
    // An escape needs both hex digits: "%41" becomes "A" and i skips its digits, while "%zz" or a
    // "%4" at the end stays as text.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && core::Hex::digitValue(text[i + 1]) >= 0 &&
                   core::Hex::digitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(core::Hex::digitValue(text[i + 1]) * 16 +
                                     core::Hex::digitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits before decoding, so an escaped "&" or "=" stays inside its name or value. Order and
// duplicates are kept and empty pieces skipped: "a=1&&b" gives ("a", "1") and ("b", ""), and
// "x=1=2" splits at the first "=" into "x" and "1=2".
Fields decodeFields(std::string_view encoded) {
    Fields fields;
    std::size_t start = 0;
    while (start < encoded.size()) {
        std::size_t end = encoded.find('&', start);
        if (end == std::string_view::npos)
            end = encoded.size();
        std::string_view piece = encoded.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t equals = piece.find('=');
            if (equals == std::string_view::npos)
                fields.emplace_back(decodeComponent(piece), "");
            else
                fields.emplace_back(decodeComponent(piece.substr(0, equals)),
                                    decodeComponent(piece.substr(equals + 1)));
        }
        start = end + 1;
    }
    return fields;
}

// An empty secret stays empty, so a later check can still tell a parameter without a value from a
// masked one.
void maskFields(Fields& fields) {
    for (auto& [name, value] : fields) {
        if (KiteLoggedRequest::isSecret(name) && !value.empty())
            value = KiteLoggedRequest::kMask;
    }
}

// Every path goes to the same function, so routing is done by serve() and not by httplib. A method
// not listed here, such as PATCH, has no route and does not reach the log.
template <class Server>
void installRoutes(Server& server,
                   const std::function<void(const httplib::Request&, httplib::Response&)>& serve) {
    // httplib takes ownership of the queue returned here, hence the bare new.
    server.new_task_queue = [] { return new serving::WorkerPool(kWorkerThreads); };
    server.set_payload_max_length(kMaxRequestBodyBytes);
    server.Get(".*", serve);
    server.Post(".*", serve);
    server.Put(".*", serve);
    server.Delete(".*", serve);
}

} // namespace

// Exists from a successful start() until stop(), so a null m_impl means "not started" throughout
// the class.
struct KiteWebServer::Impl {
    std::unique_ptr<httplib::SSLServer> secure;
    httplib::Server plain;
    // Stopped before the servers go.
    serving::ListenThread secureListener;
    serving::ListenThread plainListener;
    int securePort{0};
    int plainPort{0};
};

KiteWebServer::KiteWebServer()
    : KiteWebServer(Options{}) {}

KiteWebServer::KiteWebServer(Options options)
    : m_options(std::move(options)) {
    // Done in the constructor the default one delegates to, so both ways of making a server have
    // these endpoints before start().
    ConnectEndpoints::install(*this);
}

KiteWebServer::~KiteWebServer() {
    stop();
}

// Everything is built in a local Impl that moves into m_impl only at the end. An early return
// therefore frees what was already bound and leaves the server stopped, ready for another try. A
// call on a started server returns true and changes nothing.
bool KiteWebServer::start(std::string* error) {
    if (m_impl)
        return true;
    // A client that hangs up while we answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    const KiteCertificate identity = KiteCertificate::make(error);
    if (!identity.privateKey || !identity.certificate)
        return false;

    auto impl = std::make_unique<Impl>();
    // The server's context takes its own references to both.
    impl->secure =
        std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.privateKey.get());
    if (!impl->secure->is_valid()) {
        if (error)
            *error = "cannot set up the TLS listener";
        return false;
    }
    m_certificatePem = identity.certificatePem;

    // The routes capture this, so the server must not go away while a listener runs; the
    // destructor calls stop() for that reason.
    installRoutes(*impl->secure, [this](const httplib::Request& request, httplib::Response& response) {
        serve(true, request, response);
    });
    installRoutes(impl->plain, [this](const httplib::Request& request, httplib::Response& response) {
        serve(false, request, response);
    });

    impl->securePort =
        serving::ExclusivePort::bind(*impl->secure, m_options.host, m_options.openApiPort, error);
    if (impl->securePort <= 0)
        return false;
    impl->plainPort = serving::ExclusivePort::bind(impl->plain, m_options.host, m_options.plainPort, error);
    if (impl->plainPort <= 0)
        return false;
    // Must come before the listeners start: an earlier stop() has shut the script down, and
    // requests can arrive as soon as the threads run.
    m_script.reset();
    impl->secureListener.start(*impl->secure, impl->securePort);
    impl->plainListener.start(impl->plain, impl->plainPort);
    m_impl = std::move(impl);
    return true;
}

void KiteWebServer::stop() {
    if (!m_impl)
        return;
    // Held requests wait inside worker threads, so they are let go first; otherwise stopping the
    // listeners would wait for workers that cannot finish.
    m_script.shutdown();
    m_impl->secureListener.stop();
    m_impl->plainListener.stop();
    m_impl.reset();
}

bool KiteWebServer::isRunning() const {
    return m_impl && m_impl->secureListener.running() && m_impl->plainListener.running();
}

// 0 unless started. With an option of 0 this is the port bind() picked, so read it after start(),
// and again after a restart.
int KiteWebServer::openApiPort() const {
    return m_impl ? m_impl->securePort : 0;
}

int KiteWebServer::plainPort() const {
    return m_impl ? m_impl->plainPort : 0;
}

std::string KiteWebServer::openApiAddress() const {
    return addressOf("https", m_options.host, openApiPort());
}

std::string KiteWebServer::plainAddress() const {
    return addressOf("http", m_options.host, plainPort());
}

// Paths match exactly, and adding one again replaces its handler. The lock lets routes be added
// while requests are being served.
void KiteWebServer::addPlain(const std::string& path, PlainHandler handler) {
    std::lock_guard lock(m_plainMutex);
    m_plain[path] = std::move(handler);
}

bool KiteWebServer::hasSecurePage(const std::string& path) const {
    std::lock_guard lock(m_plainMutex);
    return m_secure.count(path) > 0;
}

void KiteWebServer::addSecurePage(const std::string& path, PlainHandler handler) {
    std::lock_guard lock(m_plainMutex);
    m_secure[path] = std::move(handler);
}

// The body ends up in one place only: form and files for multipart, form for URL-encoded text,
// body for any other type. A handler that reads raw bytes from body thus finds it empty when the
// client sent a form type.
KiteLoggedRequest KiteWebServer::readRequest(bool secure, const httplib::Request& request) const {
    KiteLoggedRequest logged;
    logged.secure = secure;
    logged.method = request.method;
    logged.path = request.path;
    // The query comes from the raw target, so it is split while still encoded; request.path does
    // not contain it.
    const std::size_t mark = request.target.find('?');
    if (mark != std::string::npos) {
        const std::string raw = request.target.substr(mark + 1);
        logged.query = decodeFields(raw);
        logged.rawQuery = KiteLoggedRequest::maskEncoded(raw);
    }
    logged.contentType = request.get_header_value("Content-Type");
    if (request.is_multipart_form_data()) {
        for (const auto& [name, part] : request.files) {
            // A part without a file name is an ordinary form field and is masked below with the
            // others.
            if (part.filename.empty())
                logged.form.emplace_back(part.name, part.content);
            else
                logged.files.push_back({part.name, part.filename, part.content_type, part.content});
        }
    } else if (logged.contentType.find("application/x-www-form-urlencoded") != std::string::npos) {
        logged.form = decodeFields(request.body);
    } else {
        logged.body = request.body;
    }
    // Masked after decoding, so a name written with escapes is tested in its plain form.
    maskFields(logged.query);
    maskFields(logged.form);
    for (const auto& [name, value] : request.headers) {
        // httplib adds these four entries itself; the client did not send them.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        // The length test comes first: it keeps name[0] valid and std::equal within the five
        // letters of the literal.
        const bool isCookie = name.size() == 6 && (name[0] == 'C' || name[0] == 'c') &&
                              std::equal(name.begin() + 1, name.end(), "ookie");
        logged.headers.emplace_back(name, isCookie ? KiteLoggedRequest::maskCookie(value) : value);
    }
    return logged;
}

void KiteWebServer::serve(bool secure, const httplib::Request& request, httplib::Response& response) {
    // Secrets are masked at once; the checks only need them present.
    const KiteLoggedRequest incoming = readRequest(secure, request);
    // Logged before any hold, so a held request is already in the log; its status follows once the
    // answer is known.
    const std::size_t sequence = m_log.append(incoming);
    // The rule is chosen before the wait, so scripts changed while the request is held do not
    // alter its answer.
    std::optional<KiteScriptRule> rule = m_script.decide(incoming.path).final;
    const auto turn = m_script.waitWhileHeld(incoming.path);

    int status = 200;
    if (rule) {
        switch (rule->action) {
        case KiteScriptAction::Drop:
            // The client gets no HTTP reply, which the log shows as status 0.
            serving::AcceptedSockets::hangUp(request.local_port, request.remote_port);
            status = 0;
            break;
        case KiteScriptAction::Ret: {
            // Only the JSON carries the error; the HTTP status stays 200. A ret of 5 goes out as
            // {"msg":"scripted","ret":5}, since nlohmann-json sorts the keys.
            nlohmann::json reply = {{"ret", rule->ret}, {"msg", "scripted"}};
            response.set_content(reply.dump(), "application/json; charset=utf-8");
            break;
        }
        case KiteScriptAction::Reply:
            response.status = rule->status;
            response.set_content(rule->body, rule->contentType);
            status = rule->status;
            break;
        }
    } else if (secure && !hasSecurePage(incoming.path)) {
        // Reached only when no TLS page has this path, so a page wins over an Open API path of the
        // same name.
        if (!m_openApi.knows(incoming.path)) {
            status = 404;
            response.status = 404;
            response.set_content(nlohmann::json({{"ret", 404}, {"msg", "no such cgi"}}).dump(),
                                 "application/json; charset=utf-8");
        } else {
            // m_plainMutex must not be held here: an endpoint may call addPlain(), as the download
            // tickets of NestDiskStorage do, and would deadlock.
            response.set_content(m_openApi.answer(incoming).dump(), "application/json; charset=utf-8");
        }
    } else {
        // The handler is copied under the lock and called without it, so a slow handler does not
        // block other requests and may itself add pages.
        PlainHandler handler;
        {
            std::lock_guard lock(m_plainMutex);
            const auto& pages = secure ? m_secure : m_plain;
            auto found = pages.find(incoming.path);
            if (found != pages.end())
                handler = found->second;
        }
        PlainReply reply =
            handler ? handler(incoming) : PlainReply{404, "text/plain; charset=utf-8", "not found", {}};
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name, value);
        response.set_content(reply.body, reply.contentType);
        status = reply.status;
    }
    // Found by sequence, because other threads may have logged requests in the meantime.
    m_log.setStatus(sequence, status);
    if (m_options.printRequests) {
        std::printf("%s %s %d\n", incoming.method.c_str(), incoming.path.c_str(), status);
        std::fflush(stdout);
    }
}

// ---- scripting ----

void KiteWebServer::replaceReply(const std::string& path, std::string body, int status, int times,
                                 std::string contentType) {
    // The body passes through unparsed, so it may be broken JSON or binary data.
    KiteScriptRule rule;
    rule.path = path;
    rule.action = KiteScriptAction::Reply;
    rule.body = std::move(body);
    rule.status = status;
    rule.contentType = std::move(contentType);
    rule.remaining = times;
    m_script.add(std::move(rule));
}

void KiteWebServer::answerRet(const std::string& path, int ret, int times) {
    KiteScriptRule rule;
    rule.path = path;
    rule.action = KiteScriptAction::Ret;
    rule.ret = ret;
    rule.remaining = times;
    m_script.add(std::move(rule));
}

void KiteWebServer::dropConnection(const std::string& path, int times) {
    KiteScriptRule rule;
    rule.path = path;
    rule.action = KiteScriptAction::Drop;
    rule.remaining = times;
    m_script.add(std::move(rule));
}

void KiteWebServer::holdReplies(const std::string& path) {
    m_script.hold(path);
}

void KiteWebServer::releaseReplies(const std::string& path) {
    m_script.release(path);
}

void KiteWebServer::clearScripts() {
    m_script.clearRules();
}

// ---- the log ----

std::vector<KiteLoggedRequest> KiteWebServer::requests() const {
    return m_log.entries();
}

std::vector<KiteLoggedRequest> KiteWebServer::requests(const std::string& path) const {
    return m_log.entries(path);
}

std::size_t KiteWebServer::requestCount(const std::string& path) const {
    return m_log.count(path);
}

bool KiteWebServer::waitForRequests(const std::string& path, std::size_t count, double timeoutSeconds) const {
    return m_log.waitFor(path, count, timeoutSeconds);
}

void KiteWebServer::clearRequests() {
    m_log.clear();
}

} // namespace kiteweb
