/*
 * Shows a web page as a tab's root and turns some of its links into app actions. viewDidLoad loads
 * the topics address; from then on shouldStartLoadWithRequest is asked about a request and lets it
 * load, posts a tab bar notification, opens a hotel or calls share. share and closeMaskView work
 * as a pair on a mask that is built once and a panel borrowed from the app delegate. The mask's
 * alpha doubles as the open or closed state, which viewWillAppear reads to choose between hiding
 * and showing the tab bar.
 */
#include "user/GuideViewController.h"

#include "core/NotificationCenter.h"
#include "shell/AppDelegate.h"
#include "shell/AppTabBarController.h"
#include "shell/ScreenFactory.h"
#include "social/ShareView.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/ViewAnimation.h"
#include "user/InPageLink.h"
#include "web/WebView.h"

#include <cstdio>

namespace lirvo {

std::shared_ptr<GuideViewController> GuideViewController::create() {
    return std::make_shared<GuideViewController>();
}

void GuideViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

GuideViewController::~GuideViewController() {
    // Clears the delegate only while it is still this object, so a screen that has taken the
    // shared panel over since keeps its own. The cast is needed because the ShareViewDelegate base
    // sits at its own address inside this object.
    if (m_shareView && m_shareView->delegate().get() == static_cast<ShareViewDelegate*>(this))
        m_shareView->setDelegate({});
}

std::string GuideViewController::topicAddress() {
    // On system 7 or later this gives "/topic/index_bak.php?os=1", 25 characters, well within the
    // buffer; earlier systems get "os=0".
    char path[64];
    std::snprintf(path, sizeof path, kTopicPath, ui::SystemLook::isSevenOrLater() ? 1 : 0);
    return InPageLink::mobileWebHost() + path;
}

void GuideViewController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    const double height = view()->frame().size.height;
    if (ui::SystemLook::isSevenOrLater())
        makeWebView({0, -20, 320, height - 20});
    else
        makeWebView({0, 0, 320, height});
    loadPage(topicAddress());
}

void GuideViewController::viewWillAppear(bool animated) {
    WebPageViewController::viewWillAppear(animated);
    // share leaves the alpha at 1 and closeMaskView at 0, so coming back to an open panel keeps
    // the tab bar hidden. Before the first share there is no mask and the bar shows.
    post(m_maskView && m_maskView->alpha() == 1 ? AppTabBarController::kHiddenTabBarNotification
                                                : AppTabBarController::kShowTabBarNotification);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    // The view holds the recognizer and the recognizer holds this closure, so a strong pointer
    // here would keep the screen alive through its own view.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    pan->addTarget(weak, "handelPan22:", [weak](ui::GestureRecognizer&) {
        if (auto alive = std::dynamic_pointer_cast<GuideViewController>(weak.lock()))
            alive->handelPan22();
    });
    view()->addGestureRecognizer(pan);
}

void GuideViewController::post(const char* name) {
    core::NotificationCenter::defaultCenter().post(name);
}

bool GuideViewController::shouldStartLoadWithRequest(web::WebView& /*webView*/,
                                                     const web::WebRequest& request,
                                                     web::NavigationType /*type*/) {
    // A request whose command matches none of those below loads as an ordinary page. Returning
    // false stops the load, for links that only trigger an app action.
    const std::string command = InPageLink::trustedCommand(request.url);
    if (command == InPageLink::kOpenHotel) {
        openHotel(request.url);
        return false;
    }
    if (command == InPageLink::kHideTabBar) {
        post(AppTabBarController::kHiddenTabBarNotification);
        return true;
    }
    if (command == InPageLink::kShowTabBar) {
        post(AppTabBarController::kShowTabBarNotification);
        return true;
    }
    if (command == InPageLink::kShare) {
        const core::Value values = InPageLink::queryValues(request.url);
        share(InPageLink::decoded(values, "title").stringValue(),
              InPageLink::decoded(values, "content").stringValue(),
              InPageLink::decoded(values, "link").stringValue());
        return false;
    }
    return true;
}

void GuideViewController::share(const std::string& title, const std::string& content,
                                const std::string& link) {
    // Built once and reused. It starts at alpha 0, the value closeMaskView also leaves, so the
    // first share fades in like the later ones.
    if (!m_maskView) {
        m_maskView = ui::Button::buttonWithType(ui::ButtonType::Custom);
        m_maskView->setFrame(view()->bounds());
        m_maskView->setBackgroundColor(ui::Color::colorWithWhite(0, 0.8));
        m_maskView->setAlpha(0);
        m_maskView->addTarget(weak_from_this(),
                              "closeMaskView:", actionOf(&GuideViewController::closeMaskView),
                              ui::controlEvent::kTouchUpInside);
        view()->addSubview(m_maskView);
    }
    if (std::shared_ptr<AppDelegate> app = AppDelegate::shared())
        m_shareView = app->shareView();
    // Without a panel the mask still fades in alone, and a tap on it closes it again.
    if (m_shareView) {
        auto self = std::dynamic_pointer_cast<GuideViewController>(shared_from_this());
        m_shareView->setDelegate(std::static_pointer_cast<ShareViewDelegate>(self));
        m_shareView->setRootViewController(std::static_pointer_cast<ui::ViewController>(self));
        m_shareView->setTitle(title);
        m_shareView->setContent(content + " " + link);
        m_shareView->setLink(link);
        m_shareView->setImage(ui::Image::imageNamed(kShareImage));
        // As a subview of the mask the panel fades together with it.
        m_maskView->addSubview(m_shareView);
    }
    const double height = view()->frame().size.height;
    std::shared_ptr<ui::Button> mask = m_maskView;
    std::shared_ptr<ShareView> panel = m_shareView;
    // The closure captures locals by reference, so it may only run before this method returns.
    ui::ViewAnimation::animate(kShareSeconds, [&] {
        mask->setAlpha(1);
        if (panel) {
            ui::Rect frame = panel->frame();
            // Only y changes: in a view 568 points high the panel's top goes to 568 - 226 = 342.
            frame.origin.y = height - kPanelRise;
            panel->setFrame(frame);
        }
    });
}

void GuideViewController::closeMaskView() {
    if (!m_maskView)
        return;
    const double height = view()->frame().size.height;
    std::shared_ptr<ui::Button> mask = m_maskView;
    std::shared_ptr<ShareView> panel = m_shareView;
    // Moves the panel's top to the view's bottom edge, just out of sight. The mask stays in the
    // view at alpha 0, ready for the next share.
    ui::ViewAnimation::animate(kShareSeconds, [&] {
        mask->setAlpha(0);
        if (panel) {
            ui::Rect frame = panel->frame();
            frame.origin.y = height;
            panel->setFrame(frame);
        }
    });
}

void GuideViewController::closePicker(ShareView& /*panel*/) {
    closeMaskView();
}

} // namespace lirvo
