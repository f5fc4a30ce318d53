#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace lirvo {

// The small coloured number badge the navigation bar puts on its left
// button: a plate whose colour follows the number, the number on it.
class MyNumberBox final : public ui::View {
public:
    static constexpr double kFontSize = 10; // points
    static constexpr int kLargestShown = 1000;
    static constexpr const char* kOverflowText = "999";

    // As large as the "comment_box" picture, at the origin, showing it.
    MyNumberBox();

    ui::ImageView& colorful() { return *m_colorful; }
    ui::Label& count() { return *m_count; }
    // The plate's centre in the box, where the number is centred ("center"
    // of the badge; the view's own centre keeps its usual meaning).
    ui::Point plateCenter() const { return m_center; }

    // Shows the text ("999" for a number above 1000) on the plate of the
    // number's colour: the number modulo 5 picks it.
    void setText(const std::string& text);

private:
    std::shared_ptr<ui::ImageView> m_background;
    std::shared_ptr<ui::ImageView> m_colorful;
    std::shared_ptr<ui::Label> m_count;
    ui::Point m_center;
};

} // namespace lirvo
