/*
 * Scrolls by moving the origin of the view's own bounds, which is the content offset. Offset
 * changes made here go through setBounds, which tells the delegate only when the origin really
 * moved. The user methods form a small state machine: a drag begins, moves and ends, and may then
 * decelerate until userEndedDecelerating settles it on its resting offset. Zooming scales a view
 * supplied by the delegate and resizes the content to match.
 */
#include "ui/ScrollView.h"

#include "ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace ui {

void ScrollView::setContentSize(Size size) {
    m_contentSize = size;
}

Point ScrollView::minimumContentOffset() const {
    // Insets extend the range outward: a top inset of 64 lets y go down to -64.
    return {-m_contentInset.left, -m_contentInset.top};
}

Point ScrollView::maximumContentOffset() const {
    Point least = minimumContentOffset();
    Size size = bounds().size;
    // Content shorter than the view would give a maximum below the minimum (300 - 480 = -180), so
    // the minimum is used instead. This also keeps the bounds of std::clamp in order, which it
    // requires.
    return {std::max(least.x, m_contentSize.width + m_contentInset.right - size.width),
            std::max(least.y, m_contentSize.height + m_contentInset.bottom - size.height)};
}

Point ScrollView::clampedContentOffset(Point offset) const {
    Point least = minimumContentOffset();
    Point most = maximumContentOffset();
    return {std::clamp(offset.x, least.x, most.x), std::clamp(offset.y, least.y, most.y)};
}

void ScrollView::setBounds(const Rect& newBounds) {
    Point oldOrigin = bounds().origin;
    View::setBounds(newBounds);
    // A change of size alone is not a scroll and is not reported.
    if (bounds().origin != oldOrigin) {
        contentOffsetDidChange();
        if (auto delegate = m_delegate.lock()) {
            delegate->scrollViewDidScroll(*this);
        }
    }
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    Rect b = bounds();
    b.origin = offset;
    if (!animated) {
        setBounds(b);
        return;
    }
    // The completion holds only a weak reference, so it neither keeps the view alive nor calls the
    // delegate once the view is gone.
    std::weak_ptr<View> weakSelf = sharedView();
    ViewAnimation::animate(
        0.3, [&] { setBounds(b); },
        [weakSelf](bool) {
            auto self = std::dynamic_pointer_cast<ScrollView>(weakSelf.lock());
            if (!self) {
                return;
            }
            if (auto delegate = self->m_delegate.lock()) {
                delegate->scrollViewDidEndScrollingAnimation(*self);
            }
        });
}

void ScrollView::setZoomScale(double scale, bool /*animated*/) {
    applyZoom(scale);
}

void ScrollView::applyZoom(double scale) {
    // The maximum wins when the two cross, as the platform's does.
    m_zoomScale = std::min(std::max(scale, m_minimumZoomScale), m_maximumZoomScale);
    // The clamped scale is already stored, so it holds even when there is no view to zoom.
    auto delegate = m_delegate.lock();
    std::shared_ptr<View> view = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    if (!view) {
        return;
    }
    view->setTransform(AffineTransform::makeScale(m_zoomScale, m_zoomScale));
    // A transform leaves the bounds unscaled, so the size is worked out here: a 100 x 50 view at
    // scale 2 gives content of 200 x 100, and the centre at (100, 50) puts its top left corner at
    // the origin.
    const Size size{view->bounds().width() * m_zoomScale, view->bounds().height() * m_zoomScale};
    view->setCenter({size.width / 2, size.height / 2});
    setContentSize(size);
    delegate->scrollViewDidZoom(*this);
}

bool ScrollView::userZoomedTo(double scale) {
    auto delegate = m_delegate.lock();
    std::shared_ptr<View> view = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    if (!view) {
        return false;
    }
    m_zooming = true;
    delegate->scrollViewWillBeginZooming(*this, view.get());
    applyZoom(scale);
    m_zooming = false;
    // Looked up again because the callbacks above may have changed the delegate.
    if (auto after = m_delegate.lock()) {
        after->scrollViewDidEndZooming(*this, view.get(), m_zoomScale);
    }
    return true;
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect visible = bounds();
    Point offset = visible.origin;
    // The far edge is handled first and the near edge second, so the near edge wins when the
    // rectangle is larger than the view. With 0 to 100 visible, a rectangle from 150 to 170
    // scrolls to 70; one from 50 to 250 first gives 150, then 50.
    if (rect.maxY() > visible.maxY()) {
        offset.y = rect.maxY() - visible.height();
    }
    if (rect.minY() < offset.y) {
        offset.y = rect.minY();
    }
    if (rect.maxX() > visible.maxX()) {
        offset.x = rect.maxX() - visible.width();
    }
    if (rect.minX() < offset.x) {
        offset.x = rect.minX();
    }
    offset = clampedContentOffset(offset);
    if (offset != visible.origin) {
        setContentOffset(offset, animated);
    }
}

bool ScrollView::userBeganDragging() {
    if (!m_scrollEnabled || m_dragging) {
        return false;
    }
    // A new touch catches a view that is still gliding, so userEndedDecelerating does nothing
    // until a release starts another deceleration.
    m_decelerating = false;
    m_dragging = true;
    if (auto delegate = m_delegate.lock()) {
        delegate->scrollViewWillBeginDragging(*this);
    }
    return true;
}

void ScrollView::userDraggedTo(Point offset) {
    if (!m_dragging) {
        return;
    }
    // With bouncing on, the offset may pass the edges during the drag; the release brings it back
    // through restingOffset.
    setContentOffset(m_bounces ? offset : clampedContentOffset(offset));
}

Point ScrollView::restingOffset(Point offset) const {
    Point rest = clampedContentOffset(offset);
    if (m_pagingEnabled) {
        Size page = bounds().size;
        if (page.width > 0) {
            // Rounds to the nearest page: in a view 320 wide, offset 500 is page 1.56 and goes to
            // 640.
            rest.x = std::round(rest.x / page.width) * page.width;
        }
        if (page.height > 0) {
            rest.y = std::round(rest.y / page.height) * page.height;
        }
        // The nearest page may lie past the end: with content 900 wide the maximum is 580, so 640
        // becomes 580.
        rest = clampedContentOffset(rest);
    }
    return rest;
}

void ScrollView::userEndedDragging(bool decelerate) {
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    // Even a release without speed must decelerate when the view is past an edge or between pages,
    // since it still has to travel to its resting offset.
    decelerate = decelerate || restingOffset(contentOffset()) != contentOffset();
    if (auto delegate = m_delegate.lock()) {
        delegate->scrollViewDidEndDragging(*this, decelerate);
    }
    if (!decelerate) {
        return;
    }
    m_decelerating = true;
    if (auto delegate = m_delegate.lock()) {
        delegate->scrollViewWillBeginDecelerating(*this);
    }
}

bool ScrollView::userEndedDecelerating() {
    if (!m_decelerating) {
        return false;
    }
    Point rest = restingOffset(contentOffset());
    if (rest != contentOffset()) {
        // Moves before the flag is cleared, so the delegate hears of this last scroll before the
        // end of the deceleration.
        setContentOffset(rest);
    }
    m_decelerating = false;
    if (auto delegate = m_delegate.lock()) {
        delegate->scrollViewDidEndDecelerating(*this);
    }
    return true;
}

std::vector<std::string> ScrollView::dumpFields() const {
    std::vector<std::string> fields{"contentSize=" + formatNumber(m_contentSize.width) + "x" +
                                    formatNumber(m_contentSize.height)};
    Point offset = contentOffset();
    // Offset, zoom, paging and disabled scrolling are listed only when they differ from the plain
    // state, which keeps dumps short.
    if (offset != Point{}) {
        fields.push_back("offset=" + formatNumber(offset.x) + "," + formatNumber(offset.y));
    }
    if (m_zoomScale != 1) {
        fields.push_back("zoom=" + formatNumber(m_zoomScale));
    }
    if (m_pagingEnabled) {
        fields.push_back("paging");
    }
    if (!m_scrollEnabled) {
        fields.push_back("scrollDisabled");
    }
    return fields;
}

} // namespace ui
