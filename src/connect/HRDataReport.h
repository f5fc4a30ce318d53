#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// The Kite connect layer's usage reporting: plain GET reports of numbered
// actions to the vendor's report cgi, and the switches of the layer's
// analytics engine, gated by the policy's data-report switch. Class
// operations only; main thread.
class HRDataReport final {
public:
    HRDataReport() = delete;

    static constexpr const char* kReportPath = "/report/report";
    static constexpr const char* kDefaultVersion = "ios.SDK.1.8";
    static constexpr const char* kApiEvent = "requireApi";

    // A non-zero `skip` answers YES and sends nothing.
    static bool reportData(int skip, const core::Value& action, const std::optional<std::string>& appid,
                           const std::optional<std::string>& ver = std::nullopt);
    static bool reportDataWithTime(int skip, const core::Value& action,
                                   const std::optional<std::string>& appid, double timeInterval,
                                   const std::optional<std::string>& ver = std::nullopt);
    // NO without sending when the action is not a string.
    static bool reportBonuliData(const core::Value& action, const std::optional<std::string>& appid,
                                 const std::optional<std::string>& ver = std::nullopt);
    static bool reportBonuliDataWithTime(const core::Value& action, const std::optional<std::string>& appid,
                                         double timeInterval,
                                         const std::optional<std::string>& ver = std::nullopt);

    // Starts the engine for the layer when reporting is enabled.
    static void mhaStart(const std::string& appid);
    static void start4KiteConnect(const std::string& appid);
    // Always passed on to the engine's switch.
    static void mhaSetEnable(bool enable);
    // Asks the policy to refresh, then records the cgi path as "requireApi".
    static void mhaReportApi(const std::string& api);
    static void mhaSetAccount(const std::string& openId);

private:
    static bool send(const core::Value& action, const std::optional<std::string>& appid,
                     const std::optional<double>& timeInterval, const std::optional<std::string>& ver);
};

} // namespace lirvo
