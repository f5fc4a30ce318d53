#pragma once

namespace lirvo {

// What an upload button tells its owner, with the button's tag. A button
// without a live delegate shows neither progress nor result.
class UploadImageDelegate {
public:
    virtual ~UploadImageDelegate() = default;
    virtual void uploadImageStarted(int tag) = 0;
    virtual void uploadImageFinished(int tag) = 0;
    virtual void uploadImageFailed(int tag) = 0;
};

// What the upload manager tells its delegate; the tag is the upload entry's
// position in the list handed to uploadImages.
class UploadImageManagerDelegate {
public:
    virtual ~UploadImageManagerDelegate() = default;
    virtual void uploadImageStarted(int /*tag*/) {}
    virtual void uploadImageFinished(int /*tag*/) {}
    virtual void uploadImageFailed(int /*tag*/) {}
};

} // namespace lirvo
