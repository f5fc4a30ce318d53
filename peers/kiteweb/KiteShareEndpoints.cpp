/*
 * Adds the share pages to the plain listener: a redirect back to the application, an upload reply
 * with a fixed address, and three preview pictures. The outcome is chosen once, at install time,
 * and captured by the redirect handler.
 */
#include "kiteweb/KiteShareEndpoints.h"

#include "core/Url.h"
#include "imaging/Bitmap.h"
#include "imaging/PngEncoder.h"
#include "kiteweb/KiteWebServer.h"

namespace kiteweb {

void KiteShareEndpoints::install(KiteWebServer& server, std::string callbackHost, Outcome outcome) {
    // Host and outcome are captured by value because the handler runs after install() has
    // returned.
    server.addPlain(kCheckPath, [callbackHost, outcome](const KiteLoggedRequest& request) {
        std::string back =
            "heron" + request.param("appId") + "://" + callbackHost + "/share?#action=shareToKite&result=";
        switch (outcome) {
        case Outcome::Cancel:
            back += "cancel";
            break;
        case Outcome::Complete:
            // The JSON is escaped so that its quotes and braces can stand inside the address.
            back += "complete&response=" + core::Url::percentEscape("{\"ret\":0,\"msg\":\"ok\"}", "");
            break;
        case Outcome::Other:
            back += "failed";
            break;
        }
        KiteWebServer::PlainReply reply;
        reply.status = 302;
        reply.headers.emplace_back("Location", back);
        return reply;
    });
    server.addPlain(kUploadPath, [](const KiteLoggedRequest&) {
        KiteWebServer::PlainReply reply;
        reply.contentType = "application/json; charset=utf-8";
        reply.body = std::string("{\"ret\":0,\"result\":{\"url\":\"") + kUploadedAddress + "\"}}";
        return reply;
    });
    // The paths /preview/a.png, /preview/b.png and /preview/c.png serve the same picture, encoded
    // anew for each request.
    for (const char* name : {"a", "b", "c"})
        server.addPlain(previewPath(name), [](const KiteLoggedRequest&) {
            KiteWebServer::PlainReply reply;
            reply.contentType = "image/png";
            auto png = imaging::PngEncoder::encode(*imaging::Bitmap::filled(30, 20, 200, 40, 40, 255));
            reply.body = std::string(png->begin(), png->end());
            return reply;
        });
}

} // namespace kiteweb
