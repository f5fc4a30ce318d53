#pragma once

#include "core/Bytes.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class FormDataRequest;
class HTTPRequest;

// The hotel-photo post of the standalone uploaders, "/utf-8/u.uploadCHotelPics.php":
// the member's id and key in the query (percent-encoded), one file part
// "photos" holding the PNG bytes under the URL-encoded file name.
class HotelPhotoUpload final {
public:
    static constexpr const char* kPath = "/utf-8/u.uploadCHotelPics.php";
    static constexpr const char* kFileField = "photos";

    // The request, not yet started; null when no address can be made.
    static std::shared_ptr<FormDataRequest> makeRequest(const std::string& uid, const std::string& userKey,
                                                        core::Bytes imageData, const std::string& imageName);

    enum class Outcome { Success, Failure, Ignored };
    // An answer: "isok" 1 or more succeeds, a negative one is ignored,
    // anything else (0, none, no JSON) fails.
    static Outcome outcomeOf(const HTTPRequest& request);
    // A failed request's alert: "网络连接失败" (code 1), "网络连接超时" (code 2), none otherwise.
    static void alertForFailure(const HTTPRequest& request);
};

} // namespace lirvo
