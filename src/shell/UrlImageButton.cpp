/*
 * Loads a remote picture into one of a button's two picture slots and keeps track of which address
 * it came from. A request records its slot and animation choice, shows a placeholder, withdraws
 * the load before it and hands the button to the shared loader as delegate. The loader's messages
 * then drive the ring and end in the picture or in a failure. The pending address becomes the
 * loaded one only on success, and the field dump uses it in place of the picture.
 */
#include "shell/UrlImageButton.h"

#include "core/Text.h"
#include "foundation/image/WebImageManager.h"
#include "shell/RemoteImageAddress.h"
#include "ui/ViewAnimation.h"

namespace lirvo {

namespace {

constexpr double kTextSize = 14;    // points
constexpr double kStripHeight = 20; // points, the status line and the caption strip
constexpr double kStatusInset = 5;  // points from the right edge
constexpr double kStripAlpha = 0.7;
constexpr const char* kTextFont = "Helvetica";

std::shared_ptr<ui::Label> hiddenTextLabel(const ui::Rect& frame, ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::fontWithName(kTextFont, kTextSize));
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    label->setTextAlignment(alignment);
    label->setHidden(true);
    return label;
}

} // namespace

UrlImageButton::UrlImageButton(const ui::Rect& frame)
    : ui::Button(frame) {
    const double width = frame.size.width;
    const double height = frame.size.height;
    // The label starts at the left edge and is 5 points narrower than the button, so its
    // right-aligned text ends 5 points short of the right edge.
    m_imageStatus = hiddenTextLabel({0, 0, width - kStatusInset, kStripHeight}, ui::TextAlignment::Right);
    m_imageStatus->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_imageStatus);
    m_imageTitle =
        hiddenTextLabel({0, height - kStripHeight, width, kStripHeight}, ui::TextAlignment::Center);
    m_imageTitle->setBackgroundColor(ui::Color::colorWithRGB255(192, 192, 192, kStripAlpha));
    addSubview(m_imageTitle);
    m_progressView = std::make_shared<CircularProgressView>(
        ui::Rect{(width - kRingSide) / 2, (height - kRingSide) / 2, kRingSide, kRingSide});
    m_progressView->setHidden(true);
    addSubview(m_progressView);
}

UrlImageButton::~UrlImageButton() {
    // The loader is given the plain pointer, since no new shared pointer to the button can be made
    // once its destructor runs.
    WebImageManager::sharedManager().cancelForDelegate(this);
}

void UrlImageButton::setImageFromUrl(bool animated, const std::string& url) {
    setImage(animated, url, false);
}

void UrlImageButton::setBackgroundImageFromUrl(bool animated, const std::string& url) {
    setImage(animated, url, true);
}

void UrlImageButton::setImage(bool animated, const std::string& url, bool background) {
    m_animated = animated;
    // The slot is settled before the load starts, because the finish message reads it to decide
    // where the picture goes.
    m_isBackgroundImage = background;
    if (background)
        setBackgroundImage(getDefaultImage(), ui::controlState::kNormal);
    else
        setImage(getDefaultImage(), ui::controlState::kNormal);
    setImageWithURL(RemoteImageAddress::complete(url));
}

// Called directly, this keeps the animation and slot choices of the last setImage call, or uses
// the plain image without a flip when there was none.
void UrlImageButton::setImageWithURL(const std::optional<core::Url>& url, const ui::ImagePtr&) {
    // The withdrawal comes before the new address is stored, as it clears m_pendingAddress. It
    // also runs when there is no address, so passing none simply stops the current load.
    cancelCurrentImageLoad();
    if (!url)
        return;
    m_pendingAddress = url->absoluteString();
    // The loader holds buttons weakly; this one lives as long as the button does.
    std::shared_ptr<WebImageManagerDelegate> self(sharedView(), static_cast<WebImageManagerDelegate*>(this));
    // The pointer passed here shares the button's ownership but points at its delegate part, so it
    // adds no separate owner that could delete the button twice.
    WebImageManager::sharedManager().downloadWithURL(url, self);
}

void UrlImageButton::setImageWithURL(const std::optional<core::Url>& url) {
    setImageWithURL(url, nullptr);
}

void UrlImageButton::cancelCurrentImageLoad() {
    WebImageManager::sharedManager().cancelForDelegate(this);
    m_pendingAddress.clear();
    // A ring left from the withdrawn load would stay on the new picture.
    if (m_progressView)
        m_progressView->setHidden(true);
}

ui::ImagePtr UrlImageButton::getDefaultImage() const {
    // The name depends on the frame at the time of the call, so a button resized later keeps the
    // placeholder picked for its old size.
    return ui::Image::imageNamed(RemoteImageAddress::buttonPlaceholderName(frame().size));
}

ui::ImagePtr UrlImageButton::pictureSlot() const {
    return m_isBackgroundImage ? backgroundImageForState(ui::controlState::kNormal)
                               : imageForState(ui::controlState::kNormal);
}

std::string UrlImageButton::loadedAddress() const {
    // Compares image pointers, not contents. Once a new request puts its placeholder in the slot,
    // the slot no longer holds m_loadedImage and the result is empty, even though the old image
    // and address are still stored.
    return m_loadedImage && pictureSlot() == m_loadedImage ? m_loadedAddress : std::string();
}

void UrlImageButton::webImageManagerReceiveResponse(WebImageManager&) {
    if (m_progressView)
        m_progressView->setHidden(false);
}

void UrlImageButton::webImageManagerDidProgressWithImage(WebImageManager&, const std::string& progress) {
    if (m_progressView)
        m_progressView->setProgress(core::text::floatValue(progress));
}

void UrlImageButton::webImageManagerDidFinishWithImage(WebImageManager&, const ui::ImagePtr& image) {
    m_loadedImage = image;
    // Moved over before the picture is placed, so the address and image already agree when the
    // slot changes.
    m_loadedAddress = m_pendingAddress;
    m_pendingAddress.clear();
    // Captures `image` by reference, which is sound because it runs only inside this method.
    auto put = [this, &image] {
        if (m_isBackgroundImage)
            setBackgroundImage(image, ui::controlState::kNormal);
        else
            setImage(image, ui::controlState::kNormal);
    };
    if (m_animated) {
        ui::ViewAnimation::beginAnimations("");
        ui::ViewAnimation::setAnimationDuration(kFlipSeconds);
        ui::ViewAnimation::setAnimationTransition(ui::AnimationTransition::FlipFromRight, *this, true);
        put();
        ui::ViewAnimation::commitAnimations();
    } else {
        put();
    }
    if (m_progressView)
        m_progressView->setHidden(true);
}

void UrlImageButton::webImageManagerDidFailWithError(WebImageManager&, const std::optional<core::Error>&) {
    // The slot is left alone, so whatever was put there before the load, such as the placeholder,
    // stays on show.
    m_pendingAddress.clear();
    if (m_progressView)
        m_progressView->setHidden(true);
}

std::vector<std::string> UrlImageButton::dumpFields() const {
    std::vector<std::string> fields = ui::Button::dumpFields();
    const std::string address = loadedAddress();
    if (address.empty())
        return fields;
    const std::string slot = m_isBackgroundImage ? "background=" : "image=";
    for (auto& field : fields) {
        // Searching back from position 0 can match only at the very start, so "image=" further
        // inside a field is not taken for the slot.
        if (field.rfind(slot, 0) == 0)
            field = slot + address;
    }
    return fields;
}

} // namespace lirvo
