/*
 * Runs an embedded Kite web server and points the app's open API host setting at it, so that
 * requests sent there can be read back from the server's log. Until a start succeeds there is no
 * server and both request lists come back empty. Taking new requests moves a sequence mark
 * forward; listing them all leaves it alone.
 */
#include "KiteStandIn.h"

#include "connect/KiteHosts.h"
#include "core/Settings.h"
#include "net/TlsTrust.h"

namespace lirvo::launcher {

KiteStandIn::~KiteStandIn() {
    if (m_server)
        m_server->stop();
}

bool KiteStandIn::start(std::string* error) {
    // Held locally until its certificate is accepted, so a failed start leaves m_server and the
    // host setting as they were.
    auto server = std::make_unique<kiteweb::KiteWebServer>();
    std::string why;
    if (!server->start(&why)) {
        if (error)
            *error = "the Kite stand-in cannot start: " + why;
        return false;
    }
    core::Error trustError;
    if (!net::TlsTrust::addAnchorCertificate(server->certificatePem(), &trustError)) {
        if (error)
            *error = "the Kite stand-in's certificate cannot be trusted: " + trustError.message;
        return false;
    }
    core::Settings::setOverride(KiteHosts::kOpenAPIHostSetting, core::Value(server->openApiAddress()));
    m_server = std::move(server);
    return true;
}

std::vector<kiteweb::KiteLoggedRequest> KiteStandIn::takeNewRequests() {
    std::vector<kiteweb::KiteLoggedRequest> fresh;
    if (!m_server)
        return fresh;
    for (auto& request : m_server->requests()) {
        // Relies on ascending sequence numbers: with m_seen at 3, entries 3, 4, 5 yield 4 and 5,
        // but 5 ahead of 4 would drop 4.
        if (request.sequence > m_seen) {
            m_seen = request.sequence;
            fresh.push_back(std::move(request));
        }
    }
    return fresh;
}

std::vector<kiteweb::KiteLoggedRequest> KiteStandIn::allRequests() const {
    return m_server ? m_server->requests() : std::vector<kiteweb::KiteLoggedRequest>{};
}

std::string KiteStandIn::describe(const kiteweb::KiteLoggedRequest& request) {
    std::string line = request.method + " " + request.path;
    for (const auto& [name, value] : request.params())
        line += " " + name + "=" + value;
    // An upload shows its size instead of its content, as in pic=<a.jpg, 2048 bytes>.
    for (const auto& file : request.files)
        line += " " + file.field + "=<" + file.fileName + ", " + std::to_string(file.data.size()) + " bytes>";
    return line;
}

} // namespace lirvo::launcher
