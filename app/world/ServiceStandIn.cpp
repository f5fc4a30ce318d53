#include "world/ServiceStandIn.h"

#include "world/ClientAtRest.h"
#include "world/ClientRequests.h"

#include "core/Clock.h"
#include "core/Url.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lirvo::world {

namespace {

constexpr int kConnectTimeoutMilliseconds = 2000;

// The image host's pictures.
constexpr const char* kPicturePath = "/interface/hotelpic.php";

bool isPicture(const booking::LoggedRequest& request) {
    return request.method == "GET" && request.path == kPicturePath;
}

// Whether a TCP connection to host:port can be opened within the time-out.
bool canConnect(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool connected = false;
    for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            if (poll(&waiting, 1, kConnectTimeoutMilliseconds) == 1) {
                int failure = 0;
                socklen_t length = sizeof failure;
                connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0;
            }
        }
        close(fd);
    }
    freeaddrinfo(found);
    return connected;
}

} // namespace

bool ServiceStandIn::startEmbedded(std::string* error) {
    booking::BookingServer::Options options;
    // Order times and default stay dates follow the app's (manual) clock.
    options.clock = [] {
        return static_cast<std::int64_t>(std::floor(core::Clock::now().timeIntervalSince1970()));
    };
    // Every call on a connection of its own. Over a kept connection, a call whose answer the
    // service's script drops goes again unasked (the client takes the connection for one the
    // service had closed while idle); whether a call found a kept connection idle, or the one
    // before it still busy, follows the threads' timing. A walk of the app would print the second
    // call or the failure as the machine's load had it.
    options.keepsConnections = false;
    // No answer overtakes what the client was about to do on its own.
    options.beforeAnswer = [](const std::string& path) { ClientAtRest::waitFor(path != kPicturePath); };
    m_server = std::make_unique<booking::BookingServer>(std::move(options));
    if (!m_server->start(error)) {
        m_server.reset();
        return false;
    }
    m_baseAddress = m_server->baseAddress();
    return true;
}

namespace {

// The address without trailing slashes, once something answers there.
std::optional<std::string> reachable(const std::string& address, const char* what, std::string* error) {
    std::optional<core::Url> url = core::Url::parse(address);
    if (!url || url->scheme() != "http" || url->host().empty()) {
        *error = std::string("the ") + what + " address must be an http address with a host: " + address;
        return std::nullopt;
    }
    const int port = url->port().value_or(80);
    if (!canConnect(url->host(), port)) {
        *error = std::string("the ") + what + " at " + address + " cannot be reached";
        return std::nullopt;
    }
    std::string base = address;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

bool ServiceStandIn::useRunning(const std::string& address, std::string* error) {
    std::optional<std::string> base = reachable(address, "service", error);
    if (!base)
        return false;
    m_baseAddress = *base;
    return true;
}

bool ServiceStandIn::useRoomsService(const std::string& address, std::string* error) {
    std::optional<std::string> base = reachable(address, "rooms service", error);
    if (!base)
        return false;
    m_roomsAddress = *base == m_baseAddress ? std::string() : *base;
    return true;
}

const std::string* ServiceStandIn::baseOf(const SentRequestLog::Entry& entry) const {
    // The longer address first, should one be a prefix of the other.
    if (!m_roomsAddress.empty() && ClientRequests::isFor(entry, m_roomsAddress))
        return &m_roomsAddress;
    if (ClientRequests::isFor(entry, m_baseAddress))
        return &m_baseAddress;
    return nullptr;
}

std::vector<booking::LoggedRequest> ServiceStandIn::takeNewRequests() {
    std::vector<booking::LoggedRequest> taken = std::move(m_pending);
    m_pending.clear();
    for (auto& request : collectNew())
        taken.push_back(std::move(request));
    m_handedOut.insert(m_handedOut.end(), taken.begin(), taken.end());
    return taken;
}

std::vector<booking::LoggedRequest> ServiceStandIn::allRequests() {
    for (auto& request : collectNew())
        m_pending.push_back(std::move(request));
    std::vector<booking::LoggedRequest> all = m_handedOut;
    all.insert(all.end(), m_pending.begin(), m_pending.end());
    return all;
}

std::vector<booking::LoggedRequest> ServiceStandIn::collectNew() {
    // What the client sent since the last call, in its order.
    std::vector<booking::LoggedRequest> fromClient;
    std::vector<SentRequestLog::Entry> toStandIn = std::move(m_unmatched);
    m_unmatched.clear();
    for (auto& entry : SentRequestLog::takeSent()) {
        const std::string* base = baseOf(entry);
        if (base == nullptr)
            continue; // another party's request
        if (m_server && base == &m_baseAddress)
            toStandIn.push_back(std::move(entry));
        else
            fromClient.push_back(ClientRequests::asLogged(entry, *base));
    }
    if (!m_server)
        return fromClient;

    std::vector<booking::LoggedRequest> arrived;
    std::size_t last = m_seen;
    for (auto& request : m_server->requests()) {
        if (request.sequence <= m_seen)
            continue;
        last = std::max(last, request.sequence);
        arrived.push_back(std::move(request));
    }
    m_seen = last;
    // The held requests that had not arrived at the last look were sent before everything new.
    std::stable_sort(toStandIn.begin(), toStandIn.end(),
                     [](const auto& a, const auto& b) { return a.order < b.order; });
    // The stand-in's entries in the order the client sent them: each client
    // entry takes the first arrival of the same method, path and query.
    std::vector<booking::LoggedRequest> ordered;
    std::vector<bool> used(arrived.size(), false);
    for (auto& entry : toStandIn) {
        const booking::LoggedRequest sent = ClientRequests::asLogged(entry, m_baseAddress);
        bool matched = false;
        for (std::size_t i = 0; i < arrived.size() && !matched; ++i) {
            if (used[i] || arrived[i].method != sent.method || arrived[i].path != sent.path ||
                arrived[i].rawQuery != sent.rawQuery)
                continue;
            used[i] = true;
            matched = true;
            ordered.push_back(arrived[i]);
        }
        // Not arrived yet (held by the stand-in): it prints when it has.
        if (!matched && !entry.ended)
            m_unmatched.push_back(std::move(entry));
    }
    // The pictures after the service's calls, each kind in the client's order (see the header).
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const auto& request) { return !isPicture(request); });
    // What the client's record does not know, as it arrived.
    for (std::size_t i = 0; i < arrived.size(); ++i)
        if (!used[i])
            ordered.push_back(std::move(arrived[i]));
    ordered.insert(ordered.end(), std::make_move_iterator(fromClient.begin()),
                   std::make_move_iterator(fromClient.end()));
    return ordered;
}

} // namespace lirvo::world
