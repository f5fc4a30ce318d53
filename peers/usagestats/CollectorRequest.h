#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace usagestats {

// One request the collector received, decoded its own way: the body inflated
// when it says "deflate", the form read, and its "content" field parsed as
// JSON (null when it is not JSON).
struct CollectorRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
    std::string rawBody;                        // as it arrived
    std::string form;                           // inflated when deflated, else the body
    bool inflated{false};
    bool inflateFailed{false};
    std::map<std::string, std::string> fields; // the form's fields, decoded
    nlohmann::json content;                    // "content" as JSON, or null
    int status{0};                             // what was answered (0: dropped)

    std::string header(const std::string& lowerCaseName) const;
};

} // namespace usagestats
