#pragma once

#include "booking/Catalog.h"

#include <string>
#include <utility>
#include <vector>

namespace booking {

// The service's answer to one call.
struct Reply {
    static constexpr const char* kJsonType = "application/json;charset=utf-8";

    int status{200};
    std::string contentType{kJsonType};
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static Reply json(const Json& value);
    static Reply data(std::string contentType, std::string body);
    static Reply notFound();
    // The service's reply convention: {"isok": 1, "msg": ..., "result": ...}.
    static Reply ok(const Json& result, const std::string& msg = "成功");
    // A refused call: {"isok": 0, "msg": ...} (with a result when given).
    static Reply fail(const std::string& msg, const Json& result = nullptr);
};

} // namespace booking
