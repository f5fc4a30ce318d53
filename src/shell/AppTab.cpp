#include "shell/AppTab.h"

#include "ui/Color.h"
#include "ui/Image.h"

#include <cmath>

namespace lirvo {

AppTab::AppTab(const std::string& iconImageName)
    : ui::Button(ui::ButtonType::Custom) {
    setAdjustsImageWhenHighlighted(false);
    setBackgroundColor(ui::Color::clearColor());
    if (iconImageName.empty())
        return;
    setImage(ui::Image::imageNamed(iconImageName), ui::controlState::kNormal);
    setImage(ui::Image::imageNamed(selectedImageName(iconImageName)), ui::controlState::kSelected);
}

std::string AppTab::selectedImageName(const std::string& iconImageName) {
    // The name without its extension, "_selected", then the extension (an
    // empty one when the name has none, as the tabs have always named it).
    const std::size_t slash = iconImageName.rfind('/');
    const std::size_t dot = iconImageName.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? iconImageName.substr(0, dot) : iconImageName;
    const std::string extension = hasExtension ? iconImageName.substr(dot + 1) : std::string();
    return stem + "_selected." + extension;
}

void AppTab::setHighlighted(bool /*highlighted*/) {}

void AppTab::setFrame(const ui::Rect& frame) {
    ui::Button::setFrame(frame);
    setNeedsDisplay();
}

void AppTab::layoutSubviews() {
    if (ui::ImagePtr image = currentImage()) {
        const ui::Size area = bounds().size;
        const double vertical = std::floor((area.height - image->size().height) / 2);
        const double horizontal = std::floor((area.width - image->size().width) / 2);
        const ui::EdgeInsets insets{vertical, horizontal, vertical, horizontal};
        // Setting the same insets again would ask for another layout pass.
        if (imageEdgeInsets() != insets)
            setImageEdgeInsets(insets);
    }
    ui::Button::layoutSubviews();
}

} // namespace lirvo
