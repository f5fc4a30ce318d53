#pragma once

#include "ui/BarButtonItem.h"
#include "ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class Button;

enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

// A bar of items along the bottom of a screen. Each item shows as a button
// (its title, or its custom view) whose tap sends the item's action; items
// go left to right from a margin at each end with a gap between them, a
// flexible space taking what the others leave. Items are read again at each
// layout: after changing an item's title or enabled state, call itemsChanged
// so the bar shows it at once.
class Toolbar : public View {
public:
    static constexpr double kHeight = 44;       // points
    static constexpr double kEdgeMargin = 12;   // points from each end of the bar
    static constexpr double kItemSpacing = 10;  // points between items
    static constexpr double kButtonHeight = 30; // points, centred in the bar
    static constexpr double kTitlePadding = 10; // points each side of a title without a width

    Toolbar() = default;
    explicit Toolbar(const Rect& frame)
        : View(frame) {}

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style) { m_barStyle = style; }
    bool isTranslucent() const { return m_barStyle == BarStyle::BlackTranslucent; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // Lays the items out again now (titles, enabled states, widths).
    void itemsChanged();
    // The button showing an item, or nullptr (a flexible space, a custom view).
    std::shared_ptr<Button> buttonForItem(const BarButtonItem& item) const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::vector<std::string> dumpFields() const override;

private:
    struct Slot {
        std::shared_ptr<BarButtonItem> item;
        std::shared_ptr<View> view; // the item's button or custom view; null for a flexible space
    };

    BarStyle m_barStyle{BarStyle::Default};
    std::vector<std::shared_ptr<BarButtonItem>> m_items;
    std::vector<Slot> m_slots;
};

} // namespace ui
