/*
 * Turns bar items into subviews and places them in one row. setItems pairs each item with a view
 * in a slot (a new button, the item's own view, or none for a flexible space), and itemsChanged
 * then forces a layout. layoutSubviews reads titles, enabled states and widths back from the items
 * on each run, so the buttons only mirror them. Slots keep the order of the items, which is the
 * order from left to right.
 */
#include "ui/Toolbar.h"

#include "core/BoundTo.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/TextMetrics.h"

#include <algorithm>

namespace ui {

namespace {

const char* styleName(BarStyle style) {
    switch (style) {
    case BarStyle::Black:
        return "black";
    case BarStyle::BlackTranslucent:
        return "blackTranslucent";
    default:
        return "default";
    }
}

} // namespace

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool /*animated*/) {
    for (auto& slot : m_slots) {
        if (slot.view) {
            slot.view->removeFromSuperview();
        }
    }
    m_slots.clear();
    m_items = std::move(items);
    // Counts only slots with a view, since a flexible space adds no subview: button, space, button
    // go in at 0 and 1.
    std::size_t placed = 0;
    for (const auto& item : m_items) {
        Slot slot{item, nullptr};
        if (item->customView()) {
            slot.view = item->customView();
        } else if (!item->isFlexibleSpace()) {
            auto button = Button::buttonWithType(ButtonType::RoundedRect);
            // Only a weak pointer goes into the button's action, so the button does not own the
            // item it shows.
            std::weak_ptr<BarButtonItem> weakItem = item;
            button->addTarget(weak_from_this(), item->actionName(),
                              core::boundTo(weakItem)(&BarButtonItem::sendAction),
                              controlEvent::kTouchUpInside);
            slot.view = button;
        }
        if (slot.view) {
            // Below views the owner laid over the bar (a hint label).
            insertSubviewAtIndex(slot.view, placed++);
        }
        m_slots.push_back(std::move(slot));
    }
    itemsChanged();
}

void Toolbar::itemsChanged() {
    setNeedsLayout();
    layoutIfNeeded();
}

std::shared_ptr<Button> Toolbar::buttonForItem(const BarButtonItem& item) const {
    for (const auto& slot : m_slots) {
        if (slot.item.get() == &item && !slot.item->customView()) {
            return std::dynamic_pointer_cast<Button>(slot.view);
        }
    }
    return nullptr;
}

Size Toolbar::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : bounds().width(), kHeight};
}

void Toolbar::layoutSubviews() {
    const double height = bounds().height();
    std::vector<double> widths;
    double fixed = 0;
    std::size_t flexible = 0;
    for (const auto& slot : m_slots) {
        double width = 0;
        if (slot.item->isFlexibleSpace()) {
            ++flexible;
        } else if (slot.item->width() > 0) {
            width = slot.item->width();
        } else if (slot.item->customView()) {
            width = slot.item->customView()->frame().width();
        } else {
            width = TextMetrics::sizeOfText(slot.item->title(), Font::boldSystemFontOfSize(12)).width +
                    2 * kTitlePadding;
        }
        widths.push_back(width);
        fixed += width;
    }
    // The count is unsigned, so an empty bar must not reach size() - 1, which would wrap.
    const double gaps = m_slots.empty() ? 0 : kItemSpacing * static_cast<double>(m_slots.size() - 1);
    // A bar 320 wide with a 50 point item, a flexible space and a 60 point item has 320 - 24 - 20
    // - 110 = 166 left, so they start at 12, 72 and 248. When the items need more than the bar
    // has, the room stops at 0 and the row runs on past the right margin.
    const double room = std::max(0.0, bounds().width() - 2 * kEdgeMargin - gaps - fixed);
    double x = kEdgeMargin;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& slot = m_slots[i];
        // The division runs only for a flexible slot, so the count is at least 1 here.
        double width = slot.item->isFlexibleSpace() ? room / static_cast<double>(flexible) : widths[i];
        if (auto button = std::dynamic_pointer_cast<Button>(slot.view); button && !slot.item->customView()) {
            button->setTitle(slot.item->title(), controlState::kNormal);
            button->setEnabled(slot.item->isEnabled());
            button->setFrame({x, (height - kButtonHeight) / 2, width, kButtonHeight});
        } else if (slot.view) {
            Rect frame = slot.view->frame();
            slot.view->setFrame({x, (height - frame.height()) / 2, width, frame.height()});
        }
        x += width + kItemSpacing;
    }
}

std::vector<std::string> Toolbar::dumpFields() const {
    return {std::string("style=") + styleName(m_barStyle), "items=" + std::to_string(m_items.size())};
}

} // namespace ui
