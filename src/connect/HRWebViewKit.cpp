/*
 * Presents a web page in a window of its own that slides in from the left while the application's
 * other windows are moved aside. open builds the window, the navigation controller and the page
 * screen; the screen reports back through a weak reference, and the kit passes those reports to
 * its own delegate. A close brings the other windows back, slides this one out and ends in
 * closeWindow, which drops the whole set. The kit must be owned by a shared_ptr, as most steps
 * take shared_from_this.
 */
#include "connect/HRWebViewKit.h"

#include "connect/HRWebNavigationController.h"
#include "connect/HRWebViewController.h"
#include "connect/HRWindowFrames.h"
#include "connect/HrApiTool.h"
#include "core/BoundTo.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "web/WebView.h"

namespace lirvo {

// When a close is already under way the other windows have been sent back, so only closeWindow is
// left to do. It can run here because it does not take shared_from_this, which fails in a
// destructor.
HRWebViewKit::~HRWebViewKit() {
    // Gone with its window up: the application's windows come back; the page
    // screen reports to nobody (its weak reference to this kit is dead).
    if (m_window && !m_isClosing)
        HrApiTool::MoveAllWindowIntoScreen(m_windowsArray, false);
    closeWindow();
}

std::shared_ptr<HRWebViewKit> HRWebViewKit::initWithUrl(std::string url, std::string webTitle,
                                                        std::weak_ptr<HRWebViewKitDelegate> delegate) {
    auto kit = std::make_shared<HRWebViewKit>();
    kit->store(std::move(url), std::move(webTitle), std::move(delegate));
    return kit;
}

void HRWebViewKit::store(std::string url, std::string webTitle,
                         std::weak_ptr<HRWebViewKitDelegate> delegate) {
    m_requestUrl = std::move(url);
    m_webTitle = std::move(webTitle);
    m_delegate = std::move(delegate);
}

bool HRWebViewKit::openWithUrl(std::string url, std::string webTitle,
                               std::weak_ptr<HRWebViewKitDelegate> delegate) {
    store(std::move(url), std::move(webTitle), std::move(delegate));
    return open();
}

std::shared_ptr<HRWebViewController> HRWebViewKit::makeController() {
    auto controller = std::make_shared<HRWebViewController>();
    controller->setRequestURLStr(m_requestUrl);
    controller->setWebTitle(m_webTitle);
    controller->setDelegate(weak_from_this());
    return controller;
}

bool HRWebViewKit::open() {
    auto keep = shared_from_this();
    // A window still up gives the application's windows back first: moved
    // aside, they would count as "already off the screen" and stay there.
    if (m_window)
        MoveOhterWindowIntoFrame(false);
    closeWindow();
    // Read after closeWindow has given the key status back and before the new window takes it, so
    // this is the application's window and not the kit's own.
    m_keywindow = ui::Application::shared().keyWindow();

    ui::Rect frame = ui::Screen::mainScreen().bounds();
    // Starts one screen width to the left: on a screen 320 wide x is -320, and MoveWindowIntoFrame
    // brings it to 0.
    frame.origin.x -= frame.size.width;
    m_window = std::make_shared<ui::Window>(frame);
    m_window->setWindowLevel(ui::Window::kNormalLevel);
    m_window->makeKeyAndVisible();
    MoveWindowIntoFrame();

    m_webViewController = makeController();
    m_navigation = std::make_shared<HRWebNavigationController>(m_webViewController);
    auto close = ui::BarButtonItem::withTitle(kCloseTitle, ui::BarButtonItemStyle::Bordered);
    std::weak_ptr<HRWebViewKit> weak = weak_from_this();
    // The button is bound weakly because the kit owns the screen that holds it; a strong reference
    // would form a cycle and keep the kit alive.
    close->setTarget(weak, "onClickClose", core::boundTo(weak)(&HRWebViewKit::onClickClose));
    m_webViewController->navigationItem().setLeftBarButtonItem(close);
    // Loading the page's view starts the request, whose callbacks can close the kit before
    // addSubview returns. The local copy keeps the window alive and lets the check below notice
    // the change.
    std::shared_ptr<ui::Window> window = m_window;
    window->addSubview(m_navigation->view());

    if (m_window != window) // the page closed the window while it loaded
        return true;
    // The kit's own window joins the list before the others are moved out, along with those
    // already off the screen. The same list is used for the way back, so it is kept until then.
    m_windowsArray.push_back(m_window);
    MoveOtherWindowOutOfFrame();
    return true;
}

std::shared_ptr<HRWebViewController>
HRWebViewKit::getViewControllerWithUrl(std::string url, std::string webTitle,
                                       std::weak_ptr<HRWebViewKitDelegate> delegate) {
    // No window is made here: the caller places the screen. Without a window doClose returns at
    // once, though the delegate still hears that the page closed.
    store(std::move(url), std::move(webTitle), std::move(delegate));
    m_webViewController = makeController();
    return m_webViewController;
}

void HRWebViewKit::loadURL(std::string url, std::string webTitle,
                           std::weak_ptr<HRWebViewKitDelegate> delegate) {
    store(std::move(url), std::move(webTitle), std::move(delegate));
    if (!m_webViewController) {
        open();
        return;
    }
    // The local copy keeps the screen alive if a callback closes the kit. The delegate is set
    // again because a screen that has reported its close has let go of it, and it must be in place
    // before the load starts.
    std::shared_ptr<HRWebViewController> controller = m_webViewController;
    controller->setWebTitle(m_webTitle);
    controller->setDelegate(weak_from_this());
    controller->setRequestURLStr(m_requestUrl);
    controller->loadURL();
}

// The screen's doClose reports back to webViewControllerDidCloseWithLastError, which tells the
// delegate and starts the close. The doClose after it then normally finds m_isClosing set and
// returns; it does the work when the screen had no delegate left to report to.
void HRWebViewKit::onClickClose() {
    auto keep = shared_from_this();
    if (std::shared_ptr<HRWebViewController> controller = m_webViewController)
        controller->doClose();
    doClose();
}

void HRWebViewKit::doClose() {
    if (!m_window || m_isClosing)
        return;
    auto keep = shared_from_this();
    // Set before anything moves, so that a second close request during the slide is ignored;
    // closeWindow clears it.
    m_isClosing = true;
    MoveOhterWindowIntoFrame(true);
    MoveWindowOutOfFrame(true);
}

void HRWebViewKit::doCloseWithNotAnimation() {
    if (!m_window || m_isClosing)
        return;
    auto keep = shared_from_this();
    m_isClosing = true;
    MoveOhterWindowIntoFrame(false);
    MoveWindowOutOfFrame(false);
}

void HRWebViewKit::MoveOtherWindowOutOfFrame() {
    HRWindowFrames::collectWindowsOffScreen(m_windowsArray);
    HrApiTool::MoveAllWindowOutOfScreen(m_windowsArray, true);
}

void HRWebViewKit::MoveOhterWindowIntoFrame(bool animated) {
    HrApiTool::MoveAllWindowIntoScreen(m_windowsArray, animated);
    m_windowsArray.clear();
}

void HRWebViewKit::MoveWindowIntoFrame() {
    if (m_window)
        HrApiTool::MoveWindowAnimation(*m_window, 0, ui::Screen::mainScreen().bounds(), kMoveIntoSeconds,
                                       kMoveIntoAnimation);
}

void HRWebViewKit::MoveWindowOutOfFrame(bool animated) {
    if (!m_window)
        return;
    // Without animation the window is closed before this returns; otherwise it stays up until
    // animationFinished.
    ui::Rect frame = m_window->frame();
    frame.origin.x -= ui::Screen::mainScreen().bounds().size.width;
    if (!animated) {
        m_window->setFrame(frame);
        closeWindow();
        return;
    }
    std::weak_ptr<HRWebViewKit> weak = weak_from_this();
    ui::ViewAnimation::beginAnimations(kMoveOutAnimation);
    ui::ViewAnimation::setAnimationDuration(kMoveOutSeconds);
    ui::ViewAnimation::setAnimationDidStop(weak, core::boundTo(weak)(&HRWebViewKit::animationFinished));
    m_window->setFrame(frame);
    ui::ViewAnimation::commitAnimations();
}

// Both arguments are ignored, so an interrupted slide closes the window too.
void HRWebViewKit::animationFinished(const std::string& /*animationName*/, bool /*finished*/) {
    closeWindow();
}

void HRWebViewKit::closeWindow() {
    if (m_window) {
        // Everything is let go of first: the page screen reports its close
        // as its view leaves, and whoever hears it may open a new window.
        std::shared_ptr<ui::Window> window = std::move(m_window);
        std::shared_ptr<ui::Window> keywindow = std::move(m_keywindow);
        std::shared_ptr<HRWebNavigationController> navigation = std::move(m_navigation);
        std::shared_ptr<HRWebViewController> controller = std::move(m_webViewController);
        m_window.reset();
        m_keywindow.reset();
        m_navigation.reset();
        m_webViewController.reset();
        m_windowsArray.clear();
        // The former key window takes over before this one is hidden.
        if (keywindow)
            keywindow->makeKeyWindow();
        window->setHidden(true);
        // Asking for the view could load it, so one that was never loaded is left alone.
        if (navigation && navigation->isViewLoaded())
            navigation->view()->removeFromSuperview();
    }
    m_isClosing = false;
}

// ---- the page screen ----

void HRWebViewKit::webViewControllerDidCloseWithLastError(HRWebViewController&,
                                                          const std::optional<core::Error>& error) {
    // Also reached when the view leaves during closeWindow. m_window is already empty then, so the
    // doClose below does nothing.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->webViewKitDidFinishedWithError(*this, error);
    doClose();
}

// Sorts failures without closing the window: a cancelled load goes out as a content error, an
// interrupted frame load is dropped, and the rest are network errors. The page screen has stored
// the error in each case, so even a dropped one can appear in the close report.
void HRWebViewKit::webViewControllerDidFailLoadWithError(HRWebViewController&, const core::Error& error) {
    auto keep = shared_from_this();
    auto delegate = m_delegate.lock();
    if (error.domain == web::WebView::kErrorDomain && error.code == web::WebView::kCancelledCode) {
        if (delegate)
            delegate->webViewKitDidLoadWithContentError(*this, error);
        return;
    }
    if (error.domain == web::WebView::kWebKitErrorDomain &&
        error.code == web::WebView::kFrameLoadInterruptedCode)
        return;
    if (delegate)
        delegate->webViewKitDidLoadWithNetworkError(*this, error);
}

bool HRWebViewKit::webViewControllerShouldStartLoadWithRequest(HRWebViewController&,
                                                               const web::WebRequest& request,
                                                               web::NavigationType type) {
    // Keeps the kit alive if the delegate lets go of it while answering.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        return delegate->webViewKitShouldStartLoadWithRequest(*this, request, type);
    return true;
}

bool HRWebViewKit::webViewControllerShouldAutorotateToInterfaceOrientation(
    HRWebViewController&, ui::InterfaceOrientation orientation) {
    if (auto delegate = m_delegate.lock())
        return delegate->webViewKitShouldAutorotateToInterfaceOrientation(*this, orientation);
    return true;
}

} // namespace lirvo
