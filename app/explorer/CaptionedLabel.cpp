/*
 * Finds the first visible label that reads the caption, then picks, among the labels sharing its
 * superview and its exact y, the one with the smallest x beyond the caption's.
 */
#include "explorer/CaptionedLabel.h"

#include "ui/Label.h"

#include <algorithm>

namespace lirvo::explorer::captionedLabel {

std::optional<std::string> textBeside(const std::vector<std::shared_ptr<ui::Label>>& labels,
                                      const std::string& caption) {
    const auto at = std::find_if(labels.begin(), labels.end(), [&](const std::shared_ptr<ui::Label>& label) {
        return label->text() == caption && label->isEffectivelyVisible();
    });
    if (at == labels.end())
        return std::nullopt;
    const ui::Rect line = (*at)->frame();
    std::shared_ptr<ui::Label> nearest;
    // With the caption at x 10 and labels at 200 and 80 on its line, 200 is taken first and then
    // gives way to 80.
    for (const std::shared_ptr<ui::Label>& label : labels) {
        const ui::Rect frame = label->frame();
        if (label == *at || label->superview() != (*at)->superview() || frame.y() != line.y() ||
            frame.x() <= line.x())
            continue;
        if (!nearest || frame.x() < nearest->frame().x())
            nearest = label;
    }
    return nearest ? nearest->text() : std::string();
}

} // namespace lirvo::explorer::captionedLabel
