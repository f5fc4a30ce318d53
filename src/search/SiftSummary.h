#pragma once

#include "core/Value.h"

#include <string>
#include <vector>

namespace lirvo {

// The texts the filter screens show for a choice.
namespace siftSummary {

// A summary of 12 characters or more (UTF-16 units) becomes its first 8
// characters and "..."; a shorter one stays whole.
std::string shortened(const std::string& text);

// The texts joined with `separator`, in order.
std::string joined(const std::vector<std::string>& texts, const std::string& separator);

} // namespace siftSummary
} // namespace lirvo
