/*
 * Builds a paged guide from pictures and dots, and hands over to the application delegate when the
 * last page is tapped. The constructor lays down only the container and its background;
 * startGuideView, called once a shared pointer owns the view, adds the pages and dots and records
 * the version. When a swipe settles, the scroll view reports back here and the dots follow.
 */
#include "shell/GuideView.h"

#include "core/Bundle.h"
#include "core/UserDefaults.h"
#include "core/ValueText.h"
#include "shell/AppDelegate.h"
#include "shell/MyPageControl.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"

#include <cmath>

namespace lirvo {

namespace {

constexpr double kPageWidth = 320; // points: the pages sit 320 points apart
// The dots: a 7-point box in the middle, 45 points above the bottom.
constexpr double kDotsX = 157;
// Measured to the top of the dots' box: a frame 568 points high puts it at 523.
constexpr double kDotsFromBottom = 45;
constexpr double kDotsSize = 7;

} // namespace

GuideView::GuideView(const ui::Rect& frame)
    : ui::View(frame) {
    // Subviews are placed in this view's own coordinates, so the frame's origin is left out.
    const ui::Rect inside{0, 0, frame.size.width, frame.size.height};
    m_container = std::make_shared<ui::View>(inside);
    m_container->setBackgroundColor(ui::Color::clearColor());
    m_container->setTag(kContainerTag);
    auto background = std::make_shared<ui::ImageView>(inside);
    background->setImage(ui::Image::imageNamed(backgroundImageName()));
    m_container->addSubview(background);
    addSubview(m_container);
}

std::shared_ptr<GuideView> GuideView::initWithFrame(const ui::Rect& frame) {
    return std::make_shared<GuideView>(frame);
}

std::vector<std::string> GuideView::pageImageNames() {
    if (ui::Screen::mainScreen().isTall())
        return {"1guideImage_320_568_0.png", "1guideImage_320_568_1.png", "1guideImage_320_568_2.png"};
    return {"1guideImage_320_480_0.png", "1guideImage_320_480_1.png", "1guideImage_320_480_2.png"};
}

std::string GuideView::backgroundImageName() {
    return ui::Screen::mainScreen().isTall() ? "guideBg4.0.png" : "guideBg.png";
}

void GuideView::startGuideView() {
    const core::Value shortVersion = core::Bundle::objectForInfoDictionaryKey("CFBundleShortVersionString");
    const std::string version = core::textOrEmpty(shortVersion);
    if (m_guideImageArray.empty())
        m_guideImageArray = pageImageNames();
    // Built once; a second start reuses the scroll view and so does not add the pages again.
    if (!m_guideScrollView) {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        m_guideScrollView = std::make_shared<ui::ScrollView>(bounds);
        // Needs a shared pointer that already owns this view, so it cannot be done in the
        // constructor.
        m_guideScrollView->setDelegate(std::static_pointer_cast<GuideView>(sharedView()));
        m_guideScrollView->setPagingEnabled(true);
        // Three pictures on a screen 320 points wide make a content width of 960.
        m_guideScrollView->setContentSize(
            {bounds.size.width * static_cast<double>(m_guideImageArray.size()), bounds.size.height});
        m_guideScrollView->setShowsHorizontalScrollIndicator(false);
        m_guideScrollView->setShowsVerticalScrollIndicator(false);
        m_guideScrollView->setScrollsToTop(false);
        m_guideScrollView->setBounces(false);
        assignScrollView();
    }
    ui::Application::shared().setStatusBarHidden(true);
    if (m_guideScrollView->superview() != m_container.get())
        m_container->addSubview(m_guideScrollView);
    // Added after the scroll view, so the dots lie above the pages.
    if (!m_pageControl) {
        m_pageControl = MyPageControl::initWithFrame(
            {kDotsX, frame().size.height - kDotsFromBottom, kDotsSize, kDotsSize});
        m_pageControl->setNumberOfPages(static_cast<int>(m_guideImageArray.size()));
        m_pageControl->setCurrentPage(0);
        m_pageControl->setBackgroundColor(ui::Color::clearColor());
        m_pageControl->setImagePageStateNormal(ui::Image::imageNamed(kDotImage));
        m_pageControl->setImagePageStateHighlighted(ui::Image::imageNamed(kCurrentDotImage));
        m_container->addSubview(m_pageControl);
    }
    // Stored as the guide starts, so it counts even if the user never reaches the last page.
    core::UserDefaults::standard().setString(kAppVersionKey, version);
}

void GuideView::assignScrollView() {
    const ui::Rect frame = m_guideScrollView->frame();
    for (std::size_t i = 0; i < m_guideImageArray.size(); ++i) {
        const double x = kPageWidth * static_cast<double>(i);
        auto page = std::make_shared<ui::ImageView>(ui::Rect{x, 0, frame.size.width, frame.size.height});
        page->setImage(ui::Image::imageNamed(m_guideImageArray[i]));
        m_guideScrollView->addSubview(page);
        // Only the last page gets the start button; with three pages its x is 640.
        if (i + 1 != m_guideImageArray.size())
            continue;
        auto start = ui::Button::buttonWithType(ui::ButtonType::Custom);
        start->setFrame({x, frame.origin.y, frame.size.width, frame.size.height});
        start->setBackgroundColor(ui::Color::clearColor());
        // A strong pointer would close a ring: guide, scroll view, button, action, guide.
        std::weak_ptr<ui::Responder> weak = weak_from_this();
        start->addTarget(
            weak, "onStartButton:",
            [weak](ui::Control&, const ui::Event*) {
                if (auto self = weak.lock())
                    static_cast<GuideView&>(*self).onStartButton();
            },
            ui::controlEvent::kTouchUpInside);
        m_guideScrollView->addSubview(start);
    }
}

void GuideView::onStartButton() {
    // With a delegate of another type the tap does nothing.
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate()))
        app->removeGuideView();
}

void GuideView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    // The width divides the offset below, so a view without width is turned away first.
    const double width = scrollView.frame().size.width;
    if (width <= 0)
        return;
    // Rounds to the nearest page. At width 320, offset 150 gives floor(-0.03) + 1 = 0 and offset
    // 170 gives floor(0.03) + 1 = 1. Plain truncation would turn -0.03 into 0 and so report page
    // 1.
    const int page = static_cast<int>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1;
    if (!m_pageControl)
        return;
    m_pageControl->setCurrentPage(page);
    m_pageControl->updateDots();
}

int GuideView::currentPage() const {
    return m_pageControl ? m_pageControl->currentPage() : 0;
}

} // namespace lirvo
