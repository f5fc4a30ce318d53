/*
 * Turns the application's registration record into a keyed archive and back, and into text for
 * reading. Encoding writes absent strings as null values, and decoding checks the type of each
 * value, so an absent string survives the round trip as none. The key names must be the same in
 * both directions.
 */
#include "connect/KitePluginMetadata.h"

#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

namespace {
std::optional<std::string> metadataStringFor(core::KeyedUnarchiver& coder, const std::string& key) {
    core::Value value = coder.decodeValueForKey(key);
    return value.isString() ? std::optional<std::string>(value.asString()) : std::nullopt;
}
core::Value metadataTextOrNull(const std::optional<std::string>& text) {
    return text ? core::Value(*text) : core::Value();
}
} // namespace

// Icons are listed by name and byte count, not content, in the name order of the map.
std::string KitePluginMetadata::description() const {
    auto show = [](const std::optional<std::string>& text) { return text.value_or("(null)"); };
    std::string out = "ApiVersion: " + std::to_string(ApiVersion) + "\n";
    out += "scheme: " + show(scheme) + "\n";
    out += "displayName: " + show(displayName) + "\n";
    out += "bundleIdentifier: " + show(bundleIdentifier) + "\n";
    out += "version: " + show(version) + "\n";
    out += "iconFiles:\n{\n";
    for (const auto& [name, bytes] : iconFiles)
        out += "iconname: " + name + "\niconsize: " + std::to_string(bytes.size()) + "\n";
    out += "}";
    return out;
}

void KitePluginMetadata::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeInt32(ApiVersion, "ApiVersion");
    coder.encodeObject(metadataTextOrNull(scheme), "scheme");
    coder.encodeObject(metadataTextOrNull(displayName), "displayName");
    coder.encodeObject(metadataTextOrNull(bundleIdentifier), "bundleIdentifier");
    coder.encodeObject(metadataTextOrNull(version), "version");
    // The dictionary is written even when there are no icons, so the "iconFiles" key is there in
    // each archive.
    core::Value icons = core::Value::dictionary();
    for (const auto& [name, bytes] : iconFiles)
        icons.set(name, core::Value(bytes));
    coder.encodeObject(icons, "iconFiles");
}

std::shared_ptr<core::Coding> KitePluginMetadata::initWithCoder(core::KeyedUnarchiver& coder) {
    auto record = std::make_shared<KitePluginMetadata>();
    record->ApiVersion = coder.decodeInt32ForKey("ApiVersion");
    // A version of 0 or less gives back a record holding just that number, not null, so callers
    // must look at ApiVersion before relying on the other fields.
    if (record->ApiVersion < 1)
        return record;
    record->scheme = metadataStringFor(coder, "scheme");
    record->displayName = metadataStringFor(coder, "displayName");
    record->bundleIdentifier = metadataStringFor(coder, "bundleIdentifier");
    record->version = metadataStringFor(coder, "version");
    core::Value icons = coder.decodeValueForKey("iconFiles");
    // An entry that is not data is skipped on its own and the remaining icons are still read.
    if (icons.isDictionary())
        for (const auto& key : icons.keys())
            if (icons.get(key).isData())
                record->iconFiles[key] = icons.get(key).asData();
    return record;
}

} // namespace lirvo
