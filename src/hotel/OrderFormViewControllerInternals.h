#pragma once

// What the booking form's files share. Only the booking form's own sources
// include this.

#include "ui/Image.h"
#include "ui/ImageView.h"

#include <memory>

namespace lirvo::orderform_internal {

inline constexpr const char* kArrowImage = "hotel_detail_indicator_608x392.png";

// The disclosure arrow of a row.
inline std::shared_ptr<ui::ImageView> arrowView() {
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 6, 9});
    arrow->setImage(ui::Image::imageNamed(kArrowImage));
    return arrow;
}

} // namespace lirvo::orderform_internal
