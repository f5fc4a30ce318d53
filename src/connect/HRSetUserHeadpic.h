#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's user/set_user_face, POST: the head picture ("filename" names its file part
// and is not sent as a field). Used only as a dictionary: it has no path or method of its own.
class HRSetUserHeadpic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRSetUserHeadpic> dictionary() { return std::make_shared<HRSetUserHeadpic>(); }

    LIRVO_HR_RECORD_IMAGE_PROPERTY(Image, "pic")
    LIRVO_HR_RECORD_PROPERTY(FileName, "filename")
};

} // namespace lirvo
