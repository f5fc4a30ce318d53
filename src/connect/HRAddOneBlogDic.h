#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's blog/add_one_blog, POST: a blog entry.
// Used only as a dictionary: it has no path or method of its own.
class HRAddOneBlogDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRAddOneBlogDic> dictionary() { return std::make_shared<HRAddOneBlogDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Title, "title")
    LIRVO_HR_RECORD_PROPERTY(Content, "content")
};

} // namespace lirvo
