/*
 * Passes a login's outcome to a weakly held facade; once that facade is gone, the three callbacks
 * do nothing.
 */
#include "connect/HeronIncrAuthLogic.h"

#include "connect/HRDataReport.h"
#include "connect/HeronOAuth.h"

namespace lirvo {

void HeronIncrAuthLogic::heronDidLogin() {
    auto facade = heronOAuth();
    if (!facade)
        return;
    // The report goes out before heronDidUpdate; without a report action only the callback runs.
    if (m_reportAction)
        HRDataReport::reportData(0, core::Value(*m_reportAction), facade->appId());
    facade->heronDidUpdate();
}

void HeronIncrAuthLogic::heronDidNotLogin(bool cancelled) {
    if (auto facade = heronOAuth())
        facade->heronFailedUpdate(cancelled ? HeronOAuth::kUpdateCancelled : HeronOAuth::kUpdateFailed);
}

void HeronIncrAuthLogic::heronDidNotNetWork() {
    if (auto facade = heronOAuth())
        facade->heronFailedUpdate(HeronOAuth::kUpdateNoNetwork);
}

} // namespace lirvo
