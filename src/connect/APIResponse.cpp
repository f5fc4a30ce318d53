/*
 * Saves the answer record under fixed keys and rebuilds it from them. Encoding and decoding must
 * use the same key names and kinds, or archived records lose fields. Decoding checks the type of
 * each object, so an unexpected one becomes an absent text or a null answer.
 */
#include "connect/APIResponse.h"

#include "core/CodingRegistry.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

namespace {

// An absent text is coded as a null value, which textOf() turns back into none; an empty text
// stays a present, empty one.
core::Value textOrNull(const std::optional<std::string>& text) {
    return text ? core::Value(*text) : core::Value();
}

std::optional<std::string> textOf(const core::Value& value) {
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

} // namespace

void APIResponse::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeInt(m_detailRetCode, "detailRetCode");
    coder.encodeInt(m_retCode, "retCode");
    coder.encodeInt(m_seq, "seq");
    coder.encodeObject(textOrNull(m_errorMsg), "errorMsg");
    coder.encodeObject(m_jsonResponse, "jsonResponse");
    coder.encodeObject(textOrNull(m_message), "message");
}

std::shared_ptr<core::Coding> APIResponse::initWithCoder(core::KeyedUnarchiver& coder) {
    auto response = create();
    response->m_detailRetCode = coder.decodeIntForKey("detailRetCode");
    response->m_retCode = coder.decodeIntForKey("retCode");
    response->m_seq = coder.decodeIntForKey("seq");
    response->m_errorMsg = textOf(coder.decodeValueForKey("errorMsg"));
    const core::Value json = coder.decodeValueForKey("jsonResponse");
    // Keeps the rule that the parsed answer is a dictionary or null, whatever the archive held.
    response->m_jsonResponse = json.isDictionary() ? json : core::Value();
    response->m_message = textOf(coder.decodeValueForKey("message"));
    return response;
}

void APIResponse::registerClass() {
    core::CodingRegistry::registerClass(kClassName, &APIResponse::initWithCoder);
}

} // namespace lirvo
