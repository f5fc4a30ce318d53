#pragma once

#include "connect/HeronRequestDelegate.h"
#include "connect/KiteApiTask.h"
#include "core/Timer.h"

namespace lirvo {

class HeronRequest;

// Fetches the preview picture of a link payload that has only its address
// (5 s at most), then sends the message again, with the picture when the
// bytes make one.
class KiteApiTaskDownloadURLObjectPreviewData final : public KiteApiTask, public HeronRequestResultDelegate {
public:
    static constexpr double kTimeOutSeconds = 5.0;

    using KiteApiTask::KiteApiTask;
    ~KiteApiTaskDownloadURLObjectPreviewData() override;

    void main() override;
    void cancel() override;
    void onTimeout() override;

    void requestDidLoadRawResponse(HeronRequest& request, const core::Bytes& data) override;
    void requestDidFailWithError(HeronRequest& request, const core::Error& error) override;

private:
    void dropRequest();
    std::shared_ptr<HeronRequest> m_request;
    std::shared_ptr<core::Timer> m_timer;
};

} // namespace lirvo
