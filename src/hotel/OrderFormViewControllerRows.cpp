/*
 * Feeds the form's table as its data source and delegate. Header and footer are built anew at each
 * request, while a row is built by makeRow once and then kept in m_rows, so the guest and mobile
 * fields stay in the same cells. The number and time labels are kept as members, which is how the
 * selection panels change a row later without a reload. A tap on a row opens the matching panel or
 * the guest picker.
 */
#include "hotel/OrderFormViewController.h"
#include "hotel/OrderFormViewControllerInternals.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "hotel/BookingGuarantee.h"
#include "service/RoomItem.h"
#include "shell/ControlActions.h"
#include "shell/CustomUITextField.h"
#include "shell/MyCalendar.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

// The form's table: its header (the hotel and the stay), its footer, and its four rows (the
// room count, the arrival time, the guest and the mobile), each made once when first drawn.

namespace lirvo {

using namespace orderform_internal;

namespace {

constexpr const char* kRowIdentifier = "SvTableViewCell";
// Indexed by row, in the order of makeRow's cases: rooms, arrival, guest, mobile. The same number
// sizes the cell's background and labels, so the two stay in step.
constexpr double kFormRowHeights[] = {44, 43, 43, 45};
constexpr double kHeaderHeight = 68;
constexpr double kFooterHeight = 83;

// Gives the month when `month` is true, otherwise the day. A date that could not be read gives
// "0", so the header then shows 0月0日 instead of failing on a null pointer.
std::string dayText(const std::shared_ptr<core::DateComponents>& day, bool month) {
    if (!day)
        return "0";
    return core::text::formatD(month ? day->month() : day->day());
}

} // namespace

// ===================================================================
// The table

int OrderFormViewController::numberOfRowsInSection(ui::TableView&, int) {
    return 4;
}

std::optional<double> OrderFormViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                       const ui::IndexPath& indexPath) {
    // Guards the array access below: a row outside 0 to 3 gets height 0 instead of reading past
    // the four entries.
    if (indexPath.row < 0 || indexPath.row > 3)
        return 0.0;
    return kFormRowHeights[indexPath.row];
}

std::optional<double> OrderFormViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

std::optional<double> OrderFormViewController::heightForFooterInSection(ui::TableView&, int) {
    return kFooterHeight;
}

std::shared_ptr<ui::View> OrderFormViewController::viewForHeaderInSection(ui::TableView& tableView, int) {
    const double width = tableView.frame().size.width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color::clearColor());
    auto name = std::make_shared<ui::Label>(ui::Rect{0, 15, width, 20});
    name->setFont(ui::Font::systemFontOfSize(15));
    name->setTextColor(ui::Color::colorWithWhite(0.2, 1));
    name->setBackgroundColor(ui::Color::clearColor());
    // Since the header is not kept, it shows the hotel name and dates as they are when the table
    // asks for it.
    name->setText(m_hotelName);
    header->addSubview(name);
    const auto checkIn = MyCalendar::convertToDateComponents(m_startTime);
    const auto checkOut = MyCalendar::convertToDateComponents(m_endTime);
    auto dates = std::make_shared<ui::Label>(ui::Rect{0, 40, width / 2, 16});
    dates->setFont(ui::Font::systemFontOfSize(13));
    dates->setTextColor(ui::Color::colorWithWhite(0.4, 1));
    dates->setBackgroundColor(ui::Color::clearColor());
    // A stay from 30 April to 2 May reads 4月30日入住 —— 5月2日离店.
    dates->setText(dayText(checkIn, true) + "月" + dayText(checkIn, false) + "日入住 —— " +
                   dayText(checkOut, true) + "月" + dayText(checkOut, false) + "日离店");
    header->addSubview(dates);
    auto nights = std::make_shared<ui::Label>(ui::Rect{200, 40, 100, 16});
    nights->setFont(ui::Font::systemFontOfSize(13));
    nights->setTextColor(ui::Color::colorWithWhite(0.4, 1));
    nights->setTextAlignment(ui::TextAlignment::Right);
    nights->setBackgroundColor(ui::Color::clearColor());
    // The number of nights comes from m_days and is not worked out from the two dates above, so
    // whoever changes the dates must change m_days too.
    nights->setText(core::text::format("共%d晚", m_days));
    header->addSubview(nights);
    return header;
}

std::shared_ptr<ui::View> OrderFormViewController::viewForFooterInSection(ui::TableView& tableView, int) {
    const double width = tableView.frame().size.width;
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, kFooterHeight});
    auto message = std::make_shared<ui::ImageView>(ui::Rect{0, 20, width, kFooterHeight});
    message->setImage(ui::Image::imageNamed("order_message.png"));
    footer->addSubview(message);
    return footer;
}

std::shared_ptr<ui::TableViewCell>
OrderFormViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Keeps the index inside m_rows and the arrays makeRow reads: a row of 7 is served as row 3, a
    // row of -1 as row 0.
    const int row = std::clamp(indexPath.row, 0, 3);
    // No cell is taken from the table's reuse queue. Making a row again would create a second
    // number or time label and point the member at it, while the old cell went on showing the old
    // one.
    if (!m_rows[static_cast<std::size_t>(row)])
        m_rows[static_cast<std::size_t>(row)] = makeRow(row);
    return m_rows[static_cast<std::size_t>(row)];
}

// Each row is made once, when first drawn; later choices change its labels.
std::shared_ptr<ui::TableViewCell> OrderFormViewController::makeRow(int row) {
    static const char* backgrounds[] = {"cell_top.png", "cell_middle.png", "cell_middle.png",
                                        "cell_bottom.png"};
    // Needs m_tableView to be set already; the row takes its width from the table at this moment
    // and keeps it.
    const double width = m_tableView->frame().size.width;
    const double height = kFormRowHeights[row];
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kRowIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, height});
    background->setImage(ui::Image::imageNamed(backgrounds[row]));
    cell->setBackgroundView(background);
    auto title = std::make_shared<ui::Label>(ui::Rect{10, 0, 150, height});
    title->setFont(ui::Font::systemFontOfSize(15));
    title->setTextColor(ui::Color::colorWithWhite(0.2, 1));
    title->setBackgroundColor(ui::Color::clearColor());
    cell->contentView().addSubview(title);
    // Makes a new right-aligned label at each call, for the two rows that show a chosen value. It
    // spans 75 to 275 points across, beside the title that starts at 10.
    auto valueLabel = [&] {
        auto label = std::make_shared<ui::Label>(ui::Rect{75, 0, 200, height});
        label->setFont(ui::Font::systemFontOfSize(15));
        label->setTextColor(ui::Color::colorWithWhite(0.4, 1));
        label->setTextAlignment(ui::TextAlignment::Right);
        label->setBackgroundColor(ui::Color::clearColor());
        return label;
    };

    switch (row) {
    case 0: {
        title->setText(m_roomTtem ? core::textOrEmpty(m_roomTtem->roomName) : std::string());
        // Kept as a member because selRoomNumber and showRoomRuleGuarantee rewrite its text after
        // a new choice; they rely on this row having been made.
        m_numberLabel = valueLabel();
        const bool ruleHolds = BookingGuarantee::roomRuleHolds(BookingGuarantee::amountOf(m_romms), m_rooms);
        if (!ruleHolds || m_moneyRule == "1" || m_moneyRule == "2")
            m_numberLabel->setText(core::text::format("%d间", m_rooms));
        cell->contentView().addSubview(m_numberLabel);
        cell->setAccessoryView(arrowView());
        break;
    }
    case 1: {
        title->setText("到店时间");
        m_timeLabel = valueLabel();
        // Must run before the lines below, which read the arrival's guarantee flag, money rule and
        // time. timeViewBack calls it again after another arrival is chosen.
        readArrivalOption();
        if (m_garantee == "1") {
            // The last argument is true for this first text, while later changes in selRoomNumber
            // and timeViewBack pass false. Without an amount for the money rule the label stays
            // empty here.
            if (auto amount =
                    BookingGuarantee::amountForRule(m_moneyRule, m_rooms, m_totalPrice, m_fristDayPrice))
                m_timeLabel->setText(
                    BookingGuarantee::arrivalRowText(m_latestTime, *amount, m_priceCode, true));
        } else {
            m_timeLabel->setText(m_latestTime);
        }
        cell->contentView().addSubview(m_timeLabel);
        cell->setAccessoryView(arrowView());
        break;
    }
    case 2:
        title->setText("入住人");
        // The field and its arrow are members that exist apart from the row, so the form can read
        // the name whether or not this row was drawn.
        cell->contentView().addSubview(m_guestField);
        cell->setAccessoryView(m_guestArrow);
        break;
    // Only row 3 gets here, since cellForRowAtIndexPath clamps the index first.
    default: {
        title->setText("手机号");
        cell->contentView().addSubview(m_mobileField);
        // Placed from the right edge: in a table 320 points wide it runs from 273.5 to 318.5,
        // leaving 1.5 points free.
        auto address = std::make_shared<ui::Button>(ui::Rect{width - 46.5, 0, 45, 43});
        address->setImage(ui::Image::imageNamed("address_icon.png"), ui::controlState::kNormal);
        // Weak, because the form keeps this cell and with it the button; a strong target would
        // close an ownership cycle.
        std::weak_ptr<OrderFormViewController> weak = self();
        address->addTarget(weak, "addressButtonClicked:",
                           controlActions::boundTo(weak)(&OrderFormViewController::addressButtonClicked),
                           ui::controlEvent::kTouchUpInside);
        cell->contentView().addSubview(address);
        break;
    }
    }
    return cell;
}

void OrderFormViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
    // The row works as a button, so its selection is dropped at once and without animation.
    tableView.deselectRowAtIndexPath(indexPath, false);
    switch (indexPath.row) {
    case 0:
        openRoomNumberView();
        break;
    case 1:
        openArrivalTimeView();
        break;
    case 2:
        // Without guests to pick from, a tap on the row does nothing and the name is typed in the
        // field.
        if (m_haveCustomer)
            openCustomerPicker();
        break;
    default:
        break;
    }
}

} // namespace lirvo
