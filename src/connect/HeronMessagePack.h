#pragma once

#include "core/Bytes.h"
#include "core/Coding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// Writes the Kite app-to-app records: a keyed archive (root under "object")
// put on the general pasteboard under the application's type, the MD5 of
// its bundle identifier, and the URL that tells the Kite space application
// where to find it. Main thread.
class HeronMessagePack final {
public:
    HeronMessagePack() = delete;

    static constexpr const char* kRootKey = "object";
    static constexpr const char* kHost = "kHeroReqContent"; // spelled so on the wire
    static constexpr const char* kReqPath = "kHeronReqContent";
    static constexpr const char* kRespPath = "kHeronRespContent";
    static constexpr const char* kKitezoneScheme = "heronapi.kitezone.reqContent";
    static constexpr const char* kPastboardNameKey = "kPastboardName";
    static constexpr const char* kPastboardTypeKey = "kPastboardType";
    static constexpr const char* kNoBundleIdText = "kHeronApiPastBoard";
    static constexpr const char* kNoBundleIdRespLog = "heronApi error: CFBundleIdentifier没填写";
    static constexpr const char* kNoBundleIdReqLog = "heronApi error: CFBundleIdentifier每填写";

    // The archive of a request or response; none for anything else.
    static std::optional<core::Bytes> dataWithHeronReqMessage(const std::shared_ptr<core::Coding>& message);
    // NO only when a tested entry of the message list (the request's, or the
    // response's request's) fails its test; entries of exactly
    // HeronBaseMessageObj are tested, the message classes pass.
    static bool messageVaild(const std::shared_ptr<core::Coding>& message);
    // Puts the data on the general pasteboard; always none.
    static std::optional<std::string> packHeronReqMessage(const core::Bytes& data,
                                                          const std::optional<std::string>& appId);
    // Puts the data on the general pasteboard and answers the response URL
    // for platform 1, none for any other (the data stays).
    static std::optional<std::string> packHeronRespMessage(const core::Bytes& data, std::int32_t platform);

    // The application's pasteboard type (logging `missingLog` when the bundle
    // has no identifier).
    static std::string pasteboardType(const char* missingLog);
};

} // namespace lirvo
