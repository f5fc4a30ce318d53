/*
 * Shows the web authorisation page in a dialog over the app and turns its outcome into an
 * RBAuthorizeResponse. create() builds the subviews, show() places them and plays a three-step
 * pop-in, and the page loads only when that ends. Page loads then pass through
 * shouldStartLoadWithRequest, which looks for an error or a token in the URL; this and the close
 * button both end in authorizeDidFinishWithResponseCode, which hands the response to RobinSDK.
 * m_previousOrientation is shared by layout, pop-in and rotation handling. hide() undoes what
 * show() attached.
 */
#include "social/RBAuthorizeWebView.h"

#include "core/BoundTo.h"
#include "core/Clock.h"
#include "core/NotificationCenter.h"
#include "core/ThreadCheck.h"
#include "net/CookieStorage.h"
#include "net/HttpUrl.h"
#include "social/RBAuthorizeRequest.h"
#include "social/RBAuthorizeResponse.h"
#include "social/RobinSDK.h"
#include "social/RobinSDK3rdApp.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "web/WebView.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace lirvo {

namespace {

bool isLandscape(ui::DeviceOrientation orientation) {
    return orientation == ui::DeviceOrientation::LandscapeLeft ||
           orientation == ui::DeviceOrientation::LandscapeRight;
}

// Accepts only the values 1 to 4; orientationDidChange ignores anything else, such as 0 or 5.
bool isInterfaceOrientation(ui::DeviceOrientation orientation) {
    const int value = static_cast<int>(orientation);
    return value >= 1 && value <= 4;
}

// Gives the turn that makes the dialog upright for the status bar: a quarter turn, three quarters
// or a half. Portrait and unlisted values need none.
ui::AffineTransform transformForOrientation(ui::DeviceOrientation orientation) {
    switch (orientation) {
    case ui::DeviceOrientation::LandscapeLeft:
        return ui::AffineTransform::makeRotation(std::numbers::pi / 2);
    case ui::DeviceOrientation::LandscapeRight:
        return ui::AffineTransform::makeRotation(3 * std::numbers::pi / 2);
    case ui::DeviceOrientation::PortraitUpsideDown:
        return ui::AffineTransform::makeRotation(-std::numbers::pi);
    default:
        return ui::AffineTransform::identity();
    }
}

// Whether a cookie of `domain` belongs to `host` (the host itself, or a
// domain the host lies in).
bool domainCovers(std::string domain, const std::string& host) {
    // A cookie domain may be written with a leading dot; ".b.c" is compared as "b.c".
    if (!domain.empty() && domain.front() == '.')
        domain.erase(0, 1);
    if (domain.empty())
        return false;
    if (domain == host)
        return true;
    // The host must end in the domain right after a dot. For domain "b.c", host "a.b.c" matches,
    // while "ab.c" has the same ending but an "a" before it and is refused. The length test comes
    // first so that the index cannot run below zero.
    return host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// The leading whole number of a text, as the page writes "expires_in"; 0 for none.
double leadingSeconds(const std::string& text) {
    // "3600" gives 3600 and "3600x" gives the same, while an empty text or one starting with a
    // letter gives 0.
    return static_cast<double>(std::strtoll(text.c_str(), nullptr, 10));
}

} // namespace

// Construction takes two steps because build() calls self(), which works only once a shared_ptr
// owns the view.
std::shared_ptr<RBAuthorizeWebView> RBAuthorizeWebView::create(std::shared_ptr<RBAuthorizeRequest> request) {
    auto view = std::make_shared<RBAuthorizeWebView>(std::move(request));
    view->build();
    return view;
}

RBAuthorizeWebView::RBAuthorizeWebView(std::shared_ptr<RBAuthorizeRequest> request)
    : m_request(std::move(request)) {}

RBAuthorizeWebView::~RBAuthorizeWebView() = default;

// Needs a shared_ptr owner, so it must not be called from the constructor.
std::shared_ptr<RBAuthorizeWebView> RBAuthorizeWebView::self() {
    return std::static_pointer_cast<RBAuthorizeWebView>(shared_from_this());
}

// Creates the subviews with no final size; show() gives them their frames once the dialog's own
// size is known.
void RBAuthorizeWebView::build() {
    using namespace ui::autoresizing;
    setBackgroundColor(ui::Color::clearColor());
    setAutoresizesSubviews(true);
    setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    // The frame is painted by drawRect, so a change of size must repaint it rather than stretch
    // the old picture.
    setContentMode(ui::ContentMode::Redraw);

    m_webView = std::make_shared<web::WebView>(ui::Rect{});
    m_webView->setDelegate(std::static_pointer_cast<web::WebViewDelegate>(self()));
    m_webView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    addSubview(m_webView);

    m_closeButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_closeButton->setImage(ui::Image::imageNamed(kCloseImage), ui::controlState::kNormal);
    m_closeButton->setTitleColor(ui::Color(0.655, 0.722, 0.847, 1), ui::controlState::kNormal);
    m_closeButton->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
    m_closeButton->titleLabel().setFont(ui::Font::boldSystemFontOfSize(12));
    m_closeButton->setShowsTouchWhenHighlighted(true);
    m_closeButton->setAutoresizingMask(kFlexibleRightMargin | kFlexibleBottomMargin);
    // The button belongs to this view, so its handler holds the view weakly; a strong pointer
    // would make a cycle that keeps both alive.
    std::weak_ptr<RBAuthorizeWebView> weak = self();
    m_closeButton->addTarget(weak, "closeButtonPressed",
                             core::boundTo(weak)(&RBAuthorizeWebView::closeButtonPressed),
                             ui::controlEvent::kTouchUpInside);
    // Added after the web view so that it lies on top: the button reaches to 31 points and the
    // page starts at 11.
    addSubview(m_closeButton);

    m_indicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    m_indicatorView->setAutoresizingMask(kFlexibleTopMargin | kFlexibleBottomMargin | kFlexibleLeftMargin |
                                         kFlexibleRightMargin);
    addSubview(m_indicatorView);

    // Stays out of the window until show() attaches it with the dialog inside.
    m_modalBackgroundView = ui::View::create();
}

// ===================================================================
// Showing and hiding
// ===================================================================

void RBAuthorizeWebView::show() {
    core::ThreadCheck::assertMainThread();
    // Cookies from an earlier sign-in could let the page continue as the previous user, so they go
    // both before and after the dialog is used.
    clearAuthorizeHostCookies();
    // Sizes the dialog and records the orientation without touching the transform, which the
    // pop-in sets below. It must come first, as the frames that follow are taken from bounds().
    sizeToFitOrientation(false);

    m_closeButton->sizeToFit();
    m_closeButton->setFrame({2, 2, 29, 29});
    const ui::Rect own = bounds();
    // Leaves 11 points at the left, top and right and 10 at the bottom. A dialog of 320 by 460
    // gives the page 298 by 439, ending at y 450.
    m_webView->setFrame({11, 11, own.size.width - 22, own.size.height - 21});

    ui::Application& app = ui::Application::shared();
    std::shared_ptr<ui::Window> window = app.keyWindow();
    if (!window) {
        // Without a key window the first window of the app serves. With no window at all the
        // dialog stays unattached, and loadAuthorizePage then loads nothing.
        std::vector<std::shared_ptr<ui::Window>> windows = app.windows();
        if (!windows.empty())
            window = windows.front();
    }
    if (window) {
        m_modalBackgroundView->setFrame(window->frame());
        m_modalBackgroundView->addSubview(self());
        window->addSubview(m_modalBackgroundView);
    }

    // The pop-in: from a point to a little too big, a little too small, then true size.
    const ui::DeviceOrientation orientation = m_previousOrientation;
    // Starts at a thousandth of the size rather than zero, because a zero scale gives a transform
    // that cannot be inverted.
    setTransform(transformForOrientation(orientation).scaledBy(0.001, 0.001));
    std::weak_ptr<RBAuthorizeWebView> weak = self();
    // Each step starts the next when it completes, through scales 1.1, 0.9 and 1, and the last one
    // loads the page. The weak pointers end the chain if the view is gone by then.
    popIn(kPopInFirstSeconds, 1.1, [weak] {
        if (auto alive = weak.lock()) {
            alive->popIn(kPopInThenSeconds, 0.9, [weak] {
                if (auto again = weak.lock()) {
                    again->popIn(kPopInThenSeconds, 1,
                                 core::boundTo(weak)(&RBAuthorizeWebView::loadAuthorizePage));
                }
            });
        }
    });

    // The indicator runs from here, through the pop-in, until the page finishes or fails to load.
    m_indicatorView->startAnimating();
    m_indicatorView->setCenter({own.size.width / 2, own.size.height / 2});
    // The observer is kept in a member so that hide() can end it.
    m_orientationObserver = core::NotificationCenter::defaultCenter().addObserver(
        ui::Device::kOrientationDidChangeNotification, nullptr,
        core::boundTo(weak)(&RBAuthorizeWebView::orientationDidChange));
}

// Animates to one scale and then calls next, whether or not the animation ran to its end. next
// must not be empty, since calling an empty std::function throws.
void RBAuthorizeWebView::popIn(double duration, double scale, std::function<void()> next) {
    std::weak_ptr<RBAuthorizeWebView> weak = self();
    ui::ViewAnimation::animate(
        duration,
        [weak, scale] {
            // Reads the orientation when the step runs, so a rotation between two steps is taken
            // into account.
            if (auto alive = weak.lock())
                alive->setTransform(
                    transformForOrientation(alive->m_previousOrientation).scaledBy(scale, scale));
        },
        [next = std::move(next)](bool) { next(); });
}

void RBAuthorizeWebView::loadAuthorizePage() {
    // Closed or answered during the pop-in: nothing to load.
    if (!superview())
        return;
    m_webView->loadRequest(web::WebRequest{authorizeURLString()});
}

void RBAuthorizeWebView::hide() {
    core::ThreadCheck::assertMainThread();
    // Leaving the superview may drop the last other reference, so this one keeps the view alive
    // until the method returns.
    auto keep = self();
    clearAuthorizeHostCookies();
    m_orientationObserver.reset();
    m_webView->stopLoading();
    m_modalBackgroundView->removeFromSuperview();
    removeFromSuperview();
}

// Closing counts as an answer too: the app gets a response with the cancel status and no user
// info.
void RBAuthorizeWebView::closeButtonPressed() {
    authorizeDidFinishWithResponseCode(RBBaseResponse::kUserCancel, core::Value());
}

void RBAuthorizeWebView::clearAuthorizeHostCookies() {
    // If the host does not parse there is nothing to compare cookies with, and all are left alone.
    const std::optional<net::HttpUrl> url = net::HttpUrl::parse(RobinSDK::webAuthorizeHost());
    if (!url)
        return;
    net::CookieStorage& storage = net::CookieStorage::shared();
    for (const net::Cookie& cookie : storage.cookies()) {
        // Cookies of a parent domain go as well, because they would also be sent to the host.
        if (domainCovers(cookie.domain, url->host()))
            storage.deleteCookie(cookie);
    }
}

// ===================================================================
// Layout
// ===================================================================

void RBAuthorizeWebView::sizeToFitOrientation(bool applyRotation) {
    // A frame is only meaningful without a rotation, so the old one is removed before the new
    // frame is set.
    if (applyRotation)
        setTransform(ui::AffineTransform::identity());
    const ui::Rect frame = ui::Screen::mainScreen().applicationFrame();
    const double factor =
        ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? kPadFactor : 1.0;
    const ui::DeviceOrientation orientation = ui::Application::shared().statusBarOrientation();
    // The swap treats the application frame as upright. With 320 by 460 in landscape the dialog
    // becomes 460 by 320, and the quarter turn makes it cover 320 by 460 again.
    double width = std::floor(factor * frame.size.width);
    double height = std::floor(factor * frame.size.height);
    if (isLandscape(orientation))
        std::swap(width, height);
    // Kept for popIn, which needs the current turn, and for orientationDidChange, which compares
    // against it.
    m_previousOrientation = orientation;
    setFrame({0, 0, width, height});
    // For a frame of 320 by 460 at (0, 20) the centre is (160, 250); rounding up keeps it on whole
    // points.
    setCenter({frame.origin.x + std::ceil(frame.size.width / 2),
               frame.origin.y + std::ceil(frame.size.height / 2)});
    if (applyRotation)
        setTransform(transformForOrientation(orientation));
}

// The notification tells of the device turning, but the dialog follows the status bar; if that has
// not changed, nothing moves.
void RBAuthorizeWebView::orientationDidChange() {
    const ui::Application& app = ui::Application::shared();
    const ui::DeviceOrientation orientation = app.statusBarOrientation();
    if (orientation == m_previousOrientation || !isInterfaceOrientation(orientation))
        return;
    std::weak_ptr<RBAuthorizeWebView> weak = self();
    // Uses the status bar's own duration so that the dialog turns in step with it. The new
    // orientation is recorded inside sizeToFitOrientation.
    ui::ViewAnimation::animate(app.statusBarOrientationAnimationDuration(), 0,
                               ui::animationOptions::kCurveEaseInOut, [weak] {
                                   if (auto alive = weak.lock())
                                       alive->sizeToFitOrientation(true);
                               });
}

void RBAuthorizeWebView::drawRect(const ui::Rect& /*rect*/) {
    ui::GraphicsContext* context = ui::GraphicsContext::current();
    if (!context)
        return;
    // Repaints the whole view, whatever part was asked for.
    const ui::Rect all = bounds();
    context->setFillColor(ui::Color(0.3, 0.3, 0.3, 0.8));
    context->fillRect(all);
    // For 320 by 460 this is 300 by 439 at (10, 11). The line drawn below is centred on x 10.5, so
    // one point of width covers exactly 10 to 11.
    const ui::Rect border{std::ceil(all.origin.x + 10), std::ceil(all.origin.y + 10) + 1, all.size.width - 20,
                          all.size.height - 21};
    // On half points, so the one-point edges fall on whole pixels.
    context->setStrokeColor(ui::Color(0.3, 0.3, 0.3, 1.0));
    context->setLineWidth(1);
    context->strokeRect(
        {border.origin.x + 0.5, border.origin.y + 0.5, border.size.width - 1, border.size.height - 1});
}

// ===================================================================
// The page
// ===================================================================

std::string RBAuthorizeWebView::authorizeURLString() const {
    core::Value params = core::Value::dictionary({{"response_type", "code"}, {"display", "mobile"}});
    // The request, its app and their fields may be absent; a missing value leaves its parameter
    // out instead of sending an empty one.
    const std::shared_ptr<RobinSDK3rdApp> app = m_request ? m_request->app : nullptr;
    if (app && app->appKey)
        params.set("client_id", *app->appKey);
    if (m_request && m_request->redirectURI)
        params.set("redirect_uri", *m_request->redirectURI);
    if (m_request && m_request->scope)
        params.set("scope", *m_request->scope);
    if (app && app->bundleID)
        params.set("packagename", *app->bundleID);
    params.set("key_hash", RobinSDK::hashKey());
    // If the parameters cannot be joined to the URL, the bare page address is used.
    return RobinSDK::serializeURLString(RobinSDK::webAuthorizeURL(), params)
        .value_or(RobinSDK::webAuthorizeURL());
}

// Puts what follows the last split mark behind a fixed address, so a fragment can be read with the
// same query functions as a real query. With "#", a URL ending in "#access_token=T&expires_in=60"
// becomes the placeholder followed by "access_token=T&expires_in=60". An absent mark gives none.
std::optional<std::string> RBAuthorizeWebView::fixedUrlStringFromURL(const std::string& url,
                                                                     const std::string& split) {
    if (split.empty())
        return std::nullopt;
    const std::size_t at = url.rfind(split);
    if (at == std::string::npos)
        return std::nullopt;
    return std::string(kPlaceholderAddress) + url.substr(at + split.size());
}

bool RBAuthorizeWebView::shouldStartLoadWithRequest(web::WebView& /*webView*/, const web::WebRequest& request,
                                                    web::NavigationType /*type*/) {
    // Handing over the response may release this view, so it is held until the method has returned
    // its answer to the web view.
    auto keep = self();
    struct Found {
        std::optional<std::string> error, errorCode, accessToken, expiresIn;
        std::string from; // the query they were read from
        // Both halves of a pair are needed; an error without error_code, or a token without
        // expires_in, does not end the dialog.
        bool isError() const { return error && errorCode; }
        bool isToken() const { return accessToken && expiresIn; }
    };
    auto read = [](const std::string& fixed) {
        Found found;
        found.error = RobinSDK::queryValueWithName("error", fixed);
        found.errorCode = RobinSDK::queryValueWithName("error_code", fixed);
        found.accessToken = RobinSDK::queryValueWithName("access_token", fixed);
        found.expiresIn = RobinSDK::queryValueWithName("expires_in", fixed);
        // Cuts the placeholder off again, leaving the bare query for queryDictionaryOfURLQuery.
        // fixedUrlStringFromURL put it there, so the text is long enough.
        found.from = fixed.substr(std::string(kPlaceholderAddress).size());
        return found;
    };
    Found found;
    if (std::optional<std::string> fragment = fixedUrlStringFromURL(request.url, "#"))
        found = read(*fragment);
    // The query is read only when the fragment held neither full pair, and it then replaces the
    // fragment's result entirely; values from the two are not mixed.
    if (!found.isError() && !found.isToken()) {
        if (std::optional<std::string> query = fixedUrlStringFromURL(request.url, "?"))
            found = read(*query);
    }
    // Tested before the token, so a URL with both pairs is reported as a failure. Returning false
    // keeps the web view from opening the address.
    if (found.isError()) {
        authorizeDidFinishWithResponseCode(RBBaseResponse::kAuthorizeFailed,
                                           RobinSDK::queryDictionaryOfURLQuery(found.from));
        return false;
    }
    if (found.isToken()) {
        authorizeDidFinishWithResponseCode(RBBaseResponse::kSuccess,
                                           RobinSDK::queryDictionaryOfURLQuery(found.from));
        return false;
    }
    return true;
}

void RBAuthorizeWebView::webViewDidFinishLoad(web::WebView& /*webView*/) {
    m_indicatorView->stopAnimating();
}

// Only stops the indicator: no response is made, and the dialog stays until the user closes it or
// a later load brings a result.
void RBAuthorizeWebView::didFailLoadWithError(web::WebView& /*webView*/, const core::Error& /*error*/) {
    m_indicatorView->stopAnimating();
}

// ===================================================================
// Finishing
// ===================================================================

void RBAuthorizeWebView::authorizeDidFinishWithResponseCode(std::int64_t code, const core::Value& info) {
    // Keeps the view alive through the hand-over at the end, which passes a plain pointer to it.
    auto keep = self();
    auto response = std::make_shared<RBAuthorizeResponse>();
    response->statusCode = code;
    response->setUserInfo(info);
    if (code == RBBaseResponse::kSuccess) {
        // A missing uid leaves userID unset here, and RBAuthorizeResponse::validate refuses a
        // success without it.
        if (info["uid"].isString())
            response->userID = info["uid"].asString();
        if (info["access_token"].isString())
            response->accessToken = info["access_token"].asString();
        // The page gives a lifetime in seconds, which is turned into a moment: "3600" means an
        // hour from now. A text without a leading number counts as 0, so the token ends at once.
        response->expirationDate =
            core::Clock::now().addingTimeInterval(leadingSeconds(info["expires_in"].asString()));
    }
    // Ties the answer to the request it belongs to; without a request the ID is not set here.
    if (m_request)
        response->requestID = m_request->requestID();
    RobinSDK::didReceiveAuthorizeResponse(response, this);
}

} // namespace lirvo
