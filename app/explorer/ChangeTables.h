#pragma once

#include "explorer/SentAsShownInvariant.h"

#include <span>
#include <string>

namespace lirvo {
struct ChangeOutcomeTable;
}

namespace lirvo::explorer {

// Every call that changes the service a screen sends, by the outcome table the screen holds for it
// (its header's constant), with what the explorer's checks hold it to. The checks draw their tables
// from here, never from lists of their own: the outcome check the tables told in an alert, the
// read-again check the guests' tables and those that ask first, the sent-as-shown check the reader
// of each table's form. A test reads the screens' headers for every table constant and fails for one
// missing here, and for an entry that names neither a sent-as-shown reader nor why it has none.
struct ChangeTable {
    const ChangeOutcomeTable* table{nullptr};
    // As the screen's header spells it: "Class::kConstant".
    const char* name{""};
    // Its outcomes are told in an alert of the table's words (the booking tells its own on the result
    // screen, the stay photo on its tile).
    bool toldInAlert{false};
    // After an answer that told neither, the member's guests are read again and the screen says what
    // that read found.
    bool readsGuestsAgain{false};
    // The values the screen on show sends with the call, read off the view tree, for the sent-as-shown
    // check; or why the call has none of its own to hold to the screen.
    SentAsShownInvariant::Reader sentAsShown{nullptr};
    const char* noSentAsShownBecause{nullptr};
};

// A read that names an entry on show (not a change: it has no outcome table), held to the entry the
// screen shows by the sent-as-shown check.
struct EntryRead {
    const char* path{""};
    SentAsShownInvariant::Reader sentAsShown{nullptr};
};

struct ChangeTables final {
    // Every changing call a screen tells the outcome of.
    static std::span<const ChangeTable> all();
    // The reads that name an entry on show.
    static std::span<const EntryRead> entryReads();
    // Whether a request of `path` is one an entry of either list covers.
    static bool covers(const std::string& path);
};

} // namespace lirvo::explorer
