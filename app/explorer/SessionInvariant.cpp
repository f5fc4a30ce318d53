#include "explorer/SessionInvariant.h"
#include "explorer/PriceInvariant.h"
#include "explorer/ScreenTextScan.h"

#include "explorer/WirePaths.h"
#include "service/MyLirvoObject.h"
#include "ui/Control.h"
#include "uitest/Reach.h"

#include <algorithm>
#include <sstream>

namespace lirvo::explorer {

void SessionInvariant::beforeStep(const ScreenBefore& before) {
    // The logout item touched, however the step names it.
    m_logsOut = false;
    if (before.touch && before.alert.empty()) {
        const std::shared_ptr<ui::View> touched = ui::test::hitTestScreen(*before.touch);
        for (ui::View* hit = touched.get(); hit != nullptr && !m_logsOut; hit = hit->superview()) {
            if (auto* control = dynamic_cast<ui::Control*>(hit)) {
                const auto names = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
                m_logsOut = std::find(names.begin(), names.end(), "rightLogout") != names.end();
            }
        }
    }
}

bool SessionInvariant::lastLoginFailed() const {
    if (!m_requests)
        return true;
    const std::vector<booking::LoggedRequest> logins = m_requests(WirePaths::kLogin);
    if (logins.empty())
        return true;
    const booking::LoggedRequest& last = logins.back();
    if (last.status != 200 || !last.scriptMarks.empty())
        return true;
    return PriceInvariant::replyOf(last)["isok"].intValue() != 1;
}

std::optional<BrokenInvariant> SessionInvariant::afterStep(const StepFacts& facts) {
    // Signed in means signed in as someone: a reply naming no member is a failed login.
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    if (user.loginBool && user.userid.empty())
        return BrokenInvariant{"session",
                               "the app shows a member signed in whom no login reply named (no userid)"};
    // A signed-in member stays signed in until they log out or a login fails: a session dropped
    // otherwise (after a failed member call, say) sends the user to the login screen at the next
    // member's page, their booking's guarantee or their orders, for no reason they can see.
    // After a relaunch the start-up login of a kept member decides, once its outcome is known.
    bool login = false;
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<ScreenTextScan::Request> request = ScreenTextScan::request(line);
        login = login ||
                (request && (request->path == WirePaths::kLogin || request->path == WirePaths::kNewPassword));
    }
    if (facts.line == "relaunch") {
        m_sessionPending = m_signedIn;
        m_loginTried = false;
    }
    m_loginTried = m_loginTried || login;
    const bool was = m_signedIn;
    m_signedIn = user.loginBool;
    if (m_sessionPending) {
        if (user.loginBool || m_logsOut) {
            m_sessionPending = false;
            return std::nullopt;
        }
        if (facts.requestsInFlight)
            return std::nullopt; // the start-up login's outcome is not known yet
        m_sessionPending = false;
        // No start-up login: the member chose not to be kept.
        if (!m_loginTried || lastLoginFailed())
            return std::nullopt;
        return BrokenInvariant{"session",
                               "the member signed in before the relaunch, the start-up login succeeded, and "
                               "the app shows nobody signed in"};
    }
    if (!was || user.loginBool || m_logsOut || (login && lastLoginFailed()))
        return std::nullopt;
    return BrokenInvariant{"session", "the member was signed in before the step and is signed out after it, "
                                      "with no logout and no failed login"};
}

} // namespace lirvo::explorer
