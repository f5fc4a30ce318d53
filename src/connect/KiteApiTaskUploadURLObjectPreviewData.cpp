/*
 * Turns a link's preview bytes into a web address: decode, scale, encode as JPEG, POST, then store
 * the address from the reply in the payload. main() does the picture work before any request
 * exists, so bytes that fail a step cost no network call. After the POST, a reply, a failure or
 * the timeout leads to resendShareMessage(), and previewImageURL changes only on a reply that
 * carries a string.
 */
#include "connect/KiteApiTaskUploadURLObjectPreviewData.h"

#include "connect/HeronParams.h"
#include "connect/HeronRequest.h"
#include "connect/KiteApiImageScaling.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiURLObject.h"
#include "connect/KiteHosts.h"
#include "core/BoundTo.h"
#include "core/RunLoop.h"
#include "imaging/JpegEncoder.h"
#include "ui/Image.h"
#include "ui/ImageRepresentation.h"

namespace lirvo {

KiteApiTaskUploadURLObjectPreviewData::~KiteApiTaskUploadURLObjectPreviewData() {
    dropRequest();
    if (m_timer)
        m_timer->invalidate();
}

void KiteApiTaskUploadURLObjectPreviewData::dropRequest() {
    HeronRequest::drop(m_request);
}

void KiteApiTaskUploadURLObjectPreviewData::main() {
    auto link = urlMsg() ? std::dynamic_pointer_cast<KiteApiURLObject>(urlMsg()->object) : nullptr;
    if (!link || !link->previewImageData) {
        resendShareMessage();
        return;
    }
    keepAlive();
    auto self = std::static_pointer_cast<KiteApiTaskUploadURLObjectPreviewData>(shared_from_this());
    ui::ImagePtr image = ui::Image::imageWithData(*link->previewImageData);
    // Each stage hands std::nullopt on when the one before gave nothing, so the single test of
    // jpeg below covers a failed decode, scale or encode.
    std::optional<imaging::Bitmap> scaled =
        image ? KiteApiScaledPicture(ui::ImageRepresentation::bitmapOfImage(image), imaging::Orientation::Up,
                                     kSide, kSide)
              : std::nullopt;
    std::optional<core::Bytes> jpeg =
        scaled ? imaging::JpegEncoder::encode(*scaled, kJpegQuality) : std::nullopt;
    if (!jpeg) {
        // Bytes that are no picture are dropped; the message goes without them.
        link->previewImageData.reset();
        // Goes through the main run loop and is not called directly here; the lambda's shared
        // pointer holds the task until it has run.
        core::RunLoop::performOnMain([self] { self->resendShareMessage(); });
        return;
    }
    HeronParams params{{"share_image", core::Value(*jpeg)}};
    m_request = HeronRequest::getRequestWithParams(params, "POST", self, KiteHosts::connectCGIHost() + kPath);
    m_request->connect();
    std::weak_ptr<KiteApiTaskUploadURLObjectPreviewData> weak = self;
    m_timer = core::Timer::scheduledSingleShot(
        kTimeOutSeconds, core::boundTo(weak)(&KiteApiTaskUploadURLObjectPreviewData::onTimeout));
}

void KiteApiTaskUploadURLObjectPreviewData::cancel() {
    if (m_timer)
        m_timer->invalidate();
}

void KiteApiTaskUploadURLObjectPreviewData::onTimeout() {
    dropRequest();
    resendShareMessage();
}

void KiteApiTaskUploadURLObjectPreviewData::requestDidLoad(HeronRequest&, const core::Value& result,
                                                           const core::Bytes&) {
    if (finished())
        return;
    // The address is expected at {"result": {"url": "..."}}; a value there that is no string
    // leaves previewImageURL unchanged.
    const core::Value& url = result.get("result").get("url");
    if (url.isString())
        if (auto link = std::dynamic_pointer_cast<KiteApiURLObject>(urlMsg()->object))
            link->previewImageURL = url.asString();
    resendShareMessage();
}

void KiteApiTaskUploadURLObjectPreviewData::requestDidFailWithError(HeronRequest&, const core::Error&) {
    resendShareMessage();
}

} // namespace lirvo
