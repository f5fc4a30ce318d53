/*
 * Hashes text, looks up declared URL schemes in the bundle's information dictionary, and forwards
 * URL building to URLTools.
 */
#include "connect/HeronApiUtil.h"

#include "connect/URLTools.h"
#include "core/Bundle.h"
#include "core/Digest.h"

namespace lirvo {

std::optional<std::string> HeronApiUtil::md5(const std::optional<std::string>& text) {
    // Missing text stays missing, while empty text is still hashed.
    if (!text)
        return std::nullopt;
    return core::Digest::md5Hex(*text);
}

core::Value HeronApiUtil::scheme(const std::string& name) {
    const core::Value types = core::Bundle::objectForInfoDictionaryKey("CFBundleURLTypes");
    if (!types.isArray())
        return {};
    for (const core::Value& type : types.items()) {
        if (!type.isDictionary())
            continue;
        const core::Value& typeName = type["CFBundleURLName"];
        // The first entry with a matching name ends the search, and its value is returned
        // unchecked, whatever its kind. That is why listHolds tests for an array itself.
        if (typeName.isString() && typeName.asString() == name)
            return type["CFBundleURLSchemes"];
    }
    return {};
}

bool HeronApiUtil::listHolds(const core::Value& schemes, const std::string& scheme) {
    if (!schemes.isArray())
        return false;
    // The comparison is exact and case-sensitive: "Kite" does not match "kite". Entries that are
    // not strings are passed over.
    for (const core::Value& entry : schemes.items())
        if (entry.isString() && entry.asString() == scheme)
            return true;
    return false;
}

std::optional<std::string> HeronApiUtil::GetURLWithParam(const std::optional<std::string>& url,
                                                         const core::Value& params) {
    return URLTools::GetURLWithParam(url, params);
}

} // namespace lirvo
