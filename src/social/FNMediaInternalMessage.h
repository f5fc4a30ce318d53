/*
 * Lays the fields of a media object beside those of the message itself, so a single class can
 * carry the content of different media classes. FNMessageLimits::isValidInternalMessage measures
 * these fields without looking at objectType.
 */
#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media message in its flat transfer form.
class FNMediaInternalMessage final : public FNObject {
public:
    static std::shared_ptr<FNMediaInternalMessage> message() {
        return std::make_shared<FNMediaInternalMessage>();
    }

    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<core::Bytes> thumbData;
    std::optional<std::string> mediaTagName;
    // 0 until set; the media classes use the values 2 to 8.
    std::uint32_t objectType{0};
    std::optional<std::string> mediaUrl;
    std::optional<std::string> mediaLowBandUrl;
    std::optional<std::string> mediaDataUrl;
    std::optional<std::string> mediaLowBandDataUrl;
    std::optional<std::string> extInfo;
    std::optional<std::string> fileExt;
    std::optional<core::Bytes> fileData;
};
} // namespace lirvo
