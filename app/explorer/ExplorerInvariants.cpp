/*
 * Runs the walk's checks around each step and turns what they find into at most one verdict. The
 * request source is handed to the checks that compare the screen with replies; then each step is
 * bracketed by a call before it, which takes snapshots, and a call after it, which judges. The two
 * halves share the screen snapshot and the checks' own state, so they must be called in pairs. The
 * judging half stops at the first failure, which makes the order of the checks part of the result.
 */
#include "explorer/ExplorerInvariants.h"

namespace lirvo::explorer {

// Each check gets its own copy of the callable, so a check that reads replies sees none until it
// is listed here.
void ExplorerInvariants::setRequests(Requests requests) {
    m_price.setRequests(requests);
    m_outcome.setRequests(requests);
    m_sentAsShown.setRequests(requests);
    m_readAgain.setRequests(requests);
    m_historyDetail.setRequests(requests);
    m_listState.setRequests(requests);
    m_commentList.setRequests(requests);
    m_pagedLists.setRequests(requests);
    m_frequentHotels.setRequests(requests);
    m_hotelListRows.setRequests(requests);
    m_hotelDetailRows.setRequests(requests);
    m_hotelCommentRows.setRequests(requests);
    m_mapPlaces.setRequests(requests);
    m_hotelIntroduceRows.setRequests(requests);
    m_hotelPhotoPages.setRequests(requests);
    m_filterPickerRows.setRequests(requests);
    m_keywordPickerRows.setRequests(requests);
    m_suggestionRows.setRequests(requests);
    m_searchForm.setRequests(requests);
    m_session.setRequests(requests);
    m_listGate.setRequests(requests);
    // The move leaves the parameter unspecified, so this must stay the last use; a new check goes
    // above it.
    m_rows.setRequests(std::move(requests));
}

void ExplorerInvariants::beforeStep(const std::string& line) {
    // Read first, since the session and way-out checks take this snapshot below. It is kept until
    // the step ends, when five more calls compare with it.
    m_before = ScreenBefore::read(line);
    m_rows.beforeStep();
    m_price.beforeStep();
    m_sentAsShown.beforeStep(line);
    m_outcome.beforeStep(line);
    m_readAgain.beforeStep(line);
    m_historyDetail.beforeStep(line);
    m_listState.beforeStep(line);
    m_searchForm.beforeStep(line);
    m_session.beforeStep(m_before);
    m_wayOut.beforeStep(m_before);
}

// An early return skips the afterStep of every later check for that step. If a step breaks both
// the price and the hotel rows, the result is "price" and the row check is not called at all.
std::optional<ExplorerInvariants::Broken> ExplorerInvariants::afterStep(const StepFacts& facts) {
    // Which calls were under way, for the alerts that came up with them, whether the app runs or not.
    m_listGate.afterStep(facts.pathsBusy);
    // A secret may leak whether the app runs or not.
    if (std::optional<Broken> broken = m_secrets.afterStep(facts))
        return broken;
    // From here on the checks need a running app in the foreground; otherwise the step counts as
    // holding.
    if (!facts.appRunning || facts.inBackground)
        return std::nullopt;
    if (std::optional<Broken> broken = m_leaving.afterStep(facts))
        return broken;
    if (std::optional<Broken> broken = m_tabBar.afterStep())
        return broken;
    // Handed the price check before that check's own afterStep runs further down, so it sees the
    // state left by beforeStep.
    if (std::optional<Broken> broken = m_texts.afterStep(m_price))
        return broken;
    if (std::optional<Broken> broken = m_session.afterStep(facts))
        return broken;
    if (std::optional<Broken> broken = m_sentOnce.afterStep(facts, m_before))
        return broken;
    if (std::optional<Broken> broken = m_booking.afterStep(facts, m_before))
        return broken;
    // Checks that return only a text get their name here. Several share "state" or "rows", so only
    // the text tells those apart.
    if (std::optional<std::string> broken = m_sentAsShown.afterStep())
        return Broken{"sent-as-shown", *broken};
    if (std::optional<std::string> broken = m_outcome.afterStep())
        return Broken{"outcome", *broken};
    if (std::optional<std::string> broken = m_readAgain.afterStep())
        return Broken{"read-again", *broken};
    if (std::optional<std::string> broken = m_historyDetail.afterStep())
        return Broken{"detail", *broken};
    // A list is judged once its own reads and the changes it shows have ended, whatever else is
    // under way.
    if (std::optional<std::string> broken = m_listState.afterStep(m_listGate))
        return Broken{"state", *broken};
    // The flag is the gate's answer reversed: true means this list is not to be judged yet.
    if (std::optional<std::string> broken =
            m_frequentHotels.afterStep(!m_listGate.judged(ListGate::List::kFrequentHotels)))
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_commentList.afterStep(m_listGate))
        return Broken{"state", *broken};
    if (std::optional<std::string> broken = m_favourites.afterStep(m_listGate))
        return Broken{"state", *broken};
    if (std::optional<std::string> broken =
            m_pagedLists.afterStep(!m_listGate.judged(ListGate::List::kPagedLists)))
        return Broken{"state", *broken};
    if (std::optional<std::string> broken = m_price.afterStep(facts.printed))
        return Broken{"price", *broken};
    // The rows on show against the replies they show (after the amounts, which name a wrong price first).
    if (std::optional<std::string> broken = m_hotelListRows.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_searchForm.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_hotelDetailRows.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_hotelCommentRows.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_mapPlaces.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_hotelIntroduceRows.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_hotelPhotoPages.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_filterPickerRows.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken = m_keywordPickerRows.afterStep())
        return Broken{"rows", *broken};
    if (std::optional<std::string> broken =
            m_suggestionRows.afterStep(!m_listGate.judged(ListGate::List::kSuggestions)))
        return Broken{"rows", *broken};
    if (std::optional<Broken> broken = m_rows.afterStep(facts, m_before))
        return broken;
    if (std::optional<Broken> broken = m_wayOut.afterStep(facts, m_before))
        return broken;
    if (std::optional<Broken> broken = m_alertRepeat.afterStep(facts, m_before))
        return broken;
    // Last in line, so an empty result here means the whole step held.
    return m_spinner.afterStep(facts);
}

} // namespace lirvo::explorer
