#pragma once

#include "booking/LoggedRequest.h"
#include "shell/ChangeOutcomeTable.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// What became of one request of a change, read from the booking stand-in's log (its replies as they
// left, whether its own endpoint took the request), and the words the outcome checks tell it in.
namespace lirvo::explorer::changeFate {

// What the stand-in's log says became of one request of a change.
enum class Fate {
    kSaidYes,  // an answer left as a yes (for a booking, naming an order)
    kSaidNo,   // an answer left as a readable no
    kNotTaken, // the service's endpoint never took it, and no yes or no left
    kUntold,   // taken, and the answer that left (if any) tells neither
};
Fate fateOf(const booking::LoggedRequest& request, bool namesAnOrder);
// Whether the stand-in held the request: its answer may have come after the app gave up on it.
bool heldAtTheService(const booking::LoggedRequest& request);
// Whether a logged request is still waiting at the stand-in (held, no answer yet): the app may yet
// hear of it.
bool stillPending(const booking::LoggedRequest& request);
// A reply body's isok, read as this check reads it: a whole number, or the text of one (blanks
// around it allowed); none for anything else.
std::optional<long long> isokOf(const std::string& replyBody);
// A whole number, or the text of one (blanks around it allowed); none for anything else.
std::optional<long long> wholeNumberOf(const nlohmann::json& value);
// A reply body's result.order_id as text, blanks taken off; empty when there is none.
std::string orderIdOf(const std::string& replyBody);
// A reply body as JSON (discarded when it is none).
nlohmann::json bodyOf(const std::string& replyBody);
// `text` without the blanks around it.
std::string withoutBlanks(std::string text);

// The row of `table` for an answer of that fate.
const OutcomeRow& rowFor(const ChangeOutcomeTable& table, Fate fate);
// That row's name: done, refused or unknown.
const char* rowName(Fate fate);
// What a step does, in words.
const char* stepWords(OutcomeStep step);
// What became of a request, told as its fate.
const char* fateWord(Fate fate);
// What became of `request`, told as its fate: one the stand-in still holds has not reached the
// service, though it may yet.
std::string fateWord(const booking::LoggedRequest& request, Fate fate);
// A logged request by its sequence, status and the script's marks.
std::string described(const booking::LoggedRequest& request);

} // namespace lirvo::explorer::changeFate
