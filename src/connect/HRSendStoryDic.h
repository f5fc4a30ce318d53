#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's the story page (or the Kitezone hand-over): a story to friends; "act" starts
// as "进入应用". Used only as a dictionary: it has no path or method of its own.
class HRSendStoryDic final : public HRAPIRequest {
public:
    static constexpr const char* kDefaultAct = "进入应用";

    HRSendStoryDic() { setParamAct(core::Value(kDefaultAct)); }

    static std::shared_ptr<HRSendStoryDic> dictionary() { return std::make_shared<HRSendStoryDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Title, "title")
    LIRVO_HR_RECORD_PROPERTY(Summary, "summary")
    LIRVO_HR_RECORD_PROPERTY(Description, "description")
    LIRVO_HR_RECORD_PROPERTY(Pics, "pics")
    LIRVO_HR_RECORD_PROPERTY(Act, "act")
    LIRVO_HR_RECORD_PROPERTY(ShareUrl, "shareurl")
};

} // namespace lirvo
