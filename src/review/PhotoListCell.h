#pragma once

#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace lirvo {

class MyBadgeView;
class UrlImageView;

// One hotel of the photo albums list: the framed cover, the count badge at
// its corner, the hotel's name and the upload time. Grey while touched.
class PhotoListCell final : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PhotoListCell";
    static constexpr double kBadgeX = 67; // points

    PhotoListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void layoutSubviews() override;

    UrlImageView& photoView() { return *m_photoView; }
    MyBadgeView& badgeView() { return *m_badgeView; }
    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Label& dateLabel() { return *m_dateLabel; }

private:
    void showTouch();

    std::shared_ptr<ui::ImageView> m_photoBgView;
    std::shared_ptr<UrlImageView> m_photoView;
    std::shared_ptr<MyBadgeView> m_badgeView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_dateLabel;
    std::shared_ptr<ui::ImageView> m_indicatorView;
    std::shared_ptr<ui::View> m_line;
};

} // namespace lirvo
