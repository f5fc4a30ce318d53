/*
 * Builds bar items from a view, a title, an image or a system kind, and sends their action on a
 * tap. The factories fill in a default-constructed item, and setTarget then supplies what
 * sendAction needs in order to run.
 */
#include "ui/BarButtonItem.h"

#include "ui/View.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_title = std::move(title);
    item->m_style = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, BarButtonItemStyle style) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_image = std::move(image);
    item->m_style = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item) {
    if (item == BarButtonSystemItem::Done)
        return withTitle("Done", BarButtonItemStyle::Done);
    if (item == BarButtonSystemItem::FlexibleSpace) {
        auto space = std::make_shared<BarButtonItem>();
        space->m_flexibleSpace = true;
        return space;
    }
    // Any value other than Done and FlexibleSpace ends up here as Cancel.
    return withTitle("Cancel", BarButtonItemStyle::Bordered);
}

void BarButtonItem::setTarget(std::weak_ptr<const void> target, std::string actionName, Action action) {
    m_target = std::move(target);
    m_actionName = std::move(actionName);
    m_action = std::move(action);
}

bool BarButtonItem::sendAction() {
    if (!m_enabled || !m_action) {
        return false;
    }
    // The lock keeps the target alive until the action returns. An item whose target was never set
    // cannot be locked either, so its action does not run.
    auto target = m_target.lock();
    if (!target) {
        return false;
    }
    auto action = m_action; // the action may replace itself
    action(*this);
    return true;
}

} // namespace ui
