/*
 * Fills a popup table with one row per room count and reports the count picked to the booking
 * form. Tapping a row only stores the count; the delegate hears of it when Done is clicked, and
 * Cancel sends no count. Row texts are worked out each time the table asks for a cell, from the
 * price, currency code and threshold held at that moment, so the form must set those before the
 * rows are loaded.
 */
#include "hotel/RoomNumberView.h"

#include "core/Text.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/OrderPopViewCell.h"

namespace lirvo {

std::shared_ptr<RoomNumberView> RoomNumberView::create(const ui::Rect& frame) {
    auto panel = std::make_shared<RoomNumberView>(frame);
    // Runs as a second step, once a shared_ptr owns the panel; a panel made with the constructor
    // alone would miss it.
    panel->wire();
    return panel;
}

RoomNumberView::RoomNumberView(const ui::Rect& frame)
    : OrderPopPanel(frame, 70) {
    titleLabel().setText("房间数");
    titleLabel().setFont(ui::Font::systemFontOfSize(15));
}

std::string RoomNumberView::rowText(int count, int romms, std::int64_t price, const std::string& priceCode) {
    std::string text = core::text::format("%d间", count);
    // A threshold of 0 or less turns the guarantee text off for every row. With a threshold of 3,
    // the rows for 1 and 2 rooms show the bare count and those for 3 to 6 add the amount.
    if (romms >= 1 && count >= romms) {
        const long long amount = BookingGuarantee::times(count, price);
        if (priceCode == "RMB")
            return core::text::format("%s需要担保:¥%lld", text.c_str(), amount);
        return core::text::format("%s需要担保:%s%lld", text.c_str(), priceCode.c_str(), amount);
    }
    return text;
}

void RoomNumberView::cancelClicked() {
    if (auto delegate = m_delegate.lock())
        delegate->cancelRoomNumberView(*this);
}

void RoomNumberView::doneClicked() {
    if (auto delegate = m_delegate.lock())
        delegate->selRoomNumber(m_rooms);
}

int RoomNumberView::numberOfRowsInSection(ui::TableView&, int) {
    // Seven rows: indexes 0 to 5 stand for 1 to 6 rooms, and index 6 is the telephone line.
    return kMaxRooms + 1;
}

std::shared_ptr<ui::TableViewCell> RoomNumberView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    if (indexPath.row >= kMaxRooms) {
        // This row has its own identifier so that its plain cell is not handed out for a count
        // row. The label is added only when the cell is built, so reuse does not stack labels.
        auto cell = tableView.dequeueReusableCellWithIdentifier(kIntroduceIdentifier);
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIntroduceIdentifier);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, frame().size.width, 44});
            label->setFont(ui::Font::systemFontOfSize(15));
            label->setTextColor(ui::Color::colorWithRGBA(0.6, 0.6, 0.6, 1));
            label->setTextAlignment(ui::TextAlignment::Center);
            label->setBackgroundColor(ui::Color::clearColor());
            label->setText(kTelephoneLine);
            cell->contentView().addSubview(label);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<OrderPopViewCell>(
        tableView.dequeueReusableCellWithIdentifier(OrderPopViewCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<OrderPopViewCell>();
    cell->depositLabel().setText(rowText(indexPath.row + 1, m_romms, m_price, m_priceCode));
    return cell;
}

void RoomNumberView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // A tap on the telephone row leaves the count chosen before as it was.
    if (indexPath.row < kMaxRooms)
        m_rooms = indexPath.row + 1;
}

} // namespace lirvo
