#pragma once

#include "core/Value.h"
#include "core/ValueText.h"

#include <cstdint>
#include <string>

// How a rate plan's price reads: the currency mark and the price per night.
namespace lirvo::planPrice {

// "￥" for "RMB", the code itself for another currency, "" for none.
inline std::string currencyMark(const core::Value& priceCode) {
    const std::string code = core::textOrEmpty(priceCode);
    return code == "RMB" ? std::string("￥") : code;
}

// A stay of no nights (check-out not after check-in) costs the whole price
// for one night rather than dividing by zero.
inline std::int64_t nightsForDivision(std::int32_t days) {
    return days < 1 ? 1 : days;
}

// The plan list's price per night: the average rounded up.
inline std::int64_t nightlyRoundedUp(const core::Value& totalprice, std::int32_t days) {
    const std::int64_t total = totalprice.integerValue();
    const std::int64_t nights = nightsForDivision(days);
    return total / nights + (total % nights != 0 ? 1 : 0);
}

// The room overlay's price per night: the average rounded down.
inline std::int64_t nightlyRoundedDown(const core::Value& totalprice, std::int32_t days) {
    return totalprice.integerValue() / nightsForDivision(days);
}

} // namespace lirvo::planPrice
