#pragma once

#include "core/Value.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

// Reads every value of a parsed tree the way the screens and services read
// a reply: every container walked, every string taken as text, every number
// as a double. What was read is summed up, so that two ways of reading the
// same document can be checked to have read the same things.
namespace screenread {

constexpr std::size_t kHotelsBytes = 100 * 1024 * 1024; // the big hotel list

struct Totals {
    std::size_t strings{0};     // strings and keys read
    std::size_t stringBytes{0}; // their bytes
    std::size_t numbers{0};
    double sum{0};         // of the numbers
    std::size_t others{0}; // booleans and nulls
};

// With the calls the app's code makes today: items(), entries(),
// asString(), asDouble().
Totals readWithCalls(const core::Value& tree);
// With the reading views: itemsView(), members(), asStringView(),
// asDouble().
Totals readWithViews(const core::Value& tree);
// RapidJSON's tree, with its own reading calls.
Totals readRapidJson(const rapidjson::Value& tree);

// Whether two readings read the same values (the sums to a few parts in
// 10^12: the order of additions is the same, the doubles may differ in the
// last place); `why` says what differs.
bool same(const Totals& a, const Totals& b, std::string& why);

} // namespace screenread
