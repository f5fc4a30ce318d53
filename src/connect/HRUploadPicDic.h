#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's photo/upload_pic, POST: a photo (multipart once the picture is set, else a
// form). Used only as a dictionary: it has no path or method of its own.
class HRUploadPicDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRUploadPicDic> dictionary() { return std::make_shared<HRUploadPicDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Photodesc, "photodesc")
    LIRVO_HR_RECORD_PROPERTY(Title, "title")
    LIRVO_HR_RECORD_PROPERTY(Albumid, "albumid")
    LIRVO_HR_RECORD_PROPERTY(Mobile, "mobile")
    LIRVO_HR_RECORD_PROPERTY(X, "x")
    LIRVO_HR_RECORD_PROPERTY(Y, "y")
    LIRVO_HR_RECORD_IMAGE_PROPERTY(Picture, "picture")
    LIRVO_HR_RECORD_PROPERTY(Needfeed, "needfeed")
    LIRVO_HR_RECORD_PROPERTY(Successnum, "successnum")
    LIRVO_HR_RECORD_PROPERTY(Picnum, "picnum")
};

} // namespace lirvo
