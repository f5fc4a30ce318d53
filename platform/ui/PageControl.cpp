/*
 * Draws a row of dots whose order among the subviews is the page number. Changing the page count
 * rebuilds the dots, changing the page or a colour only recolours them, and layout centres the
 * row. A tap on either half moves one page and tells the targets; setting the page from code sends
 * no event.
 */
#include "ui/PageControl.h"

#include "ui/ImageView.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(int pages) {
    m_numberOfPages = std::max(0, pages);
    // Going from 5 pages to 3 while on page 4 moves to page 2. The inner max keeps the upper bound
    // at 0 when there are no pages. This comes before the rebuild, which colours the dots by the
    // current page.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, m_numberOfPages - 1));
    rebuildDots();
    updateVisibility();
}

void PageControl::setCurrentPage(int page) {
    m_currentPage = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    updateDotColors();
}

void PageControl::setHidesForSinglePage(bool hides) {
    m_hidesForSinglePage = hides;
    updateVisibility();
}

void PageControl::setPageIndicatorTintColor(std::optional<Color> color) {
    m_dotColor = color;
    updateDotColors();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<Color> color) {
    m_currentDotColor = color;
    updateDotColors();
}

// Five pages take 5 * 7 + 4 * 9 = 71 points. Without the check above, zero pages would give a
// width of -9.
Size PageControl::sizeForNumberOfPages(int pages) {
    if (pages <= 0) {
        return {0, kControlHeight};
    }
    return {pages * kDotSize + (pages - 1) * kDotSpacing, kControlHeight};
}

void PageControl::rebuildDots() {
    // Iterates over a copy because each removal changes the list. All subviews go, so anything set
    // on the old dots is lost.
    for (auto& dot : std::vector(subviews())) {
        dot->removeFromSuperview();
    }
    for (int i = 0; i < m_numberOfPages; ++i) {
        addSubview(std::make_shared<ImageView>(Rect{0, 0, kDotSize, kDotSize}));
    }
    updateDotColors();
    setNeedsLayout();
}

void PageControl::updateDotColors() {
    const auto& dots = subviews();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        bool current = static_cast<int>(i) == m_currentPage;
        // Without a tint the current dot is white and the others are half-transparent white.
        Color fallback = current ? Color::whiteColor() : Color::colorWithWhite(1, 0.5);
        dots[i]->setBackgroundColor(current ? m_currentDotColor.value_or(fallback)
                                            : m_dotColor.value_or(fallback));
    }
}

void PageControl::updateVisibility() {
    // With the flag on, zero pages hide the control just as one page does.
    if (m_hidesForSinglePage) {
        setHidden(m_numberOfPages <= 1);
    }
}

void PageControl::layoutSubviews() {
    Size row = sizeForNumberOfPages(m_numberOfPages);
    // Five dots in a width of 320 start at 124.5 and step by 16. A dot resized by a subclass keeps
    // its size, but the step stays the same.
    double x = (bounds().width() - row.width) / 2;
    double y = (bounds().height() - kDotSize) / 2;
    for (auto& dot : subviews()) {
        Rect f = dot->frame();
        dot->setFrame({x, y, f.width(), f.height()});
        x += kDotSize + kDotSpacing;
    }
}

void PageControl::endTrackingWithTouch(const Touch& touch, const Event&) {
    Point p = touch.locationInView(this);
    // A touch that ends outside changes nothing. Zero pages must return here too, as the clamp
    // below would get an upper bound of -1.
    if (!bounds().contains(p) || m_numberOfPages == 0) {
        return;
    }
    // The exact centre counts as right. On the last of 5 pages a tap there gives 5, is clamped
    // back to 4 and sends nothing.
    int page = p.x >= bounds().width() / 2 ? m_currentPage + 1 : m_currentPage - 1;
    page = std::clamp(page, 0, m_numberOfPages - 1);
    if (page != m_currentPage) {
        // Set before the event goes out, so targets read the new page.
        setCurrentPage(page);
        sendActionsForControlEvents(controlEvent::kValueChanged);
    }
}

std::vector<std::string> PageControl::dumpFields() const {
    // The page counts from 0, so the third of five shows as page=2/5.
    std::vector<std::string> fields = {"page=" + std::to_string(m_currentPage) + "/" +
                                       std::to_string(m_numberOfPages)};
    for (auto& f : Control::dumpFields()) {
        fields.push_back(std::move(f));
    }
    return fields;
}

} // namespace ui
