/*
 * Sends usage reports as GET requests and drives the MHA analytics engine. The report entry points
 * differ in whether they can be skipped and whether they carry a duration, and they meet in send,
 * which builds the parameters, connects a request and parks it in a process-wide list. The mha
 * functions leave that list alone. Starting the engine through mhaStart, recording an API call and
 * setting the account first consult ConfigManager's data-report switch, while start4KiteConnect
 * and mhaSetEnable go straight through.
 */
#include "connect/HRDataReport.h"

#include "connect/ConfigManager.h"
#include "connect/HeronParams.h"
#include "connect/HeronRequest.h"
#include "connect/KiteHosts.h"
#include "connect/MHA.h"
#include "connect/MHAConfig.h"

#include <cmath>
#include <vector>

namespace lirvo {

namespace {

// Reports have no delegate and nobody looks at their outcome; they are kept
// here until they finish so that the exchange is not cancelled on the way.
// Never destroyed: a request must not be cancelled during the exit.
std::vector<std::shared_ptr<HeronRequest>>& inFlight() {
    static auto* requests = new std::vector<std::shared_ptr<HeronRequest>>();
    return *requests;
}

} // namespace

bool HRDataReport::reportData(int skip, const core::Value& action, const std::optional<std::string>& appid,
                              const std::optional<std::string>& ver) {
    if (skip != 0)
        return true;
    return reportBonuliData(action, appid, ver);
}

bool HRDataReport::reportDataWithTime(int skip, const core::Value& action,
                                      const std::optional<std::string>& appid, double timeInterval,
                                      const std::optional<std::string>& ver) {
    if (skip != 0)
        return true;
    return reportBonuliDataWithTime(action, appid, timeInterval, ver);
}

bool HRDataReport::reportBonuliData(const core::Value& action, const std::optional<std::string>& appid,
                                    const std::optional<std::string>& ver) {
    return send(action, appid, std::nullopt, ver);
}

bool HRDataReport::reportBonuliDataWithTime(const core::Value& action,
                                            const std::optional<std::string>& appid, double timeInterval,
                                            const std::optional<std::string>& ver) {
    return send(action, appid, timeInterval, ver);
}

bool HRDataReport::send(const core::Value& action, const std::optional<std::string>& appid,
                        const std::optional<double>& timeInterval, const std::optional<std::string>& ver) {
    // A non-string action is refused before anything is built or pruned, so a NO leaves no trace.
    if (!action.isString())
        return false;
    HeronParams params;
    // A missing appid leaves "strValue" out instead of sending it empty.
    if (appid)
        params.set("strValue", core::Value(*appid));
    params.set("nValue", action);
    params.set("qver", core::Value(ver ? *ver : std::string(kDefaultVersion)));
    params.set("tag", core::Value("0"));
    if (timeInterval) {
        // Whole seconds, cut towards zero: 12.9 is sent as "12". NaN and the infinities become 0,
        // because converting them to an integer is undefined.
        const double seconds = std::isfinite(*timeInterval) ? std::trunc(*timeInterval) : 0;
        params.set("elt", core::Value(std::to_string(static_cast<long long>(seconds))));
    }
    auto& requests = inFlight();
    // Finished requests are dropped here, when the next report goes out, so the last ones stay
    // listed until then. The new request joins the list after this sweep.
    std::erase_if(requests, [](const std::shared_ptr<HeronRequest>& request) { return !request->loading(); });
    auto request =
        HeronRequest::getRequestWithParams(params, "GET", {}, KiteHosts::reportHost() + kReportPath);
    request->connect();
    requests.push_back(request);
    // YES means that the request was started, not that the report arrived.
    return true;
}

void HRDataReport::mhaStart(const std::string& appid) {
    if (ConfigManager::GetInstance().isDataReportEnable())
        start4KiteConnect(appid);
}

void HRDataReport::start4KiteConnect(const std::string& appid) {
    MHA::start4KiteConnect(appid);
}

void HRDataReport::mhaSetEnable(bool enable) {
    MHAConfig::getInstance().setStatEnable(enable);
}

void HRDataReport::mhaReportApi(const std::string& api) {
    ConfigManager& config = ConfigManager::GetInstance();
    // The refresh is asked for before the switch is read, and also when reporting turns out to be
    // off.
    config.updateConfig();
    if (config.isDataReportEnable())
        MHA::trackCustomEvent(std::string(kApiEvent), core::Value::array({core::Value(api)}));
}

void HRDataReport::mhaSetAccount(const std::string& openId) {
    if (ConfigManager::GetInstance().isDataReportEnable())
        MHA::reportKite(openId);
}

} // namespace lirvo
