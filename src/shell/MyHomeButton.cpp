/*
 * Lays out one row of the search form and passes its texts and image names on to the views inside.
 * The style given to the constructor decides for good whether the value is a plain label or a
 * MyDateLabel, and setValue() feeds whichever of the two was made. Each setter compares with the
 * stored value first, so a repeated value leaves the views untouched.
 */
#include "shell/MyHomeButton.h"

#include "shell/ColorImage.h"
#include "shell/MyDateLabel.h"

namespace lirvo {

MyHomeButton::MyHomeButton(const ui::Rect& frame, std::int32_t valueStyle)
    : ui::Button(frame)
    , m_valueStyle(valueStyle) {
    const double w = frame.width();
    const double h = frame.height();
    setBackgroundImage(colorImage::imageWithColor(ui::Color::colorWithRGB255(233, 233, 233)),
                       ui::controlState::kHighlighted);

    m_iconImageView = std::make_shared<ui::ImageView>(ui::Rect{9, (h - 25) / 2, 23.5, 25});
    m_iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_iconImageView->setClipsToBounds(true);
    m_iconImageView->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_iconImageView);

    // In a 320-point row the caption spans 43 to 163, the value 160 to 296 and the arrow 304 to
    // 311.
    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{43, 0, w / 2 - 40, h});
    m_titleLabel->setFont(ui::Font::systemFontOfSize(15));
    m_titleLabel->setTextColor(ui::Color::colorWithRGB255(102, 102, 102));
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_titleLabel);

    const ui::Rect valueFrame{w / 2, 0, w / 2 - 24, h};
    // The date label needs 128 points for its parts, and w / 2 - 24 reaches that from a row width
    // of 304.
    if (valueStyle != kTextStyle) {
        m_dateLabel = std::make_shared<MyDateLabel>(valueFrame);
        m_dateLabel->setBackgroundColor(ui::Color::clearColor());
        addSubview(m_dateLabel);
    } else {
        m_valueLabel = std::make_shared<ui::Label>(valueFrame);
        m_valueLabel->setTextAlignment(ui::TextAlignment::Right);
        m_valueLabel->setFont(ui::Font::systemFontOfSize(20));
        m_valueLabel->setBackgroundColor(ui::Color::clearColor());
        addSubview(m_valueLabel);
    }

    m_indicatorView = std::make_shared<ui::ImageView>(ui::Rect{w - 16, (h - 10) / 2, 7, 10});
    m_indicatorView->setBackgroundColor(ui::Color::clearColor());
    // The default arrow is not recorded in m_indicator, which stays empty until setIndicator()
    // gets a name.
    m_indicatorView->setImage(ui::Image::imageNamed(kDefaultIndicatorImage));
    addSubview(m_indicatorView);
}

void MyHomeButton::setIcon(const std::string& imageName) {
    if (imageName == m_icon) {
        return;
    }
    m_icon = imageName;
    // An empty name removes the picture without looking up an image.
    m_iconImageView->setImage(imageName.empty() ? nullptr : ui::Image::imageNamed(imageName));
}

void MyHomeButton::setTitle(const std::string& title) {
    if (title == m_title) {
        return;
    }
    m_title = title;
    m_titleLabel->setText(title);
}

void MyHomeButton::setValue(const std::string& value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    // Exactly one of the two value labels exists. The date label is held as a plain ui::Label, so
    // the cast is needed to reach setDateText().
    if (m_valueLabel) {
        m_valueLabel->setText(value);
    } else if (auto pair = std::dynamic_pointer_cast<MyDateLabel>(m_dateLabel)) {
        pair->setDateText(value);
    }
}

void MyHomeButton::setIndicator(const std::string& imageName) {
    if (imageName == m_indicator) {
        return;
    }
    m_indicator = imageName;
    m_indicatorView->setImage(imageName.empty() ? nullptr : ui::Image::imageNamed(imageName));
}

} // namespace lirvo
