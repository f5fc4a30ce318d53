/*
 * Maps a file name's extension to the MIME type it is sent as, through a fixed table, with a
 * general binary type for the rest.
 */
#include "foundation/http/FileMimeTypes.h"

#include "core/Text.h"

#include <map>

namespace lirvo {

std::string FileMimeTypes::mimeTypeForExtension(const std::string& extension) {
    // Built once, on the first call, and only read afterwards. The keys must be in lower case and
    // without a dot, since the lookup compares them with a lower-cased extension as it was passed.
    static const std::map<std::string, std::string, std::less<>> kTypes = {
        {"aac", "audio/aac"},          {"aif", "audio/aiff"},
        {"aiff", "audio/aiff"},        {"avi", "video/avi"},
        {"bmp", "image/bmp"},          {"caf", "audio/x-caf"},
        {"css", "text/css"},           {"csv", "text/csv"},
        {"doc", "application/msword"}, {"gif", "image/gif"},
        {"gz", "application/x-gzip"},  {"htm", "text/html"},
        {"html", "text/html"},         {"ico", "image/vnd.microsoft.icon"},
        {"jpe", "image/jpeg"},         {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},         {"js", "application/javascript"},
        {"json", "application/json"},  {"m4a", "audio/x-m4a"},
        {"m4v", "video/x-m4v"},        {"mov", "video/quicktime"},
        {"mp3", "audio/mpeg"},         {"mp4", "video/mp4"},
        {"pdf", "application/pdf"},    {"plist", "application/x-plist"},
        {"png", "image/png"},          {"rtf", "text/rtf"},
        {"svg", "image/svg+xml"},      {"tif", "image/tiff"},
        {"tiff", "image/tiff"},        {"txt", "text/plain"},
        {"wav", "audio/wav"},          {"xls", "application/vnd.ms-excel"},
        {"xml", "application/xml"},    {"zip", "application/zip"},
    };
    // "JPG" is lowered to "jpg" and gives "image/jpeg"; ".jpg" with its dot, or an empty
    // extension, matches no key and gives kDefaultMimeType.
    auto found = kTypes.find(core::text::toLowerAscii(extension));
    return found == kTypes.end() ? kDefaultMimeType : found->second;
}

} // namespace lirvo
