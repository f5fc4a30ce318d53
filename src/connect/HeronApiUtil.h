#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// Helpers of the Kite app-to-app messages: MD5 text, the schemes the
// application declares for a URL type, and URL building.
class HeronApiUtil final {
public:
    HeronApiUtil() = delete;

    // The URL type whose schemes the Kite side uses to call the application.
    static constexpr const char* kApiIdentifier = "heronApiIdentifier";

    // The lower-case hexadecimal MD5 of the text's UTF-8 bytes; none for none.
    static std::optional<std::string> md5(const std::optional<std::string>& text);
    // The "CFBundleURLSchemes" value of the first "CFBundleURLTypes" entry
    // whose "CFBundleURLName" is that name; null when the types are no array
    // or no entry matches. Entries that are not dictionaries are passed over.
    static core::Value scheme(const std::string& name);
    // Whether `value` (a scheme list as scheme() answers) holds the text.
    static bool listHolds(const core::Value& schemes, const std::string& scheme);
    // The URL and its parameters, as URLTools::GetURLWithParam builds them.
    static std::optional<std::string> GetURLWithParam(const std::optional<std::string>& url,
                                                      const core::Value& params);
};

} // namespace lirvo
