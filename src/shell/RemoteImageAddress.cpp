/*
 * Settles which address a picture text stands for and which placeholder file fits a view's size.
 * Placeholders come from small tables searched in turn, with one common file when no table has the
 * size.
 */
#include "shell/RemoteImageAddress.h"

#include "core/Text.h"
#include "foundation/encoding/UrlEncoding.h"
#include "service/Constants.h"

namespace lirvo {

namespace {

struct Placeholder {
    ui::Size size;
    const char* name;
};

constexpr const char* kOtherSizes = "default153_107.png";

// Sizes only the button knows, asked first.
const Placeholder kButtonOnly[] = {
    {{92, 69}, "92-69.png"},
    {{75, 75}, "75-75.png"},
    {{100, 80}, "100-80.png"},
    {{100, 100}, "100-100.png"},
};

const Placeholder kShared[] = {
    {{320, 320}, "320-320.png"},
    {{76, 53}, "153x108_app_defaultpng.png"},
    {{320, 180}, "640x360_app_default.png"},
    {{320, 149}, "640x298_app_default.png"},
    {{320, 105}, "640X210_app_default.png"},
};

const Placeholder kViewOnly[] = {
    {{320, 213}, "640X426_app_default.png"},
};

// The array reference carries the table's length. Null means no match, which lets callers try the
// next table. Sizes must be equal, with no nearest match: 76 x 54 misses the 76 x 53 entry.
template <std::size_t N> const char* find(const Placeholder (&table)[N], ui::Size size) {
    for (const Placeholder& entry : table) {
        if (entry.size == size)
            return entry.name;
    }
    return nullptr;
}

} // namespace

std::optional<core::Url> RemoteImageAddress::complete(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    // A full address is settled inside this branch, so one with a refused scheme is never joined
    // to the image host as if it were a path.
    if (encoding::isWebURL(text)) {
        std::optional<core::Url> url = core::Url::parse(text);
        if (!url)
            return std::nullopt;
        for (const char* loaded : {"http", "https", "data"}) {
            // The scheme is compared without regard to case, so "HTTPS" is accepted too.
            if (core::text::equalsIgnoringCase(url->scheme(), loaded))
                return url;
        }
        return std::nullopt;
    }
    return core::Url::parse(Constants::imageHost() + text);
}

std::string RemoteImageAddress::viewPlaceholderName(ui::Size size) {
    if (const char* name = find(kShared, size))
        return name;
    if (const char* name = find(kViewOnly, size))
        return name;
    return kOtherSizes;
}

std::string RemoteImageAddress::buttonPlaceholderName(ui::Size size) {
    if (const char* name = find(kButtonOnly, size))
        return name;
    if (const char* name = find(kShared, size))
        return name;
    return kOtherSizes;
}

} // namespace lirvo
