#include "booking/BookingServer.h"
#include "booking/MultipartBody.h"

#include "booking/AccountEndpoints.h"
#include "booking/Call.h"
#include "booking/Endpoint.h"
#include "booking/ExtrasEndpoints.h"
#include "booking/HotelEndpoints.h"
#include "booking/IncomingRequest.h"
#include "booking/LegacyEndpoints.h"
#include "booking/MediaEndpoints.h"
#include "booking/MemberContentEndpoints.h"
#include "booking/OrderEndpoints.h"
#include "booking/PlaceEndpoints.h"
#include "booking/SearchEndpoints.h"
#include "serving/AcceptedSockets.h"
#include "serving/ExclusivePort.h"
#include "serving/ListenThread.h"
#include "serving/WorkerPool.h"

#include "core/Text.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <iostream>
#include <netinet/tcp.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace booking {

namespace {

// A connection kept alive holds a worker while it is open: enough of them
// that a crowd of kept connections never keeps a new one waiting.
constexpr std::size_t kMaxWorkerThreads = 512;
// A kept connection is closed after this many requests (the library's own
// default, 5, sends a busy client back to connecting every few requests).
constexpr std::size_t kRequestsPerConnection = 100000;
// A kept connection idle this long is closed. The library's own 5 seconds are real time: on a
// loaded machine a client's next call found its connection closed or open as the load had it, and
// a call the service's script drops is sent again only over a kept connection, so a walk of the
// app printed one thing or the other. The client closes a connection it keeps idle on its own
// clock long before this.
constexpr time_t kIdleConnectionSeconds = 600;

// The address of a host and port, an IPv6 host in brackets ("http://[::1]:8080").
std::string addressOf(const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string queryOf(const std::string& target) {
    std::size_t question = target.find('?');
    return question == std::string::npos ? std::string() : target.substr(question + 1);
}

// The request as the service's scripts and endpoints see it.
IncomingRequest readRequest(const httplib::Request& request, std::string body,
                            std::vector<UploadedFile> files, bool multipart) {
    IncomingRequest incoming;
    incoming.method = request.method;
    incoming.path = request.path;
    incoming.rawQuery = queryOf(request.target);
    incoming.query = FormFields::parse(incoming.rawQuery);
    incoming.contentType = request.get_header_value("Content-Type");
    incoming.remoteAddress = request.remote_addr;
    for (const auto& [name, value] : request.headers) {
        // The server library adds the two addresses as headers; the client never sent them.
        if (name == "LOCAL_ADDR" || name == "LOCAL_PORT" || name == "REMOTE_ADDR" || name == "REMOTE_PORT")
            continue;
        incoming.headers.emplace_back(name, value);
    }
    if (multipart) {
        incoming.body = std::move(body);
        for (auto& file : files) {
            if (file.fileName.empty() && file.contentType.empty())
                incoming.form.add(file.field, file.data);
            else
                incoming.files.push_back(std::move(file));
        }
    } else {
        incoming.body = std::move(body);
        incoming.form = FormFields::parse(incoming.body);
    }
    return incoming;
}

FormFields maskedFields(const std::string& path, const FormFields& fields) {
    FormFields masked;
    for (const auto& field : fields.items()) {
        masked.add(field.name, SecretMask::isSecret(path, field.name)
                                   ? SecretMask::mask(field.name, field.value)
                                   : field.value);
    }
    return masked;
}

// A multipart body as sent, but with the values of secret fields masked and
// the bytes of files left out (tests find those in the log's file store).
std::string maskedMultipartBody(const IncomingRequest& incoming) {
    std::optional<std::string> boundary = MultipartBody::boundaryOf(incoming.contentType);
    std::optional<std::string> masked;
    if (boundary) {
        masked = MultipartBody::rewrite(incoming.body, *boundary,
                                        [&](const UploadedFile& part) -> std::optional<std::string> {
                                            if (!part.fileName.empty() || !part.contentType.empty())
                                                return std::string();
                                            if (SecretMask::isSecret(incoming.path, part.field))
                                                return SecretMask::mask(part.field, part.data);
                                            return std::nullopt;
                                        });
    }
    // A body we cannot read is kept out entirely: it could hide anything.
    return masked.value_or(std::string());
}

// What the request log keeps of a request: everything but its secrets.
LoggedRequest loggedRequest(const IncomingRequest& incoming, bool multipart) {
    LoggedRequest logged;
    logged.method = incoming.method;
    logged.path = incoming.path;
    logged.rawQuery = SecretMask::maskEncoded(incoming.path, incoming.rawQuery);
    logged.query = maskedFields(incoming.path, incoming.query);
    logged.form = maskedFields(incoming.path, incoming.form);
    for (const FormFields* fields : {&incoming.query, &incoming.form})
        for (const auto& field : fields->items())
            if (SecretMask::isSecret(incoming.path, field.name))
                logged.secretDigests.emplace_back(field.name,
                                                  LoggedRequest::secretDigest(field.name, field.value));
    logged.contentType = incoming.contentType;
    if (!multipart)
        logged.rawBody = SecretMask::maskEncoded(incoming.path, incoming.body);
    else
        logged.multipartBody = maskedMultipartBody(incoming);
    for (const auto& file : incoming.files)
        logged.files.push_back({file.field, file.fileName, file.contentType, file.data.size()});
    for (const auto& [name, value] : incoming.headers) {
        bool credential = core::text::equalsIgnoringCase(name, "Authorization") ||
                          core::text::equalsIgnoringCase(name, "Proxy-Authorization");
        logged.headers.emplace_back(name, credential ? "***" : value);
    }
    return logged;
}

void writeReply(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    response.set_content(reply.body, reply.contentType);
}

// A rule for `path` doing `action` to the next `times` requests (all at
// -1); the caller fills in what the action needs.
ScriptRule ruleFor(const std::string& path, ScriptAction action, int times) {
    ScriptRule rule;
    rule.path = path;
    rule.action = action;
    rule.remaining = times;
    return rule;
}

} // namespace

struct BookingServer::Impl {
    httplib::Server http;
    serving::ListenThread listener; // stopped before `http` goes
    EndpointTable endpoints;
    std::shared_ptr<PictureMaker> pictures{std::make_shared<PictureMaker>()};
    int port{0};
    int listeningSocket{-1}; // owned by `http`
};

BookingServer::BookingServer()
    : BookingServer(Options{}) {}

BookingServer::BookingServer(Options options)
    : m_options(std::move(options)) {}

BookingServer::~BookingServer() {
    stop();
}

std::string BookingServer::defaultDataDirectory() {
#ifdef LIRVO_BOOKING_DATA_DIR
    return LIRVO_BOOKING_DATA_DIR;
#else
    return "peers/booking/data";
#endif
}

bool BookingServer::start(std::string* error) {
    if (m_impl)
        return true;
    std::string loadError;
    auto catalog = Catalog::load(m_options.dataDirectory, &loadError);
    if (!catalog) {
        if (error)
            *error = loadError;
        return false;
    }
    m_catalog = catalog;
    {
        std::lock_guard lock(m_stateMutex);
        m_state = std::make_unique<ServiceState>(*m_catalog);
    }
    // A client that hangs up while we answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    auto impl = std::make_unique<Impl>();
    SearchEndpoints::addTo(impl->endpoints);
    HotelEndpoints::addTo(impl->endpoints);
    OrderEndpoints::addTo(impl->endpoints);
    AccountEndpoints::addTo(impl->endpoints);
    MemberContentEndpoints::addTo(impl->endpoints);
    PlaceEndpoints::addTo(impl->endpoints);
    ExtrasEndpoints::addTo(impl->endpoints);
    LegacyEndpoints::addTo(impl->endpoints);
    MediaEndpoints::addTo(impl->endpoints, impl->pictures);
    // The pictures the service's own extras name (the home's banner, the
    // recommended apps' icons) are made while the client starts, as a real
    // image host has its files ready, not when the first client asks.
    impl->pictures->makeAhead(MediaEndpoints::picturesNamedIn(m_catalog->extras()));

    Impl* raw = impl.get();
    impl->http.new_task_queue = [] { return new serving::WorkerPool(kMaxWorkerThreads); };
    impl->http.set_payload_max_length(m_options.maxRequestBodyBytes);
    // The library writes a reply's head and body apart; held back for the
    // client's delayed acknowledgement, the body of a kept-alive request
    // would wait tens of milliseconds. Accepted connections inherit the flag.
    impl->http.set_tcp_nodelay(true);
    impl->http.set_keep_alive_max_count(m_options.keepsConnections ? kRequestsPerConnection : 1);
    impl->http.set_keep_alive_timeout(kIdleConnectionSeconds);
    impl->http.set_socket_options([raw](socket_t socket) {
        serving::ExclusivePort::setSocketOptions(socket);
        raw->listeningSocket = socket;
    });
    // `raw` lives as long as the server thread: stop() joins it before the Impl goes.
    impl->http.Get(".*", [this, raw](const httplib::Request& request, httplib::Response& response) {
        serve(*raw, request, response, {}, {}, false);
    });
    auto withBody = [this, raw](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
        serveWithBody(*raw, request, response, reader);
    };
    impl->http.Post(".*", withBody);
    impl->http.Put(".*", withBody);

    const int port = serving::ExclusivePort::bind(impl->http, m_options.host, m_options.port, error, true);
    if (port <= 0)
        return false;
    // The library listens with a backlog of 5: many clients connecting at
    // once would find it full and wait a second to try again. Listening
    // again only sets a longer one.
    if (impl->listeningSocket >= 0)
        ::listen(impl->listeningSocket, SOMAXCONN);
    impl->port = port;
    m_script.reset();
    impl->listener.start(impl->http, port);
    m_impl = std::move(impl);
    return true;
}

void BookingServer::serveWithBody(Impl& impl, const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) {
    // The library applies its payload limit only to a body of a stated length: a chunked one
    // is cut off here, at the same limit, before it can grow past it.
    const std::size_t limit = m_options.maxRequestBodyBytes;
    bool overLimit = false;
    auto keep = [&](std::string& into) {
        return [&into, &overLimit, limit](const char* data, std::size_t length) {
            if (length > limit - std::min(limit, into.size())) {
                overLimit = true;
                return false;
            }
            into.append(data, length);
            return true;
        };
    };
    if (!request.is_multipart_form_data()) {
        std::string body;
        const bool read = reader(keep(body));
        if (!read) {
            refuseBody(request, response, overLimit);
            return;
        }
        serve(impl, request, response, std::move(body), {}, false);
        return;
    }
    // The raw body, read whole, so the log can keep what the client sent.
    // The server library hands a multipart body only to its own parser; for
    // the time of the read the request (the library's own object, handed to
    // us as const) names a plain type, and gets its own back after.
    const std::string contentType = request.get_header_value("Content-Type");
    auto& headers = const_cast<httplib::Request&>(request).headers;
    auto typeHeader = headers.find("Content-Type");
    if (typeHeader != headers.end())
        typeHeader->second = "application/octet-stream";
    std::string raw;
    const bool read = reader(keep(raw));
    if (typeHeader != headers.end())
        typeHeader->second = contentType;
    if (!read) {
        refuseBody(request, response, overLimit);
        return;
    }
    std::optional<std::string> boundary = MultipartBody::boundaryOf(contentType);
    std::optional<std::vector<UploadedFile>> parts =
        boundary ? MultipartBody::parse(raw, *boundary) : std::nullopt;
    if (!parts) {
        response.status = 400;
        response.set_content("malformed multipart body", "text/plain");
        return;
    }
    serve(impl, request, response, std::move(raw), std::move(*parts), true);
}

void BookingServer::refuseBody(const httplib::Request& request, httplib::Response& response,
                               bool overLimit) const {
    // The library stops reading a body over the limit (or one whose sender
    // went away): it is never served as a call with its fields missing.
    const std::string length = request.get_header_value("Content-Length");
    char* end = nullptr;
    const unsigned long long declared = std::strtoull(length.c_str(), &end, 10);
    const bool tooLarge =
        overLimit || length.empty() || end == length.c_str() || declared > m_options.maxRequestBodyBytes;
    response.status = tooLarge ? 413 : 400;
    response.set_content(tooLarge ? "request body too large" : "request body unreadable", "text/plain");
    // The console lists it as it lists a call served: it was answered, if not served.
    if (m_options.printRequests) {
        std::printf("%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
        std::fflush(stdout);
    }
}

void BookingServer::serve(Impl& impl, const httplib::Request& request, httplib::Response& response,
                          std::string body, std::vector<UploadedFile> files, bool multipart) {
    const IncomingRequest incoming = readRequest(request, std::move(body), std::move(files), multipart);
    LoggedRequest logged = loggedRequest(incoming, multipart);
    logged.clientPort = request.remote_port;
    const std::size_t sequence = m_log.append(std::move(logged));
    if (!incoming.files.empty()) {
        std::vector<std::string> bytes;
        for (const auto& file : incoming.files)
            bytes.push_back(file.data);
        m_log.keepFileBytes(sequence, std::move(bytes));
    }

    ReplyScript::Decision decision = m_script.decide(incoming.path);
    markScripted(sequence, incoming.path, decision);
    const auto turn = m_script.waitWhileHeld(incoming.path, [&request] {
        return serving::AcceptedSockets::peerLeft(request.local_port, request.remote_port);
    });
    m_script.sleep(decision.delaySeconds);
    if (m_options.beforeAnswer)
        m_options.beforeAnswer(incoming.path);
    const std::optional<ScriptRule>& rule = decision.final;
    if (rule && !rule->letsServiceAct()) {
        const int status = answerFromScript(*rule, request, response);
        if (status != 0)
            m_log.setReplyBody(sequence, SecretMask::maskReply(response.body));
        finishRequest(sequence, incoming, status);
        return;
    }
    Reply reply = answer(impl.endpoints, incoming, addressOf(m_options.host, impl.port));
    m_log.update(sequence, [](LoggedRequest& entry) { entry.served = true; });
    if (rule && rule->action == ScriptAction::Lose) {
        // The service has done its part; the answer never leaves.
        serving::AcceptedSockets::hangUp(request.local_port, request.remote_port);
        finishRequest(sequence, incoming, 0);
        return;
    }
    if (rule && rule->action == ScriptAction::Rewrite) {
        if (std::optional<std::string> body = ReplyRewrite::apply(rule->rewrite, reply.body))
            reply.body = std::move(*body);
    } else if (rule && rule->action == ScriptAction::Cut) {
        reply.body = firstHalfOf(reply.body);
    } else if (rule && rule->action == ScriptAction::Fail) {
        // The service acted; what comes back is a gateway's failure, not its reply.
        const FailAnswer failure = FailAnswer::of(rule->failBody, rule->failStatus);
        reply.status = rule->failStatus;
        reply.body = failure.body;
        reply.contentType = failure.contentType;
        reply.headers.clear();
    }
    m_log.setReplyBody(sequence, SecretMask::maskReply(reply.body));
    writeReply(reply, response);
    finishRequest(sequence, incoming, reply.status);
}

int BookingServer::answerFromScript(const ScriptRule& rule, const httplib::Request& request,
                                    httplib::Response& response) {
    switch (rule.action) {
    case ScriptAction::Drop:
    case ScriptAction::Lose:
        serving::AcceptedSockets::hangUp(request.local_port, request.remote_port);
        return 0;
    case ScriptAction::Fail: {
        const FailAnswer failure = FailAnswer::of(rule.failBody, rule.failStatus);
        response.status = rule.failStatus;
        response.set_content(failure.body, failure.contentType);
        return rule.failStatus;
    }
    case ScriptAction::Cut:
        // The service never saw it: half of a reply it might have sent.
        response.status = 200;
        response.set_content(firstHalfOf(kSampleReplyToCut), Reply::kJsonType);
        return 200;
    case ScriptAction::Reply:
        response.status = rule.reply.status;
        for (const auto& [name, value] : rule.reply.headers)
            response.set_header(name, value);
        response.set_content(rule.reply.body, rule.reply.contentType);
        return rule.reply.status;
    case ScriptAction::Delay:
    case ScriptAction::Rewrite:
        break;
    }
    return response.status;
}

void BookingServer::markScripted(std::size_t sequence, const std::string& path,
                                 const ReplyScript::Decision& decision) {
    if (m_script.isHeld(path))
        m_log.addScriptMark(sequence, "held");
    if (decision.delaySeconds > 0) {
        std::ostringstream seconds;
        seconds << decision.delaySeconds;
        m_log.addScriptMark(sequence, "delayed " + seconds.str() + " s");
    }
    if (!decision.final)
        return;
    switch (decision.final->action) {
    case ScriptAction::Fail: {
        const std::string body = FailAnswer::wordOf(decision.final->failBody);
        m_log.addScriptMark(sequence, std::string(decision.final->afterActing ? "acted, " : "") + "failed " +
                                          std::to_string(decision.final->failStatus) +
                                          (body.empty() ? "" : " " + body));
        break;
    }
    case ScriptAction::Cut:
        m_log.addScriptMark(sequence, decision.final->afterActing ? "acted, reply cut" : "reply cut");
        break;
    case ScriptAction::Drop:
        m_log.addScriptMark(sequence, "dropped");
        break;
    case ScriptAction::Lose:
        m_log.addScriptMark(sequence, "answer lost");
        break;
    case ScriptAction::Reply:
        m_log.addScriptMark(sequence, "scripted reply");
        break;
    case ScriptAction::Rewrite:
        m_log.addScriptMark(sequence, "rewritten " + ReplyRewrite::wordOf(decision.final->rewrite));
        break;
    case ScriptAction::Delay:
        break;
    }
}

void BookingServer::finishRequest(std::size_t sequence, const IncomingRequest& incoming, int status) {
    m_log.setStatus(sequence, status);
    if (m_options.printRequests) {
        std::printf("%s %s %d\n", incoming.method.c_str(), incoming.path.c_str(), status);
        std::fflush(stdout);
    }
}

Reply BookingServer::answer(const EndpointTable& endpoints, const IncomingRequest& request,
                            const std::string& base) {
    const Endpoint* endpoint = endpoints.find(request.path, request.method);
    if (endpoint == nullptr) {
        if (!endpoints.knowsPath(request.path))
            return Reply::notFound();
        Reply wrongMethod = Reply::fail("请求方式错误");
        wrongMethod.status = 405;
        return wrongMethod;
    }
    std::int64_t now = m_options.clock ? m_options.clock()
                                       : std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
    // The call takes the state's lock when it first looks at the state.
    Call call(request, *m_catalog, *m_state, m_stateMutex, m_options.keys, base, now);
    for (const auto& name : endpoint->required) {
        if (call.value(name).empty())
            return Reply::fail("缺少参数" + name);
    }
    if (endpoint->signature) {
        std::string expected = endpoint->signature->expected(
            m_options.keys, [&](const std::string& name) { return call.value(name); });
        if (call.value(endpoint->signature->param) != expected)
            return Reply::fail("非法请求");
    }
    try {
        return endpoint->handle(call);
    } catch (const std::exception&) {
        // Our data is well-formed; a throw here is a fault of the stand-in, not of the client.
        Reply broken = Reply::fail("服务器内部错误");
        broken.status = 500;
        return broken;
    }
}

void BookingServer::stop() {
    if (!m_impl)
        return;
    m_script.shutdown();
    m_impl->listener.stop();
    m_impl.reset();
}

bool BookingServer::isRunning() const {
    return m_impl && m_impl->listener.running();
}

int BookingServer::port() const {
    return m_impl ? m_impl->port : 0;
}

std::string BookingServer::baseAddress() const {
    return addressOf(m_options.host, port());
}

void BookingServer::replaceReply(const std::string& path, ScriptedReply reply, int times) {
    ScriptRule rule = ruleFor(path, ScriptAction::Reply, times);
    rule.reply = std::move(reply);
    m_script.add(std::move(rule));
}

void BookingServer::replaceReply(const std::string& path, const std::string& jsonBody, int times) {
    ScriptedReply reply;
    reply.body = jsonBody;
    replaceReply(path, std::move(reply), times);
}

void BookingServer::failWithStatus(const std::string& path, int status, int times) {
    ScriptRule rule = ruleFor(path, ScriptAction::Fail, times);
    rule.failStatus = status;
    m_script.add(std::move(rule));
}

void BookingServer::failWith(const std::string& path, int status, FailBody body, bool afterActing,
                             int times) {
    ScriptRule rule = ruleFor(path, ScriptAction::Fail, times);
    rule.failStatus = status;
    rule.failBody = body;
    rule.afterActing = afterActing;
    m_script.add(std::move(rule));
}

void BookingServer::cutReply(const std::string& path, bool afterActing, int times) {
    ScriptRule rule = ruleFor(path, ScriptAction::Cut, times);
    rule.afterActing = afterActing;
    m_script.add(std::move(rule));
}

void BookingServer::dropConnection(const std::string& path, int times) {
    m_script.add(ruleFor(path, ScriptAction::Drop, times));
}

void BookingServer::loseReply(const std::string& path, int times) {
    m_script.add(ruleFor(path, ScriptAction::Lose, times));
}

void BookingServer::rewriteReply(const std::string& path, ReplyRewrite::Kind kind, int times) {
    ScriptRule rule = ruleFor(path, ScriptAction::Rewrite, times);
    rule.rewrite = kind;
    m_script.add(std::move(rule));
}

void BookingServer::delayReply(const std::string& path, double seconds, int times) {
    ScriptRule rule = ruleFor(path, ScriptAction::Delay, times);
    rule.delaySeconds = seconds;
    m_script.add(std::move(rule));
}

void BookingServer::holdReplies(const std::string& path) {
    m_script.hold(path);
}
void BookingServer::releaseReplies(const std::string& path) {
    m_script.release(path);
}
void BookingServer::clearScript(const std::string& path) {
    m_script.clear(path);
}
void BookingServer::clearScripts() {
    m_script.clearAll();
}

std::vector<LoggedRequest> BookingServer::requests() const {
    return m_log.entries();
}
std::vector<LoggedRequest> BookingServer::requests(const std::string& path) const {
    return m_log.entries(path);
}
std::vector<std::string> BookingServer::uploadedFileBytes(std::size_t sequence) const {
    return m_log.fileBytes(sequence);
}

std::size_t BookingServer::requestCount(const std::string& path) const {
    return m_log.count(path);
}
bool BookingServer::waitForRequests(const std::string& path, std::size_t count, double timeoutSeconds) const {
    return m_log.waitFor(path, count, timeoutSeconds);
}
void BookingServer::clearRequests() {
    m_log.clear();
}

std::vector<std::pair<std::string, std::string>> BookingServer::endpoints() const {
    std::vector<std::pair<std::string, std::string>> result;
    if (m_impl) {
        for (const auto& endpoint : m_impl->endpoints.all())
            result.emplace_back(endpoint.method, endpoint.path);
    }
    return result;
}

std::string BookingServer::resetCodeFor(const std::string& mobile) {
    return withState([&](ServiceState& state) {
        const ResetCode* code = state.resetCode(mobile);
        return code ? code->code : std::string();
    });
}

std::string BookingServer::loginKeyFor(const std::string& mobile) {
    return withState([&](ServiceState& state) {
        User* user = state.userByMobile(mobile);
        return user ? user->loginKey : std::string();
    });
}

} // namespace booking
