#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/AlertOutcomeInvariant.h"
#include "explorer/AlertsTogetherInvariant.h"
#include "explorer/BookingResultInvariant.h"
#include "explorer/ChangeFate.h"
#include "explorer/OutcomeStepInvariant.h"
#include "explorer/PassOutcomeInvariant.h"
#include "explorer/PhotoTileInvariant.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

// What a screen tells of a change it sent must be what the service did, read from the booking
// stand-in's log (its replies as they left, whether its own endpoint took the request), never
// from the app's own readers:
// - a screen that reads as done (the booking's result screen with its order, a change's own
//   "done" text) needs an answer of that call that left as a yes: status 200, isok 1 and, for a
//   booking, a non-blank order_id, the one the result screen shows;
// - a screen that reads as failed (the booking's refusal, a change's own "failed" text) needs a
//   change the service did not make: no request reached it, its endpoint never took it, or the
//   answer that left said no (a readable isok other than 1);
// - after any other answer (lost, cut, a page, a yes naming nothing) the service may have acted and
//   the user was not told: the screen may say that it may have happened, neither done nor failed.
// And what the screen does, whatever it says (or if it says nothing): the step it takes after an
// answer reached it must be the step of its outcome table's row for that answer (a yes: done's; a
// readable no: refused's; anything else once it went out: unknown's). A screen that closes where
// its row says it stays, a booking's result screen after an answer whose row says it asks first,
// a row taken off a list or an order shown cancelled after a refusal, is a break.
// Each judgement is a class of its own, run here in order after every step (the first that breaks
// tells): the result screen, a screen's step, the photo tiles, the passes, the alerts, the alerts
// on show together.
class OutcomeInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(const Requests& requests);

    // What the stand-in's log says became of one request of a change (read by `changeFate`).
    using Fate = changeFate::Fate;
    static Fate fateOf(const booking::LoggedRequest& request, bool namesAnOrder) {
        return changeFate::fateOf(request, namesAnOrder);
    }
    // Whether the stand-in held the request: its answer may have come after the app gave up on it.
    static bool heldAtTheService(const booking::LoggedRequest& request) {
        return changeFate::heldAtTheService(request);
    }
    // A reply body's isok, read as this check reads it: a whole number, or the text of one (blanks
    // around it allowed); none for anything else.
    static std::optional<long long> isokOf(const std::string& replyBody) {
        return changeFate::isokOf(replyBody);
    }
    // A whole number, or the text of one (blanks around it allowed); none for anything else.
    static std::optional<long long> wholeNumberOf(const nlohmann::json& value) {
        return changeFate::wholeNumberOf(value);
    }
    // A reply body's result.order_id as text, blanks taken off; empty when there is none.
    static std::string orderIdOf(const std::string& replyBody) { return changeFate::orderIdOf(replyBody); }

    // Before a step: the alerts on show (only one new after the step is read), the screen the step
    // presses on, and what the step does.
    void beforeStep(const std::string& line);
    // After a step: why what the screen tells of a change is not what the service did, if so.
    std::optional<std::string> afterStep();

private:
    bool m_hasRequests{false};
    BookingResultInvariant m_bookingResult;
    OutcomeStepInvariant m_steps;
    PhotoTileInvariant m_photoTiles;
    PassOutcomeInvariant m_pass;
    AlertOutcomeInvariant m_alerts;
    AlertsTogetherInvariant m_alertsTogether;
};

} // namespace lirvo::explorer
