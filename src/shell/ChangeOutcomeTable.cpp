/*
 * Picks an outcome's row and returns its words, giving an empty string where the row's text is
 * null.
 */
#include "shell/ChangeOutcomeTable.h"

namespace lirvo {

std::string ChangeOutcomeTable::textFor(const ChangeOutcome& outcome) const {
    if (outcome.messageShown)
        return {};
    const OutcomeRow& shown = row(outcome.kind);
    // An empty reply message falls through to the row's text.
    if (shown.replyFirst && !outcome.message.empty())
        return outcome.message;
    return shown.text ? shown.text : "";
}

std::string ChangeOutcomeTable::textOf(ChangeOutcome::Kind kind) const {
    const OutcomeRow& shown = row(kind);
    return shown.text ? shown.text : "";
}

} // namespace lirvo
