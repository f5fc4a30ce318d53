/*
 * Shows the head-picture screen in a window of its own or hands it to the caller, and passes web
 * pages to a separate web kit. Opening a window remembers the key window and moves the others
 * aside, then a one-shot timer delivers the picture and nick; closing puts the windows back and
 * reports whether a nick was set. m_root is the window's screen and m_headImage the windowless
 * one. The kit must be owned by a shared_ptr: the timer reaches it through weak_from_this, and
 * without an owner the picture would not arrive.
 */
#include "kiteui/HRUiKit.h"

#include "connect/HRDataReport.h"
#include "connect/HRUiViewControllerPro.h"
#include "connect/HRWebViewController.h"
#include "connect/HRWebViewKit.h"
#include "connect/HRWindowFrames.h"
#include "connect/HrApiTool.h"
#include "core/Timer.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ScreenFactory.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace lirvo {

namespace {

bool isHeadImageScreen(const std::shared_ptr<ui::ViewController>& screen) {
    return screen && screen->className() == HRUiKit::kHeadImageScreen;
}

// Null both for a missing screen and for one of another class, such as a placeholder, so callers
// need one test for the two cases.
HRUiViewControllerPro* screenPro(const std::shared_ptr<ui::ViewController>& screen) {
    return dynamic_cast<HRUiViewControllerPro*>(screen.get());
}

} // namespace

HRUiKit::HRUiKit(std::string appId)
    : m_appId(std::move(appId)) {}

// The other windows go back first, because closeWindow empties the list that says which ones were
// moved.
HRUiKit::~HRUiKit() {
    if (m_window)
        HrApiTool::MoveAllWindowIntoScreen(m_windowsArray, false);
    closeWindow();
}

std::shared_ptr<HRUiKit> HRUiKit::initWithAppId(std::string appId) {
    return std::make_shared<HRUiKit>(std::move(appId));
}

// An absent or empty file name becomes kDefaultFileName, while an absent nick is left out of the
// values altogether.
std::shared_ptr<ui::ViewController> HRUiKit::makeHeadImageScreen(std::any delegate,
                                                                 const std::optional<std::string>& fileName,
                                                                 const std::optional<std::string>& userNick) {
    ScreenValues values;
    values.set("fileName", core::Value(fileName && !fileName->empty() ? *fileName : kDefaultFileName));
    if (userNick)
        values.set("nick", core::Value(*userNick));
    values.setObject("delegate", std::move(delegate), "<setHeadImageDelegate>");
    values.set("appId", core::Value(m_appId));
    std::shared_ptr<ui::ViewController> screen = ScreenFactory::shared().create(kHeadImageScreen, values);
    // Resizes a view that is loaded already and leaves an unloaded one alone.
    if (screen && screen->isViewLoaded())
        screen->view()->setFrame(ui::Screen::mainScreen().bounds());
    return screen;
}

// Replaces any pending delivery, so the latest picture wins. The closure holds the picture but the
// kit only weakly, so a kit released before the delay ends is not kept alive by its timer. A
// missing nick travels as a null value, which onTimerSetPic skips.
void HRUiKit::scheduleSetPic(double seconds, ui::ImagePtr image, const std::optional<std::string>& nick) {
    if (m_timer)
        m_timer->invalidate();
    const core::Value nickValue = nick ? core::Value(*nick) : core::Value();
    std::weak_ptr<HRUiKit> weak = weak_from_this();
    m_timer = core::Timer::scheduledSingleShot(seconds, [weak, nickValue, image](core::Timer&) {
        if (auto kit = weak.lock())
            kit->onTimerSetPic(nickValue, image);
    });
}

bool HRUiKit::popSetHeadImageViewWnd(std::any delegate, ui::ImagePtr image,
                                     std::optional<std::string> fileName,
                                     std::optional<std::string> userNick) {
    if (!image || m_window)
        return false;
    // Read before makeKeyAndVisible changes the key window; closeWindow gives the key status back
    // to this one.
    m_keywindow = ui::Application::shared().keyWindow();
    // Must run before the new window exists, or that window could be collected and moved off
    // screen with the others.
    MoveOtherWindowOutOfFrame();
    m_window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    m_window->setWindowLevel(ui::Window::kNormalLevel);
    m_window->makeKeyAndVisible();
    m_root = makeHeadImageScreen(std::move(delegate), fileName, userNick);
    if (m_root)
        m_window->addSubview(m_root->view());
    m_windowsArray.push_back(m_window);
    HRDataReport::reportData(0, core::Value(kShowAction), m_appId);
    scheduleSetPic(kWindowPictureDelay, std::move(image), userNick);
    return true;
}

std::shared_ptr<ui::ViewController> HRUiKit::getHeadImageViewController(std::any delegate, ui::ImagePtr image,
                                                                        std::optional<std::string> fileName,
                                                                        std::optional<std::string> userNick) {
    // Dropped before the picture is checked, so a call without a picture still lets go of the
    // previous screen.
    m_headImage.reset();
    if (!image)
        return nullptr;
    m_headImage = makeHeadImageScreen(std::move(delegate), fileName, userNick);
    HRDataReport::reportData(0, core::Value(kShowAction), m_appId);
    scheduleSetPic(kScreenPictureDelay, std::move(image), userNick);
    return m_headImage;
}

void HRUiKit::onTimerSetPic(const core::Value& nick, ui::ImagePtr image) {
    // The window's screen takes the picture when both exist.
    std::shared_ptr<ui::ViewController> target = isHeadImageScreen(m_root) ? m_root : m_headImage;
    if (HRUiViewControllerPro* pro = screenPro(target)) {
        if (nick.isString())
            pro->setNick(nick.asString());
        if (image)
            pro->setImage(image);
    }
    // Comes last because nick refers to a value inside the timer's closure, which may go away with
    // the timer.
    m_timer.reset();
}

bool HRUiKit::popWebViewWnd(std::string url, std::string webTitle,
                            std::weak_ptr<HRWebViewKitDelegate> delegate) {
    // An existing web kit is reused and sent to the new page; a second one is not made.
    if (m_webViewKit) {
        m_webViewKit->openWithUrl(std::move(url), std::move(webTitle), std::move(delegate));
        return true;
    }
    m_webViewKit = HRWebViewKit::initWithUrl(std::move(url), std::move(webTitle), std::move(delegate));
    m_webViewKit->open();
    return true;
}

std::shared_ptr<HRWebViewController>
HRUiKit::getWebViewController(std::string url, std::string webTitle,
                              std::weak_ptr<HRWebViewKitDelegate> delegate) {
    // Unlike popWebViewWnd, this closes the old web kit and starts with a fresh one, so the
    // returned controller shares no state with an earlier page.
    if (m_webViewKit) {
        m_webViewKit->doCloseWithNotAnimation();
        m_webViewKit.reset();
    }
    m_webViewKit = std::make_shared<HRWebViewKit>();
    return m_webViewKit->getViewControllerWithUrl(std::move(url), std::move(webTitle), std::move(delegate));
}

bool HRUiKit::setViewControllerData(const std::optional<core::Value>& data) {
    if (!data)
        return false;
    // The first screen of the right class decides: if it refuses the data, m_headImage is not
    // asked.
    if (HRUiViewControllerPro* pro = screenPro(m_root))
        return pro->setViewControllerData(*data);
    if (HRUiViewControllerPro* pro = screenPro(m_headImage))
        return pro->setViewControllerData(*data);
    return false;
}

bool HRUiKit::setViewControllerResponse(const std::shared_ptr<APIResponse>& response) {
    if (!response)
        return false;
    if (HRUiViewControllerPro* pro = screenPro(m_root))
        return pro->setViewControllerResponse(response);
    if (HRUiViewControllerPro* pro = screenPro(m_headImage))
        return pro->setViewControllerResponse(response);
    return false;
}

// Safe to repeat: without a window it just drops the windowless screen. The web kit stays.
void HRUiKit::doClose() {
    if (m_window) {
        MoveOhterWindowIntoFrame();
        closeWindow();
    }
    m_headImage.reset();
}

void HRUiKit::MoveOtherWindowOutOfFrame() {
    HRWindowFrames::collectWindowsOffScreen(m_windowsArray);
    HrApiTool::MoveAllWindowOutOfScreen(m_windowsArray, false);
}

void HRUiKit::MoveOhterWindowIntoFrame() {
    HrApiTool::MoveAllWindowIntoScreen(m_windowsArray, false);
    m_windowsArray.clear();
}

// Does not move the other windows back, it just forgets them, so callers do that first, as doClose
// and the destructor do.
void HRUiKit::closeWindow() {
    if (!m_window)
        return;
    if (isHeadImageScreen(m_root)) {
        bool hasNick = false;
        // The real screen is asked for its nick; a placeholder shows none, so the nick it was
        // created with counts instead.
        if (const HRUiViewControllerPro* pro = screenPro(m_root))
            hasNick = pro->hasNick();
        else if (auto placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(m_root))
            hasNick = !placeholder->values().value("nick").stringValue().empty();
        HRDataReport::reportData(0, core::Value(hasNick ? kCloseWithNickAction : kCloseWithoutNickAction),
                                 m_appId);
    }
    // The fields are emptied before the views are taken down, so a call that comes back into the
    // kit meanwhile finds no window and returns at once.
    std::shared_ptr<ui::Window> window = std::move(m_window);
    std::shared_ptr<ui::Window> keywindow = std::move(m_keywindow);
    std::shared_ptr<ui::ViewController> root = std::move(m_root);
    m_window.reset();
    m_keywindow.reset();
    m_root.reset();
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    m_windowsArray.clear();
    if (root && root->isViewLoaded())
        root->view()->removeFromSuperview();
    window->setHidden(true);
    if (keywindow)
        keywindow->makeKeyWindow();
}

} // namespace lirvo
