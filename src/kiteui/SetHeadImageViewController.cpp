/*
 * Lets the user move and zoom a picture behind a square frame, cuts out the framed part and hands
 * it to a delegate. Selecting starts a short timer, then onTimer checks the network, cuts the
 * square and asks the delegate, whose returned number is kept in m_seq; -1 means no request is
 * running. The answer comes back through setViewControllerResponse and ends in a toast, after
 * which the delegate is told to close or the user may retry. m_isSetUserPic marks an unanswered
 * request and m_isCancelled decides whether the toast's end closes the screen. One timer slot
 * serves both the cut and the toast.
 */
#include "kiteui/SetHeadImageViewController.h"

#include "connect/APIResponse.h"
#include "connect/HRDataReport.h"
#include "connect/HROSDKReachability.h"
#include "connect/KiteHosts.h"
#include "connect/UINotifyView.h"
#include "core/Clock.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/Text.h"
#include "core/Timer.h"
#include "imaging/Bitmap.h"
#include "imaging/BitmapDrawing.h"
#include "imaging/BitmapScaler.h"
#include "kiteui/DestRectView.h"
#include "shell/ControlActions.h"
#include "shell/ScreenFactory.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/SystemLook.h"
#include "ui/TextMetrics.h"
#include "ui/Toolbar.h"

#include <algorithm>
#include <any>
#include <cmath>

namespace lirvo {

namespace {

constexpr double kDimAlpha = 0.6;
constexpr double kToolbarHeight = 55;    // points
constexpr double kBarItemWidth = 60;     // points
constexpr double kHintWidth = 90;        // points
constexpr double kHintHeight = 30;       // points
constexpr double kHintFontSize = 14;     // points
constexpr double kNickTop = 25;          // points
constexpr double kNickFontSize = 18;     // points
constexpr double kNickIconGap = 3.5;     // points between the Kite icon and the nickname
constexpr double kTintedBarSystem = 5.0; // bar items take a tint from this system on
const ui::Rect kKiteIconFrame{30, 20, 18, 20};
constexpr const char* kResourceBundle = "HeronOpenApi_IOS_Bundle.bundle/";
constexpr const char* kEllipsis = "…";

// The name goes in without its extension, since ".png" is added here.
ui::ImagePtr bundleImage(const char* name) {
    return ui::Image::imageNamed(std::string(kResourceBundle) + name + ".png");
}

double now() {
    return core::Clock::now().timeIntervalSince1970();
}

// A rectangle of the picture's points as whole pixels, grown outwards to
// the pixels it touches.
ui::Rect pixelRect(const ui::Image& image, const ui::Rect& rect) {
    // At scale 2, x 10.25 with width 5.5 spans 20.5 to 31.5 and becomes pixels 20 to 32, so 12
    // wide. The 1e-9 absorbs rounding noise: an edge computed as 31.0000000001 stays at 31 and
    // does not pull in another pixel.
    const double scale = image.scale() > 0 ? image.scale() : 1;
    const double left = std::floor(rect.origin.x * scale + 1e-9);
    const double top = std::floor(rect.origin.y * scale + 1e-9);
    const double right = std::ceil((rect.origin.x + rect.size.width) * scale - 1e-9);
    const double bottom = std::ceil((rect.origin.y + rect.size.height) * scale - 1e-9);
    return {left, top, right - left, bottom - top};
}

// A cut of `side` points is handed on at most 640 pixels a side: the whole
// square as 640 x 640, a cut clipped at the picture's edge in proportion.
ui::ImagePtr capCut(const ui::ImagePtr& cut, const ui::Image& source, const ui::Rect& wanted) {
    // A missing cut stays missing, and a wanted side within the limit leaves the cut at its own
    // size.
    if (!cut || wanted.size.width <= SetHeadImageViewController::kMaxCutSide)
        return cut;
    // The scale comes from the wanted square, not from the clipped cut. With 1280 pixels wanted
    // and 1280 x 960 left after clipping, the result is 640 x 480, so the picture is not
    // stretched. The lower bound of 1 keeps a very thin strip from rounding to nothing.
    const ui::Rect whole = pixelRect(source, wanted);
    const auto& bitmap = cut->bitmap();
    const double width = bitmap ? bitmap->width() : cut->size().width;
    const double height = bitmap ? bitmap->height() : cut->size().height;
    const double scaledWidth =
        std::max(1.0, std::round(width * SetHeadImageViewController::kMaxCutSide / whole.size.width));
    const double scaledHeight =
        std::max(1.0, std::round(height * SetHeadImageViewController::kMaxCutSide / whole.size.height));
    return SetHeadImageViewController::imageWithImage(cut, {scaledWidth, scaledHeight});
}

} // namespace

std::shared_ptr<SetHeadImageViewController> SetHeadImageViewController::create() {
    return std::make_shared<SetHeadImageViewController>();
}

// Runs before the view is loaded, so the setters store their values and viewDidLoad shows them
// later. Unknown names are ignored. A file name that is no string becomes empty, and askDelegate
// then puts the default in its place.
std::shared_ptr<SetHeadImageViewController> SetHeadImageViewController::create(const ScreenValues& values) {
    auto screen = create();
    for (const ScreenValues::Entry& entry : values.entries()) {
        if (entry.name == "fileName") {
            screen->setFileName(entry.value.isString() ? entry.value.asString() : std::string());
        } else if (entry.name == "nick") {
            if (entry.value.isString())
                screen->setNick(entry.value.asString());
        } else if (entry.name == "appId") {
            if (entry.value.isString())
                screen->setAppId(entry.value.asString());
        } else if (entry.name == "delegate") {
            // The delegate may arrive as a weak or a shared pointer; the UI host sends a weak one.
            if (const auto* weak = entry.weakObject<setHeadImageDelegate>())
                screen->setDelegate(*weak);
            else if (const auto* shared = std::any_cast<std::shared_ptr<setHeadImageDelegate>>(&entry.object))
                screen->setDelegate(*shared);
        } else if (entry.name == "image") {
            if (const auto* image = std::any_cast<ui::ImagePtr>(&entry.object))
                screen->setImage(*image);
        }
    }
    return screen;
}

// Must run before a kit asks the factory for the screen by its class name, since that is how the
// kit obtains it.
void SetHeadImageViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        return std::static_pointer_cast<ui::ViewController>(create(values));
    });
}

SetHeadImageViewController::SetHeadImageViewController() = default;

// The timer and the notification centre hold their callbacks outside this object, so both are told
// to stop here.
SetHeadImageViewController::~SetHeadImageViewController() {
    m_seq = -1;
    if (m_timer)
        m_timer->invalidate();
    if (m_becameActiveObserver)
        core::NotificationCenter::defaultCenter().removeObserver(m_becameActiveObserver);
}

// Works only once a shared_ptr owns the screen, so it must not be called from the constructor or
// destructor.
std::weak_ptr<SetHeadImageViewController> SetHeadImageViewController::weakSelf() {
    return std::static_pointer_cast<SetHeadImageViewController>(shared_from_this());
}

// ---- building the screen ----

void SetHeadImageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const double width = view()->bounds().width();
    const double height = view()->bounds().height();
    // The height left above and below a square as wide as the view. A 320 x 568 view gives bands
    // of 124: the square runs from 124 to 444, and the toolbar fills the last 55 points of the
    // lower band.
    const double band = (height - width) / 2;

    m_seq = -1;
    ui::Application& app = ui::Application::shared();
    // Read before the bar is hidden, so that viewWillDisappear can restore what the previous
    // screen had.
    m_lastStatusBarHidden = app.isStatusBarHidden();
    app.setStatusBarHidden(true, false);

    m_scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, width, height});
    m_scrollView->setBackgroundColor(ui::Color::blackColor());
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(
        std::static_pointer_cast<ui::ScrollViewDelegate>(weakSelf().lock())));
    view()->addSubview(m_scrollView);
    m_headImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, height});
    m_headImageView->setBackgroundColor(ui::Color::clearColor());
    m_scrollView->addSubview(m_headImageView);
    resetImage();

    const ui::Color dim = ui::Color::blackColor().colorWithAlphaComponent(kDimAlpha);
    m_topView = ui::View::create({0, 0, width, band});
    m_topView->setBackgroundColor(dim);
    view()->addSubview(m_topView);
    m_bottomView = ui::View::create({0, band + width, width, band});
    m_bottomView->setBackgroundColor(dim);
    view()->addSubview(m_bottomView);

    m_destRectView = std::make_shared<DestRectView>(ui::Rect{0, band, width, width});
    m_destRectView->setBackgroundColor(ui::Color::clearColor());
    // The frame lies over the scroll view, so it must let touches through or the picture could not
    // be dragged inside the square.
    m_destRectView->setUserInteractionEnabled(false);
    view()->addSubview(m_destRectView);

    m_toolbar = std::make_shared<ui::Toolbar>(ui::Rect{0, band - kToolbarHeight, width, kToolbarHeight});
    m_toolbar->setBarStyle(ui::BarStyle::BlackTranslucent);
    m_bottomView->addSubview(m_toolbar);
    // The buttons and the notification get weak references; strong ones would make the screen keep
    // itself alive through its own controls.
    std::weak_ptr<SetHeadImageViewController> weak = weakSelf();
    m_cancelButton = ui::BarButtonItem::withTitle(kCancelTitle, ui::BarButtonItemStyle::Done);
    m_cancelButton->setWidth(kBarItemWidth);
    if (ui::SystemLook::isAtLeast(kTintedBarSystem))
        m_cancelButton->setTintColor(ui::Color::blackColor());
    m_cancelButton->setTarget(weak, "cancelBtnClick",
                              controlActions::boundTo(weak)(&SetHeadImageViewController::cancelBtnClick));
    m_selectButton = ui::BarButtonItem::withTitle(kSelectTitle, ui::BarButtonItemStyle::Done);
    m_selectButton->setWidth(kBarItemWidth);
    m_selectButton->setTarget(weak, "selectBtnClick",
                              controlActions::boundTo(weak)(&SetHeadImageViewController::selectBtnClick));
    m_toolbar->setItems({m_cancelButton,
                         ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
                         m_selectButton},
                        false);
    const ui::Size bar = m_toolbar->bounds().size;
    m_hintLabel = std::make_shared<ui::Label>(
        ui::Rect{(bar.width - kHintWidth) / 2, (bar.height - kHintHeight) / 2, kHintWidth, kHintHeight});
    m_hintLabel->setText(kHintText);
    m_hintLabel->setFont(ui::Font::systemFontOfSize(kHintFontSize));
    m_hintLabel->setNumberOfLines(1);
    m_hintLabel->setTextColor(ui::Color::whiteColor());
    m_hintLabel->setBackgroundColor(ui::Color::clearColor());
    m_hintLabel->setTextAlignment(ui::TextAlignment::Center);
    m_toolbar->addSubview(m_hintLabel);

    const ui::Point topCenter{m_topView->bounds().midX(), m_topView->bounds().midY()};
    m_nickLabel = std::make_shared<ui::Label>(ui::Rect{0, kNickTop, width, band / 2});
    m_nickLabel->setNumberOfLines(1);
    m_nickLabel->setFont(ui::Font::systemFontOfSize(kNickFontSize));
    m_nickLabel->setText(m_nick.value_or(""));
    m_nickLabel->setTextColor(ui::Color::whiteColor());
    m_nickLabel->setTextAlignment(ui::TextAlignment::Center);
    m_nickLabel->setBackgroundColor(ui::Color::clearColor());
    m_nickLabel->setCenter(topCenter);
    m_topView->addSubview(m_nickLabel);
    m_kiteIconView = std::make_shared<ui::ImageView>(kKiteIconFrame);
    m_kiteIconView->setImage(bundleImage("kiteicon"));
    m_kiteIconView->setCenter(topCenter);
    m_topView->addSubview(m_kiteIconView);
    // A nick set before the view existed was only stored, so it is laid out now that the label and
    // icon are there.
    if (m_nick)
        layoutNick();

    m_isSetUserPic = false;
    // Returning to the application calls onClickApp, which picks up a request or toast that was
    // under way.
    m_becameActiveObserver = core::NotificationCenter::defaultCenter().addObserver(
        ui::Application::kDidBecomeActiveNotification, nullptr,
        controlActions::boundTo(weak)(&SetHeadImageViewController::onClickApp));
    // Start of the period that reportTimed measures.
    m_enterTime = now();

    // Waiting for the picture the UI host hands over a moment later.
    if (!m_image)
        showActivityIndicator();
}

void SetHeadImageViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    ui::Application::shared().setStatusBarHidden(m_lastStatusBarHidden, false);
}

// Resetting the observer matters as much as removing it: the destructor tests the same field, and
// a reloaded view registers a new one.
void SetHeadImageViewController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    if (m_becameActiveObserver) {
        core::NotificationCenter::defaultCenter().removeObserver(m_becameActiveObserver);
        m_becameActiveObserver.reset();
    }
    m_isSetUserPic = false;
}

// Low memory counts as the user cancelling: it is reported as such and the delegate is told.
void SetHeadImageViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
    cancelBtnClick();
}

// ---- picture and nickname ----

void SetHeadImageViewController::setImage(ui::ImagePtr image) {
    if (image) {
        const ui::Size size = image->size();
        // Large pictures are scaled so that the longer side becomes kMaxPictureSide and the
        // proportions stay: 4000 x 3000 ends up three quarters as high as it is wide. Later cuts
        // are taken from this smaller picture, not from the one passed in.
        if (size.width * size.height > kMaxPictureArea) {
            const ui::Size scaled =
                size.width > size.height
                    ? ui::Size{kMaxPictureSide, kMaxPictureSide * size.height / size.width}
                    : ui::Size{kMaxPictureSide * size.width / size.height, kMaxPictureSide};
            image = imageWithImage(image, scaled);
        }
    }
    m_image = std::move(image);
    resetImage();
    // The picture has come, so the indicator that viewDidLoad started is no longer wanted.
    if (m_activityView) {
        m_activityView->stopAnimating();
        m_activityView->removeFromSuperview();
        m_activityView.reset();
    }
}

// Does nothing until the picture, scroll view and image view all exist, so setImage may be called
// before the view is loaded. Each new picture starts again at its smallest zoom, centred in the
// square.
void SetHeadImageViewController::resetImage() {
    if (!m_image || !m_scrollView || !m_headImageView)
        return;
    const ui::Size size = m_image->size();
    if (size.width <= 0 || size.height <= 0)
        return;
    const ui::Size display = ajustDisplaySize(size);
    // At the minimum the shorter side just fills the square, so zooming out cannot leave it partly
    // empty. The maximum is 1 for large pictures and twice the minimum for others: a minimum of
    // 0.25 allows zooming up to 1, one of 0.8 up to 1.6.
    const double minimum = display.width / size.width;
    const double maximum = minimum > 0.5 ? 2 * minimum : 1.0;
    const double topHeight = m_topView ? m_topView->frame().height() : 0;
    const double bottomHeight = m_bottomView ? m_bottomView->frame().height() : 0;

    m_headImageView->setImage(m_image);
    // Zooming works through the view's transform, and a frame set under an old transform would
    // give the wrong size. The identity therefore has to come first.
    m_headImageView->setTransform(ui::AffineTransform::identity());
    m_headImageView->setFrame({0, 0, size.width, size.height}); // sized to fit
    m_scrollView->setContentSize(display);
    // The insets let the picture's edges be dragged as far as the edges of the square, although
    // the scroll view also runs under both bands.
    m_scrollView->setContentInset({topHeight, 0, bottomHeight + 1, 1});
    m_scrollView->setMinimumZoomScale(minimum);
    m_scrollView->setMaximumZoomScale(maximum);
    m_scrollView->setZoomScale(minimum);
    // Half of what sticks out beyond the square is scrolled away on each axis. The top inset is
    // subtracted because the square begins that far down: a square picture gets the offset 0,
    // -topHeight.
    m_scrollView->setContentOffset(
        {(display.width - kDisplaySide) / 2, (display.height - kDisplaySide) / 2 - topHeight});
}

void SetHeadImageViewController::setNick(std::optional<std::string> nick) {
    if (!nick) {
        m_nick.reset();
        if (m_nickLabel)
            m_nickLabel->setText("");
        return;
    }
    // The shortened text is what gets stored, so m_nick never holds more than the label shows.
    m_nick = stringByHROSDKTruncateWithDotAtLimit(kNickLimit, nick);
    if (m_nickLabel)
        layoutNick();
}

// Needs the label, the icon and the view, so callers check for the label first. Icon and text are
// placed as a pair: in a 320 wide view, a text of 100 and the 18 wide icon put the icon at 101 and
// the label at 122.5.
void SetHeadImageViewController::layoutNick() {
    const std::string text = m_nick.value_or("");
    m_nickLabel->setText(text);
    const ui::Size textSize = ui::TextMetrics::sizeOfText(
        text, m_nickLabel->font(), {ui::TextMetrics::kUnbounded, m_nickLabel->frame().height()},
        ui::LineBreakMode::TruncatingTail, 1);
    const ui::Size icon = m_kiteIconView->frame().size;
    const double iconX = (view()->bounds().width() - textSize.width - icon.width) / 2;
    m_kiteIconView->setFrame({iconX, kNickTop, icon.width, icon.height});
    m_nickLabel->setFrame({iconX + icon.width + kNickIconGap, kNickTop, textSize.width, textSize.height});
}

// Characters below 256 cost 1 and other UTF-16 units 2, so a pair outside the basic plane costs 4.
// A text that costs exactly the limit is returned unchanged. With limit 5, "abcdefg" first exceeds
// it at "f" and becomes "abcd…": one more character goes to make room for the ellipsis.
std::optional<std::string>
SetHeadImageViewController::stringByHROSDKTruncateWithDotAtLimit(unsigned limit,
                                                                 const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    const std::u16string units = core::text::toUtf16(*text);
    unsigned cost = 0;
    for (std::size_t k = 0; k < units.size(); ++k) {
        cost += units[k] < 256 ? 1 : 2;
        if (cost <= limit)
            continue;
        // Character k is the first that does not fit: keep those before the
        // one before it, never half of a pair.
        std::size_t keep = k > 0 ? k - 1 : 0;
        // A leading half at the end of the kept part has lost its other half and would not convert
        // to valid text, so it goes too.
        if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] < 0xDC00)
            --keep;
        return core::text::fromUtf16(std::u16string_view(units).substr(0, keep)) + kEllipsis;
    }
    return text;
}

// Scales the shorter side to kDisplaySide and lets the longer one stick out: 400 x 200 becomes
// twice kDisplaySide wide and kDisplaySide high. An empty size gives an empty result, which also
// avoids a division by zero.
ui::Size SetHeadImageViewController::ajustDisplaySize(ui::Size size) {
    if (size.width <= 0 || size.height <= 0)
        return {};
    if (size.width > size.height)
        return {size.width * kDisplaySide / size.height, kDisplaySide};
    return {kDisplaySide, size.height * kDisplaySide / size.width};
}

// Scales to exactly the given size, so keeping the proportions is the caller's job. Sizes are
// rounded to whole pixels, at least 1, and the result has scale 1, so its points equal its pixels.
// Null if the scaler fails.
ui::ImagePtr SetHeadImageViewController::imageWithImage(const ui::ImagePtr& image, ui::Size size) {
    if (!image)
        return nullptr;
    const int width = std::max(1, static_cast<int>(std::lround(size.width)));
    const int height = std::max(1, static_cast<int>(std::lround(size.height)));
    if (const auto& bitmap = image->bitmap()) {
        std::optional<imaging::Bitmap> scaled = imaging::BitmapScaler::scale(*bitmap, width, height);
        if (!scaled)
            return nullptr;
        return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*scaled)), 1);
    }
    // A picture without pixels of its own is redrawn at the new size and still has no bitmap.
    return ui::Image::drawnImage({static_cast<double>(width), static_cast<double>(height)}, 1,
                                 "scaled " + image->description(), std::nullopt, image);
}

// Takes the rectangle in the picture's points and returns a cut at the picture's own scale. The
// cut may be smaller than asked and not square, and it is null when the picture has no bitmap or
// the rectangle misses it.
ui::ImagePtr SetHeadImageViewController::getSubImage(const ui::ImagePtr& image, const ui::Rect& rect) {
    if (!image || !image->bitmap())
        return nullptr;
    const imaging::Bitmap& bitmap = *image->bitmap();
    // A square dragged past the picture's edge reaches outside the bitmap:
    // only what lies on it is cut.
    const ui::Rect wanted = pixelRect(*image, rect);
    const ui::Rect clipped = wanted.intersection(
        {0, 0, static_cast<double>(bitmap.width()), static_cast<double>(bitmap.height())});
    if (clipped.size.width < 1 || clipped.size.height < 1)
        return nullptr;
    // The rectangle holds whole pixels inside the bitmap by now, so the casts lose nothing.
    std::optional<imaging::Bitmap> cut = imaging::BitmapDrawing::cropped(
        bitmap, static_cast<int>(clipped.origin.x), static_cast<int>(clipped.origin.y),
        static_cast<int>(clipped.size.width), static_cast<int>(clipped.size.height));
    if (!cut)
        return nullptr;
    return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*cut)),
                                      image->scale());
}

// ---- answers from the UI host ----

bool SetHeadImageViewController::setViewControllerData(const core::Value& data) {
    // Takes nothing but a non-empty nick; the result says whether the data was used.
    const core::Value nick = data["nick"];
    if (!nick.isString() || nick.asString().empty())
        return false;
    setNick(nick.asString());
    return true;
}

bool SetHeadImageViewController::setViewControllerResponse(const std::shared_ptr<APIResponse>& response) {
    if (!response)
        return false;
    setUserHeadPicResponse(response);
    return true;
}

void SetHeadImageViewController::setUserHeadPicResponse(const std::shared_ptr<APIResponse>& response) {
    // Whatever the answer says, the request is over: the button works again and no number is
    // pending.
    setSelectEnabled(true);
    m_seq = -1;
    m_isSetUserPic = false;
    // Assumes the screen is finished, so that the end of the toast tells the delegate to close it.
    // The failure branches set this back to false, which keeps the screen open for a retry.
    m_isCancelled = true;
    stopActivityIndicator();
    if (!response)
        return;

    ui::ImagePtr icon;
    std::string text;
    const core::Value& json = response->jsonResponse();
    // No usable answer arrived at all, which the user sees as a network error; an answer with a
    // non-zero "ret" is shown as a failure to set the picture.
    if (response->retCode() != 0 || json.isNull()) {
        m_isCancelled = false;
        icon = bundleImage("error");
        setSelectButton(kRetryTitle, true);
        report(kActionSetFailed);
        text = kNetworkErrorText;
    } else if (const core::Value ret = json["ret"]; ret.isNumber() && ret.doubleValue() == 0) {
        icon = bundleImage("success");
        report(kActionSetDone);
        text = kSuccessText;
    } else if (ret.isNumber()) {
        icon = bundleImage("error");
        m_isCancelled = false;
        setSelectButton(kRetryTitle, true);
        report(kActionSetFailed);
        text = kSetErrorText;
    }
    // A toast still running would otherwise take the new text but keep its old end time, because
    // showNotify returns early while one is animating.
    stopNotifyView();
    showNotify(icon, text);
}

// ---- the user's steps ----

void SetHeadImageViewController::cancelBtnClick() {
    m_clickTime = now();
    reportTimed(kActionCancelled);
    if (auto delegate = m_delegate.lock())
        delegate->didCancelled(m_seq);
}

void SetHeadImageViewController::selectBtnClick() {
    // Disabled until an answer or a failure enables it again, so a second tap cannot send the
    // picture twice.
    setSelectEnabled(false);
    m_clickTime = now();
    // The button's title is the record of an earlier failure: tapping it as a retry is reported
    // without a time.
    if (m_selectButton && m_selectButton->title() == kRetryTitle)
        report(kActionRetried);
    else
        reportTimed(kActionSelected);
    startTimer(kCutDelaySeconds, &SetHeadImageViewController::onTimer);
}

void SetHeadImageViewController::onTimer() {
    auto keepAlive = shared_from_this(); // the delegate may close the screen while asked
    dropTimer();
    // From here until an answer or a failure, returning to the application starts the selection
    // again through onClickApp.
    m_isSetUserPic = true;

    auto reachability = HROSDKReachability::reachabilityWithHostName(KiteHosts::mainWebHostName());
    if (!reachability || reachability->currentReachabilityStatus() == NotReachable) {
        // Keeps the end of the error toast from closing the screen, so the user can try again.
        m_isCancelled = false;
        m_isSetUserPic = false;
        setSelectButton(kRetryTitle, true);
        stopNotifyView();
        showNotify(bundleImage("error"), kNetworkErrorText);
        return;
    }

    // The delegate decides by its return value: any number but -1 means it took the cut, and the
    // indicator then runs until the answer stops it.
    m_seq = askDelegate(cutSquare());
    if (m_seq != -1) {
        showActivityIndicator();
        return;
    }
    // The square gave nothing to hand on: offer the picture's middle instead.
    m_seq = askDelegate(cutMiddle());
    if (m_seq == -1) {
        setSelectEnabled(true);
        m_isSetUserPic = false; // nothing awaits an answer
        return;
    }
    showActivityIndicator();
}

// Turns the square on the screen into a rectangle of the picture. Dividing by the zoom undoes the
// scaling: at zoom 0.5 with offset 19, -61 and a top band of 80, the cut starts at 40, 40 and its
// side is twice kCutSide.
ui::ImagePtr SetHeadImageViewController::cutSquare() const {
    if (!m_image || !m_scrollView)
        return nullptr;
    const double zoom = m_scrollView->zoomScale();
    if (zoom <= 0)
        return nullptr;
    const ui::Point offset = m_scrollView->contentOffset();
    const double topHeight = m_topView ? m_topView->frame().height() : 0;
    const double side = kCutSide / zoom;
    const ui::Rect wanted{(offset.x + 1) / zoom, (offset.y + topHeight + 1) / zoom, side, side};
    return capCut(getSubImage(m_image, wanted), *m_image, wanted);
}

// Takes half the shorter side, starting a quarter of the way in: 800 x 600 gives a 300 square at
// 200, 150. It does not depend on scrolling or zoom and stays inside the picture, as a quarter
// plus a half is less than the whole.
ui::ImagePtr SetHeadImageViewController::cutMiddle() const {
    if (!m_image)
        return nullptr;
    const ui::Size size = m_image->size();
    const double side = std::floor(std::min(size.width, size.height) / 2);
    const ui::Rect wanted{size.width / 4, size.height / 4, side, side};
    return capCut(getSubImage(m_image, wanted), *m_image, wanted);
}

// A null cut is passed on as well, so the delegate must be ready for one and answer -1 to refuse
// it. Without a delegate the number stays as it was.
std::int32_t SetHeadImageViewController::askDelegate(const ui::ImagePtr& cut) {
    auto delegate = m_delegate.lock();
    if (!delegate)
        return m_seq;
    const std::string name = m_fileName.empty() ? kDefaultFileName : m_fileName;
    return delegate->didFinishedSetUserLocalPic(*this, cut, name);
}

// ---- toasts ----

void SetHeadImageViewController::showNotify(ui::ImagePtr image, std::string text) {
    if (m_notify) {
        m_notify->setImage(std::move(image));
        m_notify->setText(std::move(text));
    } else {
        m_notify = UINotifyView::notifyViewWithImage(std::move(image), std::move(text));
        m_notify->setCenter({view()->bounds().midX(), view()->bounds().midY()});
    }
    // A running toast just changes its picture and text; its end time stays as it was set.
    if (m_notify->isAnimating())
        return;
    view()->addSubview(m_notify);
    m_notify->presentWithDuration(kToastHoldSeconds, kToastFadeSeconds, view().get(), nullptr);
    startTimer(kToastEndSeconds, &SetHeadImageViewController::onTimerNotifyView);
}

void SetHeadImageViewController::onTimerNotifyView() {
    dropTimer();
    removeNotifyView();
}

void SetHeadImageViewController::removeNotifyView() {
    // The delegate may release the last reference to the screen while it is being told.
    auto keepAlive = shared_from_this();
    if (m_notify) {
        m_notify->removeFromSuperview();
        m_notify.reset();
    }
    if (m_isCancelled) {
        if (auto delegate = m_delegate.lock())
            delegate->didCancelled(m_seq);
    }
}

// Unlike removeNotifyView, this takes the toast away without telling the delegate, so it can make
// room for the next one.
void SetHeadImageViewController::stopNotifyView() {
    if (!m_notify)
        return;
    // Its running fades end here; the one after it starts afresh.
    m_notify->layer().removeAllAnimations();
    for (const auto& subview : m_notify->subviews())
        subview->layer().removeAllAnimations();
    m_notify->removeFromSuperview();
    m_notify.reset();
}

void SetHeadImageViewController::onClickApp() {
    // An unanswered request is started over from the tap, with a new cut and a new number.
    if (m_isSetUserPic) {
        stopActivityIndicator();
        selectBtnClick();
        return;
    }
    if (m_notify && m_notify->isAnimating()) {
        // Both are weak because the toast holds this closure: a strong reference to the toast
        // would have it keep itself alive.
        std::weak_ptr<SetHeadImageViewController> weak = weakSelf();
        std::weak_ptr<UINotifyView> toast = m_notify;
        m_notify->presentWithDuration(kToastHoldSeconds, kToastFadeSeconds, view().get(), [weak, toast] {
            // Only while that toast is still the one on show: one taken away
            // already (its timer, a newer answer) has told the delegate.
            auto self = weak.lock();
            auto shown = toast.lock();
            if (self && shown && self->m_notify == shown)
                self->removeNotifyView();
        });
    }
}

// ---- scrolling ----

std::shared_ptr<ui::View> SetHeadImageViewController::viewForZoomingInScrollView(ui::ScrollView&) {
    // The scroll view zooms by changing this view's transform, which resetImage clears for a new
    // picture.
    return m_headImageView;
}

void SetHeadImageViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    report(kActionDragged);
}

// ---- small parts ----

void SetHeadImageViewController::setSelectButton(const std::string& title, bool enabled) {
    // No button means the view is not loaded yet. When there is one, the toolbar exists too,
    // because viewDidLoad makes it first.
    if (!m_selectButton)
        return;
    m_selectButton->setTitle(title);
    m_selectButton->setEnabled(enabled);
    m_toolbar->itemsChanged();
}

void SetHeadImageViewController::setSelectEnabled(bool enabled) {
    if (!m_selectButton)
        return;
    m_selectButton->setEnabled(enabled);
    m_toolbar->itemsChanged();
}

void SetHeadImageViewController::showActivityIndicator() {
    // Removes an earlier indicator first; otherwise it would stay on screen with nothing left
    // pointing to it.
    stopActivityIndicator();
    m_activityView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    m_activityView->setCenter({view()->bounds().midX(), kIndicatorCenterY});
    view()->addSubview(m_activityView);
    m_activityView->startAnimating();
}

void SetHeadImageViewController::stopActivityIndicator() {
    if (!m_activityView)
        return;
    m_activityView->stopAnimating();
    m_activityView->removeFromSuperview();
    m_activityView.reset();
}

// Starting a timer drops the pending one, so a tap on the select button during a toast also
// cancels that toast's end. The weak reference lets the screen go away before the timer fires.
void SetHeadImageViewController::startTimer(double seconds, void (SetHeadImageViewController::*method)()) {
    dropTimer();
    std::weak_ptr<SetHeadImageViewController> weak = weakSelf();
    m_timer = core::Timer::scheduledSingleShot(seconds, [weak, method](core::Timer&) {
        if (auto self = weak.lock())
            ((*self).*method)();
    });
}

void SetHeadImageViewController::dropTimer() {
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void SetHeadImageViewController::report(const char* action) const {
    HRDataReport::reportData(0, core::Value(action), m_appId);
}

// Sends the seconds from entering the screen to the latest click, so callers must set m_clickTime
// first.
void SetHeadImageViewController::reportTimed(const char* action) const {
    HRDataReport::reportDataWithTime(0, core::Value(action), m_appId, m_clickTime - m_enterTime);
}

} // namespace lirvo
