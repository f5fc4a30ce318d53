/*
 * Judges a host name by its last label alone, ignoring ASCII case and one trailing dot.
 */
#include "net/ReservedHostNames.h"

#include <array>
#include <string_view>

namespace net {

bool ReservedHostNames::neverResolves(const std::string& host) {
    std::string_view name = host;
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    std::size_t dot = name.rfind('.');
    // Without a dot the whole name is the label, so "TEST" matches, while "test.com" is judged by
    // "com" and does not.
    std::string_view last = dot == std::string_view::npos ? name : name.substr(dot + 1);
    std::string lower;
    for (char c : last)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    constexpr std::array<std::string_view, 3> kReserved{"example", "invalid", "test"};
    for (std::string_view reserved : kReserved)
        if (lower == reserved)
            return true;
    return false;
}

} // namespace net
