/*
 * Follows a list's scroll messages to drive a pull-to-refresh header. A drag outside loading arms
 * it, scrolling switches the text and arrow, and letting go far enough calls the delegate. The
 * header does not start loading by itself: the delegate must call startLoading and later
 * stopLoading, and between the two, scrolling only adjusts the inset. Parts that were not given
 * are skipped.
 */
#include "shell/RefreshView.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "ui/ViewAnimation.h"

namespace lirvo {

namespace {

// How far the arrow turns to point up (radians, as the header always turned it).
constexpr double kArrowUpRadians = 3.14;
// The status changes in the platform's default animation time.
constexpr double kStatusSeconds = 0.2;
constexpr double kHeaderWidth = 320; // points

} // namespace

RefreshView::RefreshView(const ui::Rect& frame)
    : ui::View(frame) {}

void RefreshView::setupWithOwner(const std::shared_ptr<ui::ScrollView>& owner,
                                 const std::weak_ptr<RefreshViewDelegate>& delegate) {
    m_owner = owner;
    m_delegate = delegate;
    if (owner) {
        owner->insertSubviewAtIndex(sharedView(), 0);
        // Replaces the frame given to the constructor.
        setFrame({0, -kPullThreshold, kHeaderWidth, kPullThreshold});
    }
    if (m_indicator) {
        m_indicator->stopAnimating();
    }
}

void RefreshView::setStatus(const char* text) {
    if (m_statusLabel) {
        m_statusLabel->setText(text);
    }
}

void RefreshView::scrollViewWillBeginDragging(ui::ScrollView& /*scrollView*/) {
    // A drag begun while loading does not arm the header, so its later scrolling leaves the status
    // text alone.
    if (!m_isLoading) {
        m_isDragging = true;
    }
}

void RefreshView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (m_isLoading) {
        // Keep the header open while the content is pulled down, and out of
        // the way once it is scrolled up.
        if (y > 0) {
            scrollView.setContentInset({});
        } else if (y >= -kPullThreshold) {
            // The inset follows the content: at y = -30 it becomes 30. Pulled past -60 it stays as
            // it was, so this never opens more than the header's height.
            scrollView.setContentInset({-y, 0, 0, 0});
        }
        return;
    }
    if (!m_isDragging || y >= 0) {
        return;
    }
    ui::ViewAnimation::animate(kStatusSeconds, [&] {
        if (y < -kPullThreshold) {
            setStatus(kReleaseText);
            if (m_arrow) {
                m_arrow->setTransform(ui::AffineTransform::makeRotation(kArrowUpRadians));
            }
        } else {
            setStatus(kPullText);
            if (m_arrow) {
                m_arrow->setTransform(ui::AffineTransform::identity());
            }
        }
    });
}

void RefreshView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool /*decelerate*/) {
    if (m_isLoading) {
        return;
    }
    m_isDragging = false;
    if (scrollView.contentOffset().y <= -kPullThreshold) {
        // If the screen is already gone, letting go does nothing.
        if (auto delegate = m_delegate.lock()) {
            auto keep = weak_from_this().lock(); // the delegate may let the header go
            delegate->refreshViewDidCallBack();
        }
    }
}

void RefreshView::startLoading() {
    // Set before the offset moves, so a scroll message caused by the move takes the loading
    // branch.
    m_isLoading = true;
    auto owner = m_owner.lock();
    ui::ViewAnimation::animate(kSlideSeconds, [&] {
        if (owner) {
            owner->setContentOffset({0, -kPullThreshold});
            // The offset brings the header into view, and the inset lets the content rest below it
            // instead of sliding back over it.
            owner->setContentInset({kPullThreshold, 0, 0, 0});
        }
    });
    setStatus(kLoadingText);
    if (m_arrow) {
        m_arrow->setHidden(true);
    }
    if (m_indicator) {
        m_indicator->startAnimating();
    }
}

void RefreshView::stopLoading() {
    m_isLoading = false;
    auto owner = m_owner.lock();
    ui::ViewAnimation::animate(kSlideSeconds, [&] {
        if (owner) {
            owner->setContentInset({});
        }
        if (m_arrow) {
            // The arrow turns back down while it is still hidden, so it is upright for the next
            // pull when it shows again below.
            m_arrow->setTransform(ui::AffineTransform::identity());
        }
    });
    if (m_lastUpdatedLabel) {
        m_lastUpdatedLabel->setText(std::string(kLastUpdatedPrefix) +
                                    core::dates::format(core::Clock::now(), "MM'-'dd HH':'mm':'ss"));
    }
    setStatus(kPullText);
    if (m_arrow) {
        m_arrow->setHidden(false);
    }
    if (m_indicator) {
        m_indicator->stopAnimating();
    }
}

} // namespace lirvo
