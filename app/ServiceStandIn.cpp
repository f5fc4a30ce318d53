#include "ServiceStandIn.h"

#include "ClientRequests.h"

#include "core/Clock.h"
#include "core/Url.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lirvo::launcher {

namespace {

constexpr int kConnectTimeoutMilliseconds = 2000;

// The image host's pictures. A screen asks for several at once and they load
// side by side, so which reached the service first differs from run to run.
constexpr const char* kPicturePath = "/interface/hotelpic.php";

bool isPicture(const booking::LoggedRequest& request) {
    return request.method == "GET" && request.path == kPicturePath;
}

void sortForPrinting(std::vector<booking::LoggedRequest>& requests) {
    std::stable_sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) {
        if (a.path != b.path)
            return a.path < b.path;
        // Pictures by what they ask for, everything else as it arrived.
        if (isPicture(a) && isPicture(b) && a.rawQuery != b.rawQuery)
            return a.rawQuery < b.rawQuery;
        return a.sequence < b.sequence;
    });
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
    // Pictures start from whichever reply came first and load side by side: they
    // follow the service's requests, by what they ask for, so a run prints the same.
    std::vector<booking::LoggedRequest> others;
    const auto firstPicture = std::stable_partition(ordered.begin(), ordered.end(),
                                                    [](const auto& request) { return !isPicture(request); });
    others.insert(others.end(), std::make_move_iterator(firstPicture),
                  std::make_move_iterator(ordered.end()));
    ordered.erase(firstPicture, ordered.end());
    for (std::size_t i = 0; i < arrived.size(); ++i)
        if (!used[i])
            others.push_back(std::move(arrived[i]));
    sortForPrinting(others);
    ordered.insert(ordered.end(), std::make_move_iterator(others.begin()),
                   std::make_move_iterator(others.end()));
    ordered.insert(ordered.end(), std::make_move_iterator(fromClient.begin()),
                   std::make_move_iterator(fromClient.end()));
    return ordered;
}

std::vector<booking::LoggedRequest> ServiceStandIn::allRequests() const {
    std::vector<booking::LoggedRequest> all;
    if (m_server) {
        all = m_server->requests();
        sortForPrinting(all);
    }
    for (const auto& entry : SentRequestLog::all()) {
        const std::string* base = baseOf(entry);
        if (base != nullptr && !(m_server && base == &m_baseAddress))
            all.push_back(ClientRequests::asLogged(entry, *base));
    }
    return all;
}

} // namespace lirvo::launcher
