#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo {
struct ChangeOutcomeTable;
}

namespace lirvo::explorer {

// What a screen concludes from the read it takes again after a change whose answer told neither, held
// to that read as the stand-in's log kept it (a read the check cannot parse, a scripted or rewritten
// one, is not judged) and to the list the change was sent over:
// - the table's not-there text only when that read lacks the change (the guest not listed, the new
//   name not on its guest, the deleted guest still listed);
// - done's text only when that read shows the change and the last read before the change was whole
//   (every guest with an id): over a list not read whole, a guest found may be one an earlier press
//   made;
// - the table's already-there text only when that read shows the change;
// - the unknown text only when that read failed or was not whole.
// And the question first: after a screen said its change may have been made, on a table that asks
// first (`askAgain`), that screen sends the change again only from its again-button.
// The texts are read from the screens' outcome tables.
class ReadAgainInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // What a guests read shows of a change, as this check reads it.
    enum class Shows {
        kChange,    // the change is there
        kNoChange,  // the change is not there
        kNotWhole,  // a list with an entry the check cannot tell apart (no id): neither shown
        kFailed,    // no list came: a failure, a refusal, nothing readable
        kNotJudged, // a reply the check cannot parse, or one the script gave or rewrote
    };
    static Shows guestsReadShows(const booking::LoggedRequest& change, const booking::LoggedRequest& read);
    // Whether a guests read came whole: a list whose every entry carries an id.
    static bool readWhole(const booking::LoggedRequest& read);
    // Whether a guest's change (false for any other call) was sent over a list the app took whole, and
    // without the change, from a reply the stand-in scripted or rewrote (the member's last guests read before
    // it): a read again that finds the change may then rightly tell it done, though the service's own list
    // had it. (This check takes such a list as whole, as the app did; the outcome check asks it.)
    static bool sentOverARewrittenListWithoutIt(const std::vector<booking::LoggedRequest>& reads,
                                                const booking::LoggedRequest& change);

    // What an order's read after a cancel shows of it: the order named (its id as text) with a whole
    // status that may no longer be cancelled (1, 2, 3, 5, 9 and 10 may): the cancel is there; one that
    // may still be: not cancelled, or changed to a state a cancelled order may carry (neither told apart
    // here); anything else: nothing shown.
    static Shows orderReadShows(const booking::LoggedRequest& cancel, const booking::LoggedRequest& read);

    void beforeStep(const std::string& line);
    std::optional<std::string> afterStep();

private:
    // What a guests read shows of a change, its reply read as it left the stand-in (scripted or not).
    static Shows listShows(const booking::LoggedRequest& change, const booking::LoggedRequest& read);
    std::optional<std::string> judgeText(const ChangeOutcomeTable& table, const std::string& told, int kind);
    std::optional<std::string> judgeCancelText(const std::string& told, int kind);

    Requests m_requests;
    std::vector<std::string> m_alertsBefore;
    std::weak_ptr<ui::ViewController> m_screenBefore;
    std::string m_lineBefore;
    // The screens that said their change may have been made and ask before sending it again, with
    // the table and the log's last request of its call when they said so.
    struct Asking {
        std::weak_ptr<ui::ViewController> screen;
        const ChangeOutcomeTable* table{nullptr};
        std::size_t sequence{0};
        bool answered{false}; // its again-button pressed since
    };
    std::vector<Asking> m_asking;
    std::size_t m_judgedUpTo{0};
};

} // namespace lirvo::explorer
