#pragma once

#include "social/ShareActionProtocol.h"

#include <optional>
#include <string>

namespace lirvo {

// Copies a text or a picture to the general pasteboard and says so ("已拷贝").
class ShareCopyAction final : public ShareActionProtocol {
public:
    static constexpr const char* kCopied = "已拷贝";
    static constexpr const char* kButton = "确定";
    static constexpr const char* kImageType = "public.png";

    // Always YES.
    bool sendAction(const ShareObject& object) override;
    // The empty string, with or without a URL.
    static std::string getURL(const std::optional<std::string>& url, const std::optional<std::string>& site);
};

} // namespace lirvo
