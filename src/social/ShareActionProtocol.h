#pragma once

#include "ui/Image.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <variant>

namespace lirvo {

// What an action shares: nothing (nil), a text, or a picture.
using ShareObject = std::variant<std::monostate, std::string, ui::ImagePtr>;

// A way to deliver one piece of shared content through a facility of the
// phone (a composer, the browser, the pasteboard). An action is made per
// use; its root view controller (which presents a composer) is not owned.
class ShareActionProtocol {
public:
    virtual ~ShareActionProtocol() = default;

    // Starts the delivery; whether it could start.
    virtual bool sendAction(const ShareObject& object) = 0;

    const std::string& description() const { return m_description; }
    void setDescription(std::string description) { m_description = std::move(description); }
    std::shared_ptr<ui::ViewController> rootViewController() const { return m_rootViewController.lock(); }
    void setRootViewController(std::weak_ptr<ui::ViewController> controller) {
        m_rootViewController = std::move(controller);
    }
    const std::string& sharedUrl() const { return m_sharedUrl; }
    void setSharedUrl(std::string url) { m_sharedUrl = std::move(url); }

protected:
    // An alert with no title and one button, as every action's notices are.
    static void notice(const std::string& message, const std::string& button);

private:
    std::string m_description;
    std::weak_ptr<ui::ViewController> m_rootViewController;
    std::string m_sharedUrl;
};

} // namespace lirvo
