#pragma once

#include "ui/Control.h"

#include <optional>

namespace ui {

// A row of dots, one per page, the current one marked. The dots are the
// control's subviews (image views, in page order), so a subclass may give
// them images. A tap right of the centre goes one page on, left one page
// back, and sends value-changed when the page changed.
class PageControl : public Control {
public:
    static constexpr double kDotSize = 7;        // points
    static constexpr double kDotSpacing = 9;     // points between dots
    static constexpr double kControlHeight = 36; // points

    PageControl() = default;
    explicit PageControl(const Rect& frame)
        : Control(frame) {}

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_currentPage; }
    // Clamped to the pages there are.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    const std::optional<Color>& pageIndicatorTintColor() const { return m_dotColor; }
    void setPageIndicatorTintColor(std::optional<Color> color);
    const std::optional<Color>& currentPageIndicatorTintColor() const { return m_currentDotColor; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> color);

    // The room the dots of `pages` pages take.
    static Size sizeForNumberOfPages(int pages);

    void layoutSubviews() override;
    void endTrackingWithTouch(const Touch& touch, const Event& event) override;
    std::vector<std::string> dumpFields() const override;

private:
    void rebuildDots();
    void updateDotColors();
    void updateVisibility();

    int m_numberOfPages{0};
    int m_currentPage{0};
    bool m_hidesForSinglePage{false};
    std::optional<Color> m_dotColor;
    std::optional<Color> m_currentDotColor;
};

} // namespace ui
