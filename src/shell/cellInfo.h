#pragma once

#include "core/Value.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace lirvo {

// One row of a settings-style table: its title, what a tap on it does (an
// action on a target, held weakly: the row never keeps its screen alive), the
// screen it may open and any extra value.
class cellInfo final {
public:
    using Selector = std::function<void()>;

    static std::shared_ptr<cellInfo> info(std::string title, std::weak_ptr<const void> target,
                                          std::string selName, Selector sel,
                                          std::shared_ptr<ui::ViewController> viewController,
                                          core::Value userInfo = {});

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    // nullptr once the target is gone.
    std::shared_ptr<const void> target() const { return m_target.lock(); }
    void setTarget(std::weak_ptr<const void> target) { m_target = std::move(target); }
    // The action's name ("selAboutUs:"), for dumps.
    const std::string& selName() const { return m_selName; }
    const Selector& sel() const { return m_sel; }
    void setSel(std::string name, Selector sel);
    const std::shared_ptr<ui::ViewController>& viewController() const { return m_viewController; }
    void setViewController(std::shared_ptr<ui::ViewController> controller) {
        m_viewController = std::move(controller);
    }
    const core::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(core::Value userInfo) { m_userInfo = std::move(userInfo); }

    // Runs the action while the target lives; false when it is gone or there
    // is no action.
    bool perform() const;

private:
    std::string m_title;
    std::weak_ptr<const void> m_target;
    std::string m_selName;
    Selector m_sel;
    std::shared_ptr<ui::ViewController> m_viewController;
    core::Value m_userInfo;
};

} // namespace lirvo
