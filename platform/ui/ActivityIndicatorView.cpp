/*
 * Ties a spinner's visibility to its animating flag: it starts stopped and hidden, and takes no
 * touches.
 */
#include "ui/ActivityIndicatorView.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : m_style(style) {
    double side = style == ActivityIndicatorStyle::WhiteLarge ? kLargeSize : kSmallSize;
    setFrame({0, 0, side, side});
    setHidden(true);
    setUserInteractionEnabled(false);
}

// The style stays White here, so sizeThatFits answers 20 by 20 whatever the frame given.
ActivityIndicatorView::ActivityIndicatorView(const Rect& frame)
    : View(frame) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // While the spinner turns, the new setting is only stored and takes effect at the next stop;
    // when stopped it shows or hides the view at once.
    if (!m_animating) {
        setHidden(hides);
    }
}

void ActivityIndicatorView::startAnimating() {
    m_animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    m_animating = false;
    if (m_hidesWhenStopped) {
        setHidden(true);
    }
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    double side = m_style == ActivityIndicatorStyle::WhiteLarge ? kLargeSize : kSmallSize;
    return {side, side};
}

std::vector<std::string> ActivityIndicatorView::dumpFields() const {
    return {m_animating ? "animating" : "stopped"};
}

} // namespace ui
