#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's user/check_page_fans, GET: whether the user follows a page.
// Used only as a dictionary: it has no path or method of its own.
class HRCheckPageFansDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRCheckPageFansDic> dictionary() { return std::make_shared<HRCheckPageFansDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Page_id, "page_id")
};

} // namespace lirvo
