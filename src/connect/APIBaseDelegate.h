#pragma once

#include <cstdint>

namespace lirvo {

class APIBase;

// Upload and download progress of an Open API call (main thread).
class APIBaseDelegate {
public:
    virtual ~APIBaseDelegate() = default;
    virtual void apiBaseDidSendBodyData(APIBase& /*api*/, std::int64_t /*bytesWritten*/,
                                        std::int64_t /*totalBytesWritten*/,
                                        std::int64_t /*totalBytesExpectedToWrite*/) {}
    virtual void apiBaseDidWriteData(APIBase& /*api*/, std::int64_t /*bytesWritten*/,
                                     std::int64_t /*totalBytesWritten*/,
                                     std::int64_t /*expectedTotalBytes*/) {}
};

} // namespace lirvo
