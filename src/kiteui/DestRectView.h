#pragma once

#include "ui/View.h"

namespace lirvo {

// The square frame over the head picture: a white rectangle line 1 point
// wide along its bounds, over whatever a plain view draws.
class DestRectView final : public ui::View {
public:
    static constexpr double kLineWidth = 1; // points

    using ui::View::View;

    void drawRect(const ui::Rect& rect) override;
    std::string className() const override { return "DestRectView"; }
};

} // namespace lirvo
