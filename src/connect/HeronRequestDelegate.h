#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Value.h"

#include <cstdint>

namespace lirvo {

class HeronRequest;
class HTTPRequest;

// What a HeronRequest tells its delegate. Every operation is optional (does
// nothing unless overridden) and arrives on the main thread.
class HeronRequestDelegate {
public:
    virtual ~HeronRequestDelegate() = default;

    virtual void requestLoading(HeronRequest& /*request*/) {}
    // The reply's head arrived (the engine's request, with status and headers).
    virtual void requestDidReceiveResponse(HeronRequest& /*request*/, const HTTPRequest& /*response*/) {}
    virtual void requestDidLoadRawResponse(HeronRequest& /*request*/, const core::Bytes& /*data*/) {}
    virtual void requestDidSendBodyData(HeronRequest& /*request*/, std::int64_t /*bytesWritten*/,
                                        std::int64_t /*totalBytesWritten*/,
                                        std::int64_t /*totalBytesExpectedToWrite*/) {}
    virtual void requestDidWriteData(HeronRequest& /*request*/, std::int64_t /*bytesWritten*/,
                                     std::int64_t /*totalBytesWritten*/,
                                     std::int64_t /*expectedTotalBytes*/) {}
};

// A delegate that takes the parsed outcome. Only a delegate of this kind
// makes the request decode and parse the reply at all.
class HeronRequestResultDelegate : public HeronRequestDelegate {
public:
    // The parsed result (a dictionary, an array, or null for a reply that
    // is not JSON) and the raw bytes.
    virtual void requestDidLoad(HeronRequest& /*request*/, const core::Value& /*result*/,
                                const core::Bytes& /*data*/) {}
    virtual void requestDidFailWithError(HeronRequest& /*request*/, const core::Error& /*error*/) {}
};

} // namespace lirvo
