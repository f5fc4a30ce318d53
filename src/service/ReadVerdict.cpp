/*
 * Sorts a parsed reply into answer, refusal or unreadable; the first test that fits decides.
 */
#include "service/ReadVerdict.h"

#include "core/Text.h"
#include "service/ReplyFacts.h"
#include "service/ReplyFields.h"

namespace lirvo {

ReadVerdict ReadVerdict::of(const core::Value& reply, bool accepted, int status) {
    if (accepted && !ReplyFacts::isServerError(status))
        return answered();
    const std::optional<long long> isok = ReplyFacts::isokForReads(reply);
    if (isok && *isok != 1)
        return ReadVerdict(Kind::Refused,
                           core::text::trimWhitespaceAndNewlines(ReplyFields::text(reply["msg"])));
    // An isok of 1 also ends here when the call was not accepted.
    return unreadable();
}

} // namespace lirvo
