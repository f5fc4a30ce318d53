#pragma once

namespace lirvo {

// What a request body stream needs of the HTTP engine's bandwidth throttle.
// The request implements it; the class-wide limit and usage sit behind it.
class RequestThrottle {
public:
    virtual ~RequestThrottle() = default;

    virtual bool isBandwidthThrottled() = 0;
    // How many bytes one body read may take now (0 when the period's
    // allowance is used up).
    virtual unsigned long maxUploadReadLength() = 0;
    virtual void incrementBandwidthUsedInLastSecond(unsigned long bytes) = 0;
    // Lets the request put its response stream to sleep or wake it.
    virtual void performThrottling() = 0;
};

} // namespace lirvo
