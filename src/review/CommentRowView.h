#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace lirvo {

class CommentImgView;

// One guest review in the hotel's comment list: the overall score badge on
// the left, the reviewer and date above a speech bubble that holds the text
// and a strip of the four sub-scores, and, for a review with photos, a photo
// tile under the bubble.
class CommentRowView final : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "HotelAllListID";
    static constexpr double kTextWidth = 250; // points

    CommentRowView(ui::TableViewCellStyle style, std::string reuseIdentifier);

    ui::ImageView& containerView() { return *m_containerView; }
    ui::ImageView& bottomView() { return *m_bottomView; }
    ui::Button& iconButton() { return *m_iconButton; }
    ui::Label& phoneLabel() { return *m_phoneLabel; }
    ui::Label& dateLabel() { return *m_dateLabel; }
    ui::Label& commentView() { return *m_commentView; }
    ui::Label& environmentLabel() { return *m_environmentLabel; }
    ui::Label& facilityLabel() { return *m_facilityLabel; }
    ui::Label& serviceLabel() { return *m_serviceLabel; }
    ui::Label& sanitationLabel() { return *m_sanitationLabel; }
    CommentImgView& imageContainer() { return *m_imageContainer; }
    // The thumbnail address the photo tile was last asked to load: a row
    // shown again with the same review does not load its picture again.
    const std::string& thumbnailAddress() const { return m_thumbnailAddress; }
    void setThumbnailAddress(std::string address) { m_thumbnailAddress = std::move(address); }

    std::string className() const override { return "CommentRowView"; }

private:
    void setUp();

    std::shared_ptr<ui::ImageView> m_containerView;
    std::shared_ptr<ui::ImageView> m_bottomView;
    std::shared_ptr<ui::Button> m_iconButton;
    std::shared_ptr<ui::Label> m_phoneLabel;
    std::shared_ptr<ui::Label> m_dateLabel;
    std::shared_ptr<ui::Label> m_commentView;
    std::shared_ptr<ui::Label> m_environmentLabel;
    std::shared_ptr<ui::Label> m_facilityLabel;
    std::shared_ptr<ui::Label> m_serviceLabel;
    std::shared_ptr<ui::Label> m_sanitationLabel;
    std::shared_ptr<CommentImgView> m_imageContainer;
    std::string m_thumbnailAddress;
};

} // namespace lirvo
