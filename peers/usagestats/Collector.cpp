/*
 * Runs an HTTP server on the loopback address that logs the POST and GET requests it gets and
 * answers them from a script. The handler set in start() passes each request to serve(), which
 * decodes the body, picks an answer for the path and appends the request to the log. Answers come
 * from the path's queue first, then its standing answer, then a 404. Worker threads and the
 * controlling thread share the scripts, log and hold state under m_lock; m_impl, which exists only
 * while the server runs, is not covered by it.
 */
#include "usagestats/Collector.h"

#include "core/Hex.h"
#include "serving/ExclusivePort.h"
#include "serving/ListenThread.h"
#include "serving/WorkerPool.h"

#include <httplib.h>
#include <zlib.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <thread>

namespace usagestats {

namespace {

// Workers start as connections arrive, up to this many.
constexpr std::size_t kWorkerThreads = 8;

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Splits at "&" before decoding, so an encoded "%26" stays inside its value. A piece without "="
// gets an empty value, and of a repeated name the first is kept: "a=1&a=2" gives a as 1.
std::map<std::string, std::string> formFields(const std::string& form) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= form.size()) {
        std::size_t end = form.find('&', start);
        if (end == std::string::npos)
            end = form.size();
        const std::string pair = form.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const std::string name = Collector::formDecode(pair.substr(0, equals));
            const std::string value =
                equals == std::string::npos ? std::string() : Collector::formDecode(pair.substr(equals + 1));
            fields.emplace(name, value);
        }
        start = end + 1;
    }
    return fields;
}

} // namespace

struct Collector::Impl {
    httplib::Server http;
    serving::ListenThread listener; // stopped before `http` goes
    int port{0};
};

Collector::Collector() {
    m_standing[kAppLogsPath] = Scripted::text(kSuccessText);
    m_standing[kConfigPath] = Scripted::text("{\"config_update\": \"No\"}");
    m_standing[kUpdatePath] = Scripted::text("{\"update\": \"NO\"}");
}

Collector::~Collector() {
    stop();
}

// Expects one whole zlib stream. `out` is written only once the stream's end has been reached, so
// cut-off or damaged input returns false and leaves it untouched.
bool Collector::inflate(const std::string& deflated, std::string* out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    std::string result;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = ::inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left over, so the difference is what this round produced: 100
        // bytes left means 16284 are appended.
        result.append(buffer, sizeof buffer - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return false;
    *out = std::move(result);
    return true;
}

std::string Collector::formDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // "%41" becomes 4 * 16 + 1 = 65, the letter A. A "%" without two hex digits after it
            // is kept as it stands.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && core::Hex::digitValue(text[i + 1]) >= 0 &&
                   core::Hex::digitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(core::Hex::digitValue(text[i + 1]) * 16 +
                                     core::Hex::digitValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// When already running, returns true and ignores `port`. m_impl is set only after a successful
// bind, so a failed start leaves the collector stopped and it can be started again.
bool Collector::start(std::string* error, int port) {
    if (m_impl)
        return true;
    std::signal(SIGPIPE, SIG_IGN); // a client hanging up must not end the process
    {
        std::lock_guard guard(m_lock);
        // A previous stop() leaves this true, and a held request would then not wait at all.
        m_stopping = false;
    }
    auto impl = std::make_unique<Impl>();
    // The library takes ownership of the pool returned here and deletes it.
    impl->http.new_task_queue = [] { return new serving::WorkerPool(kWorkerThreads); };
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        std::multimap<std::string, std::string> headers(request.headers.begin(), request.headers.end());
        int status = 200;
        std::string reply;
        bool drop = false;
        serve(request.method, request.path, headers, request.body, &status, &reply, &drop);
        if (drop) {
            // The head says a body follows; the connection ends before it.
            response.set_content_provider(16, "application/json",
                                          [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.status = status;
        response.set_content(reply, "application/json");
    };
    impl->http.Post(".*", handler);
    impl->http.Get(".*", handler);
    std::string reason;
    const int bound = serving::ExclusivePort::bind(impl->http, "127.0.0.1", port, &reason);
    if (bound <= 0) {
        if (error)
            *error = "the collector " + reason;
        return false;
    }
    impl->port = bound;
    impl->listener.start(impl->http, bound);
    // The server and its listener live on the heap, so the references the running thread uses stay
    // valid through this move.
    m_impl = std::move(impl);
    return true;
}

// Held requests must be woken before the listener is stopped: stopping joins the workers, and one
// still waiting in serve() would block that forever. The log and scripts are kept, and a second
// call does nothing.
void Collector::stop() {
    if (!m_impl)
        return;
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_released.notify_all();
    m_impl->listener.stop();
    m_impl.reset();
}

int Collector::port() const {
    return m_impl ? m_impl->port : 0;
}

std::string Collector::hostAddress() const {
    return "127.0.0.1:" + std::to_string(port());
}

void Collector::script(const std::string& path, Scripted answer) {
    std::lock_guard guard(m_lock);
    m_scripts[path].push_back(std::move(answer));
}

void Collector::setStandingAnswer(const std::string& path, Scripted answer) {
    std::lock_guard guard(m_lock);
    m_standing[path] = std::move(answer);
}

// Lets go the requests held now, not later ones. A request held at generation 3 leaves when this
// makes it 4; one held after that notes 4 and waits for the next call.
void Collector::release() {
    {
        std::lock_guard guard(m_lock);
        ++m_releaseGeneration;
    }
    m_released.notify_all();
}

int Collector::heldCount() const {
    std::lock_guard guard(m_lock);
    return m_held;
}

// Runs on a worker thread. Decoding is done before m_lock is taken, so large bodies don't hold up
// other requests. The entry is logged last, so a held request is missing from the log until it is
// let go, and the log follows the order of answering, not of arrival.
void Collector::serve(const std::string& method, const std::string& path,
                      const std::multimap<std::string, std::string>& headers, const std::string& body,
                      int* status, std::string* reply, bool* drop) {
    CollectorRequest logged;
    logged.method = method;
    logged.path = path;
    for (const auto& [name, value] : headers)
        logged.headers[lower(name)] = value;
    logged.rawBody = body;
    logged.form = body;
    if (lower(logged.header("content-encoding")) == "deflate") {
        std::string inflated;
        // If inflating fails, `form` keeps the body as received.
        if (inflate(body, &inflated)) {
            logged.form = std::move(inflated);
            logged.inflated = true;
        } else if (body.rfind("content=", 0) == 0) {
            logged.inflated = true; // the server library inflated it on the way in
        } else {
            logged.inflateFailed = true;
        }
    }
    logged.fields = formFields(logged.form);
    if (auto content = logged.fields.find("content"); content != logged.fields.end())
        logged.content = nlohmann::json::parse(content->second, nullptr, false);
    // Text that is not JSON parses to a discarded value instead of throwing; it is stored as null.
    if (logged.content.is_discarded())
        logged.content = nullptr;

    std::unique_lock guard(m_lock);
    Scripted answer;
    auto& queue = m_scripts[path];
    if (!queue.empty()) {
        answer = std::move(queue.front());
        queue.pop_front();
    } else if (auto standing = m_standing.find(path); standing != m_standing.end()) {
        answer = standing->second;
    } else {
        answer = Scripted::text("{\"error\": \"no such path\"}", 404);
    }
    if (answer.kind == Scripted::Kind::Hold) {
        ++m_held;
        const std::uint64_t generation = m_releaseGeneration;
        // The wait gives up m_lock, so other requests are served and release() can get in
        // meanwhile.
        m_released.wait(guard, [&] { return m_stopping || m_releaseGeneration != generation; });
        --m_held;
        // Looked up after the wait, so a standing answer set during the hold is the one used. It
        // is not checked for Hold again, so a request is held at most once.
        auto standing = m_standing.find(path);
        answer = standing != m_standing.end() ? standing->second : Scripted::text("", 404);
    }
    *drop = answer.kind == Scripted::Kind::Drop;
    *status = answer.status;
    *reply = answer.body;
    // A status of 0 in the log marks a dropped connection.
    logged.status = *drop ? 0 : answer.status;
    m_log.push_back(std::move(logged));
}

std::vector<CollectorRequest> Collector::requests(const std::string& path) const {
    std::lock_guard guard(m_lock);
    std::vector<CollectorRequest> found;
    for (const auto& request : m_log)
        if (path.empty() || request.path == path)
            found.push_back(request);
    return found;
}

// m_taken is the number of log entries already handed out: with 5 logged and 3 taken, this returns
// the last 2 and sets it to 5. requests() does not move it.
std::vector<CollectorRequest> Collector::takeNewRequests() {
    std::lock_guard guard(m_lock);
    std::vector<CollectorRequest> fresh(m_log.begin() + static_cast<std::ptrdiff_t>(m_taken), m_log.end());
    m_taken = m_log.size();
    return fresh;
}

void Collector::clearLog() {
    std::lock_guard guard(m_lock);
    m_log.clear();
    // m_taken must not exceed the log's size, or takeNewRequests() would start its copy past the
    // end.
    m_taken = 0;
}

} // namespace usagestats
