#pragma once

#include "ui/NavigationItem.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace ui {

class Button;
class Label;

// The bar a navigation controller shows above its screens when its bar is
// not hidden: 44 points high, showing the top screen's title. The app's
// screens hide it and draw bars of their own.
//
// A bar used on its own shows an item pushed onto it: the item's prompt on
// a line of its own above (the bar fits to 74 points then), its title in the
// middle and its left and right items as buttons whose taps send the items'
// actions. The bar reads the item again whenever it lays out, so a changed
// prompt shows after sizeToFit and the next layout.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;          // points
    static constexpr double kPromptHeight = 30;    // points, above the title line
    static constexpr double kItemButtonWidth = 60; // points
    static constexpr double kItemButtonMargin = 5; // points from the bar's edge

    NavigationBar() = default;
    explicit NavigationBar(const Rect& frame)
        : View(frame) {}

    // The picture behind the bar (default metrics); nullptr for the plain bar.
    const ImagePtr& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(ImagePtr image) { m_backgroundImage = std::move(image); }

    const std::string& topItemTitle() const { return m_title; }
    void setTopItemTitle(std::string title) { m_title = std::move(title); }

    // ---- a bar of its own ----
    // The bar shows this item from now on (only the top item is kept).
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated);
    const std::shared_ptr<NavigationItem>& topItem() const { return m_topItem; }

    // 44 points high, 74 with a prompt; as wide as asked.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;

private:
    std::shared_ptr<Button> makeItemButton(const std::shared_ptr<BarButtonItem>& item);
    void placeItemButton(std::shared_ptr<Button>& button, const std::shared_ptr<BarButtonItem>& item,
                         double x, double top);

    std::string m_title;
    ImagePtr m_backgroundImage;
    std::shared_ptr<NavigationItem> m_topItem;
    // The item's views, subviews of the bar while it has an item.
    std::shared_ptr<Label> m_promptLabel;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Button> m_leftButton;
    std::shared_ptr<Button> m_rightButton;
    std::shared_ptr<BarButtonItem> m_leftItem; // the items the buttons were made for
    std::shared_ptr<BarButtonItem> m_rightItem;
};

} // namespace ui
