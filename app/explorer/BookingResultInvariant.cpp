/*
 * Judges a booking's result screen against the fates of the booking requests, once per screen. A
 * screen naming an order needs one request among them that said yes to that very order; a screen
 * telling a failure is judged by the last request alone, through the row of the booking's table
 * its fate leads to. `setRequests` has to be called before the first step.
 */
#include "explorer/BookingResultInvariant.h"

#include "explorer/CaptionedLabel.h"
#include "explorer/ChangeFate.h"
#include "explorer/WirePaths.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/OrderViewController.h"
#include "launcher/KitDriver.h"
#include "ui/Label.h"
#include "uitest/ViewTree.h"

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

using changeFate::described;
using changeFate::Fate;
using changeFate::fateOf;
using changeFate::fateWord;
using changeFate::orderIdOf;
using changeFate::rowFor;
using changeFate::rowName;
using changeFate::stepWords;
using changeFate::withoutBlanks;

std::optional<std::string> BookingResultInvariant::afterStep() {
    const auto screen = std::dynamic_pointer_cast<OrderViewController>(kit::visibleScreen());
    if (!screen || !screen->isViewLoaded())
        return std::nullopt;
    // The screens are held weakly, so this list keeps none of them alive; entries of destroyed
    // ones are dropped here.
    std::erase_if(m_resultsChecked, [](const auto& checked) { return checked.expired(); });
    if (std::any_of(m_resultsChecked.begin(), m_resultsChecked.end(),
                    [&screen](const auto& checked) { return checked.lock() == screen; }))
        return std::nullopt;
    // Marked before it is judged, so a screen found broken is reported once and not again on each
    // later step.
    m_resultsChecked.push_back(screen);
    // No value means the caption is not on show; an empty one means the caption stands there
    // without a number, which is reported below as a break of its own.
    const std::optional<std::string> shownId =
        captionedLabel::textBeside(ui::test::findViews<ui::Label>(*screen->view()), "订单ID:");
    const std::vector<std::string> texts = ui::test::visibleTexts(*screen->view());
    const bool refusal =
        std::find(texts.begin(), texts.end(), OrderViewController::kFailureTitle) != texts.end();
    const std::vector<booking::LoggedRequest> bookings = m_told.untold(m_requests, WirePaths::kBooking);
    // The result screen comes only after a yes (its order) or a no (its reason).
    if (!shownId && !refusal)
        return "the result screen shows neither an order nor a refusal";
    if (shownId) {
        const std::string id = withoutBlanks(*shownId);
        if (id.empty())
            return "the result screen says the order was booked and shows no 订单ID";
        // Any of the requests may be the one that booked, so all are tried, newest first. Blanks
        // are stripped on both sides, as `orderIdOf` does it for the answer.
        for (auto it = bookings.rbegin(); it != bookings.rend(); ++it) {
            if (fateOf(*it, true) == Fate::kSaidYes && orderIdOf(it->replyBody) == id)
                return std::nullopt;
        }
        // The message lists each request with its fate, to show why none of them matched.
        std::string seen = bookings.empty() ? std::string("none reached the service") : std::string();
        for (const booking::LoggedRequest& request : bookings)
            seen += (seen.empty() ? "" : "; ") + described(request) + ": " +
                    fateWord(request, fateOf(request, true));
        return "the result screen says the order " + id +
               " was booked and no booking answer said yes naming it (" + seen + ")";
    }
    // None reached the service: its row (not sent) says the form stays.
    if (bookings.empty())
        return std::string("the result screen says the booking failed and none of it reached the service, "
                           "whose row (not sent) says ") +
               stepWords(BookingOutcomes::kTable.notSent.then);
    const booking::LoggedRequest& last = bookings.back();
    // With `true`, a yes counts only if it names an order: a served request answered 200 with isok
    // 1 and no order_id is untold, so the unknown row applies.
    const Fate fate = fateOf(last, true);
    // The refusal screen comes only for a refusal: any other answer, once the booking went out
    // whole, asks before it is sent again.
    if (rowFor(BookingOutcomes::kTable, fate).then == OutcomeStep::kShowsResult && fate != Fate::kSaidYes)
        return std::nullopt;
    // A yes also ends here whatever its row says, since a failure on the screen contradicts it.
    return std::string("the result screen says the booking failed and ") + fateWord(last, fate) + " (" +
           described(last) + "), whose row (" + rowName(fate) + ") says " +
           stepWords(rowFor(BookingOutcomes::kTable, fate).then);
}

} // namespace lirvo::explorer
