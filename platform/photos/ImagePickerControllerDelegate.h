#pragma once

#include "photos/PickedMediaInfo.h"

namespace photos {

class ImagePickerController;

// Told by an image picker what the user did, on the main thread.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;

    // A picture was taken.
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& /*picker*/,
                                                                    const PickedMediaInfo& /*info*/) {}
    // The user closed the picker without a picture.
    virtual void imagePickerControllerDidCancel(ImagePickerController& /*picker*/) {}
};

} // namespace photos
