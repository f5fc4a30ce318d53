#include "service/UploadImageService.h"

namespace lirvo {

void UploadImageService::postImageUpload(const core::Value& images) {
    PostInitCommonParamsWithURL(kUploadImagePath);
    markChangesServiceState();
    for (const auto& [name, image] : images.entries()) {
        if (image.isData())
            postImageaddParam(image, name);
    }
    sendPost();
}

} // namespace lirvo
