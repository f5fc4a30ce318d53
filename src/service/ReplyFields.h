#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// How the user-centre, comment, location and filter services read the
// service's "isok" replies.
class ReplyFields final {
public:
    ReplyFields() = delete;

    // True when the reply reports failure: its "isok", read as an integer,
    // is 0 (the number 0 and the text "0" alike). A reply without "isok", or
    // with a JSON null there, does not report failure.
    static bool isFailure(const core::Value& reply);
    // True when "isok", read as an integer, is 1 (a missing "isok" is not 1).
    static bool isSuccess(const core::Value& reply);
    // The reply's "result" unless the reply reports failure; null also when
    // the reply is not a JSON object or has no "result".
    static core::Value payload(const core::Value& reply);

    // A reply value as text: a string as it is, a number as its decimal text,
    // anything else by its description; the empty text for a missing value.
    static std::string text(const core::Value& value);
    // The same, but nothing for a missing value or a JSON null.
    static std::optional<std::string> optionalText(const core::Value& value);
};

} // namespace lirvo
