#pragma once

#include "ui/ScrollViewDelegate.h"
#include "ui/View.h"

#include <memory>

namespace ui {

// A view that shows part of a larger content: the content offset is the
// origin of its bounds, so subviews placed in content coordinates move as
// it scrolls. Every change of the offset tells the delegate (did scroll).
//
// Zooming scales the one view the delegate names (viewForZoomingInScrollView)
// by the zoom scale, kept between the minimum and maximum zoom: the view gets
// a scale transform, its frame starts at the content's origin and the
// content size becomes the frame's size; the delegate hears did zoom.
//
// Fingers are driven by the test driver through the user* operations: a
// drag (will begin dragging, offsets, did end dragging), then, when the
// content moves on, the end of the deceleration, where paging snaps to a
// whole page and a bounced content comes back inside its range.
class ScrollView : public View {
public:
    // A scroll view shows its content only within its bounds (it clips).
    ScrollView() { setClipsToBounds(true); }
    explicit ScrollView(const Rect& frame)
        : View(frame) {
        setClipsToBounds(true);
    }

    // ---- content ----
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Animated: the offset changes at once (did scroll), and the delegate
    // hears did-end-scrolling-animation when the slide's time has passed.
    void setContentOffset(Point offset, bool animated = false);
    const EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& insets) { m_contentInset = insets; }
    const EdgeInsets& scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { m_indicatorInsets = insets; }
    // The offsets the content rests between: from minus the top (left)
    // inset to the end of the content plus the bottom (right) inset.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedContentOffset(Point offset) const;
    void scrollRectToVisible(const Rect& rect, bool animated);

    // ---- zoom ----
    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
    double zoomScale() const { return m_zoomScale; }
    // Kept within the minimum and maximum; nothing is scaled without a view
    // for zooming (the scale is still kept).
    void setZoomScale(double scale, bool animated = false);
    bool isZooming() const { return m_zooming; }

    // ---- behaviour ----
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVertical = shows; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontal = shows; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }

    // ---- delegate (weak) ----
    std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<ScrollViewDelegate>& delegate) { m_delegate = delegate; }

    // ---- what a finger does (the test driver) ----
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isTracking() const { return m_dragging; }
    // False (nothing happens) when scrolling is off or a drag is under way.
    bool userBeganDragging();
    // Moves the content with the finger. Without bounce the offset stays
    // within its range; with bounce it may be pulled past the ends.
    void userDraggedTo(Point offset);
    // The finger lifts. A content pulled past its ends, or a paging view
    // between pages, always moves on (decelerate is then true).
    void userEndedDragging(bool decelerate);
    // The content comes to rest: back inside its range, on a whole page when
    // paging. False when it was not decelerating.
    bool userEndedDecelerating();
    // Two fingers pinch the content to `scale` (kept within the minimum and
    // maximum zoom): will begin zooming, the zoom, did end zooming. False
    // (nothing happens) without a view for zooming.
    bool userZoomedTo(double scale);

    void setBounds(const Rect& bounds) override;
    std::vector<std::string> dumpFields() const override;

protected:
    // Subclasses follow the offset (a table builds the rows that came into view).
    virtual void contentOffsetDidChange() {}

private:
    void applyZoom(double scale);
    Point restingOffset(Point offset) const;

    Size m_contentSize;
    EdgeInsets m_contentInset;
    EdgeInsets m_indicatorInsets;
    bool m_pagingEnabled{false};
    bool m_bounces{true};
    bool m_alwaysBounceVertical{false};
    bool m_alwaysBounceHorizontal{false};
    bool m_scrollEnabled{true};
    bool m_showsVertical{true};
    bool m_showsHorizontal{true};
    bool m_scrollsToTop{true};
    double m_minimumZoomScale{1};
    double m_maximumZoomScale{1};
    double m_zoomScale{1};
    bool m_zooming{false};
    bool m_dragging{false};
    bool m_decelerating{false};
    std::weak_ptr<ScrollViewDelegate> m_delegate;
};

} // namespace ui
