#pragma once

#include "core/Value.h"
#include "service/HotelItem.h"

#include <memory>
#include <string>

namespace lirvo {

// The commands the service's mobile pages give the app through their links.
// A link's query starting with "jump=N" is a command rather than a page:
// "jump=1" opens a hotel described by the query, "jump=0" and "jump=2" hide
// and show the tab bar, "jump=3" shares. Only the first piece of the query
// counts ("?id=7&jump=1" is a page).
//
// Commands are obeyed only from the service's own mobile web host (scheme,
// host and port of the "MobileWebHost" setting): activity addresses come from
// the server and from pushes, and a link elsewhere must not open a forged
// hotel or fill the share panel; from any other host a command link is an
// ordinary page.
class InPageLink final {
public:
    static constexpr const char* kMobileWebHostKey = "MobileWebHost";
    static constexpr const char* kDefaultMobileWebHost = "http://m.lirvo.example";

    static constexpr const char* kOpenHotel = "jump=1";
    static constexpr const char* kHideTabBar = "jump=0";
    static constexpr const char* kShowTabBar = "jump=2";
    static constexpr const char* kShare = "jump=3";

    // The mobile web host (scheme and host, no trailing slash).
    static std::string mobileWebHost();
    // Whether the address has the scheme, host and port of the mobile web host.
    static bool isOnMobileWebHost(const std::string& url);

    // The link's command: the first "&" piece of the text between the first
    // and second "?"; "" when the address has no "?".
    static std::string command(const std::string& url);
    // The command, or "" when the address is not on the mobile web host.
    static std::string trustedCommand(const std::string& url);

    // The query's pairs as they stand (no decoding): each "&" piece split at
    // "="; a piece of exactly two parts sets key to value (a later key wins),
    // any other piece is skipped.
    static core::Value queryValues(const std::string& url);
    // A value of the query decoded as UTF-8 percent escapes ("+" stays);
    // null when missing or malformed.
    static core::Value decoded(const core::Value& values, const std::string& key);

    // The hotel the query of a "jump=1" link describes (23 keys; the names
    // and places decoded, the rest as they stand, a missing key null).
    static std::shared_ptr<HotelItem> hotelFromQuery(const core::Value& values);
};

} // namespace lirvo
