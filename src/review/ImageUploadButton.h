#pragma once

#include "core/Bytes.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "foundation/http/ProgressDelegate.h"
#include "review/UploadImageDelegate.h"
#include "ui/Button.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace lirvo {

class CircularProgressView;
class FormDataRequest;

// A button that shows one hotel photo and sends it (see `HotelPhotoUpload`):
// while it goes up a progress ring and the title show; then a tick or a
// cross. With a live delegate only: a button nobody listens to shows neither
// progress nor result. A failure to reach the server shows its alert.
//
// Make it with std::make_shared (the request holds it weakly); a button that
// goes away cancels its post.
class ImageUploadButton final : public ui::Button, public HTTPRequestDelegate, public ProgressDelegate {
public:
    explicit ImageUploadButton(const ui::Rect& frame);
    ~ImageUploadButton() override;

    std::string className() const override { return "ImageUploadButton"; }

    // ---- the photo and its owner ----
    std::shared_ptr<UploadImageDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UploadImageDelegate> delegate) { m_delegate = std::move(delegate); }
    bool images_() const { return m_images; }
    void setImages_(bool has) { m_images = has; }
    const core::Bytes& imageData() const { return m_imageData; }
    void setImageData(core::Bytes data) { m_imageData = std::move(data); }
    const std::string& imageName() const { return m_imageName; }
    void setImageName(std::string name) { m_imageName = std::move(name); }
    const std::string& uid() const { return m_uid; }
    void setUid(std::string uid) { m_uid = std::move(uid); }
    const std::string& userKey() const { return m_userKey; }
    void setUserKey(std::string key) { m_userKey = std::move(key); }
    const ui::ImagePtr& uploadImage() const { return m_uploadImage; }
    void setUploadImage(ui::ImagePtr image) { m_uploadImage = std::move(image); }
    // YES when made and after a success, NO after a failure.
    bool imageFailed() const { return m_imageFailed; }

    // ---- its parts ----
    ui::Label& imageTitle() { return *m_imageTitle; }
    CircularProgressView& progressView() { return *m_progressView; }
    ui::ImageView& finishImage() { return *m_finishImage; }
    ui::ImageView& failedImage() { return *m_failedImage; }

    // The default picture for the button's size as its image.
    void setBackgroundUpload();
    // "92-69.png", "75-75.png", "100-80.png" or "100-100.png" by the size; none for another size.
    ui::ImagePtr getDefaultImage() const;
    void getImageShowButton(const ui::ImagePtr& image);
    // Sends the photo, when there is one.
    void uploadImageStart();
    void setProgress(float progress) override;

    void requestStarted(HTTPRequest& request) override;
    void requestFinished(HTTPRequest& request) override;
    void requestFailed(HTTPRequest& request) override;

private:
    std::weak_ptr<UploadImageDelegate> m_delegate;
    bool m_images{false};
    core::Bytes m_imageData;
    std::string m_imageName;
    std::string m_uid;
    std::string m_userKey;
    ui::ImagePtr m_uploadImage;
    bool m_imageFailed{true};
    std::shared_ptr<ui::Label> m_imageTitle;
    std::shared_ptr<CircularProgressView> m_progressView;
    std::shared_ptr<ui::ImageView> m_finishImage;
    std::shared_ptr<ui::ImageView> m_failedImage;
    std::shared_ptr<FormDataRequest> m_request; // the post in flight; owned
};

} // namespace lirvo
