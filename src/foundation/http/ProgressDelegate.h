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

    // 0 to 1.
    virtual void setProgress(float /*progress*/) {}
    virtual void requestDidReceiveBytes(HTTPRequest& /*request*/, std::int64_t /*bytes*/) {}
    virtual void requestDidSendBytes(HTTPRequest& /*request*/, std::int64_t /*bytes*/) {}
    virtual void requestIncrementDownloadSizeBy(HTTPRequest& /*request*/, std::int64_t /*bytes*/) {}
    virtual void requestIncrementUploadSizeBy(HTTPRequest& /*request*/, std::int64_t /*bytes*/) {}
};

} // namespace lirvo
