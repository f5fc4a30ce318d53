#pragma once

#include "connect/HeronRequestDelegate.h"
#include "connect/KiteApiTask.h"
#include "core/Timer.h"

namespace lirvo {

// Puts a link payload's preview picture, fitted into 140 × 140 and encoded
// as JPEG of quality 0.8, on the vendor's connect CGI host ("share_image")
// and takes back its address as the payload's preview address (5 s at
// most), then sends the message again.
class KiteApiTaskUploadURLObjectPreviewData final : public KiteApiTask, public HeronRequestResultDelegate {
public:
    static constexpr double kTimeOutSeconds = 5.0;
    static constexpr double kSide = 140;
    static constexpr double kJpegQuality = 0.8;
    static constexpr const char* kPath = "/kiteconnectopen/upload_share_image";

    using KiteApiTask::KiteApiTask;
    ~KiteApiTaskUploadURLObjectPreviewData() override;

    void main() override;
    void cancel() override;
    void onTimeout() override;

    void requestDidLoad(HeronRequest& request, const core::Value& result, const core::Bytes& data) override;
    void requestDidFailWithError(HeronRequest& request, const core::Error& error) override;

private:
    void dropRequest();
    std::shared_ptr<HeronRequest> m_request;
    std::shared_ptr<core::Timer> m_timer;
};

} // namespace lirvo
