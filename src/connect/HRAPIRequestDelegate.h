#pragma once

#include <cstdint>
#include <memory>

namespace lirvo {

class APIResponse;
class HRAPIRequest;
class HTTPRequest;

// What a cgi request object tells its caller (main thread). Every operation
// is optional: the defaults do nothing, and the two storage questions of the
// cloud transfers answer YES, as a caller that does not ask lets a transfer go on.
class HRAPIRequestDelegate {
public:
    virtual ~HRAPIRequestDelegate() = default;

    // The one outcome of the request (for a two-step transfer, the final one).
    virtual void cgiRequestDidResponse(HRAPIRequest& /*request*/,
                                       const std::shared_ptr<APIResponse>& /*response*/) {}
    virtual void cgiRequestDidSendBodyData(HRAPIRequest& /*request*/, std::int64_t /*bytesWritten*/,
                                           std::int64_t /*totalBytesWritten*/,
                                           std::int64_t /*totalBytesExpectedToWrite*/) {}
    virtual void cgiRequestDidWriteData(HRAPIRequest& /*request*/, std::int64_t /*bytesWritten*/,
                                        std::int64_t /*totalBytesWritten*/,
                                        std::int64_t /*expectedTotalBytes*/) {}

    // Asked before each request to a storage server, with the request as it
    // will go out; NO stops the transfer.
    virtual bool cgiUploadRequestShouldBeginUploadingStorageRequest(HRAPIRequest& /*request*/,
                                                                    const HTTPRequest& /*storageRequest*/) {
        return true;
    }
    virtual bool
    cgiDownloadRequestShouldBeginDownloadingStorageRequest(HRAPIRequest& /*request*/,
                                                           const HTTPRequest& /*storageRequest*/) {
        return true;
    }
};

} // namespace lirvo
