/*
 * Draws a number badge from three stacked subviews: the box picture, a coloured plate and the
 * label on top. The constructor builds the stack, and setText then fills plate and label together,
 * with colorsFor giving a matching pair of colours. The plate has no colour until setText is
 * called.
 */
#include "shell/MyNumberBox.h"

#include "core/Text.h"
#include "shell/ColorImage.h"
#include "ui/Image.h"
#include "ui/TextMetrics.h"

namespace lirvo {

namespace {

const ui::Rect kPlate{0, 0, 24, 16}; // points

struct PlateColors {
    ui::Color plate;
    ui::Color text;
};

// The remainder keeps the sign of the number: 7 gives 2 and -3 gives -3, both left to the default,
// while -5 gives 0 and takes the first case.
PlateColors colorsFor(int number) {
    const auto rgb = [](double r, double g, double b) { return ui::Color::colorWithRGB255(r, g, b); };
    switch (number % 5) {
    case 0:
        return {rgb(74, 135, 18), ui::Color::whiteColor()};
    case 1:
        return {rgb(0, 87, 84), ui::Color::whiteColor()};
    case 3:
        return {rgb(148, 173, 31), ui::Color::whiteColor()};
    case 4:
        return {rgb(255, 214, 0), ui::Color::blackColor()};
    default: // 2, and what a negative number leaves
        return {rgb(0, 51, 84), ui::Color::whiteColor()};
    }
}

} // namespace

MyNumberBox::MyNumberBox() {
    ui::ImagePtr box = ui::Image::imageNamed("comment_box");
    setFrame({0, 0, box ? box->size().width : 0, box ? box->size().height : 0});
    m_background = std::make_shared<ui::ImageView>(bounds());
    m_background->setImage(box);
    addSubview(m_background);
    m_colorful = std::make_shared<ui::ImageView>(kPlate);
    addSubview(m_colorful);
    // The plate starts at the box's origin, so its centre, 12, 8, holds in the box's coordinates
    // too.
    m_center = {kPlate.size.width / 2, kPlate.size.height / 2};
    m_count = std::make_shared<ui::Label>();
    m_count->setBackgroundColor(ui::Color::clearColor());
    m_count->setFont(ui::Font::systemFontOfSize(kFontSize));
    addSubview(m_count);
}

void MyNumberBox::setText(const std::string& text) {
    const int number = core::text::intValue(text);
    m_count->setTextColor(ui::Color::whiteColor());
    const std::string shown = number > kLargestShown ? std::string(kOverflowText) : text;
    // The colour follows the number itself and not the text on show: 1003 shows "999" on the plate
    // for remainder 3.
    const PlateColors colors = colorsFor(number);
    m_colorful->setImage(colorImage::imageWithColor(colors.plate));
    m_count->setTextColor(colors.text);
    const ui::Size size = ui::TextMetrics::sizeOfText(shown, m_count->font(), m_colorful->frame().size,
                                                      ui::LineBreakMode::WordWrap);
    m_count->setFrame({0, 0, size.width, size.height});
    m_count->setText(shown);
    m_count->setCenter(m_center);
}

} // namespace lirvo
