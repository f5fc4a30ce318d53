#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace lirvo {

class MyBackView;
class MyPriceView;

// One row of the hotel detail screen's plan list: a rate plan (room name,
// size and plan, rooms left, nightly price, bonus badge, book button), or a
// filler or message row with the price, badge and button hidden. The screen
// fills it; the cell only lays its parts out, 85 points high.
class DetailViewCell final : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 85; // points
    static constexpr const char* kPlanBackground = "hotel_detail_cell_bg.png";
    static constexpr const char* kWhiteBackground = "hotel_detail_cell_white.png";
    static constexpr const char* kBackBadgeImage = "hotel_detail_back_bg_523x684.png";
    static constexpr const char* kOrderImage = "hotel_detail_order_523x722.png";

    DetailViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    ui::ImageView& background() { return *m_background; }
    ui::Label& messageLabel() { return *m_messageLabel; }
    ui::Label& nameLabel() { return *m_nameLabel; }
    ui::Label& sizeLabel() { return *m_sizeLabel; }
    ui::Label& statusLabel() { return *m_statusLabel; }
    ui::Label& surplusLabel() { return *m_surplusLabel; }
    MyPriceView& priceLabel() { return *m_priceLabel; }
    MyBackView& backView() { return *m_backView; }
    ui::Button& orderButton() { return *m_orderButton; }

    std::string className() const override { return "DetailViewCell"; }

private:
    std::shared_ptr<ui::ImageView> m_background;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_sizeLabel;
    std::shared_ptr<ui::Label> m_statusLabel;
    std::shared_ptr<ui::Label> m_surplusLabel;
    std::shared_ptr<MyPriceView> m_priceLabel;
    std::shared_ptr<MyBackView> m_backView;
    std::shared_ptr<ui::Button> m_orderButton;
};

} // namespace lirvo
