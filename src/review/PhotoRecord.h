#pragma once

#include "core/Value.h"
#include "ui/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

// One photo of the stay-photo upload screen, shared by the screen (its grid
// order), the photo's upload tile (which writes "status" and "ErrString") and
// the category and library screens. Main thread only.
struct PhotoRecord {
    // The title of a photo that has no category yet.
    static constexpr const char* kNoCategoryTitle = "添加图片信息";

    ui::ImagePtr image; // shown in the tile and uploaded
    // What became of the photo's upload, as `status` holds it (the explorer reads it too).
    enum Status : int {
        kNotSent = 0,
        kUploading = 1,
        kUploaded = 2,
        kFailed = 3,       // not sent whole, or refused in words the screen does not know
        kFirstRefusal = 4, // 4-9: refused by the service, one number for each of its known words
        kMayBeStored = 10, // sent whole, no readable answer: never sent again unasked
    };
    int status{kNotSent};
    std::string ErrString; // the service's message after a refusal
    std::string title{kNoCategoryTitle};
    std::string Latitude;  // "{GPS}" of the metadata, "" when none
    std::string Longitude; // "{GPS}"
    std::string DateTime;  // "{TIFF}", "yyyy:MM:dd HH:mm:ss"
    std::string Model;     // "{TIFF}": the camera

    // Built from a picture and its media metadata; missing values are "".
    static std::shared_ptr<PhotoRecord> initDic(ui::ImagePtr image, const core::Value& metadata);
};

// The photos of the screen in grid order; the add cell is not part of it.
using PhotoList = std::vector<std::shared_ptr<PhotoRecord>>;

} // namespace lirvo
