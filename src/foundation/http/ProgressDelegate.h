#pragma once

#include <cstdint>

namespace lirvo {

class HTTPRequest;

// Upload and download progress of requests: an indicator that shows a
// fraction, and a summing object (a request queue) that adds up amounts.
// Every message arrives on the main thread and does nothing unless
// overridden.
class ProgressDelegate {
public:
    virtual ~ProgressDelegate() = default;

    // What an indicator shows for `progress` of `total`: nothing to measure
    // against yet reads as no progress, not as a division by 0.
    static float fraction(std::uint64_t progress, std::uint64_t total) {
        return total == 0 ? 0.0f
                          : static_cast<float>(static_cast<double>(progress) / static_cast<double>(total));
    }

    // 0 to 1.
    virtual void setProgress(float /*progress*/) {}
    virtual void requestDidReceiveBytes(HTTPRequest& /*request*/, std::int64_t /*bytes*/) {}
    virtual void requestDidSendBytes(HTTPRequest& /*request*/, std::int64_t /*bytes*/) {}
    virtual void requestIncrementDownloadSizeBy(HTTPRequest& /*request*/, std::int64_t /*bytes*/) {}
    virtual void requestIncrementUploadSizeBy(HTTPRequest& /*request*/, std::int64_t /*bytes*/) {}
};

} // namespace lirvo
