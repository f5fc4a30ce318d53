#pragma once

#include <cstdint>

namespace core {

// A calendar date and wall-clock time as a plain record, passed by value: the
// platform's Gregorian date record, fields in its order and widths. Nothing
// checks the fields; code that reads one says which fields it reads.
struct GregorianDate {
    std::int32_t year{0};
    std::int8_t month{0}; // 1...12
    std::int8_t day{0};   // 1...31
    std::int8_t hour{0};
    std::int8_t minute{0};
    double second{0};
};

} // namespace core
