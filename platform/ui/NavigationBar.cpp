/*
 * Shows one pushed navigation item as views of the bar: two labels for the prompt and title, and
 * up to two buttons for the side items. A push stores the item, makes the labels on first use and
 * lays out at once. Each layout then reads the item afresh and updates the views. Without an item,
 * the bar only reports its plain title string as text.
 */
#include "ui/NavigationBar.h"

#include "core/BoundTo.h"
#include "ui/Button.h"
#include "ui/DumpText.h"
#include "ui/Label.h"

namespace ui {

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool /*animated*/) {
    m_topItem = std::move(item);
    if (!m_topItem)
        return;
    // Both labels are made together, so this one check covers the pair. Later pushes reuse them,
    // and layoutSubviews relies on them existing whenever there is a top item.
    if (!m_promptLabel) {
        m_promptLabel = std::make_shared<Label>();
        m_promptLabel->setTextAlignment(TextAlignment::Center);
        addSubview(m_promptLabel);
        m_titleLabel = std::make_shared<Label>();
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        addSubview(m_titleLabel);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

// A width of 0 or less falls back to the bar's current width, and the height asked for is ignored.
Size NavigationBar::sizeThatFits(Size size) const {
    const bool prompt = m_topItem && !m_topItem->prompt().empty();
    return {size.width > 0 ? size.width : bounds().width(), prompt ? kHeight + kPromptHeight : kHeight};
}

std::shared_ptr<Button> NavigationBar::makeItemButton(const std::shared_ptr<BarButtonItem>& item) {
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    // The action is bound to a weak pointer, so the button itself doesn't keep the item alive.
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addTarget(weak_from_this(), item->actionName(),
                      core::boundTo(weakItem)(&BarButtonItem::sendAction), controlEvent::kTouchUpInside);
    addSubview(button);
    return button;
}

void NavigationBar::placeItemButton(std::shared_ptr<Button>& button,
                                    const std::shared_ptr<BarButtonItem>& item, double x, double top) {
    // The address of `button` tells which side is being placed, so callers must pass the member
    // itself, not a copy. A button is bound to one item's action when made, so another item needs
    // a new button.
    if (button && (!item || item != (&button == &m_leftButton ? m_leftItem : m_rightItem))) {
        button->removeFromSuperview();
        button.reset();
    }
    if (!item)
        return;
    if (!button)
        button = makeItemButton(item);
    button->setTitle(item->title(), controlState::kNormal);
    button->setEnabled(item->isEnabled());
    // Centres the 30 point button in the title line: y is 7 without a prompt and 37 with one.
    button->setFrame({x, top + (kHeight - 30) / 2, kItemButtonWidth, 30});
}

void NavigationBar::layoutSubviews() {
    if (!m_topItem)
        return;
    const double width = bounds().width();
    const bool prompt = !m_topItem->prompt().empty();
    const double top = prompt ? kPromptHeight : 0;
    m_promptLabel->setHidden(!prompt);
    m_promptLabel->setText(m_topItem->prompt());
    m_promptLabel->setFrame({0, 0, width, prompt ? kPromptHeight : 0});
    m_titleLabel->setText(m_topItem->title());
    const double side = kItemButtonMargin + kItemButtonWidth;
    // At a width of 320 the title starts at 65 and is 190 wide; at 130 or less its width is 0.
    m_titleLabel->setFrame({side, top, width > 2 * side ? width - 2 * side : 0, kHeight});

    placeItemButton(m_leftButton, m_topItem->leftBarButtonItem(), kItemButtonMargin, top);
    // Recorded only after placing, because placeItemButton compares the new item with the one
    // recorded before.
    m_leftItem = m_topItem->leftBarButtonItem();
    placeItemButton(m_rightButton, m_topItem->rightBarButtonItem(), width - side, top);
    m_rightItem = m_topItem->rightBarButtonItem();
}

std::vector<std::string> NavigationBar::shownTexts() const {
    // With an item of its own the bar's labels and buttons show the texts.
    if (m_title.empty() || m_topItem) {
        return {};
    }
    return {m_title};
}

std::vector<std::string> NavigationBar::dumpFields() const {
    if (m_topItem) {
        return {"item=" + quotedForDump(m_topItem->title())};
    }
    if (m_title.empty()) {
        return {};
    }
    return {"title=" + quotedForDump(m_title)};
}

} // namespace ui
