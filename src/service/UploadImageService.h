#pragma once

#include "core/Value.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// A minimal form post of pictures. Nothing in the app makes one: the stay
// photos the screens upload go their own way. The reply leaves no result;
// the delegate only learns that the call finished.
class UploadImageService final : public ServiceBase {
public:
    // The service names no address for this post; this is ours.
    static constexpr const char* kUploadImagePath = "/v20/uploadImage.php";

    UploadImageService()
        : ServiceBase(kUploadImageServiceHandle) {}

    // Posts each picture of the dictionary (form-field name to PNG bytes), in
    // the dictionary's order, as a plain form value, not as a file part. An
    // entry that holds no bytes is left out.
    void postImageUpload(const core::Value& images, std::weak_ptr<ChangeOutcomeDelegate> outcomes);

protected:
    void parseJSON(const std::string& text) override { parseUploadImage(text); }

private:
    void parseUploadImage(const std::string& /*text*/) {}
};

} // namespace lirvo
