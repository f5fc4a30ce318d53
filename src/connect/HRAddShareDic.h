#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's share/add_share, POST: a share.
// Used only as a dictionary: it has no path or method of its own.
class HRAddShareDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRAddShareDic> dictionary() { return std::make_shared<HRAddShareDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Title, "title")
    LIRVO_HR_RECORD_PROPERTY(Url, "url")
    LIRVO_HR_RECORD_PROPERTY(Comment, "comment")
    LIRVO_HR_RECORD_PROPERTY(Summary, "summary")
    LIRVO_HR_RECORD_PROPERTY(Images, "images")
    LIRVO_HR_RECORD_PROPERTY(Type, "type")
    LIRVO_HR_RECORD_PROPERTY(Playurl, "playurl")
    LIRVO_HR_RECORD_PROPERTY(Site, "site")
    LIRVO_HR_RECORD_PROPERTY(Fromurl, "fromurl")
    LIRVO_HR_RECORD_PROPERTY(Nsrb, "nsrb")
};

} // namespace lirvo
