/*
 * Draws a number centred on a rounded orange background with a white border. The constructor
 * builds the background and the label at the same size, and setValue writes the text, measures it
 * and widens both together when the number needs more room.
 */
#include "review/MyBadgeView.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TextMetrics.h"

#include <string>

namespace lirvo {

MyBadgeView::MyBadgeView(const ui::Rect& frame)
    : ui::View(frame) {
    m_bgView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kWidth, kHeight});
    m_bgView->setBackgroundColor(ui::Color::colorWithRGBA(255.0 / 255, 100.0 / 255, 24.0 / 255, 1));
    m_bgView->layer().setCornerRadius(10);
    m_bgView->layer().setBorderWidth(1.5);
    m_bgView->layer().setBorderColor(ui::Color::whiteColor());
    m_bgView->layer().setShadowColor(ui::Color::blackColor());
    m_bgView->layer().setShadowOffset({-2, -2});
    addSubview(m_bgView);
    m_textLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, kWidth, kHeight});
    m_textLabel->setBackgroundColor(ui::Color::clearColor());
    m_textLabel->setFont(ui::Font::boldSystemFontOfSize(kFontSize));
    m_textLabel->setTextAlignment(ui::TextAlignment::Center);
    m_textLabel->setTextColor(ui::Color::whiteColor());
    // Added after the background, so the digits lie on top of it.
    addSubview(m_textLabel);
}

std::shared_ptr<MyBadgeView> MyBadgeView::initWithFrame(const ui::Rect& frame) {
    return std::make_shared<MyBadgeView>(frame);
}

double MyBadgeView::textWidth(int value) {
    // The limit of 2000 points leaves the number room on one line.
    return ui::TextMetrics::sizeOfText(std::to_string(value), ui::Font::systemFontOfSize(kFontSize),
                                       {2000, kFontSize})
        .width;
}

void MyBadgeView::setValue(int value) {
    m_value = value;
    m_textLabel->setText(std::to_string(value));
    const double width = textWidth(value);
    // A text 14 points wide gives 14 + 8 = 22, which leaves 4 points on either side; the origin
    // stays, so the growth is to the right.
    if (width > kNarrowText) {
        ui::Rect frame = m_bgView->frame();
        frame.size.width = width + 8;
        m_bgView->setFrame(frame);
        frame = m_textLabel->frame();
        frame.size.width = width + 8;
        m_textLabel->setFrame(frame);
    }
}

} // namespace lirvo
