/*
 * Reads the share's hosts and store page from the settings, with built-in defaults, and trims the
 * two web hosts so that callers can append a path beginning with "/".
 */
#include "connect/KiteShareHosts.h"

#include "core/Settings.h"

namespace lirvo {

namespace {
// Removes a whole run of slashes: "host//" becomes "host", and "//" becomes empty.
std::string withoutTrailingSlash(std::string host) {
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}
} // namespace

std::string KiteShareHosts::openMobileHost() {
    return withoutTrailingSlash(core::Settings::string(kOpenMobileHostSetting, kDefaultOpenMobileHost));
}

std::string KiteShareHosts::connectCGIHost() {
    return withoutTrailingSlash(core::Settings::string(kConnectCGIHostSetting, kDefaultConnectCGIHost));
}

std::string KiteShareHosts::authCallbackHostName() {
    return core::Settings::string(kAuthCallbackHostSetting, kDefaultAuthCallbackHost);
}

std::string KiteShareHosts::storePageAddress() {
    return core::Settings::string(kStorePageSetting, kDefaultStorePage);
}

} // namespace lirvo
