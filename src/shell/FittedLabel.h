#pragma once

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Label.h"

#include <memory>
#include <string>

// Labels made to the size of their text: the navigation bar's title and the
// captions of the common widgets.
namespace lirvo::fittedLabel {

// A label at `origin` as large as the text in the font (on one line per
// paragraph), clear, taking touches. Empty text gives a zero size.
std::shared_ptr<ui::Label> initWithText(const std::string& text, const ui::Font& font, ui::Color textColor,
                                        ui::Point origin);
// The same, the text measured within `constrainedToSize` (wrapped at words).
std::shared_ptr<ui::Label> initWithText(const std::string& text, const ui::Font& font, ui::Color textColor,
                                        ui::Point origin, ui::Size constrainedToSize);

} // namespace lirvo::fittedLabel
