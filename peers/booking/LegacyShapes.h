#pragma once

#include "booking/Catalog.h"
#include "booking/ServiceState.h"

#include <string>

namespace booking {

// The reply shapes of the older interface.
class LegacyShapes final {
public:
    // {"retHeader": {...paging...}, "retcode", "retmsg", "error", "reqdata": payload}
    static Json retHeader(const Json& reqdata, int page = 1, int pageSize = 0, int total = -1);
    // The same shape reporting a refusal.
    static Json retError(const std::string& message);
    // One order as the older order calls list it (the 28 keys of an order record).
    static Json orderRecord(const Order& order, const Catalog& catalog);
};

} // namespace booking
