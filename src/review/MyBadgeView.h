#pragma once

#include "ui/View.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace lirvo {

// The orange count disc of a photo album row; it widens to the number's
// width + 8 once the number is wider than 11 points.
class MyBadgeView final : public ui::View {
public:
    static constexpr double kWidth = 20;      // points
    static constexpr double kHeight = 19.5;   // points
    static constexpr double kFontSize = 11;   // points
    static constexpr double kNarrowText = 11; // points: wider text widens the disc

    explicit MyBadgeView(const ui::Rect& frame);
    static std::shared_ptr<MyBadgeView> initWithFrame(const ui::Rect& frame);

    int value() const { return m_value; }
    void setValue(int value);
    // The width of "%d" of `value` in the badge's font, as the row measures it.
    static double textWidth(int value);

    ui::ImageView& bgView() { return *m_bgView; }
    ui::Label& textLabel() { return *m_textLabel; }

private:
    std::shared_ptr<ui::ImageView> m_bgView;
    std::shared_ptr<ui::Label> m_textLabel;
    int m_value{0};
};

} // namespace lirvo
