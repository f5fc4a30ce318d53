#pragma once

#include <string>
#include <string_view>

// Blank tests for texts the object-to-table layer is handed (table names,
// where conditions, orderings).
namespace lirvo::texttrim {

// The text without leading and trailing spaces and tabs.
std::string stringWithTrim(std::string_view text);
// True when nothing but spaces and tabs is left.
bool isEmptyWithTrim(std::string_view text);

} // namespace lirvo::texttrim
