#pragma once

#include "connect/HeronUiHost.h"

#include <memory>
#include <string>

namespace lirvo {

class HRUiKit;

// The UI host as the login facade sees it: passes each request on to an
// HRUiKit it owns. install() makes the facade use it. Main thread only.
class HRUiKitHost final : public HeronUiHost {
public:
    explicit HRUiKitHost(std::string appId);

    // Sets the facade's maker of UI hosts to this class. Idempotent.
    static void install();

    const std::shared_ptr<HRUiKit>& kit() const { return m_kit; }

    bool popSetHeadImageViewWnd(std::weak_ptr<setHeadImageDelegate> delegate, ui::ImagePtr image,
                                std::optional<std::string> fileName,
                                std::optional<std::string> userNick) override;
    std::shared_ptr<ui::ViewController>
    getHeadImageViewController(std::weak_ptr<setHeadImageDelegate> delegate, ui::ImagePtr image,
                               std::optional<std::string> fileName,
                               std::optional<std::string> userNick) override;
    bool popWebViewWnd(std::string url, std::string webTitle,
                       std::weak_ptr<HRWebViewKitDelegate> delegate) override;
    std::shared_ptr<HRWebViewKit> webViewKit() const override;
    std::shared_ptr<ui::ViewController> headImageScreen() const override;
    bool setViewControllerData(const std::optional<core::Value>& data) override;
    bool setViewControllerResponse(const std::shared_ptr<APIResponse>& response) override;
    void doClose() override;

private:
    std::shared_ptr<HRUiKit> m_kit;
};

} // namespace lirvo
