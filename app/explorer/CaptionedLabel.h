#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Label;
}

// A value a screen shows beside its caption on one line ("订单ID:" then the id): what the checks
// read where a screen gives a figure after a label of its own.
namespace lirvo::explorer::captionedLabel {

// The text of the label nearest to the right of the visible label reading `caption`, on its line
// and in its superview, among `labels`; none when no visible label reads the caption, empty when
// nothing stands beside it.
std::optional<std::string> textBeside(const std::vector<std::shared_ptr<ui::Label>>& labels,
                                      const std::string& caption);

} // namespace lirvo::explorer::captionedLabel
