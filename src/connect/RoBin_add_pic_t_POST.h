#pragma once

#include "connect/RoBin_add_t_POST.h"

namespace lirvo {

// Posts a microblog message with a picture ("pic", a JPEG file part of a multipart body).
class RoBin_add_pic_t_POST : public RoBin_add_t_POST {
public:
    RoBin_add_pic_t_POST()
        : RoBin_add_pic_t_POST(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "RoBin_add_pic_t_POST", RoBin_add_t_POST::requestClass().name(), {"param_pic"});
        return registered;
    }

    LIRVO_HR_PARAM_IMAGE_PROPERTY(pic)

protected:
    explicit RoBin_add_pic_t_POST(const HRAPIRequestClass& requestClass)
        : RoBin_add_t_POST(requestClass) {}
};

} // namespace lirvo
