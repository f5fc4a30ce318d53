#include "service/ChangeOutcome.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "foundation/http/HTTPRequestError.h"
#include "foundation/json/Json.h"

#include <cmath>

namespace lirvo {

namespace {

// A server error: a gateway's or the service's own failure page.
constexpr int kFirstServerError = 500;

bool allDigits(const std::string& text) {
    std::size_t at = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (at == text.size())
        return false;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
    }
    return true;
}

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

std::optional<long long> ChangeOutcome::isokOf(const core::Value& reply) {
    if (!reply.isDictionary())
        return std::nullopt;
    const core::Value& isok = reply["isok"];
    if (isok.isInteger())
        return isok.integerValue();
    if (isok.isDouble() || isok.isDecimal()) {
        const double value = isok.doubleValue();
        if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
            return static_cast<long long>(value);
        return std::nullopt;
    }
    if (isok.isString()) {
        const std::string text = core::text::trimWhitespaceAndNewlines(isok.asString());
        if (allDigits(text))
            return core::text::integerValue(text);
    }
    return std::nullopt;
}

ChangeOutcome ChangeOutcome::ofReply(int status, const std::optional<std::string>& text,
                                     const NamesWhatTheCallNeeds& needs) {
    if (!text || text->empty())
        return unknownOutcome();
    core::Value reply = json::JSONValue(*text);
    const std::optional<long long> isok = isokOf(reply);
    if (!isok)
        return unknownOutcome();
    // A server error said yes, or said something else than no: what it did is not known.
    if (status >= kFirstServerError && *isok != 0)
        return unknownOutcome();
    ChangeOutcome outcome;
    // A message of blanks says nothing.
    const std::string message = core::textOrEmpty(reply["msg"]);
    if (!core::text::trimWhitespaceAndNewlines(message).empty())
        outcome.message = message;
    outcome.reply = reply;
    if (*isok != 1) {
        outcome.kind = Kind::kRefused;
        return outcome;
    }
    if (needs && !needs(reply))
        return unknownOutcome();
    outcome.kind = Kind::kDone;
    return outcome;
}

ChangeOutcome ChangeOutcome::ofFailure(const std::optional<core::Error>& error, bool wentOut,
                                       bool replyCame) {
    // The engine says what it knows of the delivery on the failures of the
    // connection and the time-outs; a reply that began, or a status read,
    // means the service had the whole request.
    if (replyCame || (error && HTTPRequestError::outcomeUnknown(*error)))
        return unknownOutcome();
    const bool told = error && error->domain == HTTPRequestError::kDomain &&
                      (error->code == HTTPRequestError::kConnectionFailure ||
                       error->code == HTTPRequestError::kRequestTimedOut);
    // A connection failure or a time-out carries the facts: not sent whole.
    // A failure that carries none, of a request that had gone out, may hide
    // a request the service had.
    if (told || !wentOut)
        return ChangeOutcome{Kind::kNotSent, 0, {}, false, {}};
    return unknownOutcome();
}

ChangeOutcome ChangeOutcome::ofCancel(bool wentOut) {
    return ChangeOutcome{wentOut ? Kind::kUnknown : Kind::kNotSent, 0, {}, false, {}};
}

} // namespace lirvo
