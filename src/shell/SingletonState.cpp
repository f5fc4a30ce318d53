/*
 * Builds and hands out the process-wide loading overlay and holds the last reachability answer.
 * The first sharedStateInstance call makes the object and then its views under one lock; later
 * calls return the same pointer. A drag on the dimmed layer goes out as a notification, so this
 * class holds no link to the requests it cancels. Placing the overlay in a view is left to the
 * caller, and the flag changes only through connectionInternet or its setter.
 */
#include "shell/SingletonState.h"

#include "core/NotificationCenter.h"
#include "foundation/http/Reachability.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/SystemLook.h"
#include "ui/View.h"

#include <mutex>
#include <vector>

namespace lirvo {

namespace {

constexpr double kScreenWidth = 320; // points
constexpr double kTallHeight = 548;  // points: a 4-inch screen less the status bar
constexpr double kShortHeight = 460; // points: a 3.5-inch screen less the status bar
constexpr double kPlateHeight = 64;  // points

std::mutex& instanceLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<SingletonState>& sharedSingletonState() {
    static std::shared_ptr<SingletonState> shared;
    return shared;
}

// 548 on a screen whose current mode is exactly 640 x 1136 pixels, else 460.
double overlayHeight() {
    // currentMode can be empty, which counts as the short screen. The comparison is exact and in
    // pixels, so 640 x 960 or a turned 1136 x 640 also gives 460.
    const std::optional<ui::Screen::Mode> mode = ui::Screen::mainScreen().currentMode();
    return mode && mode->size == ui::Size{640, 1136} ? kTallHeight : kShortHeight;
}

} // namespace

std::shared_ptr<SingletonState> SingletonState::sharedStateInstance() {
    std::lock_guard guard(instanceLock());
    if (!sharedSingletonState()) {
        // The constructor is private, so make_shared cannot reach it. buildOverlay has to wait
        // until the shared_ptr owns the object, because it calls shared_from_this, which throws
        // std::bad_weak_ptr before that. The lock is not recursive, so nothing called from
        // buildOverlay may ask for the instance.
        sharedSingletonState().reset(new SingletonState);
        sharedSingletonState()->buildOverlay();
    }
    return sharedSingletonState();
}

std::shared_ptr<SingletonState> SingletonState::existingInstance() {
    std::lock_guard guard(instanceLock());
    return sharedSingletonState();
}

void SingletonState::resetSharedForTesting() {
    std::lock_guard guard(instanceLock());
    if (sharedSingletonState() && sharedSingletonState()->m_activityView)
        sharedSingletonState()->m_activityView->removeFromSuperview();
    sharedSingletonState().reset();
}

void SingletonState::buildOverlay() {
    const double height = overlayHeight();
    const double statusBar = ui::SystemLook::statusBarInset();
    // Centres the plate in the dimmed layer's full height: with 548 and a 20-point status bar,
    // (548 + 20 - 64) / 2 = 252. The animation and the text follow the same y0, 10 and 34 points
    // below it.
    const double y0 = (height + statusBar - kPlateHeight) / 2;

    m_activityView = std::make_shared<ui::View>(ui::Rect{0, 0, kScreenWidth, height});
    m_activityView->setBackgroundColor(ui::Color::clearColor());

    m_dimView =
        std::make_shared<ui::View>(ui::Rect{0, 0, m_activityView->frame().size.width, height + statusBar});
    m_dimView->setBackgroundColor(ui::Color::blackColor());
    // The plate, animation and text are added to the root beside this layer, not inside it, so its
    // alpha does not fade them.
    m_dimView->setAlpha(kDimAlpha);
    m_dimPan = std::make_shared<ui::PanGestureRecognizer>();
    m_dimPan->addTarget(shared_from_this(), &SingletonState::handelPan7, "handelPan7:");
    m_dimView->addGestureRecognizer(m_dimPan);
    m_activityView->addSubview(m_dimView);

    auto plate = std::make_shared<ui::ImageView>(ui::Rect{116, y0, 87, kPlateHeight});
    plate->setImage(ui::Image::imageNamed(kPlateImage));
    plate->setBackgroundColor(ui::Color::clearColor());
    m_activityView->addSubview(plate);

    m_activityImageView = std::make_shared<ui::ImageView>(ui::Rect{141, y0 + 10, 37, 24});
    m_activityImageView->setBackgroundColor(ui::Color::clearColor());
    // Eleven frames over 0.6 s make about 0.055 s each; 3.png is listed twice and so stays up for
    // two steps.
    std::vector<ui::ImagePtr> frames;
    for (const char* name :
         {"1.png", "2.png", "3.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png", "9.png", "10.png"})
        frames.push_back(ui::Image::imageNamed(name));
    m_activityImageView->setAnimationImages(std::move(frames));
    m_activityImageView->setAnimationDuration(kAnimationCycleSeconds);
    m_activityImageView->setAnimationRepeatCount(0);
    m_activityView->addSubview(m_activityImageView);

    m_activityLabel = std::make_shared<ui::Label>(ui::Rect{120, y0 + 34, 80, 25});
    m_activityLabel->setFont(ui::Font::fontWithName("Helvetica", 14));
    m_activityLabel->setBackgroundColor(ui::Color::clearColor());
    m_activityLabel->setTextColor(ui::Color::whiteColor());
    m_activityLabel->setNumberOfLines(0);
    m_activityLabel->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    m_activityLabel->setTextAlignment(ui::TextAlignment::Center);
    m_activityView->addSubview(m_activityLabel);
}

// The recognizer's state is not looked at, so every call posts, whatever stage the drag is in.
void SingletonState::handelPan7(ui::PanGestureRecognizer& /*recognizer*/) {
    core::NotificationCenter::defaultCenter().post(kCancelRequestAllNotification);
}

void SingletonState::stopButtonSel() {
    core::NotificationCenter::defaultCenter().post(kCancelRequestAllNotification);
}

void SingletonState::connectionInternet() {
    std::shared_ptr<Reachability> reachability = Reachability::reachabilityForInternetConnection();
    // No handle for the question reads as no connection.
    const unsigned status = reachability ? reachability->currentReachabilityStatus() : NotReachable;
    switch (status) {
    case NotReachable:
        m_internetBool = false;
        break;
    case ReachableViaWWAN:
    case ReachableViaWiFi:
        m_internetBool = true;
        break;
    // An unknown status keeps the previous answer.
    default:
        break;
    }
}

} // namespace lirvo
