#pragma once

#include <string>

namespace kiteweb {

class KiteWebServer;

// The Kite share's pages on the plain listener:
// - "/api/check" (the web share page of the open-mobile host): logs its
//   parameters and answers with a redirect back to the application,
//   "heron<appId>://<callback host>/share?#action=shareToKite&result=...",
//   as scripted: cancel, complete (with a "response" JSON) or another result;
// - "/kiteconnectopen/upload_share_image": {"result": {"url": ...}};
// - "/preview/<name>.png": a 30 × 20 PNG (scripted through the server's
//   holdReplies, dropConnection or replaceReply for bytes that are no picture).
class KiteShareEndpoints final {
public:
    static constexpr const char* kCheckPath = "/api/check";
    static constexpr const char* kUploadPath = "/kiteconnectopen/upload_share_image";
    static constexpr const char* kUploadedAddress = "http://img.kite.example/share/1.jpg";

    enum class Outcome { Complete, Cancel, Other };

    // Adds the pages; the share page returns `outcome` to the callback host.
    static void install(KiteWebServer& server, std::string callbackHost, Outcome outcome = Outcome::Complete);
    static std::string previewPath(const std::string& name) { return "/preview/" + name + ".png"; }
};

} // namespace kiteweb
