/*
 * Archives and restores one application setting: two optional strings, a flag word and a bool.
 * Both directions use the same four keys, and registerClass links the class name to the factory
 * that reads them.
 */
#include "social/AppSettingItem.h"

#include "core/CodingRegistry.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

namespace {

// A null or non-string value reads as nullopt, which is how a missing id survives the round trip.
std::optional<std::string> settingStringFor(core::KeyedUnarchiver& coder, const std::string& key) {
    core::Value value = coder.decodeValueForKey(key);
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

core::Value valueOf(const std::optional<std::string>& text) {
    return text ? core::Value(*text) : core::Value();
}

} // namespace

void AppSettingItem::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeObject(valueOf(appID), "appID");
    coder.encodeObject(valueOf(openID), "openID");
    // The flag bits pass through a signed integer and are cast back on reading, so 0x80000000 is
    // stored as a negative number and returns unchanged.
    coder.encodeInt32(static_cast<std::int32_t>(flag), "flag");
    coder.encodeBool(appAddedByUser, "appAddedByUser");
}

std::shared_ptr<core::Coding> AppSettingItem::initWithCoder(core::KeyedUnarchiver& coder) {
    auto item = std::make_shared<AppSettingItem>();
    item->appID = settingStringFor(coder, "appID");
    item->openID = settingStringFor(coder, "openID");
    item->flag = static_cast<std::uint32_t>(coder.decodeInt32ForKey("flag"));
    item->appAddedByUser = coder.decodeBoolForKey("appAddedByUser");
    return item;
}

void AppSettingItem::registerClass() {
    core::CodingRegistry::registerClass(kClassName, &AppSettingItem::initWithCoder);
}

} // namespace lirvo
