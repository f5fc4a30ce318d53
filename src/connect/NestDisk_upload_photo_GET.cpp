/*
 * Uploads m_uploadData in chunks, one storage request at a time, steered by the server's replies.
 * The cgi answer supplies the ticket and resets the position; uploadData() builds and sends the
 * packet at m_offset, and each reply either ends the transfer or leads through sendRange() to the
 * next packet. Counters for packets and for repeats of one offset bound the loop, whatever the
 * server asks for. Final responses go to the base class's apiBaseDidResponse().
 */
#include "connect/NestDisk_upload_photo_GET.h"

#include "connect/HROpenSDKErrorUtil.h"
#include "connect/HeronRequest.h"
#include "connect/NestDiskPacket.h"
#include "connect/NestDiskTicket.h"
#include "core/ThreadCheck.h"
#include "foundation/http/HTTPRequest.h"

#include <limits>

namespace lirvo {

NestDisk_upload_photo_GET::~NestDisk_upload_photo_GET() {
    releaseStorageRequest();
}

void NestDisk_upload_photo_GET::apiBaseDidResponse(APIBase* api,
                                                   const std::shared_ptr<APIResponse>& response) {
    std::shared_ptr<HRAPIRequest> self = weak_from_this().lock();
    const core::Value& ret = response ? response->jsonResponse()["ret"] : core::Value();
    if (response && response->retCode() == 0 && ret.isNumber() && ret.asInteger() == 0) {
        responseProcess(response);
        // A ticket that is already set is kept, and later chunks reuse it without asking the cgi
        // again.
        if (m_ticket.isNull())
            m_ticket = response->jsonResponse()["data"];
        m_offset = 0;
        m_packetsSent = 0;
        // The comparison comes before the cast, so only a size that fits a chunk is narrowed to 32
        // bits.
        m_length =
            m_uploadData.size() > kChunkBytes ? kChunkBytes : static_cast<std::uint32_t>(m_uploadData.size());
        if (uploadData(m_ticket))
            return;
    }
    HRAPIRequest::apiBaseDidResponse(api, response);
}

bool NestDisk_upload_photo_GET::uploadData(const core::Value& ticket) {
    core::ThreadCheck::assertMainThread();
    std::optional<NestDiskTicket::Upload> storage = NestDiskTicket::upload(ticket);
    const core::Value sha = param_sha();
    std::optional<core::Bytes> digest =
        sha.isString() ? NestDiskPacket::bytesFromHex(sha.asString()) : std::nullopt;
    // Sizes and offsets travel as 32 bits.
    const std::size_t fileSize = m_uploadData.size();
    // The SHA-1 must decode to exactly 20 bytes, that is 40 hex digits. An empty file is refused,
    // as is an offset at or past the end, so the subtraction below can't go negative.
    if (!storage || !digest || digest->size() != NestDiskPacket::kDigestBytes || fileSize == 0 ||
        fileSize > std::numeric_limits<std::uint32_t>::max() || m_offset >= fileSize)
        return false;
    // The sum is made in 64 bits because an offset near 4 GiB would wrap in 32. With a 250-byte
    // file, offset 200 and length 100, the length becomes 50.
    if (static_cast<std::uint64_t>(m_offset) + m_length > fileSize)
        m_length = static_cast<std::uint32_t>(fileSize - m_offset);

    std::shared_ptr<HTTPRequest> request = HTTPRequest::requestWithURL(storage->address);
    if (!request)
        return false;
    request->setCountsAsNetworkActivity(false); // the Kite library's own traffic, not the app's
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(kStorageTimeOutSeconds);
    request->setUseCookiePersistence(false);
    request->addRequestHeader("User-Agent", kUserAgent);
    request->addRequestHeader("Connection", "Keep-Alive");
    request->addRequestHeader("Pragma", "no-cache");
    request->setPostBody(NestDiskPacket::uploadPacket(storage->checkKey, *digest,
                                                      static_cast<std::uint32_t>(fileSize), m_offset,
                                                      m_uploadData.data() + m_offset, m_length));

    if (std::shared_ptr<HRAPIRequestDelegate> asked = callback().lock()) {
        if (!asked->cgiUploadRequestShouldBeginUploadingStorageRequest(*this, *request))
            return false;
    }
    std::shared_ptr<HRAPIRequest> self = weak_from_this().lock();
    // The delegate may have cancelled this request during the call above, so the state is read
    // only now.
    if (state() != kStateLoading || !self)
        return false;
    releaseStorageRequest();
    m_storageRequest = HeronRequest::create();
    m_storageRequest->setDelegate(
        std::shared_ptr<HeronRequestDelegate>(self, static_cast<HeronRequestDelegate*>(this)));
    // Recorded before connecting, so the bookkeeping is already right when a reply arrives. A
    // refused packet returns earlier and isn't counted.
    m_sentOnce = true;
    ++m_packetsSent;
    m_lastSentOffset = m_offset;
    m_storageRequest->connectWithRequest(std::move(request));
    return true;
}

std::uint64_t NestDisk_upload_photo_GET::maxPackets() const {
    // Rounds up: 250 bytes in chunks of 100 give (250 + 99) / 100 = 3 packets, and the allowance
    // for repeats comes on top.
    const std::uint64_t chunks =
        (static_cast<std::uint64_t>(m_uploadData.size()) + kChunkBytes - 1) / kChunkBytes;
    return chunks + kMaxPacketsBeyondTheChunks;
}

void NestDisk_upload_photo_GET::sendRange(std::uint32_t offset) {
    // Caps the whole transfer, which also stops a server that alternates between two offsets and
    // so keeps resetting the resend count.
    if (m_packetsSent >= maxPackets()) {
        finishWithCode(HROpenSDKErrorUtil::kParseError);
        return;
    }
    // m_sentOnce is needed because m_lastSentOffset means nothing until a packet has gone out.
    if (m_sentOnce && offset == m_lastSentOffset) {
        if (m_resends >= kMaxResendsPerOffset) {
            finishWithCode(HROpenSDKErrorUtil::kParseError);
            return;
        }
        ++m_resends;
    } else {
        m_resends = 0;
    }
    m_offset = offset;
    m_length = kChunkBytes; // clipped to the file by uploadData()
    if (!uploadData(m_ticket))
        releaseStorageRequest(); // the transfer ends silently
}

void NestDisk_upload_photo_GET::requestDidLoadRawResponse(HeronRequest& request, const core::Bytes& data) {
    // Only the current storage request may move the transfer on; a replaced one is ignored.
    if (&request != m_storageRequest.get())
        return;
    // The reply is read here; the request has nothing more to report.
    request.setDelegate({});
    std::shared_ptr<HRAPIRequest> self = weak_from_this().lock();
    const NestDiskPacket::UploadReply reply = NestDiskPacket::readUploadReply(data);
    switch (reply.kind) {
    case NestDiskPacket::UploadReply::Kind::Malformed:
        finishWithCode(HROpenSDKErrorUtil::kParseError);
        return;
    case NestDiskPacket::UploadReply::Kind::Error:
        // The server's own code travels under "ret", separate from the library's general error
        // code.
        finishWithCode(HROpenSDKErrorUtil::kUnknownError,
                       core::Value::dictionary({{"ret", static_cast<long long>(reply.errorCode)}}));
        return;
    case NestDiskPacket::UploadReply::Kind::Result:
        break;
    }
    switch (reply.result) {
    case NestDiskPacket::kResultContinue:
        // Having all the bytes must be reported as complete; a continue at or beyond the end
        // leaves nothing to send and counts as a bad reply.
        if (reply.nextOffset >= m_uploadData.size()) {
            finishWithCode(HROpenSDKErrorUtil::kParseError);
            return;
        }
        sendRange(reply.nextOffset);
        return;
    case NestDiskPacket::kResultResend:
        // m_offset still names the chunk just sent, so sendRange() counts this as a repeat.
        sendRange(m_offset);
        return;
    case NestDiskPacket::kResultComplete:
        finishWithCode(0);
        return;
    default:
        finishWithCode(HROpenSDKErrorUtil::kParseError);
        return;
    }
}

void NestDisk_upload_photo_GET::requestDidFailWithError(HeronRequest& request, const core::Error& error) {
    if (&request != m_storageRequest.get())
        return;
    // Releasing the storage request and telling the callback may both drop references, so this one
    // lasts until the end.
    std::shared_ptr<HRAPIRequest> self = weak_from_this().lock();
    std::shared_ptr<APIResponse> response =
        HROpenSDKErrorUtil::apiResponse(HROpenSDKErrorUtil::openSDKErrorFromOSError(error));
    response->setRetCode(1);
    response->setUserData(paramUserData());
    releaseStorageRequest();
    HRAPIRequest::apiBaseDidResponse(nullptr, response);
}

void NestDisk_upload_photo_GET::finishWithCode(int code, core::Value jsonResponse) {
    std::shared_ptr<APIResponse> response = HROpenSDKErrorUtil::apiResponseFromErrorCode(code);
    // Set to 0 even when code is an error: the storage server did answer. A failed connection
    // reports 1 instead.
    response->setRetCode(0);
    response->setUserData(paramUserData());
    // A null value leaves the response's JSON as the factory made it.
    if (!jsonResponse.isNull())
        response->setJsonResponse(std::move(jsonResponse));
    releaseStorageRequest();
    // Calls the base version directly, since the override above would treat the response as a new
    // cgi answer and could start the upload over.
    HRAPIRequest::apiBaseDidResponse(nullptr, response);
}

void NestDisk_upload_photo_GET::releaseStorageRequest() {
    HeronRequest::drop(m_storageRequest);
}

} // namespace lirvo
