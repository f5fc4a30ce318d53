/*
 * Shows the bar's picture and turns touch-downs on its buttons into delegate calls. A touched tab
 * is looked up in m_tabs and only its position is reported; the selected look changes later, when
 * setSelectedTab is called from outside. setTabs stores and wires the tabs, while layoutSubviews
 * gives them their frames and makes them subviews. The buttons' handlers hold the bar weakly, so a
 * shared pointer must own the bar before any button is wired.
 */
#include "shell/AppTabBar.h"

#include "shell/AppTabBarDelegate.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"

#include <algorithm>
#include <iterator>

namespace lirvo {

AppTabBar::AppTabBar(const ui::Rect& frame)
    : ui::View(frame) {
    m_backgroundImage = ui::Image::imageNamed(kBackgroundImage);
    setBackgroundColor(ui::Color::clearColor());
    setUserInteractionEnabled(true);
    setAutoresizingMask(ui::autoresizing::kFlexibleWidth | ui::autoresizing::kFlexibleHeight |
                        ui::autoresizing::kFlexibleTopMargin);
}

std::shared_ptr<AppTabBar> AppTabBar::initWithFrame(const ui::Rect& frame) {
    // weak_from_this is still empty while the constructor runs, so the camera button is wired only
    // after make_shared has returned.
    auto bar = std::make_shared<AppTabBar>(frame);
    bar->addCameraButton();
    return bar;
}

void AppTabBar::addCameraButton() {
    m_cameraBut = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_cameraBut->setFrame({kCameraX, 0, kCameraSize, kCameraSize});
    m_cameraBut->setImage(ui::Image::imageNamed(kCameraImage), ui::controlState::kNormal);
    m_cameraBut->setImage(ui::Image::imageNamed(kCameraSelectedImage), ui::controlState::kSelected);
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    m_cameraBut->addTarget(
        weak, "selCameraBut",
        [weak](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock())
                static_cast<AppTabBar&>(*self).selCameraBut();
        },
        ui::controlEvent::kTouchDown);
    addSubview(m_cameraBut);
}

void AppTabBar::setTabs(std::vector<std::shared_ptr<AppTab>> tabs) {
    for (const auto& tab : m_tabs)
        tab->removeFromSuperview();
    m_tabs = std::move(tabs);
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    for (const auto& tab : m_tabs) {
        tab->setUserInteractionEnabled(true);
        tab->addTarget(
            weak, "tabSelected:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto self = weak.lock()) {
                    if (auto* touched = dynamic_cast<AppTab*>(&sender))
                        static_cast<AppTabBar&>(*self).tabSelected(*touched);
                }
            },
            ui::controlEvent::kTouchDown);
    }
    // The new tabs are not subviews yet; the layout pass asked for here places and adds them.
    setNeedsLayout();
}

void AppTabBar::setSelectedTab(const std::shared_ptr<AppTab>& tab, bool /*animated*/) {
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    if (m_selectedTab)
        m_selectedTab->setSelected(true);
    // Goes through every tab, not just the one selected before, so a null tab leaves the whole bar
    // unselected.
    for (const auto& other : m_tabs) {
        if (other != m_selectedTab)
            other->setSelected(false);
    }
}

void AppTabBar::setBackgroundImage(ui::ImagePtr image) {
    m_backgroundImage = std::move(image);
    setNeedsDisplay();
}

void AppTabBar::tabSelected(AppTab& tab) {
    // Matches by address: a tab that has since been replaced is not found, and the delegate hears
    // nothing.
    auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const auto& t) { return t.get() == &tab; });
    if (it == m_tabs.end())
        return;
    // Holds the bar until the delegate returns, because its reaction may release the bar.
    auto keepAlive = sharedView();
    if (auto told = delegate())
        told->tabBarDidSelectTabAtIndex(*this, static_cast<int>(std::distance(m_tabs.begin(), it)));
}

void AppTabBar::selCameraBut() {
    auto keepAlive = sharedView();
    if (auto told = delegate())
        told->selCameraButton();
}

void AppTabBar::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    setNeedsDisplay();
}

void AppTabBar::layoutSubviews() {
    const ui::Rect area = bounds();
    // The extra one is the camera button's place: four tabs on a 320-point bar give 320 / 5 = 64
    // points each. Only the width follows the bar; the x positions are fixed.
    const double width = area.size.width / static_cast<double>(m_tabs.size() + 1);
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        const double x = kTabX[std::min(i, std::size(kTabX) - 1)];
        const ui::Rect frame{x, area.origin.y, width, area.size.height};
        if (m_tabs[i]->frame() != frame)
            m_tabs[i]->setFrame(frame);
        // A tab already on the bar stays where it is: adding it again would
        // only ask for another layout pass.
        if (m_tabs[i]->superview() != this)
            addSubview(m_tabs[i]);
    }
    setBackgroundColor(ui::Color::clearColor());
}

void AppTabBar::drawRect(const ui::Rect& rect) {
    ui::View::drawRect(rect);
    if (ui::GraphicsContext* context = ui::GraphicsContext::current(); context && m_backgroundImage)
        context->drawImage(m_backgroundImage, rect);
}

} // namespace lirvo
