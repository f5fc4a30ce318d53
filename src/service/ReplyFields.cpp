#include "service/ReplyFields.h"

namespace lirvo {

namespace {

// The "isok" of a reply object; null when there is none.
const core::Value& isokOf(const core::Value& reply) {
    return reply["isok"];
}

} // namespace

bool ReplyFields::isFailure(const core::Value& reply) {
    const core::Value& isok = isokOf(reply);
    return !isok.isNull() && isok.integerValue() == 0;
}

bool ReplyFields::isSuccess(const core::Value& reply) {
    const core::Value& isok = isokOf(reply);
    return !isok.isNull() && isok.integerValue() == 1;
}

core::Value ReplyFields::payload(const core::Value& reply) {
    if (!reply.isDictionary() || isFailure(reply))
        return {};
    return reply["result"];
}

std::string ReplyFields::text(const core::Value& value) {
    return value.isNull() ? std::string() : value.stringValue();
}

std::optional<std::string> ReplyFields::optionalText(const core::Value& value) {
    if (value.isNull())
        return std::nullopt;
    return value.stringValue();
}

} // namespace lirvo
