#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's friends/get_intimate_friends_robin, GET: the user's closest friends.
// Used only as a dictionary: it has no path or method of its own.
class HRGetIntimateFriendsDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRGetIntimateFriendsDic> dictionary() {
        return std::make_shared<HRGetIntimateFriendsDic>();
    }

    LIRVO_HR_RECORD_PROPERTY(Reqnum, "reqnum")
};

} // namespace lirvo
