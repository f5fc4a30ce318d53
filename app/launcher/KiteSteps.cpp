#include "launcher/Launcher.h"

#include "connect/HRLoginViewKit.h"
#include "connect/HRLoginViewKitAdapter.h"
#include "connect/HRWebViewController.h"
#include "connect/HeronOAuth.h"
#include "connect/sdkCall.h"
#include "core/NotificationCenter.h"

namespace lirvo::launcher {

// kite-login [token|cancel]: the application starts no Kite login of its
// own, so the launcher has the bridge's facade start one (the bridge made
// first if no Kite share made it). With the Kite app able to sign on, the
// login goes there; otherwise the vendor's login page opens in the layer's
// window and answers as told: "token" (the default) redirects with a token,
// "cancel" to the cancel address. What the bridge posts is listed.
bool Launcher::kiteLoginStep(const Command& command) {
    // The command table took token, cancel or nothing (a token).
    const std::string outcome = command.kind == Command::ArgumentKind::None ? "token" : command.argument;
    if (kiteweb::KiteLoginEndpoints* pages = m_kite.loginPages())
        pages->setOutcome(outcome == "cancel" ? kiteweb::KiteLoginEndpoints::Outcome::Cancel
                                              : kiteweb::KiteLoginEndpoints::Outcome::TokenInFragment);

    std::vector<std::string> notes;
    std::shared_ptr<sdkCall> bridge = sdkCall::getinstance();
    std::vector<std::shared_ptr<core::NotificationObserver>> observers;
    for (const char* name : {sdkCall::kLoginSuccessed, sdkCall::kLoginFailed})
        observers.push_back(core::NotificationCenter::defaultCenter().addObserver(
            name, bridge.get(),
            [&notes](const core::Notification& posted) { notes.push_back("posted: " + posted.name); }));
    const bool started = bridge->oauth()->authorize({"get_user_info", "add_share"}, false);
    notes.insert(notes.begin(), std::string("authorize: ") + (started ? "YES" : "NO"));
    // The web login's page, when it went that way, in the layer's own window.
    auto loginWindow = [&]() -> std::shared_ptr<HRLoginViewKit> {
        auto adapter = std::dynamic_pointer_cast<HRLoginViewKitAdapter>(bridge->oauth()->loginViewKit());
        return adapter && adapter->kit() && adapter->kit()->window() ? adapter->kit() : nullptr;
    };
    const bool pageShown = loginWindow() != nullptr;
    if (pageShown)
        notes.push_back("login window: up, " + std::string(HRWebViewKit::kMoveIntoAnimation));
    const bool settled = settle();
    if (pageShown)
        notes.push_back(loginWindow()
                            ? std::string("login window: still up")
                            : "login window: gone, " + std::string(HRWebViewKit::kMoveOutAnimation));
    const std::shared_ptr<HeronOAuth>& facade = bridge->oauth();
    notes.push_back(std::string("session: ") + (facade->isSessionValid() ? "valid" : "none") +
                    (facade->openId() ? ", open id " + *facade->openId() : std::string()));
    observers.clear();
    printStep(command.text(), notes);
    return settled;
}

} // namespace lirvo::launcher
