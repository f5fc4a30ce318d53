/*
 * Sends one hotel photo from a button and shows how it went. The owner sets the picture bytes,
 * name, member id and key, marks the photo present with setImages_ and calls uploadImageStart;
 * HotelPhotoUpload makes the request and judges the answer. The callbacks switch the ring, title,
 * tick and cross and report to the delegate with the button's tag, which tells several buttons
 * apart.
 */
#include "review/ImageUploadButton.h"

#include "foundation/http/FormDataRequest.h"
#include "review/HotelPhotoUpload.h"
#include "shell/CircularProgressView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace lirvo {

// The parts are laid out for a button of 100 x 100 points: the title ends at 80 + 20, and the ring
// is centred by 30 + 40 + 30.
ImageUploadButton::ImageUploadButton(const ui::Rect& frame)
    : ui::Button(ui::ButtonType::Custom) {
    setFrame(frame);
    m_imageTitle = std::make_shared<ui::Label>(ui::Rect{0, 80, 100, 20});
    m_imageTitle->setFont(ui::Font::fontWithName("Helvetica", 14));
    m_imageTitle->setBackgroundColor(ui::Color::colorWithRGB255(192, 192, 192, 0.7));
    m_imageTitle->setNumberOfLines(0);
    m_imageTitle->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    m_imageTitle->setTextAlignment(ui::TextAlignment::Center);
    m_imageTitle->setHidden(true);
    addSubview(m_imageTitle);
    m_progressView = std::make_shared<CircularProgressView>(ui::Rect{30, 30, 40, 40});
    m_progressView->setHidden(true);
    addSubview(m_progressView);
    m_finishImage = std::make_shared<ui::ImageView>(ui::Image::imageNamed("finshImage.png"));
    m_finishImage->setFrame({25, 22, 50, 55});
    m_finishImage->setHidden(true);
    addSubview(m_finishImage);
    m_failedImage = std::make_shared<ui::ImageView>(ui::Image::imageNamed("failedImage.png"));
    m_failedImage->setFrame({25, 22, 50, 55});
    m_failedImage->setHidden(true);
    addSubview(m_failedImage);
}

ImageUploadButton::~ImageUploadButton() {
    // Dropping the pointer alone would not stop a post that is already running, so it is cancelled
    // here.
    if (m_request)
        m_request->clearDelegatesAndCancel();
}

// The size must match exactly; 75 x 76 gives null, and setBackgroundUpload then sets a null image.
ui::ImagePtr ImageUploadButton::getDefaultImage() const {
    const ui::Size size = frame().size;
    const char* name = nullptr;
    if (size.width == 92 && size.height == 69)
        name = "92-69.png";
    else if (size.width == 75 && size.height == 75)
        name = "75-75.png";
    else if (size.width == 100 && size.height == 80)
        name = "100-80.png";
    else if (size.width == 100 && size.height == 100)
        name = "100-100.png";
    return name ? ui::Image::imageNamed(name) : nullptr;
}

void ImageUploadButton::setBackgroundUpload() {
    setImage(getDefaultImage(), ui::controlState::kNormal);
}

void ImageUploadButton::getImageShowButton(const ui::ImagePtr& image) {
    setImage(image, ui::controlState::kNormal);
}

void ImageUploadButton::uploadImageStart() {
    if (!m_images)
        return;
    // An earlier post is silenced and cancelled, so its late answer cannot be taken for that of
    // the new one.
    if (m_request)
        m_request->clearDelegatesAndCancel();
    // The bytes are copied into the request, so the button can send the same photo again.
    m_request = HotelPhotoUpload::makeRequest(m_uid, m_userKey, m_imageData, m_imageName);
    if (!m_request)
        return;
    auto self = std::dynamic_pointer_cast<ImageUploadButton>(shared_from_this());
    m_request->setDelegate(std::static_pointer_cast<HTTPRequestDelegate>(self));
    m_request->setUploadProgressDelegate(std::static_pointer_cast<ProgressDelegate>(self));
    m_request->startAsynchronous();
}

void ImageUploadButton::setProgress(float progress) {
    m_progressView->setProgress(progress);
}

void ImageUploadButton::requestStarted(HTTPRequest& /*request*/) {
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    m_progressView->setHidden(false);
    m_imageTitle->setHidden(false);
    delegate->uploadImageStarted(tag());
}

void ImageUploadButton::requestFinished(HTTPRequest& request) {
    // Keeps the button alive while the delegate runs, since the delegate may remove it.
    auto keep = shared_from_this();
    switch (HotelPhotoUpload::outcomeOf(request)) {
    case HotelPhotoUpload::Outcome::Success:
        m_request.reset();
        if (auto delegate = m_delegate.lock()) {
            m_progressView->setHidden(true);
            m_finishImage->setHidden(false);
            // A photo that was sent takes no more taps.
            setEnabled(false);
            m_imageFailed = true;
            delegate->uploadImageFinished(tag());
        }
        break;
    case HotelPhotoUpload::Outcome::Failure:
        // An answer that reports a failure is handled like a lost connection; requestFailed also
        // drops the request.
        requestFailed(request);
        break;
    case HotelPhotoUpload::Outcome::Ignored:
        m_request.reset();
        break;
    }
}

void ImageUploadButton::requestFailed(HTTPRequest& request) {
    auto keep = shared_from_this();
    m_request.reset();
    if (auto delegate = m_delegate.lock()) {
        m_progressView->setHidden(true);
        m_imageFailed = false;
        m_failedImage->setHidden(false);
        delegate->uploadImageFailed(tag());
    }
    // Stands outside the delegate check, so a connection failure is told even when nobody listens
    // to the button.
    HotelPhotoUpload::alertForFailure(request);
}

} // namespace lirvo
