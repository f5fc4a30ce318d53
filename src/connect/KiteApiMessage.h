#pragma once

#include "connect/KiteApiObject.h"
#include "core/Bytes.h"
#include "core/Coding.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace core {
class KeyedUnarchiver;
}

namespace lirvo {

class KiteApiTask;

// The envelope of one share payload with its message type:
// 1 show request from Kite, 2 its answer, 3 get request from Kite, 4 its
// answer, 5 send to Kite, 6 Kite's answer to a send.
// Archived as "ApiVersion" 1, "type" and "object" (the bytes of the
// payload's own archive, KiteApiObjectCoderImpl).
class KiteApiMessage final : public core::Coding {
public:
    static constexpr const char* kClassName = "KiteApiMessage";

    KiteApiMessage() = default;
    KiteApiMessage(KiteApiObjectPtr object, std::uint32_t type)
        : object(std::move(object))
        , type(type) {}

    static std::shared_ptr<KiteApiMessage> messageWithObject(KiteApiObjectPtr object, std::uint32_t type) {
        return std::make_shared<KiteApiMessage>(std::move(object), type);
    }
    // A send-message request (type 5).
    static std::shared_ptr<KiteApiMessage> messageWithObject(KiteApiObjectPtr object) {
        return messageWithObject(std::move(object), 5);
    }

    KiteApiObjectPtr object;
    std::uint32_t type{0};

    // The task that sends the message again once its preview picture was
    // fetched; held weakly.
    void setAssociatedTask(const std::shared_ptr<KiteApiTask>& task) {
        m_task = task;
        m_associated = task != nullptr;
    }
    bool isAssociatedWithTask() const { return m_associated; }

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);
    static std::optional<core::Bytes> archive(const std::shared_ptr<KiteApiMessage>& message);
    // Null for bytes that are no archive of a message.
    static std::shared_ptr<KiteApiMessage> unarchive(const core::Bytes& data);

private:
    std::weak_ptr<KiteApiTask> m_task;
    bool m_associated{false};
};

} // namespace lirvo
