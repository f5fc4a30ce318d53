#pragma once

#include <string>

namespace lirvo {

// The MIME type a file is sent as, by its name's extension.
class FileMimeTypes final {
public:
    FileMimeTypes() = delete;

    static constexpr const char* kDefaultMimeType = "application/octet-stream";

    // The type for an extension (any case); kDefaultMimeType for one the
    // table does not know.
    static std::string mimeTypeForExtension(const std::string& extension);
};

} // namespace lirvo
