#include "service/ReadVerdict.h"

#include "core/Text.h"
#include "service/ReplyFields.h"

namespace lirvo {

ReadVerdict ReadVerdict::of(const core::Value& reply, bool accepted, int status) {
    if (accepted && status < kServerErrorStatus)
        return answered();
    if (reply.isDictionary() && !reply["isok"].isNull() && !ReplyFields::isSuccess(reply))
        return ReadVerdict(Kind::Refused,
                           core::text::trimWhitespaceAndNewlines(ReplyFields::text(reply["msg"])));
    return unreadable();
}

} // namespace lirvo
