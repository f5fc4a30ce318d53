#pragma once

#include "ui/View.h"

#include <memory>

namespace lirvo {

class AppTabBar;

// The tab bar controller's root view: the shown stack's view (the content)
// with the bar above it, on black.
class AppTabBarView final : public ui::View {
public:
    explicit AppTabBarView(const ui::Rect& frame)
        : ui::View(frame) {}

    const std::shared_ptr<AppTabBar>& tabBar() const { return m_tabBar; }
    // Takes the previous bar off and puts this one on.
    void setTabBar(std::shared_ptr<AppTabBar> tabBar);
    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }
    // Takes the previous content off and puts this one in, as high as the
    // view less the bar.
    void setContentView(std::shared_ptr<ui::View> contentView);

    // The content as high as the view, the bar above it.
    void layoutSubviews() override;
    // Opaque black.
    void drawRect(const ui::Rect& rect) override;

private:
    std::shared_ptr<ui::View> m_contentView;
    std::shared_ptr<AppTabBar> m_tabBar; // also a subview
};

} // namespace lirvo
