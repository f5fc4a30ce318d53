/*
 * Turns one configuration entry of a reply into a record and writes its version back out. Decoding
 * checks the whole entry before assigning anything, so a refused entry leaves the record as it
 * was. The type is not part of the entry; the caller sets it.
 */
#include "connect/MHADataConfig.h"

#include "connect/HXJCDictionary.h"
#include "connect/HXJCSerializer.h"
#include "core/Log.h"

namespace lirvo {

bool MHADataConfig::decode(const HXJCValue& dictionary) {
    HXJCDictionary* members = dictionary.dictionary();
    if (members == nullptr)
        return false;
    const HXJCValue c = members->objectForKey("c");
    const HXJCValue v = members->objectForKey("v");
    const HXJCValue m = members->objectForKey("m");
    if (c.isNil() || v.isNil() || m.isNil())
        return false;
    if (c.dictionary() == nullptr) {
        core::Log::line("Not NSDictionary for decoded config content:" + c.className());
        return false;
    }
    if (!v.isNumber()) {
        core::Log::line("Not NSDictionary for decoded config version:" + v.className());
        return false;
    }
    if (!m.isString()) {
        core::Log::line("Not NSDictionary for decoded config md5:" + m.className());
        return false;
    }
    // Back to JSON text, because MHADataConfigHolder::setConfig parses the content itself, for
    // stored and received configurations alike.
    core::Value text = HXJCSerializer::serialize(c, HXJCSerializer::HXJCSerializeOptionNone,
                                                 HXJCSerializer::HXJCEncodeOptionAsString);
    if (!text.isString())
        return false;
    content = text.asString();
    version = static_cast<std::uint32_t>(v.asSigned());
    md5 = m.asString();
    return true;
}

// Writes the version alone, never the content or md5.
void MHADataConfig::encodeWithNoContent(core::Value& dictionary) const {
    if (!dictionary.isDictionary())
        return;
    dictionary.set("v", core::Value(static_cast<long long>(version)));
}

} // namespace lirvo
