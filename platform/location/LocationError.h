#pragma once

#include <cstdint>

namespace location {

// The failures a location manager reports to its delegate.
namespace error {
constexpr const char* kDomain = "kCLErrorDomain";
constexpr std::int64_t kLocationUnknown = 0; // no position for now; updates go on
constexpr std::int64_t kDenied = 1;          // not allowed: updates stop
constexpr std::int64_t kNetwork = 2;         // the position service could not be reached
} // namespace error

} // namespace location
