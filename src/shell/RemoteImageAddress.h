#pragma once

#include "core/Url.h"
#include "ui/Geometry.h"

#include <optional>
#include <string>

namespace lirvo {

// What the two remote picture views share: where a picture text points, and
// the placeholder that stands in while it loads.
class RemoteImageAddress final {
public:
    RemoteImageAddress() = delete;

    // The address to load for a picture text: an http, https or data address
    // as given; a relative path put directly behind the "ImageHost" setting
    // (which carries its scheme, no trailing slash: "/pic/1.jpg" gives
    // "http://img.lirvo.example/pic/1.jpg"), nothing else added. None for an
    // empty text, for file, ftp and ftps addresses (a picture view never reads
    // local files or other servers' shares) and for text that makes no address.
    static std::optional<core::Url> complete(const std::string& text);

    // The placeholder file for a view of exactly that size (points); the
    // button knows four sizes more and not the 320 x 213 banner.
    static std::string viewPlaceholderName(ui::Size size);
    static std::string buttonPlaceholderName(ui::Size size);
};

} // namespace lirvo
