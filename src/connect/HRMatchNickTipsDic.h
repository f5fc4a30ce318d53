#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's friends/match_nick_tips_robin, GET: friends whose nickname matches.
// Used only as a dictionary: it has no path or method of its own.
class HRMatchNickTipsDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRMatchNickTipsDic> dictionary() { return std::make_shared<HRMatchNickTipsDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Match, "match")
    LIRVO_HR_RECORD_PROPERTY(Reqnum, "reqnum")
};

} // namespace lirvo
