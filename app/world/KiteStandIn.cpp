/*
 * Runs the vendor's web server in this process and redirects the client to it through setting
 * overrides. Starting goes in steps: the server listens, its certificate becomes an anchor, the
 * hosts are overridden, and only then does this object take the server over. Afterwards the
 * server's request log is the one source for the request lists, and a sequence number remembers
 * how far it has been handed out.
 */
#include "world/KiteStandIn.h"

#include "connect/KiteHosts.h"
#include "connect/MHADispatcher.h"
#include "core/Settings.h"
#include "net/TlsTrust.h"

#include <regex>

namespace lirvo::world {

// The server stops while the login pages still exist, since they were built on it; member
// destruction alone would release the pages first.
KiteStandIn::~KiteStandIn() {
    if (m_server)
        m_server->stop();
    m_loginPages.reset();
}

bool KiteStandIn::start(std::string* error) {
    auto server = std::make_unique<kiteweb::KiteWebServer>();
    std::string why;
    if (!server->start(&why)) {
        if (error)
            *error = "the Kite stand-in cannot start: " + why;
        return false;
    }
    core::Error trustError;
    // Comes before the overrides, so a refused certificate leaves the host settings as they were.
    if (!net::TlsTrust::addAnchorCertificate(server->certificatePem(), &trustError)) {
        if (error)
            *error = "the Kite stand-in's certificate cannot be trusted: " + trustError.message;
        return false;
    }
    core::Settings::setOverride(KiteHosts::kOpenAPIHostSetting, core::Value(server->openApiAddress()));
    m_collector.attach(*server);
    core::Settings::setOverride(MHADispatcher::kCollectorHostSetting, core::Value(server->plainAddress()));
    for (const char* host :
         {KiteHosts::kConnectCGIHostSetting, KiteHosts::kReportHostSetting, KiteHosts::kStaticWebHostSetting})
        core::Settings::setOverride(host, core::Value(server->plainAddress()));
    m_loginPages = std::make_unique<kiteweb::KiteLoginEndpoints>(*server);
    // Stored last: isRunning() stays false after a failed first start. Moving the pointer does not
    // move the server, so the collector and the login pages keep referring to the same object.
    m_server = std::move(server);
    return true;
}

std::vector<kiteweb::KiteLoggedRequest> KiteStandIn::takeNewRequests() {
    std::vector<kiteweb::KiteLoggedRequest> fresh;
    if (!m_server)
        return fresh;
    for (auto& request : m_server->requests()) {
        // With 4 as the last number seen, a log of 3, 4, 5, 6 yields 5 and 6 and leaves 6 behind.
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
    if (request.path == kiteweb::KiteStatsCollector::kPath) {
        const std::string encoding = request.header("Content-Encoding");
        std::string why;
        std::optional<std::string> json = kiteweb::KiteStatsCollector::decodeBody(
            request.body, encoding, kiteweb::KiteStatsCollector::kDefaultRC4Key, nullptr, &why);
        if (!json)
            return line + " " + encoding + " <" + why + ">";
        // Both ids are replaced so that dumps of different runs can be compared.
        static const std::regex sessionId("\"si\":[0-9]+");
        static const std::regex vendorId("\"ui\":\"[^\"]*\"");
        return line + " " + encoding + " " +
               std::regex_replace(std::regex_replace(*json, sessionId, "\"si\":<session-id>"), vendorId,
                                  "\"ui\":\"<vendor-id>\"");
    }
    for (const auto& [name, value] : request.params())
        line += " " + name + "=" + value;
    for (const auto& file : request.files)
        line += " " + file.field + "=<" + file.fileName + ", " + std::to_string(file.data.size()) + " bytes>";
    return line;
}

} // namespace lirvo::world
