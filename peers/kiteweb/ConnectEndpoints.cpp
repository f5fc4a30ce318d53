/*
 * Registers three plain pages whose handlers ignore the request and return a fixed status 200
 * reply, each with its own content type. The policy text is serialized again for each request,
 * while the other two bodies are literals.
 */
#include "kiteweb/ConnectEndpoints.h"

#include "kiteweb/KiteWebServer.h"

#include <nlohmann/json.hpp>

namespace kiteweb {

std::string ConnectEndpoints::defaultPolicy() {
    // The ordered JSON type keeps the keys as written here; plain nlohmann::json would sort them
    // by name and put "ret" last.
    nlohmann::ordered_json reply = {
        {"ret", 0},
        {"Common_ta_enable", 1},
        {"Common_frequency", 24},
        {"Common_SSO", 1},
        {"Common_SSO_KitezoneVersion", "3.5.0"},
        {"Common_SSO_KitezoneSchema", "newkitezonesdk"},
    };
    return reply.dump();
}

void ConnectEndpoints::install(KiteWebServer& server) {
    server.addPlain(kPolicyPath, [](const KiteLoggedRequest&) {
        return KiteWebServer::PlainReply{200, "application/json; charset=utf-8", defaultPolicy(), {}};
    });
    server.addPlain(kReportPath, [](const KiteLoggedRequest&) {
        return KiteWebServer::PlainReply{200, "text/plain; charset=utf-8", "ok", {}};
    });
    server.addPlain(kStaticRootPath, [](const KiteLoggedRequest&) {
        return KiteWebServer::PlainReply{
            200,
            "text/html; charset=utf-8",
            "<!DOCTYPE html><html><head><title>Kite</title></head><body></body></html>",
            {}};
    });
}

} // namespace kiteweb
