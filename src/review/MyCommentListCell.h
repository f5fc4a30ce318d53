#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace lirvo {

// One stay of "my comments": the hotel, the check-in or review time, and
// either the bonus a review earns (waiting) or the review's state, note and
// verdict (reviewed).
class MyCommentListCell final : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "commentListCell";
    static constexpr double kBackgroundWidth = 290; // points

    MyCommentListCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    ui::ImageView& bgImageView() { return *m_bgImageView; }
    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Label& timeLabel() { return *m_timeLabel; }
    ui::Label& checkLabel() { return *m_checkLabel; }
    ui::Label& priceLabel() { return *m_priceLabel; }
    ui::Label& statusLabel() { return *m_statusLabel; }
    ui::Label& textView() { return *m_textView; }
    ui::ImageView& iconView() { return *m_iconView; }
    ui::Button& editButton() { return *m_editButton; }

    std::string className() const override { return "MyCommentListCell"; }

private:
    std::shared_ptr<ui::ImageView> m_bgImageView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::Label> m_checkLabel;
    std::shared_ptr<ui::Label> m_priceLabel;
    std::shared_ptr<ui::Label> m_statusLabel;
    std::shared_ptr<ui::Label> m_textView;
    std::shared_ptr<ui::ImageView> m_iconView;
    std::shared_ptr<ui::Button> m_editButton;
};

} // namespace lirvo
