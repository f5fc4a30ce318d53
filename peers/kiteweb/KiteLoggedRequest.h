#pragma once

#include "serving/RequestLog.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiteweb {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A file part of a multipart body as the log keeps it.
struct KiteUploadedFile {
    std::string field;
    std::string fileName;
    std::string contentType;
    std::string data;
};

// One request as the vendor's services received it. The Open API's secrets
// ("access_token", "skey" and the cookie's "_oskey") are masked before an
// entry is made, so no log line or dump carries them.
struct KiteLoggedRequest {
    std::size_t sequence{0}; // 1 for the first request of the run
    bool secure{false};      // came in over TLS (the open-API listener)
    std::string method;
    std::string path;
    std::string rawQuery; // as sent, secrets masked, without "?"
    Fields query;         // decoded, in order
    std::string contentType;
    Fields form; // decoded form fields (URL-encoded or multipart text parts), in order
    std::vector<KiteUploadedFile> files;
    Fields headers;   // as sent (the cookie's secret masked)
    std::string body; // the raw body when it is no form (forms are in `form`, masked)
    int status{0};    // reply status; 0 while pending or when dropped

    // The query of a GET, the form of anything else.
    const Fields& params() const { return method == "GET" ? query : form; }
    std::vector<std::string> paramNames() const;
    // A parameter from the form or, failing that, the query ("" when absent).
    std::string param(std::string_view name) const;
    bool has(std::string_view name) const;
    std::string header(std::string_view name) const; // first match, ignoring case

    // "GET /user/get_user_info format=json&access_token=***" (one line).
    std::string summary() const;

    static constexpr const char* kMask = "***";
    static bool isSecret(std::string_view name);
    // The masked copy of URL-encoded text.
    static std::string maskEncoded(std::string_view encoded);
    // The masked copy of a cookie header.
    static std::string maskCookie(std::string_view cookie);
};

// The requests of one run, in arrival order (a window of the latest); any thread.
using KiteRequestLog = serving::RequestLog<KiteLoggedRequest>;

} // namespace kiteweb
