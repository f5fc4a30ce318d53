/*
 * Writes one JSON text of map routes from a random generator seeded anew on each call.
 * numberDocument adds routes until the size is near, route lays out 20 or more points, and
 * coordinate makes the digits of each number.
 */
#include "NumberDocument.h"

#include "FixedRandom.h"

#include <cstdint>
#include <string>

namespace {

// A coordinate with `whole` as its integer part and enough random fraction
// digits to make 15, 16 or 17 significant digits in all.
std::string coordinate(FixedRandom& random, std::uint32_t whole, bool negative) {
    std::string text = negative ? "-" : "";
    const std::string integer = std::to_string(whole);
    text += integer;
    text += ".";
    const std::size_t significant = 15 + random.below(3);
    // A zero before the point is not a significant digit, so it takes none of the budget: 73 with
    // 16 significant digits gets 14 fraction digits, 0 would get all 16.
    const std::size_t fraction = significant - (whole == 0 ? 0 : integer.size());
    for (std::size_t i = 0; i < fraction; ++i)
        text.push_back(static_cast<char>('0' + random.below(10)));
    return text;
}

std::string route(FixedRandom& random, int index) {
    std::string r = "{\"id\":" + std::to_string(index) + ",\"type\":\"LineString\",\"coordinates\":[";
    const bool west = random.below(8) == 0;
    for (std::uint32_t i = 0, n = 20 + random.below(40); i < n; ++i) {
        if (i)
            r += ",";
        r += "[" + coordinate(random, 73 + random.below(62), west) + "," +
             coordinate(random, 18 + random.below(36), false) + "]";
    }
    return r + "]}";
}

} // namespace

std::string numberDocument(std::size_t bytes) {
    FixedRandom random(31415926u);
    std::string routes;
    int count = 0;
    // Tested before a route is added, so the last one may pass `bytes`; at 200 or less the list
    // stays empty.
    while (routes.size() + 200 < bytes) {
        routes += count ? "," : "";
        routes += route(random, count);
        ++count;
    }
    return "{\"type\":\"FeatureCollection\",\"count\":" + std::to_string(count) + ",\"routes\":[" + routes +
           "]}";
}
