#pragma once

#include "booking/BookingServer.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace booking::test {

using Params = std::vector<std::pair<std::string, std::string>>;

// A reply as a test reads it.
struct Answer {
    int status{0}; // 0: no HTTP answer at all (connection failed or dropped)
    std::string body;
    std::string contentType;
    nlohmann::ordered_json json; // discarded when the body is not JSON

    // "isok" read as an integer, whether a number or a text; -1 when absent.
    int isok() const;
    bool ok() const { return isok() == 1; }
    bool refused() const { return isok() == 0; }
    std::string msg() const { return json.is_object() ? json.value("msg", "") : ""; }
};

// Speaks to a running stand-in the way the phone client does: GET with a query,
// POST with a URL-encoded or multipart form. Values are percent-encoded here.
class ServiceClient final {
public:
    explicit ServiceClient(const BookingServer& server, double readTimeoutSeconds = 5);

    Answer get(const std::string& path, const Params& params) const;
    // `target` is sent exactly as given (path and query).
    Answer getRaw(const std::string& target) const;
    Answer post(const std::string& path, const Params& fields) const;
    Answer postRaw(const std::string& target, const std::string& body, const std::string& contentType) const;
    struct FilePart {
        std::string field, fileName, contentType, data;
    };
    Answer postMultipart(const std::string& target, const Params& fields,
                         const std::vector<FilePart>& files) const;

    // The request code over the given field values (the salt of the server's keys).
    std::string code(const std::vector<std::string>& fields) const;

    static std::string percentEncode(const std::string& text);
    static std::string encode(const Params& params);

private:
    const BookingServer& m_server; // owned by the test; outlives the client
    double m_readTimeoutSeconds{5};
};

// Logs a member in and returns {userid, key}.
std::pair<std::string, std::string> logIn(const ServiceClient& client, const std::string& mobile,
                                          const std::string& password);

} // namespace booking::test
