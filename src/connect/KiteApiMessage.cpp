/*
 * Turns a message envelope into bytes and back. The payload is archived separately by
 * KiteApiObjectCoderImpl and stored as one data value inside the envelope. Both entry points
 * register the classes before touching the archiver, so callers need no setup of their own.
 */
#include "connect/KiteApiMessage.h"

#include "connect/KiteApiObjectCoderImpl.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

void KiteApiMessage::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeInt(1, "ApiVersion");
    // Written as 64 bits because the type is unsigned 32-bit and its upper half would not fit a
    // signed int.
    coder.encodeInt64(type, "type");
    std::optional<core::Bytes> payload = KiteApiObjectCoderImpl::archive(object);
    coder.encodeObject(payload ? core::Value(*payload) : core::Value(), "object");
}

std::shared_ptr<core::Coding> KiteApiMessage::initWithCoder(core::KeyedUnarchiver& coder) {
    auto message = std::make_shared<KiteApiMessage>();
    // Versions above 1 are accepted too. A missing or lower version gives a message of type 0
    // without payload, which KiteApiInterface::handleOpenURL reports as not handled.
    if (coder.decodeIntForKey("ApiVersion") < 1)
        return message;
    message->type = static_cast<std::uint32_t>(coder.decodeInt64ForKey("type"));
    core::Value payload = coder.decodeValueForKey("object");
    if (payload.isData())
        message->object = KiteApiObjectCoderImpl::unarchive(payload.asData());
    return message;
}

std::optional<core::Bytes> KiteApiMessage::archive(const std::shared_ptr<KiteApiMessage>& message) {
    if (!message)
        return std::nullopt;
    KiteApiObjectCoderImpl::registerClasses();
    return core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(message));
}

std::shared_ptr<KiteApiMessage> KiteApiMessage::unarchive(const core::Bytes& data) {
    KiteApiObjectCoderImpl::registerClasses();
    // Only the envelope's class is allowed as the root; the payload's bytes are decoded in
    // initWithCoder.
    return core::KeyedUnarchiver::unarchivedObjectOfClasses({kClassName}, data).objectAs<KiteApiMessage>();
}

} // namespace lirvo
