#pragma once

#include "connect/HeronRequestDelegate.h"
#include "connect/NestDisk_BaseRequest.h"
#include "core/Bytes.h"

#include <cstdint>
#include <memory>

namespace lirvo {

class HeronRequest;

// A photo upload in two steps: the cgi "upload_photo" hands out a ticket,
// then the file (paramUploadData) goes to the storage server the ticket
// names, in packets of at most 512 KiB (NestDiskPacket), each after the
// server asked for its offset. Only the final outcome reaches the callback;
// it carries the cgi answer under "jsonResponse". The caller sets
// param_sha to the file's SHA-1 (40 hex digits) and keeps the request while
// the transfer runs.
//
// A server that asks for the same offset again and again is given it at
// most 10 more times, then the transfer ends with code 7, as does a reply
// whose stated body length runs past its bytes. One transfer sends at most
// ceil(size / 512 KiB) + 10 packets in all, so a server sending the client
// back and forth between offsets cannot keep it uploading for ever.
//
// Main thread only; a cancel() (any thread) lets no further chunk start and
// no final response be told.
class NestDisk_upload_photo_GET : public NestDisk_BaseRequest, public HeronRequestResultDelegate {
public:
    static constexpr std::uint32_t kChunkBytes = 524288; // 512 KiB
    static constexpr int kMaxResendsPerOffset = 10;
    static constexpr std::uint64_t kMaxPacketsBeyondTheChunks = 10;
    static constexpr const char* kUserAgent = "HX_KITEF_IOS";
    static constexpr double kStorageTimeOutSeconds = 60; // the platform loader's own default

    NestDisk_upload_photo_GET()
        : NestDisk_upload_photo_GET(requestClass()) {}
    ~NestDisk_upload_photo_GET() override;

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_upload_photo_GET", NestDisk_BaseRequest::requestClass().name(),
            {"param_sha", "param_md5", "param_size", "param_name", "param_upload_type"});
        return registered;
    }

    LIRVO_HR_PARAM_PROPERTY(sha)
    LIRVO_HR_PARAM_PROPERTY(md5)
    LIRVO_HR_PARAM_PROPERTY(size)
    LIRVO_HR_PARAM_PROPERTY(name)
    LIRVO_HR_PARAM_PROPERTY(upload_type)

    // The file's bytes (not a parameter).
    const core::Bytes& paramUploadData() const { return m_uploadData; }
    void setParamUploadData(core::Bytes data) { m_uploadData = std::move(data); }

    // The cgi answer: a good one starts the transfer; any other, or a first
    // chunk that cannot start, is the final response.
    void apiBaseDidResponse(APIBase* api, const std::shared_ptr<APIResponse>& response) override;
    // Builds and sends the current chunk to the ticket's server; whether it started.
    bool uploadData(const core::Value& ticket);

    // ---- the storage request ----
    void requestDidLoadRawResponse(HeronRequest& request, const core::Bytes& data) override;
    void requestDidFailWithError(HeronRequest& request, const core::Error& error) override;

protected:
    explicit NestDisk_upload_photo_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_BaseRequest(requestClass) {}

private:
    void finishWithCode(int code, core::Value jsonResponse = {});
    // Sends the range from `offset`; a server asking for one offset too often ends the transfer.
    void sendRange(std::uint32_t offset);
    void releaseStorageRequest();

    core::Bytes m_uploadData;
    std::shared_ptr<HeronRequest> m_storageRequest; // owned; its delegate is this request
    core::Value m_ticket;                           // "data" of the first good cgi answer
    std::uint32_t m_offset{0};
    std::uint32_t m_length{0};
    bool m_sentOnce{false};
    std::uint32_t m_lastSentOffset{0};
    int m_resends{0};               // sends of m_lastSentOffset after its first
    std::uint64_t m_packetsSent{0}; // of this transfer, bounded by maxPackets()
    std::uint64_t maxPackets() const;
};

} // namespace lirvo
