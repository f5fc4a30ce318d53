/*
 * Forwards the login facade's requests to one HRUiKit, which is created with the host and shares
 * its app id. The screens, windows and timers all live in that kit, so the host has no state of
 * its own to keep in step.
 */
#include "kiteui/HRUiKitHost.h"

#include "connect/setHeadImageDelegate.h"
#include "kiteui/HRUiKit.h"

namespace lirvo {

HRUiKitHost::HRUiKitHost(std::string appId)
    : m_kit(HRUiKit::initWithAppId(std::move(appId))) {}

// Stores a maker, not a host: a kit comes into being when the facade calls the maker with an app
// id.
void HRUiKitHost::install() {
    HeronUiHost::setMaker([](const std::string& appId) -> std::shared_ptr<HeronUiHost> {
        return std::make_shared<HRUiKitHost>(appId);
    });
}

bool HRUiKitHost::popSetHeadImageViewWnd(std::weak_ptr<setHeadImageDelegate> delegate, ui::ImagePtr image,
                                         std::optional<std::string> fileName,
                                         std::optional<std::string> userNick) {
    // The any holds a weak_ptr of exactly this type. The receiving screen finds the delegate by
    // type, so wrapping another pointer type here would need a matching case there.
    return m_kit->popSetHeadImageViewWnd(std::any(std::move(delegate)), std::move(image), std::move(fileName),
                                         std::move(userNick));
}

std::shared_ptr<ui::ViewController>
HRUiKitHost::getHeadImageViewController(std::weak_ptr<setHeadImageDelegate> delegate, ui::ImagePtr image,
                                        std::optional<std::string> fileName,
                                        std::optional<std::string> userNick) {
    return m_kit->getHeadImageViewController(std::any(std::move(delegate)), std::move(image),
                                             std::move(fileName), std::move(userNick));
}

bool HRUiKitHost::popWebViewWnd(std::string url, std::string webTitle,
                                std::weak_ptr<HRWebViewKitDelegate> delegate) {
    return m_kit->popWebViewWnd(std::move(url), std::move(webTitle), std::move(delegate));
}

std::shared_ptr<HRWebViewKit> HRUiKitHost::webViewKit() const {
    return m_kit->webViewKit();
}

// The window's screen goes before the windowless one; null when the kit has neither.
std::shared_ptr<ui::ViewController> HRUiKitHost::headImageScreen() const {
    return m_kit->rootViewController() ? m_kit->rootViewController() : m_kit->headImageViewController();
}

bool HRUiKitHost::setViewControllerData(const std::optional<core::Value>& data) {
    return m_kit->setViewControllerData(data);
}

bool HRUiKitHost::setViewControllerResponse(const std::shared_ptr<APIResponse>& response) {
    return m_kit->setViewControllerResponse(response);
}

void HRUiKitHost::doClose() {
    m_kit->doClose();
}

} // namespace lirvo
