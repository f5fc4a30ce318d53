/*
 * Lists a plan's arrival-time options in a popup table and reports the chosen one. Each row's text
 * is worked out when its cell is asked for, from the option and the stored room count and prices.
 * A tap on a row just records its index; the weakly held delegate hears of it when Done is
 * pressed.
 */
#include "hotel/ArrivalTimeView.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/OrderPopViewCell.h"

namespace lirvo {

std::shared_ptr<ArrivalTimeView> ArrivalTimeView::create(const ui::Rect& frame) {
    auto panel = std::make_shared<ArrivalTimeView>(frame);
    // Called after construction so that a shared_ptr already owns the panel; building one directly
    // skips this step.
    panel->wire();
    return panel;
}

ArrivalTimeView::ArrivalTimeView(const ui::Rect& frame)
    : OrderPopPanel(frame, 50) {
    titleLabel().setText("到店时间");
    titleLabel().setFont(ui::Font::systemFontOfSize(14));
}

std::string ArrivalTimeView::rowText(const core::Value& option, int rooms, const std::string& totlePrice,
                                     const std::string& fristDayPrice, const std::string& priceCode) {
    const std::string key = core::textOrEmpty(option["key"]);
    if (core::textOrEmpty(option["garantee"]) != "1")
        return key;
    auto amount = BookingGuarantee::amountForRule(core::textOrEmpty(option["money_rule"]), rooms, totlePrice,
                                                  fristDayPrice);
    // No amount for this money rule: the row stays, but its text is empty.
    if (!amount)
        return {};
    // With key "18:00" and amount 300, RMB gives "18:00需担保¥300" and HKD gives "18:00需担保HKD300".
    if (priceCode == "RMB")
        return core::text::format("%s需担保¥%lld", key.c_str(), static_cast<long long>(*amount));
    return core::text::format("%s需担保%s%lld", key.c_str(), priceCode.c_str(),
                              static_cast<long long>(*amount));
}

void ArrivalTimeView::cancelClicked() {
    if (auto delegate = m_delegate.lock())
        delegate->cancelArrivalTimeView(*this);
}

void ArrivalTimeView::doneClicked() {
    if (auto delegate = m_delegate.lock())
        delegate->timeViewBack(m_indexGarantee);
}

int ArrivalTimeView::numberOfRowsInSection(ui::TableView&, int) {
    return m_garanteeArray.isArray() ? static_cast<int>(m_garanteeArray.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ArrivalTimeView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<OrderPopViewCell>(
        tableView.dequeueReusableCellWithIdentifier(OrderPopViewCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<OrderPopViewCell>();
    const core::Value& option = m_garanteeArray.at(static_cast<std::size_t>(indexPath.row));
    cell->depositLabel().setText(rowText(option, m_rooms, m_totlePrice, m_fristDayPrice, m_priceCode));
    return cell;
}

void ArrivalTimeView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // A row outside the options leaves the earlier choice in place, so a tap can't store an index
    // past the end.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < m_garanteeArray.size())
        m_indexGarantee = indexPath.row;
}

} // namespace lirvo
