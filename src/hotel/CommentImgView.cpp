/*
 * Builds a photo thumbnail from three fixed-size parts when it is constructed: a frame picture, a
 * button that carries the photo, and a grey caption. Callers reach the parts through the accessors
 * and fill them afterwards.
 */
#include "hotel/CommentImgView.h"

#include "shell/UrlImageButton.h"

namespace lirvo {

CommentImgView::CommentImgView(const ui::Rect& frame)
    : ui::View(frame) {
    m_imageBgView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 63, 49});
    m_imageBgView->setImage(ui::Image::imageNamed("comment_image_bg.png"));
    addSubview(m_imageBgView);

    // Sits inside the 63 by 49 frame: 3.5 + 56 + 3.5 = 63 across, with 3 points above and 4 below.
    m_imageButton = std::make_shared<UrlImageButton>(ui::Rect{3.5, 3, 56, 42});
    m_imageButton->setBackgroundImage(ui::Image::imageNamed("hotel_comment_normal.png"),
                                      ui::controlState::kNormal);
    addSubview(m_imageButton);

    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{0, 52, frame.width(), 10});
    m_titleLabel->setFont(ui::Font::systemFontOfSize(10));
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->setTextColor(ui::Color::colorWithRGBA(0.6, 0.6, 0.6, 1));
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_titleLabel);
}

} // namespace lirvo
