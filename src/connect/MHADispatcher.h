#pragma once

#include "core/Bytes.h"
#include "core/SerialQueue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class MHAEvent;

// Sends the analytics engine's events to the vendor's collector: one POST
// per list, the JSON array enciphered with RC4 (compressed first when it is
// 256 bytes or more), over plain HTTP; a reply may carry online configuration.
// Sends run one at a time on the serial queue "HttpDispatcher", where the
// blocks are called.
class MHADispatcher final {
public:
    // The collector's address with its scheme; the shipped host is the default.
    static constexpr const char* kCollectorHostSetting = "MHACollectorHost";
    static constexpr const char* kDefaultCollectorHost = "http://mha.kite.example";
    static constexpr const char* kPath = "/kiteconnectutil/sdk";
    static constexpr double kTimeOutSeconds = 10;
    static constexpr std::size_t kCompressFromBytes = 256; // a J this long or longer is compressed

    static MHADispatcher& getInstance();

    MHADispatcher(const MHADispatcher&) = delete;
    MHADispatcher& operator=(const MHADispatcher&) = delete;

    core::SerialQueue& taskQueue() { return m_taskQueue; }
    static std::string collectorAddress();

    // Sends one event alone.
    void sendEvent(std::shared_ptr<MHAEvent> event, std::function<void(bool success)> callback);
    // Queues one send of the JSON texts; an empty list sends nothing and
    // never calls the block.
    void send(std::vector<std::string> events, std::function<void(bool success)> callback);
    // Builds, sends and checks one request on the calling thread; the
    // reply's body (deciphered when it says "rc4") when one came.
    bool nsRequest(const core::Bytes& json, std::optional<core::Bytes>* reply);
    void close() {}

    // "[" + the texts joined by "," + "]".
    static core::Bytes makeJson(const std::vector<std::string>& events);
    // The body of J and its "Content-Encoding" ("rc4" or "rc4,gzip"); none
    // when compression fails.
    static std::optional<core::Bytes> makeBody(const core::Bytes& json, std::string* contentEncoding);

    // Returns once everything queued before it has run (tests).
    void waitForQueue();

private:
    MHADispatcher() = default;

    void sendNow(const std::vector<std::string>& events, const std::function<void(bool success)>& callback);

    core::SerialQueue m_taskQueue{"HttpDispatcher"};
};

} // namespace lirvo
