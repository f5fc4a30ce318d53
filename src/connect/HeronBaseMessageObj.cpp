/*
 * Supplies the shared part of the message records: the archived base fields, the list of classes
 * open to decoding, and the checks and conversions the message classes call. A message class such
 * as HeronImageMessageObjV1 writes the base fields first and then its own keys, and reads back by
 * creating an object, calling decodeBase and then fetching its own keys. acceptedClasses registers
 * the record classes before it returns their names, so a reader that uses its list needs no
 * separate setup step.
 */
#include "connect/HeronBaseMessageObj.h"

#include "connect/HeronApiReq.h"
#include "connect/HeronApiResp.h"
#include "connect/HeronAudioMessageObjV1.h"
#include "connect/HeronImageAndVideoMessageObjV1.h"
#include "connect/HeronImageMessageObjV1.h"
#include "connect/HeronTextMessageObjV1.h"
#include "connect/HeronVideoMessageV1.h"
#include "core/CodingRegistry.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "core/Text.h"
#include "ui/Image.h"

namespace lirvo {

bool HeronBaseMessageObj::isVaild() const {
    return withinUnits(m_sName, kMi);
}

void HeronBaseMessageObj::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeInt32(m_nVersion, "nVersion");
    coder.encodeObject(textOrNull(m_sName), "sName");
    coder.encodeObject(m_dictExpandInfo, "dictExpandInfo");
}

// The archived version replaces the one the constructor set. A name that is not a string becomes
// none and an info that is not a dictionary becomes an empty Value, so values of the wrong kind do
// not reach the fields.
void HeronBaseMessageObj::decodeBase(core::KeyedUnarchiver& coder) {
    m_nVersion = coder.decodeInt32ForKey("nVersion");
    m_sName = textOf(coder.decodeValueForKey("sName"));
    const core::Value info = coder.decodeValueForKey("dictExpandInfo");
    m_dictExpandInfo = info.isDictionary() ? info : core::Value();
}

std::shared_ptr<core::Coding> HeronBaseMessageObj::initWithCoder(core::KeyedUnarchiver& coder) {
    auto object = std::make_shared<HeronBaseMessageObj>();
    object->decodeBase(coder);
    return object;
}

// A new record class has to be added both here and in acceptedClasses: this call ties the name to
// its decoding function, the other list is what HeronMessageParse hands to the unarchiver.
void HeronBaseMessageObj::registerClasses() {
    core::CodingRegistry::registerClass(kClassName, &HeronBaseMessageObj::initWithCoder);
    core::CodingRegistry::registerClass(HeronTextMessageObjV1::kClassName,
                                        &HeronTextMessageObjV1::initWithCoder);
    core::CodingRegistry::registerClass(HeronImageMessageObjV1::kClassName,
                                        &HeronImageMessageObjV1::initWithCoder);
    core::CodingRegistry::registerClass(HeronAudioMessageObjV1::kClassName,
                                        &HeronAudioMessageObjV1::initWithCoder);
    core::CodingRegistry::registerClass(HeronVideoMessageV1::kClassName, &HeronVideoMessageV1::initWithCoder);
    core::CodingRegistry::registerClass(HeronImageAndVideoMessageObjV1::kClassName,
                                        &HeronImageAndVideoMessageObjV1::initWithCoder);
    core::CodingRegistry::registerClass(HeronApiReq::kClassName, &HeronApiReq::initWithCoder);
    core::CodingRegistry::registerClass(HeronApiResp::kClassName, &HeronApiResp::initWithCoder);
}

std::vector<std::string> HeronBaseMessageObj::acceptedClasses() {
    registerClasses();
    return {kClassName,
            HeronTextMessageObjV1::kClassName,
            HeronImageMessageObjV1::kClassName,
            HeronAudioMessageObjV1::kClassName,
            HeronVideoMessageV1::kClassName,
            HeronImageAndVideoMessageObjV1::kClassName,
            HeronApiReq::kClassName,
            HeronApiResp::kClassName};
}

// The limit itself is allowed and missing text passes. A character outside the Basic Multilingual
// Plane counts as two units, so 524288 of them exactly fill kMi (1048576).
bool HeronBaseMessageObj::withinUnits(const std::optional<std::string>& text, std::size_t units) {
    return !text || core::text::utf16Length(*text) <= units;
}

bool HeronBaseMessageObj::withinBytes(const std::optional<core::Bytes>& data, std::size_t bytes) {
    return !data || data->size() <= bytes;
}

// Tries to build an image from the bytes on each call and keeps only whether that worked; missing
// or empty data is turned away before the attempt.
bool HeronBaseMessageObj::isPicture(const std::optional<core::Bytes>& data) {
    return data && !data->empty() && ui::Image::imageWithData(*data) != nullptr;
}

// None becomes a default Value, so the encode methods can hand each key to the coder without a
// test of their own. An empty string stays a string.
core::Value HeronBaseMessageObj::textOrNull(const std::optional<std::string>& text) {
    return text ? core::Value(*text) : core::Value();
}

core::Value HeronBaseMessageObj::dataOrNull(const std::optional<core::Bytes>& data) {
    return data ? core::Value(*data) : core::Value();
}

// The kind is tested first because the value comes out of an archive; a number or data under a
// text key gives none.
std::optional<std::string> HeronBaseMessageObj::textOf(const core::Value& value) {
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

std::optional<core::Bytes> HeronBaseMessageObj::dataOf(const core::Value& value) {
    if (!value.isData())
        return std::nullopt;
    return value.asData();
}

} // namespace lirvo
