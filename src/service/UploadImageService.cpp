/*
 * Sends the pictures of a dictionary as one form post, marked as a change whose outcome goes to
 * the given delegate.
 */
#include "service/UploadImageService.h"

namespace lirvo {

void UploadImageService::postImageUpload(const core::Value& images,
                                         std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    PostInitCommonParamsWithURL(kUploadImagePath);
    markChangesServiceState(std::move(outcomes));
    for (const auto& [name, image] : images.entries()) {
        if (image.isData())
            postImageaddParam(image, name);
    }
    sendPost();
}

} // namespace lirvo
