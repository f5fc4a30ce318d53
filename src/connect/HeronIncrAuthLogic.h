#pragma once

#include "connect/HeronLoginDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class HeronOAuth;

// The login delegate of an incremental authorisation or a
// re-authorisation: turns the login's outcome into the facade's update
// callbacks (heronDidUpdate, or heronFailedUpdate 1 failed, 2 cancelled,
// 3 no network). With a report action, a completed login is reported once.
class HeronIncrAuthLogic final : public HeronLoginDelegate {
public:
    explicit HeronIncrAuthLogic(std::weak_ptr<HeronOAuth> heronOAuth)
        : m_heronOAuth(std::move(heronOAuth)) {}

    std::shared_ptr<HeronOAuth> heronOAuth() const { return m_heronOAuth.lock(); }
    void setHeronOAuth(std::weak_ptr<HeronOAuth> facade) { m_heronOAuth = std::move(facade); }
    const std::optional<std::string>& reportAction() const { return m_reportAction; }
    void setReportAction(std::optional<std::string> action) { m_reportAction = std::move(action); }

    void heronDidLogin() override;
    void heronDidNotLogin(bool cancelled) override;
    void heronDidNotNetWork() override;

private:
    std::weak_ptr<HeronOAuth> m_heronOAuth; // not owned
    std::optional<std::string> m_reportAction;
};

} // namespace lirvo
