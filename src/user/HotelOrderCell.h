#pragma once

#include "core/Value.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class HotelOrderModel;
class UrlImageView;

// One 125-point order row of the order history: a ticket with the status
// band, the hotel's picture and name, the stay, the amount and the cash back.
// Every fill writes every text, so a reused row never shows what its earlier
// order left.
class HotelOrderCell final : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "HotelOrderCell";
    static constexpr double kHeight = 125; // points
    static constexpr const char* kCashBackTitle = "返现：";

    HotelOrderCell();

    // An order of the member's list ("orderstatus", "pic153", "hotelname",
    // "rzTm1", "rzTm2", "ecityid", "z_price", "fanxian").
    void fill(const core::Value& order);
    // An order kept on the phone: no picture, the amount always shown.
    void fill(const HotelOrderModel& order);

    // The amount as a member's order shows it: none below 1, bare in the
    // cities whose code holds "3201" or "3301", else after "￥".
    static std::string amountText(const core::Value& order);

    ui::Label& statusLabel() { return *m_statusLabel; }
    UrlImageView& pictureView() { return *m_pictureView; }
    ui::Label& nameLabel() { return *m_nameLabel; }
    ui::Label& checkinLabel() { return *m_checkinLabel; }
    ui::Label& checkoutLabel() { return *m_checkoutLabel; }
    ui::Label& amountLabel() { return *m_amountLabel; }
    ui::Label& cashBackTitleLabel() { return *m_cashBackTitleLabel; }
    ui::Label& cashBackLabel() { return *m_cashBackLabel; }

private:
    std::shared_ptr<ui::Label> addLabel(const ui::Rect& frame, double fontSize, const std::string& text = {});

    std::optional<std::string> m_pictureAsked; // the picture address last given to the picture view
    std::shared_ptr<ui::Label> m_statusLabel;
    std::shared_ptr<UrlImageView> m_pictureView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_checkinLabel;
    std::shared_ptr<ui::Label> m_checkoutLabel;
    std::shared_ptr<ui::Label> m_amountLabel;
    std::shared_ptr<ui::Label> m_cashBackTitleLabel;
    std::shared_ptr<ui::Label> m_cashBackLabel;
};

} // namespace lirvo
