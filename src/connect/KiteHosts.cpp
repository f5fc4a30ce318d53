#include "connect/KiteHosts.h"

#include "core/Settings.h"

namespace lirvo {

std::string KiteHosts::openAPIHost() {
    std::string host = core::Settings::string(kOpenAPIHostSetting, kDefaultOpenAPIHost);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

std::string KiteHosts::openAPIBase() {
    return openAPIHost() + "/";
}

} // namespace lirvo
