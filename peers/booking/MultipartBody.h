#pragma once

#include "booking/IncomingRequest.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace booking {

// A multipart/form-data body read as it came, so that the log can keep the
// bytes the client sent: the boundary from the content type, then each part's
// Content-Disposition name and file name (quoted strings with their
// backslash escapes) and Content-Type, and its bytes.
class MultipartBody final {
public:
    // The boundary parameter of a multipart content type, or nullopt.
    static std::optional<std::string> boundaryOf(std::string_view contentType);
    // The parts of the body, or nullopt when it is not well formed.
    static std::optional<std::vector<UploadedFile>> parse(std::string_view body, std::string_view boundary);
};

} // namespace booking
