#pragma once

#include "core/Value.h"

#include <optional>

namespace lirvo {

// What every reply of the service says beside its payload, each fact read in one place: its HTTP
// status, and its "isok", which the two kinds of call read by two rules, side by side here.
//
// - A call that reads takes "isok" as the app has always read it: the value read as an integer,
//   by the platform's prefix rules ("1abc" is 1, 1.9 is 1, true is 1, "" and "yes" are 0). What
//   such a reading gets wrong costs at most a list shown or not.
// - A call that changes the service takes only a plain whole number (or its digits alone, blanks
//   around them allowed): a yes it cannot be sure of leaves the change unknown, never done, so
//   the user is never told "done" (nor offered the change again) on a reply that did not say so.
class ReplyFacts final {
public:
    ReplyFacts() = delete;

    // From this status on, a reply is the server's failure (a gateway's, or the service's own
    // failure page), whatever its body says.
    static constexpr int kFirstServerErrorStatus = 500;
    static bool isServerError(int status) { return status >= kFirstServerErrorStatus; }

    // The reply's "isok" as a read takes it: its integer reading; none when the reply is no
    // object, or holds no "isok", or a JSON null there.
    static std::optional<long long> isokForReads(const core::Value& reply);
    // The reply's "isok" as a change takes it: a number that is whole, or the text of a whole
    // number (digits with an optional sign, blanks around them); none for anything else.
    static std::optional<long long> isokForChanges(const core::Value& reply);
    // Any value of a reply read by that rule: a number that is whole (finite, below 1e15 in size),
    // or the text of a whole number; none for anything else (a missing value, a fraction, words).
    static std::optional<long long> wholeNumber(const core::Value& value);
};

} // namespace lirvo
