#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's talktalk/add_topic, POST: a topic.
// Used only as a dictionary: it has no path or method of its own.
class HRAddTopicDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRAddTopicDic> dictionary() { return std::make_shared<HRAddTopicDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Richtype, "richtype")
    LIRVO_HR_RECORD_PROPERTY(Richval, "richval")
    LIRVO_HR_RECORD_PROPERTY(Con, "con")
    LIRVO_HR_RECORD_PROPERTY(Lbs_nm, "lbs_nm")
    LIRVO_HR_RECORD_PROPERTY(Lbs_x, "lbs_x")
    LIRVO_HR_RECORD_PROPERTY(Lbs_y, "lbs_y")
    LIRVO_HR_RECORD_PROPERTY(ThirdSource, "third_source")
};

} // namespace lirvo
