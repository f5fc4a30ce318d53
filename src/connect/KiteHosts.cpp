/*
 * Gives out the vendor's addresses, each taken from its setting with a built-in default. The
 * accessors for hosts with a scheme go through hostSetting(), which brings them to one form, so
 * callers can append a path. The callback host name and the store page are returned as the
 * settings give them.
 */
#include "connect/KiteHosts.h"

#include "core/Settings.h"

namespace lirvo {

namespace {

std::string hostSetting(const char* key, const char* fallback) {
    std::string host = core::Settings::string(key, fallback);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

} // namespace

std::string KiteHosts::openAPIHost() {
    return hostSetting(kOpenAPIHostSetting, kDefaultOpenAPIHost);
}

std::string KiteHosts::graphHost() {
    return hostSetting(kGraphHostSetting, kDefaultGraphHost);
}

std::string KiteHosts::connectCGIHost() {
    return hostSetting(kConnectCGIHostSetting, kDefaultConnectCGIHost);
}

std::string KiteHosts::reportHost() {
    return hostSetting(kReportHostSetting, kDefaultReportHost);
}

std::string KiteHosts::staticWebHost() {
    return hostSetting(kStaticWebHostSetting, kDefaultStaticWebHost);
}

std::string KiteHosts::openMobileHost() {
    return hostSetting(kOpenMobileHostSetting, kDefaultOpenMobileHost);
}

std::string KiteHosts::authCallbackHostName() {
    return core::Settings::string(kAuthCallbackHostSetting, kDefaultAuthCallbackHost);
}

std::string KiteHosts::storePageAddress() {
    return core::Settings::string(kStorePageSetting, kDefaultStorePage);
}

std::string KiteHosts::openAPIBase() {
    return openAPIHost() + "/";
}

} // namespace lirvo
