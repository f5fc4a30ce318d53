/*
 * Makes the small spinner overlay once and hands out the same object afterwards, both under one
 * lock. The constructor builds the whole view tree, so a caller gets it complete and only has to
 * place the square in a view and run the spinner.
 */
#include "shell/SmailActivity.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Color.h"
#include "ui/View.h"

#include <mutex>

namespace lirvo {

namespace {

// The inset on both sides of the spinner fills the square: 10 + 30 + 10 = 50.
constexpr double kSpinnerInset = 10; // points
constexpr double kSpinnerSize = 30;  // points

std::mutex& activityLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<SmailActivity>& activityInstance() {
    static std::shared_ptr<SmailActivity> shared;
    return shared;
}

} // namespace

SmailActivity::SmailActivity() {
    m_activityBgView = std::make_shared<ui::View>(ui::Rect{0, 0, kSquareSize, kSquareSize});
    // The alpha is in the background colour and not on the view, so the spinner inside is not
    // faded with it.
    m_activityBgView->setBackgroundColor(ui::Color::blackColor().colorWithAlphaComponent(kSquareAlpha));
    m_activityBgView->layer().setCornerRadius(kCornerRadius);
    m_activityBgView->setClipsToBounds(true);
    m_activityView = std::make_shared<ui::ActivityIndicatorView>(
        ui::Rect{kSpinnerInset, kSpinnerInset, kSpinnerSize, kSpinnerSize});
    m_activityBgView->addSubview(m_activityView);
}

std::shared_ptr<SmailActivity> SmailActivity::sharedSmailActivity() {
    std::lock_guard guard(activityLock());
    if (!activityInstance())
        activityInstance().reset(new SmailActivity);
    return activityInstance();
}

std::shared_ptr<SmailActivity> SmailActivity::existingInstance() {
    std::lock_guard guard(activityLock());
    return activityInstance();
}

void SmailActivity::resetSharedForTesting() {
    std::lock_guard guard(activityLock());
    if (activityInstance())
        activityInstance()->m_activityBgView->removeFromSuperview();
    activityInstance().reset();
}

} // namespace lirvo
