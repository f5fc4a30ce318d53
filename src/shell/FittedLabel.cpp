/*
 * Makes labels whose frame is the measured size of their text. The two public functions differ
 * only in how they measure; a shared helper then builds and dresses the label.
 */
#include "shell/FittedLabel.h"

#include "ui/TextMetrics.h"

namespace lirvo::fittedLabel {

namespace {

std::shared_ptr<ui::Label> labelOfSize(const std::string& text, const ui::Font& font, ui::Color textColor,
                                       ui::Point origin, ui::Size size) {
    // The size is fixed here, so text set later is not measured again by this code.
    auto label = std::make_shared<ui::Label>(ui::Rect{origin, size});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setUserInteractionEnabled(true);
    label->setFont(font);
    label->setText(text);
    label->setTextColor(textColor);
    return label;
}

} // namespace

std::shared_ptr<ui::Label> initWithText(const std::string& text, const ui::Font& font, ui::Color textColor,
                                        ui::Point origin) {
    return labelOfSize(text, font, textColor, origin, ui::TextMetrics::sizeOfText(text, font));
}

// The limit bounds the measuring only: the label takes the measured size, not the limit.
std::shared_ptr<ui::Label> initWithText(const std::string& text, const ui::Font& font, ui::Color textColor,
                                        ui::Point origin, ui::Size constrainedToSize) {
    return labelOfSize(
        text, font, textColor, origin,
        ui::TextMetrics::sizeOfText(text, font, constrainedToSize, ui::LineBreakMode::WordWrap));
}

} // namespace lirvo::fittedLabel
