#include "ServiceStandIn.h"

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

void sortForPrinting(std::vector<booking::LoggedRequest>& requests) {
    std::stable_sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) {
        return a.path != b.path ? a.path < b.path : a.sequence < b.sequence;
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

bool ServiceStandIn::useRunning(const std::string& address, std::string* error) {
    std::optional<core::Url> url = core::Url::parse(address);
    if (!url || url->scheme() != "http" || url->host().empty()) {
        *error = "the service address must be an http address with a host: " + address;
        return false;
    }
    const int port = url->port().value_or(80);
    if (!canConnect(url->host(), port)) {
        *error = "the service at " + address + " cannot be reached";
        return false;
    }
    m_baseAddress = address;
    while (!m_baseAddress.empty() && m_baseAddress.back() == '/')
        m_baseAddress.pop_back();
    return true;
}

std::vector<booking::LoggedRequest> ServiceStandIn::takeNewRequests() {
    std::vector<booking::LoggedRequest> fresh;
    if (!m_server)
        return fresh;
    std::size_t last = m_seen;
    for (auto& request : m_server->requests()) {
        if (request.sequence <= m_seen)
            continue;
        last = std::max(last, request.sequence);
        fresh.push_back(std::move(request));
    }
    m_seen = last;
    sortForPrinting(fresh);
    return fresh;
}

std::vector<booking::LoggedRequest> ServiceStandIn::allRequests() const {
    std::vector<booking::LoggedRequest> all;
    if (m_server)
        all = m_server->requests();
    sortForPrinting(all);
    return all;
}

} // namespace lirvo::launcher
