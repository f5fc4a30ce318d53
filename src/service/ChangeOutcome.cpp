/*
 * Sorts the end of a changing call into done, refused, not sent or unknown, and settles on unknown
 * when the evidence is incomplete. An answered request hands its status and text to ofReply; a
 * failed or cancelled one is judged by whether it can have reached the service. The call number
 * and messageShown keep their defaults throughout.
 */
#include "service/ChangeOutcome.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "foundation/delivery/RequestDelivery.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/json/Json.h"
#include "service/ReplyFacts.h"

namespace lirvo {

namespace {

ChangeOutcome unknownOutcome() {
    return ChangeOutcome{ChangeOutcome::Kind::kUnknown, 0, {}, false, {}};
}

} // namespace

const char* ChangeOutcome::word(Kind kind) {
    switch (kind) {
    case Kind::kDone:
        return "done";
    case Kind::kRefused:
        return "refused";
    case Kind::kNotSent:
        return "not sent";
    case Kind::kUnknown:
        return "unknown";
    }
    return "unknown";
}

std::optional<long long> ChangeOutcome::isok() const {
    return ReplyFacts::isokForChanges(reply);
}

ChangeOutcome ChangeOutcome::ofReply(int status, const std::optional<std::string>& text,
                                     const NamesWhatTheCallNeeds& needs) {
    if (!text || text->empty())
        return unknownOutcome();
    core::Value reply = json::JSONValue(*text);
    const std::optional<long long> isok = ReplyFacts::isokForChanges(reply);
    if (!isok)
        return unknownOutcome();
    // A server error said yes, or said something else than no: what it did is not known.
    if (ReplyFacts::isServerError(status) && *isok != 0)
        return unknownOutcome();
    ChangeOutcome outcome;
    // A message of blanks says nothing.
    const std::string message = core::textOrEmpty(reply["msg"]);
    if (!core::text::trimWhitespaceAndNewlines(message).empty())
        outcome.message = message;
    outcome.reply = reply;
    // Tested before `needs`, as a refusal does not have to name anything. A 500 with "isok" 0 gets
    // here and is refused, while a 500 with 1 or 2 has already left as unknown; a 200 with 2 is
    // refused.
    if (*isok != 1) {
        outcome.kind = Kind::kRefused;
        return outcome;
    }
    // A yes that lacks what the call needs becomes a fresh unknown outcome, so the message and
    // reply gathered above are dropped with it.
    if (needs && !needs(reply))
        return unknownOutcome();
    outcome.kind = Kind::kDone;
    return outcome;
}

ChangeOutcome ChangeOutcome::ofAnsweredRequest(const HTTPRequest& request,
                                               const NamesWhatTheCallNeeds& needs) {
    const std::optional<SharedBytes> body = request.responseData();
    // An empty body is passed on as no text, which ofReply reports as unknown.
    const std::optional<std::string> text = body && !body->empty() ? request.responseString() : std::nullopt;
    return ofReply(request.responseStatusCode(), text, needs);
}

ChangeOutcome ChangeOutcome::ofFailedRequest(const HTTPRequest& request) {
    switch (
        RequestDelivery::ofFailure(request.error(), request.hasGoneOut(), request.responseStatusCode() > 0)) {
    case RequestDelivery::Fate::kNotSent:
        return ChangeOutcome{Kind::kNotSent, 0, {}, false, {}};
    case RequestDelivery::Fate::kMayHaveArrived:
        break;
    }
    return unknownOutcome();
}

ChangeOutcome ChangeOutcome::ofCancel(bool wentOut) {
    return ChangeOutcome{wentOut ? Kind::kUnknown : Kind::kNotSent, 0, {}, false, {}};
}

} // namespace lirvo
