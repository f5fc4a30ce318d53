/*
 * Builds an order row's views once in the constructor and afterwards only changes what they show.
 * Two fill overloads write the same labels, one from a service record and one from an order stored
 * on the phone. They share m_pictureAsked: the first notes the picture address there to avoid
 * asking for it twice, the second clears it together with the picture.
 */
#include "user/HotelOrderCell.h"

#include "core/ValueText.h"
#include "shell/ReadableAmount.h"
#include "shell/UrlImageView.h"
#include "storage/HotelOrderModel.h"
#include "ui/Font.h"

namespace lirvo {

namespace {

// Matches the digits anywhere in the id, so "320100" counts. An empty id matches neither, and its
// amount gets the currency sign.
bool inBareCity(const std::string& cityId) {
    return cityId.find("3201") != std::string::npos || cityId.find("3301") != std::string::npos;
}

std::shared_ptr<ui::ImageView> picture(const ui::Rect& frame, const char* name) {
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(ui::Image::imageNamed(name));
    return view;
}

} // namespace

HotelOrderCell::HotelOrderCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();
    content.addSubview(picture({10, 12, 300, 105}, "JuChi600_210.png"));
    content.addSubview(picture({83, 17, 134, 16}, "MyDingDanTitle_268_33.png"));
    m_statusLabel = addLabel({83, 17, 134, 16}, 12);
    m_statusLabel->setTextAlignment(ui::TextAlignment::Center);
    content.addSubview(picture({10, 36, 300, 1}, "MyDingDanLine_599_1.png"));
    m_pictureView = std::make_shared<UrlImageView>(ui::Rect{21, 44, 60.8, 42.4});
    content.addSubview(m_pictureView);
    m_nameLabel = addLabel({88, 40, 156, 20}, 15);
    // The fixed captions are not kept, since their text never changes; the cash back caption is a
    // member because fill blanks it.
    addLabel({88, 62, 36, 16}, 12, "入住：");
    m_checkinLabel = addLabel({120, 62, 66, 16}, 12);
    addLabel({194, 62, 36, 16}, 12, "离店：");
    m_checkoutLabel = addLabel({226, 62, 66, 16}, 12);
    addLabel({88, 82, 36, 16}, 12, "金额：");
    m_amountLabel = addLabel({119, 82, 66, 16}, 12);
    m_cashBackTitleLabel = addLabel({194, 82, 36, 16}, 12);
    m_cashBackLabel = addLabel({224, 82, 66, 16}, 12);
    content.addSubview(picture({290, 57, 7, 10}, "home_indicator_icon.png"));
}

std::shared_ptr<ui::Label> HotelOrderCell::addLabel(const ui::Rect& frame, double fontSize,
                                                    const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFontOfSize(fontSize));
    // A clear background lets the ticket picture behind the labels show through.
    label->setBackgroundColor(ui::Color::clearColor());
    label->setText(text);
    contentView().addSubview(label);
    return label;
}

std::string HotelOrderCell::amountText(const core::Value& order) {
    const core::Value& amount = order["z_price"];
    // A value without a readable whole part counts as 0 and gives an empty text, just like an
    // amount below 1.
    if (readableAmount::wholeOf(amount).value_or(0) < 1)
        return {};
    return inBareCity(core::textOrEmpty(order["ecityid"])) ? readableAmount::of(amount)
                                                           : "￥" + readableAmount::of(amount);
}

void HotelOrderCell::fill(const core::Value& order) {
    m_pictureView->setHidden(false);
    m_statusLabel->setText(core::textOrEmpty(order["orderstatus"]));
    // A row filled again with its own order (a reload) keeps the picture it shows or is loading.
    const std::string picture = core::textOrEmpty(order["pic153"]);
    // An unset optional differs even from an empty address, so a new cell's first fill always
    // hands the address on.
    if (!m_pictureAsked || *m_pictureAsked != picture) {
        m_pictureAsked = picture;
        m_pictureView->setImageFromUrl(false, picture);
    }
    m_nameLabel->setText(core::textOrEmpty(order["hotelname"]));
    m_checkinLabel->setText(core::textOrEmpty(order["rzTm1"]));
    m_checkoutLabel->setText(core::textOrEmpty(order["rzTm2"]));
    m_amountLabel->setText(amountText(order));
    // Caption and amount follow the same test, so neither appears without the other.
    const bool cashBack = readableAmount::wholeOf(order["fanxian"]).value_or(0) >= 1;
    m_cashBackTitleLabel->setText(cashBack ? kCashBackTitle : "");
    m_cashBackLabel->setText(cashBack ? "￥" + readableAmount::of(order["fanxian"]) : "");
}

void HotelOrderCell::fill(const HotelOrderModel& order) {
    // The running load is cancelled before the picture goes, so that an earlier order's picture
    // does not arrive afterwards. Resetting the address makes the next record fill load its
    // picture even if the address is the same.
    m_pictureView->cancelCurrentImageLoad();
    m_pictureView->setImage(nullptr);
    m_pictureAsked.reset();
    m_pictureView->setHidden(true);
    m_statusLabel->setText(order.orderstatus);
    m_nameLabel->setText(order.hotelName);
    m_checkinLabel->setText(order.startTime);
    m_checkoutLabel->setText(order.endTime);
    // Kept from the order's result as the service gave it: an amount that is no amount shows none.
    const std::string amount = readableAmount::ofText(order.z_price);
    // Unlike amountText this puts the sign before the amount whatever the city.
    m_amountLabel->setText(amount.empty() ? "" : "￥" + amount);
    // The cash back text is shown as stored, with no sign added; it must read as at least 1 to
    // appear.
    const bool cashBack = core::Value(order.jiangJin).intValue() >= 1;
    m_cashBackTitleLabel->setText(cashBack ? kCashBackTitle : "");
    m_cashBackLabel->setText(cashBack ? order.jiangJin : "");
}

} // namespace lirvo
