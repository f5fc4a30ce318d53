/*
 * Draws a number as a row of digit pictures on a stretched background. setBadge stores the value
 * and asks for a redraw; drawRect reads it back, caps it and picks the layout by digit count. The
 * pictures are loaded once, in the constructor.
 */
#include "shell/BadgeView.h"

#include "core/Text.h"
#include "ui/GraphicsContext.h"

#include <algorithm>

namespace lirvo {

namespace {

// Where the background goes and where the digits start, by digit count.
struct Layout {
    ui::Rect background;
    double firstDigitX{0};
};

constexpr double kDigitAdvance = 7; // points between digit origins

// The value 12 gets a background 32 points wide, with its digits at x 9 and 16. Four digits or
// more share the widest background.
Layout layoutForDigits(std::size_t digits) {
    switch (digits) {
    case 1:
        return {{5, 0, 24, 24}, 14};
    case 2:
        return {{0, 0, 32, 24}, 9};
    case 3:
        return {{0, 0, 41, 24}, 9};
    default:
        return {{0, 0, 49, 24}, 9};
    }
}

} // namespace

BadgeView::BadgeView(const ui::Rect& frame)
    : ui::View(frame) {
    for (int digit = 0; digit < 10; ++digit) {
        m_nums[static_cast<std::size_t>(digit)] =
            ui::Image::imageNamed(core::text::format("num%d.png", digit));
    }
    if (auto background = ui::Image::imageNamed("number_bg.png")) {
        // The left 12 points keep their shape while the middle stretches, so one picture serves
        // all widths from 24 to 49.
        m_bgImg = background->stretchableImageWithLeftCapWidth(12, 0);
    }
    setUserInteractionEnabled(false);
    setBackgroundColor(ui::Color::clearColor());
}

void BadgeView::setBadge(std::int32_t value) {
    m_badgeValue.store(value);
    setNeedsDisplay();
}

void BadgeView::drawRect(const ui::Rect& /*rect*/) {
    // Read once, so the whole drawing uses the same value even if the badge changes meanwhile.
    const std::int32_t value = std::min(m_badgeValue.load(), kMaxShownValue);
    auto* context = ui::GraphicsContext::current();
    // Zero and negative values draw nothing. This also keeps a minus sign out of the digits, where
    // c - '0' would give an index outside the pictures.
    if (value < 1 || context == nullptr) {
        return;
    }
    const std::string digits = std::to_string(value);
    const Layout layout = layoutForDigits(digits.size());
    context->drawImage(m_bgImg, layout.background);
    double x = layout.firstDigitX;
    for (char c : digits) {
        const ui::ImagePtr& digit = m_nums[static_cast<std::size_t>(c - '0')];
        // A missing picture takes no space of its own, but x still advances, so the other digits
        // keep their places.
        const ui::Size size = digit ? digit->size() : ui::Size{};
        context->drawImage(digit, {x, kDigitTop, size.width, size.height});
        x += kDigitAdvance;
    }
}

// The base responder hands touches to the next responder: that is the whole
// of passing them on.
void BadgeView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    ui::View::touchesBegan(touches, event);
}

void BadgeView::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
    ui::View::touchesMoved(touches, event);
}

void BadgeView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    ui::View::touchesEnded(touches, event);
}

void BadgeView::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) {
    ui::View::touchesCancelled(touches, event);
}

std::vector<std::string> BadgeView::dumpFields() const {
    // Gives the stored value, not the capped one that is drawn.
    return {"badge=" + std::to_string(m_badgeValue.load())};
}

} // namespace lirvo
