/*
 * Holds the content view and the bar as subviews on a black ground. The setters swap these views,
 * and setContentView also gives the content its first frame. Adding content puts it above the bar,
 * so layoutSubviews brings the bar back to the top.
 */
#include "shell/AppTabBarView.h"

#include "shell/AppTabBar.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"

namespace lirvo {

void AppTabBarView::setTabBar(std::shared_ptr<AppTabBar> tabBar) {
    if (m_tabBar && m_tabBar != tabBar)
        m_tabBar->removeFromSuperview();
    m_tabBar = std::move(tabBar);
    if (m_tabBar)
        addSubview(m_tabBar);
}

void AppTabBarView::setContentView(std::shared_ptr<ui::View> contentView) {
    // A content view that has meanwhile moved to another parent is left where it is.
    if (m_contentView && m_contentView != contentView && m_contentView->superview() == this)
        m_contentView->removeFromSuperview();
    m_contentView = std::move(contentView);
    if (!m_contentView)
        return;
    const ui::Rect area = bounds();
    // Without a bar the content gets the full height; with a 64-point bar, a view of 414 points
    // leaves 350.
    const double barHeight = m_tabBar ? m_tabBar->frame().size.height : 0;
    m_contentView->setFrame({0, 0, area.size.width, area.size.height - barHeight});
    addSubview(m_contentView);
}

void AppTabBarView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (m_contentView) {
        ui::Rect frame = m_contentView->frame();
        // Only the height is corrected; origin and width stay as last set.
        frame.size.height = bounds().size.height;
        if (m_contentView->frame() != frame)
            m_contentView->setFrame(frame);
        m_contentView->layoutIfNeeded();
    }
    // The bar lies above the content; it is moved only when it is not on
    // top already, as moving it asks for another layout pass.
    if (m_tabBar && (subviews().empty() || subviews().back() != m_tabBar))
        addSubview(m_tabBar);
}

void AppTabBarView::drawRect(const ui::Rect& rect) {
    ui::View::drawRect(rect);
    if (ui::GraphicsContext* context = ui::GraphicsContext::current()) {
        context->setFillColor(ui::Color::blackColor());
        context->fillRect(bounds());
    }
}

} // namespace lirvo
