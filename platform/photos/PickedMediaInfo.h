#pragma once

#include "core/Value.h"
#include "ui/Image.h"

namespace photos {

// What a picker hands its delegate for one picture (the platform's info
// dictionary, whose values are not all property-list values).
struct PickedMediaInfo {
    // "UIImagePickerControllerOriginalImage": the picture as taken.
    ui::ImagePtr originalImage;
    // "UIImagePickerControllerMediaMetadata": a dictionary with "{GPS}"
    // ("Latitude", "Longitude") and "{TIFF}" ("DateTime", "Model") when the
    // camera wrote them; null when there is none.
    core::Value mediaMetadata;
};

} // namespace photos
