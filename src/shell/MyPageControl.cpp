/*
 * Puts pictures on the page dots by going over the control's subviews after each image change and
 * each finished touch.
 */
#include "shell/MyPageControl.h"

#include "ui/ImageView.h"

namespace lirvo {

void MyPageControl::setImagePageStateNormal(ui::ImagePtr image) {
    m_imagePageStateNormal = std::move(image);
    updateDots();
}

void MyPageControl::setImagePageStateHighlighted(ui::ImagePtr image) {
    m_imagePageStateHighlighted = std::move(image);
    updateDots();
}

void MyPageControl::updateDots() {
    if (!m_imagePageStateNormal && !m_imagePageStateHighlighted)
        return;
    const auto& dots = subviews();
    // The index counts skipped subviews too, so a dot's place among them has to equal its page
    // number.
    for (std::size_t i = 0; i < dots.size(); ++i) {
        auto* dot = dynamic_cast<ui::ImageView*>(dots[i].get());
        if (dot == nullptr)
            continue;
        const bool current = static_cast<int>(i) == currentPage();
        dot->setImage(current ? m_imagePageStateHighlighted : m_imagePageStateNormal);
    }
}

void MyPageControl::endTrackingWithTouch(const ui::Touch& touch, const ui::Event& event) {
    // The base goes first, so that currentPage is up to date before the dots are redrawn.
    ui::PageControl::endTrackingWithTouch(touch, event);
    updateDots();
}

} // namespace lirvo
