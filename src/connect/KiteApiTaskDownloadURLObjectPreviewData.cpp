/*
 * Turns a link's preview address into picture bytes with one GET, after which the share message is
 * sent again. main() starts the request and a single-shot timer, and from there a reply, a failure
 * or the timeout leads on to resendShareMessage(). The request lives in m_request and goes through
 * dropRequest() when the timeout, the destructor or a further main() gives it up.
 */
#include "connect/KiteApiTaskDownloadURLObjectPreviewData.h"

#include "connect/HeronParams.h"
#include "connect/HeronRequest.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiURLObject.h"
#include "core/BoundTo.h"
#include "ui/Image.h"

namespace lirvo {

KiteApiTaskDownloadURLObjectPreviewData::~KiteApiTaskDownloadURLObjectPreviewData() {
    dropRequest();
    if (m_timer)
        m_timer->invalidate();
}

void KiteApiTaskDownloadURLObjectPreviewData::dropRequest() {
    HeronRequest::drop(m_request);
}

void KiteApiTaskDownloadURLObjectPreviewData::main() {
    auto link = urlMsg() ? std::dynamic_pointer_cast<KiteApiURLObject>(urlMsg()->object) : nullptr;
    if (!link || !link->previewImageURL) {
        resendShareMessage();
        return;
    }
    keepAlive();
    // Runs before m_request is overwritten, so a request from an earlier main() is dropped, not
    // merely forgotten.
    dropRequest();
    auto self = std::static_pointer_cast<KiteApiTaskDownloadURLObjectPreviewData>(shared_from_this());
    m_request = HeronRequest::getRequestWithParams(HeronParams{}, "GET", self, *link->previewImageURL);
    m_request->connect();
    // The timer callback is bound to a weak pointer, so a pending timeout does not itself own the
    // task.
    std::weak_ptr<KiteApiTaskDownloadURLObjectPreviewData> weak = self;
    m_timer = core::Timer::scheduledSingleShot(
        kTimeOutSeconds, core::boundTo(weak)(&KiteApiTaskDownloadURLObjectPreviewData::onTimeout));
}

void KiteApiTaskDownloadURLObjectPreviewData::cancel() {
    if (m_timer)
        m_timer->invalidate();
}

void KiteApiTaskDownloadURLObjectPreviewData::onTimeout() {
    dropRequest();
    resendShareMessage();
}

void KiteApiTaskDownloadURLObjectPreviewData::requestDidLoadRawResponse(HeronRequest& request,
                                                                        const core::Bytes& data) {
    request.setDelegate({}); // the picture is no JSON reply: nothing more to hear
    if (finished())
        return;
    // A preview comes from the web like any downloaded picture: its budget
    // is theirs, not that of a photo the user picked.
    if (ui::Image::imageWithData(data, 1, ui::Image::kMaxDownloadedPixels))
        if (auto link = std::dynamic_pointer_cast<KiteApiURLObject>(urlMsg()->object))
            link->previewImageData = data;
    // Bytes that make no image leave previewImageData as it was, and the message still goes out.
    resendShareMessage();
}

void KiteApiTaskDownloadURLObjectPreviewData::requestDidFailWithError(HeronRequest&, const core::Error&) {
    resendShareMessage();
}

} // namespace lirvo
