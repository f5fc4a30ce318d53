#pragma once

#include "serving/RequestLog.h"

#include "booking/FormFields.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace booking {

// A file part of a multipart form, as the log keeps it (the bytes stay out).
struct UploadedFileInfo {
    std::string field;
    std::string fileName;
    std::string contentType;
    std::size_t size{0};
};

// One request as the service received it, for tests to read. Card numbers,
// security codes, identity numbers, passwords and login keys are masked before
// an entry is made, so no test output or log line ever carries them.
struct LoggedRequest {
    std::size_t sequence{0}; // 1 for the first request of the run
    std::string method;
    std::string path;
    std::string rawQuery;      // the query as sent (secrets masked), without "?"
    FormFields query;          // decoded query parameters, in order
    std::string contentType;   // of the body, as sent
    std::string rawBody;       // a URL-encoded body as sent (secrets masked); empty otherwise
    std::string multipartBody; // a multipart body as sent, files and all; empty otherwise
    FormFields form;           // decoded form fields (URL-encoded or multipart), in order
    std::vector<UploadedFileInfo> files;
    std::vector<std::pair<std::string, std::string>> headers; // as sent, by name (credentials masked)
    int status{0}; // reply status; 0 while pending or when the connection was dropped
    // The client's port of the connection the request came on: requests with
    // the same port came on one kept-alive connection.
    int clientPort{0};
    // What the test script did to it, in order: "held", "delayed 2 s",
    // "failed 500", "failed 502 html", "acted, failed 500 {}", "dropped", "answer lost",
    // "reply cut", "acted, reply cut", "scripted reply", "rewritten nulls"; none when the service
    // answered alone.
    std::vector<std::string> scriptMarks;
    // Whether the service's own endpoint took the request, and so may have acted on it (an order
    // made, a guest added), whatever answer then left: true when it answered alone and after a
    // lost answer, a rewrite or a cut or failure "after" it acted; false when the script answered
    // in its place or hung up first.
    bool served{false};
    // The reply's body as it left, after any rewrite or scripted reply (a JSON reply's login and
    // cancel keys masked; a body that is no JSON is kept only when short and naming no key); empty while
    // pending, or when no answer left.
    std::string replyBody;
    // Of each secret parameter, by name, a digest of the value taken, salted with a key the process
    // draws once and never shows: a check asks whether a value was sent (`sentSecret`) while the log
    // keeps nothing that gives the value back.
    std::vector<std::pair<std::string, std::string>> secretDigests;

    // The parameters the call carried: the query of a GET, the form of anything else.
    const FormFields& params() const { return method == "GET" ? query : form; }
    std::vector<std::string> paramNames() const { return params().names(); }
    // A parameter from the form or, failing that, the query.
    std::string param(std::string_view name) const;
    bool has(std::string_view name) const { return form.has(name) || query.has(name); }
    std::string header(std::string_view name) const; // first match, ignoring case
    // Whether the secret parameter `name` carried exactly `value` (false when it was not sent).
    bool sentSecret(std::string_view name, std::string_view value) const;
    // The salted digest `secretDigests` keeps of a secret value.
    static std::string secretDigest(std::string_view name, std::string_view value);
};

// The masking applied to logged values.
class SecretMask final {
public:
    // True when the parameter `name` of a request on `path` carries a secret.
    static bool isSecret(std::string_view path, std::string_view name);
    // The logged form of a secret value: card numbers keep their last four
    // digits, everything else becomes "***".
    static std::string mask(std::string_view name, std::string_view value);
    // The masked copy of URL-encoded text (secret values replaced, the rest byte-identical).
    static std::string maskEncoded(std::string_view path, std::string_view encoded);
    // The logged form of a reply's body: the values of its "key" members masked at any depth.
    static std::string maskReply(std::string_view body);
};

// The requests of one run, in arrival order (a window of the latest); any thread.
using RequestLog = serving::RequestLog<LoggedRequest>;

} // namespace booking
