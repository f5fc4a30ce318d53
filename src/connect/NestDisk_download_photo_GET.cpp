/*
 * Runs a download as two chained requests that end in one response. A good cgi answer is processed
 * and its ticket turned into a storage POST, with this object as the delegate; the raw reply or
 * failure of that POST then becomes the final response. The base class's apiBaseDidResponse()
 * delivers every outcome, and m_storageRequest tells the current storage request from an older
 * one.
 */
#include "connect/NestDisk_download_photo_GET.h"

#include "connect/HROpenSDKErrorUtil.h"
#include "connect/HeronRequest.h"
#include "connect/NestDiskPacket.h"
#include "connect/NestDiskTicket.h"
#include "core/ThreadCheck.h"
#include "foundation/http/HTTPRequest.h"

namespace lirvo {

NestDisk_download_photo_GET::~NestDisk_download_photo_GET() {
    releaseStorageRequest();
}

void NestDisk_download_photo_GET::apiBaseDidResponse(APIBase* api,
                                                     const std::shared_ptr<APIResponse>& response) {
    // Holds this object until the method returns, since the callbacks below may drop the last
    // outside reference to it.
    std::shared_ptr<HRAPIRequest> self = weak_from_this().lock();
    const core::Value& ret = response ? response->jsonResponse()["ret"] : core::Value();
    if (response && response->retCode() == 0 && ret.isNumber() && ret.asInteger() == 0) {
        responseProcess(response);
        // When the download can't start, control falls through and the cgi answer itself becomes
        // the final response.
        if (startDownload(response->jsonResponse()["data"]))
            return;
    }
    HRAPIRequest::apiBaseDidResponse(api, response);
}

bool NestDisk_download_photo_GET::startDownload(const core::Value& ticket) {
    core::ThreadCheck::assertMainThread();
    std::optional<NestDiskTicket::Download> storage = NestDiskTicket::download(ticket);
    if (!storage)
        return false;
    std::shared_ptr<HTTPRequest> request = HTTPRequest::requestWithURL(storage->address);
    if (!request)
        return false;
    request->setCountsAsNetworkActivity(false); // the Kite library's own traffic, not the app's
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(kStorageTimeOutSeconds);
    // The ticket's cookie is the only one sent.
    request->setUseCookiePersistence(false);
    request->addRequestHeader("User-Agent", kUserAgent);
    request->addRequestHeader("Connection", "Keep-Alive");
    request->addRequestHeader("Pragma", "no-cache");
    // Our own Accept-Encoding goes instead of the engine's; a compressed reply is still inflated.
    request->setAllowCompressedResponse(false);
    request->addRequestHeader("Accept-Encoding", "gzip,deflate");
    request->addRequestHeader("Cookie", storage->cookie);
    // A POST without a body still says so, or the server waits for one.
    request->addRequestHeader("Content-Length", "0");

    // The delegate sees the finished request and can still change or refuse it; without a delegate
    // the download simply goes ahead.
    if (std::shared_ptr<HRAPIRequestDelegate> asked = callback().lock()) {
        if (!asked->cgiDownloadRequestShouldBeginDownloadingStorageRequest(*this, *request))
            return false;
    }
    std::shared_ptr<HRAPIRequest> self = weak_from_this().lock();
    // Checked after the delegate was asked, because that call may have cancelled this request or
    // dropped its owner.
    if (state() != kStateLoading || !self)
        return false;
    releaseStorageRequest();
    m_storageRequest = HeronRequest::create();
    // This pointer shares ownership with self but points at the HeronRequestDelegate base, so no
    // second reference count is made for the same object.
    m_storageRequest->setDelegate(
        std::shared_ptr<HeronRequestDelegate>(self, static_cast<HeronRequestDelegate*>(this)));
    m_storageRequest->connectWithRequest(std::move(request));
    return true;
}

void NestDisk_download_photo_GET::requestDidLoadRawResponse(HeronRequest& request, const core::Bytes& data) {
    // A late report from a request that has since been replaced must not end the current one.
    if (&request != m_storageRequest.get())
        return;
    request.setDelegate({});
    std::shared_ptr<APIResponse> response;
    if (std::optional<std::uint32_t> code = NestDiskPacket::downloadErrorCode(data)) {
        response = HROpenSDKErrorUtil::apiResponseFromErrorCode(HROpenSDKErrorUtil::kUnknownError);
        // The server's code goes out as a number, while a successful file carries "ret" as the
        // string "0".
        response->setJsonResponse(core::Value::dictionary({{"ret", static_cast<long long>(*code)}}));
    } else {
        response = HROpenSDKErrorUtil::apiResponseFromErrorCode(0);
        response->setJsonResponse(core::Value::dictionary({{"ret", "0"}, {"data", core::Value(data)}}));
    }
    finish(std::move(response));
}

void NestDisk_download_photo_GET::requestDidFailWithError(HeronRequest& request, const core::Error& error) {
    if (&request != m_storageRequest.get())
        return;
    std::shared_ptr<APIResponse> response =
        HROpenSDKErrorUtil::apiResponse(HROpenSDKErrorUtil::openSDKErrorFromOSError(error));
    response->setRetCode(1);
    response->setUserData(paramUserData());
    finish(std::move(response));
}

void NestDisk_download_photo_GET::finish(std::shared_ptr<APIResponse> response) {
    // Keeps this object alive through the release and the callback.
    std::shared_ptr<HRAPIRequest> self = weak_from_this().lock();
    releaseStorageRequest();
    // The qualified call skips the override above, which would take this response for a cgi answer
    // and look for a ticket in it.
    HRAPIRequest::apiBaseDidResponse(nullptr, response);
}

void NestDisk_download_photo_GET::releaseStorageRequest() {
    HeronRequest::drop(m_storageRequest);
}

} // namespace lirvo
