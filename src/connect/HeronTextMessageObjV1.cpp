/*
 * Builds, checks and archives a text message, with encodeWithCoder and initWithCoder as mirror
 * images that must agree on the "sText" key.
 */
#include "connect/HeronTextMessageObjV1.h"

#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<HeronTextMessageObjV1> HeronTextMessageObjV1::initWithText(std::optional<std::string> text) {
    auto object = std::make_shared<HeronTextMessageObjV1>();
    object->m_sText = std::move(text);
    return object;
}

bool HeronTextMessageObjV1::isValid() const {
    // The base test is called by its qualified name because isVaild() is overridden to call
    // isValid(); a virtual call here would recurse without end.
    return HeronBaseMessageObj::isVaild() && withinUnits(m_sText, kMi);
}

void HeronTextMessageObjV1::encodeWithCoder(core::KeyedArchiver& coder) const {
    HeronBaseMessageObj::encodeWithCoder(coder);
    coder.encodeObject(textOrNull(m_sText), "sText");
}

std::shared_ptr<core::Coding> HeronTextMessageObjV1::initWithCoder(core::KeyedUnarchiver& coder) {
    auto object = std::make_shared<HeronTextMessageObjV1>();
    object->decodeBase(coder);
    object->m_sText = textOf(coder.decodeValueForKey("sText"));
    return object;
}

} // namespace lirvo
