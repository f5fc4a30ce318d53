#pragma once

#include "booking/FormFields.h"

#include <string>
#include <utility>
#include <vector>

namespace booking {

// A file part of a multipart form, with its bytes.
struct UploadedFile {
    std::string field;
    std::string fileName;
    std::string contentType;
    std::string data;
};

// One request as the service's scripts see it, before any masking.
struct IncomingRequest {
    std::string method;
    std::string path;
    std::string rawQuery;
    FormFields query;
    std::string contentType;
    std::string body; // the body as sent (a multipart one too)
    FormFields form;  // form fields of either encoding, in order
    std::vector<UploadedFile> files;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string remoteAddress;
};

} // namespace booking
