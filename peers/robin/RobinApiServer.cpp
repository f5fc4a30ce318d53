/*
 * Runs an HTTP server on the loopback address that gives two fixed JSON answers and plays a
 * browser sign-in. The authorize page either follows a scripted redirect or shows links to the
 * grant and deny paths, which send the browser back to the caller's redirect_uri with a token or
 * an error. Each handler records its call first; m_lock guards the recorded calls and the scripted
 * redirects, since handlers run on worker threads. m_impl is outside that lock, so start() and
 * stop() must not overlap.
 */
#include "robin/RobinApiServer.h"

#include "core/Url.h"
#include "serving/ExclusivePort.h"
#include "serving/ListenThread.h"
#include "serving/WorkerPool.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace robin {

namespace {

// Workers start as connections arrive, up to this many (the library's own pool starts all of its eight).
constexpr std::size_t kWorkerThreads = 8;

// "a=1&b=%20" as pairs in order; "+" is a blank, as a form decoder reads it.
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& target) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::size_t mark = target.find('?');
    if (mark == std::string::npos)
        return pairs;
    const std::string query = target.substr(mark + 1);
    std::size_t start = 0;
    // A trailing "&" adds no pair, but an empty piece in the middle, as in "a=1&&b=2", adds one
    // with an empty name and value.
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string piece = query.substr(start, end - start);
        // Plus signs are replaced before percent-decoding, so an escaped plus survives: "a+b%2Bc"
        // becomes "a b+c".
        for (char& c : piece) {
            if (c == '+')
                c = ' ';
        }
        // Split at the first "=" while still escaped: "k=a=b" gives the value "a=b", and an
        // escaped "=" never splits. Without any "=" the whole piece is the key and the value is
        // empty.
        const std::size_t equals = piece.find('=');
        const std::string key = piece.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : piece.substr(equals + 1);
        // Text that cannot be unescaped is kept as it was sent, so a malformed query is still
        // recorded.
        pairs.emplace_back(core::Url::percentUnescape(key).value_or(key),
                           core::Url::percentUnescape(value).value_or(value));
        start = end + 1;
    }
    return pairs;
}

std::string valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
    // The first pair of that name wins when it is repeated. A missing name and an empty value look
    // the same to the caller.
    for (const auto& [name, value] : pairs) {
        if (name == key)
            return value;
    }
    return {};
}

std::string escaped(const std::string& text) {
    return core::Url::percentEscape(text, "-._~");
}

// The text as HTML character data or an attribute value.
std::string html(const std::string& text) {
    // Single quotes pass through unchanged, so an attribute filled with this text must be written
    // in double quotes.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The redirect address with a fragment or query added ('#' or '?').
std::string withPart(const std::string& address, char mark, const std::string& part) {
    // For a query, "cb?x=1" is continued with "&" and "cb" with "?". For a fragment, one already
    // in the address is cut off first, because an address can hold only one.
    if (mark == '?')
        return address + (address.find('?') == std::string::npos ? "?" : "&") + part;
    return address.substr(0, address.find('#')) + "#" + part;
}

} // namespace

struct RobinApiServer::Impl {
    // Members are destroyed in reverse order, so the server must stay declared before the listener
    // that uses it.
    httplib::Server http;
    serving::ListenThread listener; // stopped before `http` goes
};

RobinApiServer::RobinApiServer() = default;

RobinApiServer::~RobinApiServer() {
    // The handlers hold a pointer to this object, so the server has to end before the other
    // members go.
    stop();
}

bool RobinApiServer::start(std::string* error) {
    // Starting again replaces a running server. Recorded calls and unused redirects are kept, as
    // neither function clears them.
    stop();
    auto impl = std::make_unique<Impl>();
    auto answer = [this](const std::string& body) {
        // The inner handler copies the body because it runs long after start() and its arguments
        // are gone.
        return [this, body](const httplib::Request& request, httplib::Response& response) {
            record({request.path, queryPairs(request.target)});
            response.set_content(body, "application/json");
        };
    };
    // The HTTP library takes ownership of the returned pool, so it is not deleted here.
    impl->http.new_task_queue = [] { return new serving::WorkerPool(kWorkerThreads); };
    impl->http.Get("/oauth2/revokeoauth2", answer(R"({"result":"true"})"));
    impl->http.Get("/2/direct_messages/invite", answer(R"({"id":"3570812345","text":"sent"})"));
    impl->http.Get(kAuthorizePath, [this](const httplib::Request& request, httplib::Response& response) {
        auto query = queryPairs(request.target);
        record({request.path, query});
        // Set before the branch, so a scripted redirect carries the session cookie as well as the
        // page does.
        response.set_header("Set-Cookie", std::string(kSessionCookie) + "=signed-in; Path=/");
        std::string location;
        {
            // The lock covers only taking the oldest redirect, which serves one request. record()
            // takes the same non-recursive mutex, so it must be called outside this block.
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_authorizeRedirects.empty()) {
                location = m_authorizeRedirects.front();
                m_authorizeRedirects.erase(m_authorizeRedirects.begin());
            }
        }
        // An empty scripted location uses up its turn and shows the normal page.
        if (!location.empty()) {
            response.status = 302;
            response.set_header("Location", location);
            return;
        }
        // queryPairs() has decoded the address, so it is escaped again to remain one parameter: an
        // "&" inside it becomes "%26" and does not start another. html() then fits the result into
        // the link.
        const std::string back = "?redirect_uri=" + escaped(valueOf(query, "redirect_uri"));
        response.set_content(std::string("<html><head><title>") + kPageTitle + "</title></head><body>\n<p>" +
                                 html(valueOf(query, "packagename")) +
                                 " 将获得你的公开信息和好友关系</p>\n<p><a href=\"" + kGrantPath +
                                 html(back) + "\">授权</a></p>\n<p><a href=\"" + kDenyPath + html(back) +
                                 "\">取消</a></p>\n</body></html>\n",
                             "text/html; charset=utf-8");
    });
    impl->http.Get(kGrantPath, [this](const httplib::Request& request, httplib::Response& response) {
        auto query = queryPairs(request.target);
        record({request.path, query});
        response.status = 302;
        // The token travels in the fragment, which a browser does not send on to the server behind
        // redirect_uri.
        response.set_header("Location", withPart(valueOf(query, "redirect_uri"), '#',
                                                 std::string("access_token=") + kGrantedToken +
                                                     "&remind_in=" + kGrantedExpiresIn + "&expires_in=" +
                                                     kGrantedExpiresIn + "&uid=" + kGrantedUid));
    });
    impl->http.Get(kDenyPath, [this](const httplib::Request& request, httplib::Response& response) {
        auto query = queryPairs(request.target);
        record({request.path, query});
        response.status = 302;
        // The denial goes into the query instead. Its text is written already escaped because
        // withPart() appends it unchanged.
        response.set_header("Location", withPart(valueOf(query, "redirect_uri"), '?',
                                                 "error_uri=%2Foauth2%2Fauthorize&error=access_denied"
                                                 "&error_description=user%20denied&error_code=21330"));
    });
    // Port 0 asks for any free port, and the number obtained is returned. Binding comes before the
    // listening thread starts, so a failure can still be reported to the caller, with m_impl left
    // empty.
    const int port = serving::ExclusivePort::bind(impl->http, "127.0.0.1", 0, error);
    if (port <= 0)
        return false;
    m_port = port;
    impl->listener.start(impl->http, port);
    // Moving the pointer leaves the Impl itself in place, so the reference the listener was given
    // stays valid.
    m_impl = std::move(impl);
    return true;
}

void RobinApiServer::stop() {
    if (!m_impl)
        return;
    // Listening must end before the reset destroys the server it uses. A second stop() finds
    // m_impl empty and returns early.
    m_impl->listener.stop();
    m_impl.reset();
}

void RobinApiServer::redirectNextAuthorize(std::string location) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_authorizeRedirects.push_back(std::move(location));
}

void RobinApiServer::record(Call call) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(std::move(call));
}

std::vector<RobinApiServer::Call> RobinApiServer::calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy made under the lock, so the caller can read it while requests keep arriving.
    return m_calls;
}

std::vector<std::string> RobinApiServer::log() const {
    std::vector<std::string> lines;
    // Works on the copy from calls(), so the lock is not held while the lines are built. Values
    // appear decoded: "?a=x%20y" is listed as " a=x y" after the path.
    for (const Call& call : calls()) {
        std::string line = call.path;
        for (const auto& [key, value] : call.query)
            line += " " + key + "=" + value;
        lines.push_back(line);
    }
    return lines;
}

} // namespace robin
