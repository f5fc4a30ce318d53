#pragma once

#include "ui/Image.h"

#include <string>

namespace lirvo {

// What the upload screen hands a tile to send one photo: who sends it, its
// category code and stay, and the photo with its metadata.
struct UploadRequestRecord {
    std::string userid;
    std::string sid; // category code
    std::string orderid;
    ui::ImagePtr image;
    std::string Latitude;
    std::string Longitude;
    std::string DateTime;
    std::string Model;
};

} // namespace lirvo
