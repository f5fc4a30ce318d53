#pragma once

#include "connect/HeronRequestDelegate.h"
#include "connect/NestDisk_BaseRequest.h"

#include <memory>

namespace lirvo {

class HeronRequest;

// A photo download in two steps: the cgi "download_photo" hands out a
// ticket, then the file comes from the storage server it names (a POST with
// the ticket's cookie). Only the final outcome reaches the callback: the
// file under "data" (with "ret" "0"), or the storage server's error code
// under "ret"; either carries the cgi answer under "jsonResponse". A reply of
// exactly 16 bytes is the server's error packet, never a file.
//
// Main thread only; a cancel() lets no final response be told.
class NestDisk_download_photo_GET : public NestDisk_BaseRequest, public HeronRequestResultDelegate {
public:
    static constexpr const char* kUserAgent = "HX_KITEF_IOS";
    static constexpr double kStorageTimeOutSeconds = 60; // the platform loader's own default

    NestDisk_download_photo_GET()
        : NestDisk_download_photo_GET(requestClass()) {}
    ~NestDisk_download_photo_GET() override;

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_download_photo_GET", NestDisk_BaseRequest::requestClass().name(), {"param_file_id"});
        return registered;
    }

    LIRVO_HR_PARAM_PROPERTY(file_id)

    // The cgi answer: a good one with a complete ticket starts the download;
    // any other is the final response.
    void apiBaseDidResponse(APIBase* api, const std::shared_ptr<APIResponse>& response) override;

    // ---- the storage request (its download progress is not passed on) ----
    void requestDidLoadRawResponse(HeronRequest& request, const core::Bytes& data) override;
    void requestDidFailWithError(HeronRequest& request, const core::Error& error) override;

protected:
    explicit NestDisk_download_photo_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_BaseRequest(requestClass) {}

private:
    bool startDownload(const core::Value& ticket);
    void finish(std::shared_ptr<APIResponse> response);
    void releaseStorageRequest();

    std::shared_ptr<HeronRequest> m_storageRequest; // owned; its delegate is this request
};

} // namespace lirvo
