#pragma once

#include "social/FNAuthInternal.h"
#include "social/FNMediaInternalMessage.h"
#include "social/FNMediaMessage.h"

#include <cstddef>
#include <optional>
#include <string>

namespace lirvo {

// The limits a message must keep to be handed to, or taken from, the Finch
// app. Lengths count UTF-16 units; sizes count bytes. Each limit allows the
// value it names. A single breach refuses the whole message.
class FNMessageLimits final {
public:
    FNMessageLimits() = delete;

    static constexpr std::size_t kMaxTextLength = 10240;       // characters
    static constexpr std::size_t kMaxTitleLength = 512;        // characters
    static constexpr std::size_t kMaxDescriptionLength = 1024; // characters
    static constexpr std::size_t kMaxThumbDataSize = 32768;    // bytes
    static constexpr std::size_t kMaxMediaTagNameLength = 64;  // characters
    static constexpr std::size_t kMaxUrlLength = 10240;        // characters
    static constexpr std::size_t kMaxExtInfoLength = 2048;     // characters
    static constexpr std::size_t kMaxFileExtensionLength = 64; // characters
    static constexpr std::size_t kMaxDataSize = 10485760;      // bytes
    static constexpr std::size_t kMaxScopeLength = 1024;       // characters
    static constexpr std::size_t kMaxStateLength = 1024;       // characters

    // A text to send: present, 1 to kMaxTextLength characters.
    static bool isValidText(const std::optional<std::string>& text);
    // A text received: at most kMaxTextLength characters.
    static bool isValidIncomingText(const std::optional<std::string>& text);
    // A media message to send: its own fields (the thumbnail must decode as
    // a picture), then its media object (one of the seven media classes, with
    // a main URL, data or extInfo, each field within its limit).
    static bool isValidMediaMessage(const FNMediaMessage& message);
    // A flat media message received: the same sizes, without the picture and
    // class tests; it needs mediaUrl, file data or extInfo.
    static bool isValidInternalMessage(const FNMediaInternalMessage& message);
    // An authorisation request: a scope (may be empty) and an optional state.
    static bool isValidAuthRequest(const FNAuthInternal& request);
};

} // namespace lirvo
