#pragma once

#include "core/Value.h"

#include <string>

namespace lirvo {

// What the reply to a read said, as the screen that asked must tell it: an
// answer it can show (an empty list included), the service's refusal (with
// the reason it gave, when it gave one), or nothing readable at all (no JSON
// object, a reply without its payload, a server error). Only an answer may
// read as "nothing there"; the other two are failures the screen tells.
class ReadVerdict final {
public:
    enum class Kind { Answered, Refused, Unreadable };

    ReadVerdict() = default;
    static ReadVerdict answered() { return {}; }
    static ReadVerdict unreadable() { return ReadVerdict(Kind::Unreadable, {}); }

    // The verdict on a parsed reply (null when it was no JSON) that arrived
    // with the HTTP `status`. `accepted` is the call's own success test ("isok"
    // 1, or not 0, and a payload of the kind the call reads): an accepted
    // reply is the answer unless its status is a server error
    // (ReplyFacts::isServerError). Otherwise a reply
    // whose "isok" is there and not 1 is a refusal, with its "msg" as the
    // reason (blanks are none), whatever its status; anything else is
    // unreadable.
    static ReadVerdict of(const core::Value& reply, bool accepted, int status);

    Kind kind() const { return m_kind; }
    bool isAnswered() const { return m_kind == Kind::Answered; }
    // The service's reason for a refusal, trimmed; empty for a refusal
    // without one and for the other kinds.
    const std::string& reason() const { return m_reason; }
    // A refusal the screen tells by the service's own words (with "确定"
    // alone: there is nothing to try again).
    bool hasReason() const { return m_kind == Kind::Refused && !m_reason.empty(); }

    bool operator==(const ReadVerdict&) const = default;

private:
    ReadVerdict(Kind kind, std::string reason)
        : m_kind(kind)
        , m_reason(std::move(reason)) {}

    Kind m_kind{Kind::Answered};
    std::string m_reason;
};

} // namespace lirvo
