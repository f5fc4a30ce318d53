/*
 * Builds the fields common to all events as a dictionary, lets the virtual encode add those of the
 * kind, and turns the result into JSON text. The type and the extra fields come from the derived
 * class, while the rest comes from the event itself, MHAHelper and MHAConfig.
 */
#include "connect/MHAEvent.h"

#include "connect/HXJCSerializer.h"
#include "connect/MHAConfig.h"
#include "connect/MHAHelper.h"
#include "core/Clock.h"

namespace lirvo {

MHAEvent::MHAEvent()
    : m_ts(static_cast<std::uint32_t>(core::Clock::now().timeIntervalSince1970())) {}

core::Value MHAEvent::toDictionary() const {
    core::Value dictionary = core::Value::dictionary();
    dictionary.set("ts", core::Value(static_cast<long long>(ts())));
    dictionary.set("si", core::Value(static_cast<long long>(sid())));
    dictionary.set("mc", core::Value(MHAHelper::getMacAddress()));
    const Env& env = MHAHelper::getInstance().getEnv();
    // deviceid is used only when the environment has no ifa.
    dictionary.set("ui", core::Value(env.ifa ? *env.ifa : env.deviceid));
    dictionary.set("et", core::Value(static_cast<long long>(getType())));
    if (auto appkey = MHAConfig::getInstance().appkey())
        dictionary.set("ky", core::Value(*appkey));
    encode(dictionary);
    return dictionary;
}

std::string MHAEvent::toJsonString() const {
    core::Value text =
        HXJCSerializer::serialize(HXJCValue(toDictionary()), HXJCSerializer::HXJCSerializeOptionNone,
                                  HXJCSerializer::HXJCEncodeOptionAsString);
    // A result that is no string becomes an empty text, not an error.
    return text.isString() ? text.asString() : std::string();
}

} // namespace lirvo
