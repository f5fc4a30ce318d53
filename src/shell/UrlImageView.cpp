/*
 * Follows one remote picture from address to view: setImageFromUrl completes the text,
 * setImageWithURL withdraws the earlier load, shows the placeholder and registers the view as the
 * delegate, and the loader's messages then move the ring and put the picture in. m_pendingAddress
 * becomes m_loadedAddress when the picture arrives, so that loadedAddress and dumpFields can name
 * what is on show. The ring is hidden on finish, failure and withdrawal alike.
 */
#include "shell/UrlImageView.h"

#include "core/Text.h"
#include "foundation/image/WebImageManager.h"
#include "shell/RemoteImageAddress.h"
#include "ui/ViewAnimation.h"

namespace lirvo {

UrlImageView::UrlImageView(const ui::Rect& frame)
    : ui::ImageView(frame) {
    // Centres the ring in the first frame: 100 by 60 puts it at x 40, y 20.
    m_progressView = std::make_shared<CircularProgressView>(ui::Rect{
        (frame.size.width - kRingSide) / 2, (frame.size.height - kRingSide) / 2, kRingSide, kRingSide});
    m_progressView->setHidden(true);
    addSubview(m_progressView);
}

UrlImageView::~UrlImageView() {
    WebImageManager::sharedManager().cancelForDelegate(this);
}

void UrlImageView::setImageFromUrl(bool animated, const std::string& url) {
    m_animated = animated;
    setImageWithURL(RemoteImageAddress::complete(url), getDefaultImage());
}

void UrlImageView::setImageWithURL(const std::optional<core::Url>& url, ui::ImagePtr placeholder) {
    cancelCurrentImageLoad();
    setImage(std::move(placeholder));
    if (!url)
        return;
    // Set before the download starts, because the finish message takes the address from here.
    m_pendingAddress = url->absoluteString();
    // The loader holds views weakly; this one lives as long as the view does.
    std::shared_ptr<WebImageManagerDelegate> self(sharedView(), static_cast<WebImageManagerDelegate*>(this));
    // self shares the view's reference count but points at its delegate base, so a weak pointer
    // made from it expires with the view, not at the end of this call.
    WebImageManager::sharedManager().downloadWithURL(url, self);
}

void UrlImageView::setImageWithURL(const std::optional<core::Url>& url) {
    setImageWithURL(url, nullptr);
}

void UrlImageView::cancelCurrentImageLoad() {
    WebImageManager::sharedManager().cancelForDelegate(this);
    m_pendingAddress.clear();
    // A ring left from the withdrawn load would stay on the new picture.
    if (m_progressView)
        m_progressView->setHidden(true);
}

ui::ImagePtr UrlImageView::getDefaultImage() const {
    return ui::Image::imageNamed(RemoteImageAddress::viewPlaceholderName(frame().size));
}

std::string UrlImageView::loadedAddress() const {
    // Compared by pointer: once a placeholder is set the test fails, so m_loadedImage need not be
    // cleared.
    return m_loadedImage && image() == m_loadedImage ? m_loadedAddress : std::string();
}

void UrlImageView::webImageManagerReceiveResponse(WebImageManager&) {
    if (m_progressView)
        m_progressView->setHidden(false);
}

void UrlImageView::webImageManagerDidProgressWithImage(WebImageManager&, const std::string& progress) {
    if (m_progressView)
        m_progressView->setProgress(core::text::floatValue(progress));
}

void UrlImageView::webImageManagerDidFinishWithImage(WebImageManager&, const ui::ImagePtr& image) {
    m_loadedImage = image;
    m_loadedAddress = m_pendingAddress;
    m_pendingAddress.clear();
    if (m_animated) {
        ui::ViewAnimation::beginAnimations("");
        ui::ViewAnimation::setAnimationDuration(kFlipSeconds);
        ui::ViewAnimation::setAnimationTransition(ui::AnimationTransition::FlipFromRight, *this, true);
        // The change must fall between begin and commit to be part of the flip.
        setImage(image);
        ui::ViewAnimation::commitAnimations();
    } else {
        setImage(image);
    }
    if (m_progressView)
        m_progressView->setHidden(true);
}

void UrlImageView::webImageManagerDidFailWithError(WebImageManager&, const std::optional<core::Error>&) {
    m_pendingAddress.clear();
    if (m_progressView)
        m_progressView->setHidden(true);
}

std::vector<std::string> UrlImageView::dumpFields() const {
    std::vector<std::string> fields = ui::ImageView::dumpFields();
    const std::string address = loadedAddress();
    if (address.empty())
        return fields;
    for (auto& field : fields) {
        // A prefix test: "image=a" matches, "bigimage=a" does not.
        if (field.rfind("image=", 0) == 0)
            field = "image=" + address;
    }
    return fields;
}

} // namespace lirvo
