#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class KiteApiMessage;
class KiteApiObject;

// A share message as the URL Kite reads ("mkiteapi://share/to_fri?..." or
// "mkiteapiwallet://wallet/pay?..."): the small fields Base64 in the query,
// the large bytes on the large-data board. Every refusal is nil and, where
// it has a text, a line in the Kite share log. Also reads Kite's request and
// answer URLs back into messages.
class KiteApiMessageAndUrlConverter final {
public:
    KiteApiMessageAndUrlConverter() = delete;

    static constexpr std::size_t kMaxTitle = 128;       // UTF-16 units
    static constexpr std::size_t kMaxDescription = 512; // UTF-16 units
    static constexpr std::size_t kMaxText = 1536;       // UTF-16 units
    static constexpr std::size_t kMaxURL = 512;         // UTF-16 units
    static constexpr std::size_t kMaxData = 5242880;    // bytes
    static constexpr std::size_t kMaxPreview = 1048576; // bytes

    static std::optional<std::string> urlWithMessage(const std::shared_ptr<KiteApiMessage>& message);
    static std::shared_ptr<KiteApiMessage> messageWithUrl(const std::optional<std::string>& url);
    // The pasteboard variant: the message stored on the message board when
    // the query says "NeedToGetData=true".
    static std::shared_ptr<KiteApiMessage> messageWithUrlUsedClipboard(const std::optional<std::string>& url);

    // Helpers, public for the Kite stand-in checks and tests.
    static void setPasteBoardPrevImageData(const std::optional<core::Bytes>& preview,
                                           const std::optional<core::Bytes>& fileData);
    static std::shared_ptr<KiteApiObject> getObjectByUrl(const core::Value& queryItem);
};

// Forwards to the converter.
class KiteApiMessageUtil final {
public:
    KiteApiMessageUtil() = delete;
    static std::optional<std::string> URLWithMessage(const std::shared_ptr<KiteApiMessage>& message) {
        return KiteApiMessageAndUrlConverter::urlWithMessage(message);
    }
    static std::shared_ptr<KiteApiMessage> messageWithURL(const std::optional<std::string>& url) {
        return KiteApiMessageAndUrlConverter::messageWithUrl(url);
    }
};

} // namespace lirvo
