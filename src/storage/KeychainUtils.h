#pragma once

#include "core/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lirvo {

// Keeps one secret text per (user name, service name) pair as a
// generic-password item of the keychain: the saved login password
// ("loginService") and the persistent device identifier.
//
// A missing argument is an absent optional. The error out-parameter, when
// given, is cleared on entry once the arguments are present and set on
// failure. Nothing here is logged or shown.
class KeychainUtils final {
public:
    KeychainUtils() = delete;

    static constexpr const char* kErrorDomain = "KeychainUtilsErrorDomain";
    static constexpr std::int32_t kMissingArgument = -2000;
    static constexpr std::int32_t kItemWithoutData = -1999;

    using OptionalText = std::optional<std::string>;
    using ErrorOut = std::optional<core::Error>;

    // The secret, or none. An item that does not exist gives none and no error.
    static OptionalText getPasswordForUsername(const OptionalText& username, const OptionalText& serviceName,
                                               ErrorOut* error = nullptr);
    // True when the item holds the password afterwards, or was left as it was
    // on purpose (same password, or an existing one and !updateExisting).
    static bool storeUsername(const OptionalText& username, const OptionalText& password,
                              const OptionalText& serviceName, bool updateExisting,
                              ErrorOut* error = nullptr);
    // True only when an item was deleted.
    static bool deleteItemForUsername(const OptionalText& username, const OptionalText& serviceName,
                                      ErrorOut* error = nullptr);
};

} // namespace lirvo
