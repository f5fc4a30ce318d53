#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/AnsweredReplies.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

// The keyword screens' typed suggestions (the hotel list's keyword screen, and the home form's keyword
// picker once its search bar is in use) show one list at a time, row by row: either the kind's
// keyword history as the phone stores it (the screen shows it while nothing is typed, and until the
// first answer to a word typed comes), or the entries of an accepted suggestion reply (isok 1, a
// result array, its entries that are no object left out, as the screens keep only objects). Each row
// names the entry at its own place of that one list: the hotel list's keyword screen the name itself,
// the picker a name of 16 characters or more by its first 12 and "...". The replies are read from the
// booking stand-in's log, as they left, on the check's own terms, and the history from the phone's file
// itself (never through the app's data layer): a list of rows that is neither the history nor any
// accepted reply, place by place, breaks, naming its first row off the list it comes nearest. Judged
// once the suggestions asked for have their answers (`ListGate`): until then the rows may be the
// history, or an earlier word's.
class SuggestionRowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // The entries' names of one list, in order (none for a name that is no text: not compared).
    using Names = std::vector<std::optional<std::string>>;
    // A row on show: its place in the list and the text it shows.
    struct Row {
        std::size_t place{0};
        std::string text;
    };
    // How a screen writes a name in a row.
    enum class Written {
        kWhole,   // the hotel list's keyword screen
        kCutAt16, // the keyword picker: 16 characters or more, the first 12 and "..."
    };

    // An accepted suggestion reply's entries; none for any other.
    static std::optional<Names> replyOf(const booking::LoggedRequest& request);
    // The names of the keyword history in the property-list file at `path`, newest first; an empty list
    // when there is no such file or it holds no array (the screens then show none).
    static Names historyAt(const std::string& path);
    // Whether a row's text is `name` as the screen writes it.
    static bool writes(const std::string& shown, const std::string& name, Written written);

    // Why the rows of `screen` on show are neither the history nor one of `replies` (oldest first),
    // place by place, if they are not.
    static std::optional<std::string> rowsDiffer(const std::string& screen, const std::vector<Row>& rows,
                                                 Written written, const std::vector<Names>& replies,
                                                 const Names& history);

    // After a step (the app running, in front; `busy`: a suggestion asked for has no answer yet, or an
    // alert is up that came with one, so the rows are not judged).
    std::optional<std::string> afterStep(bool busy);

private:
    Requests m_requests;
    // The accepted replies of the answered suggestions read so far.
    AnsweredReplies<Names> m_replies;
};

} // namespace lirvo::explorer
