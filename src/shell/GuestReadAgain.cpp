/*
 * Decides, by comparing a fresh guest list with the ids noted before a change was sent, whether
 * the change is visible and whether this attempt can be credited with it. A caller takes before()
 * ahead of sending, passes it with the new list to added, changed or deleted, and turns the answer
 * into text with textFor. Nothing is stored between the calls.
 */
#include "shell/GuestReadAgain.h"

#include "core/ValueText.h"

#include <algorithm>

namespace lirvo {

namespace {

// Details without a phone match on the name alone.
bool holds(const core::Value& guest, const GuestReadAgain::Details& details) {
    return core::textOrEmpty(guest["name"]) == details.name &&
           (!details.phone || core::textOrEmpty(guest["phone"]) == *details.phone);
}

} // namespace

GuestReadAgain::Before GuestReadAgain::before(const core::Value& guests, bool whole) {
    Before made;
    // Anything but an array leaves no ids and whole false, so no later judgement can be kMade.
    made.whole = whole && guests.isArray();
    for (std::size_t i = 0; guests.isArray() && i < guests.size(); ++i) {
        made.ids.push_back(core::textOrEmpty(guests.at(i)["id"]));
        // A guest without an id may be the one a change finds: the list cannot show it was not there.
        if (made.ids.back().empty())
            made.whole = false;
    }
    return made;
}

GuestReadAgain::Found GuestReadAgain::added(const Before& before, const core::Value& read,
                                            const std::string& name,
                                            const std::optional<std::string>& phone) {
    bool there = false;
    for (std::size_t i = 0; read.isArray() && i < read.size(); ++i) {
        const core::Value guest = read.at(i);
        if (!holds(guest, {name, phone}))
            continue;
        there = true;
        // A guest the whole list before lacked: this press added it.
        const std::string id = core::textOrEmpty(guest["id"]);
        // The search goes on past older namesakes: with ids 1 and 2 before and guests 1 and 3
        // matching now, 1 only sets there, then 3 gives kMade.
        if (before.whole && std::find(before.ids.begin(), before.ids.end(), id) == before.ids.end())
            return Found::kMade;
    }
    return there ? Found::kThere : Found::kNotThere;
}

GuestReadAgain::Found GuestReadAgain::changed(const Before& before, const core::Value& read,
                                              const std::string& id, const Details& was,
                                              const Details& wanted) {
    for (std::size_t i = 0; read.isArray() && i < read.size(); ++i) {
        const core::Value guest = read.at(i);
        if (core::textOrEmpty(guest["id"]) != id)
            continue;
        if (!holds(guest, wanted))
            return Found::kNotThere;
        // Only a whole list before, the guest otherwise there, shows this press changed it.
        const bool sameAsBefore = was.name == wanted.name && (!wanted.phone || was.phone == wanted.phone);
        // If the details were already as wanted, the read cannot tell this change from none, so
        // the answer is kThere.
        return before.whole && !sameAsBefore ? Found::kMade : Found::kThere;
    }
    return Found::kNotThere;
}

// Found speaks of the deletion, not of the guest: a guest still listed gives kNotThere.
GuestReadAgain::Found GuestReadAgain::deleted(const Before& before, const core::Value& read,
                                              const std::string& id) {
    for (std::size_t i = 0; read.isArray() && i < read.size(); ++i)
        if (core::textOrEmpty(read.at(i)["id"]) == id)
            return Found::kNotThere;
    // Gone: this press's doing only when the whole list before held the guest.
    const bool listed = std::find(before.ids.begin(), before.ids.end(), id) != before.ids.end();
    return before.whole && listed ? Found::kMade : Found::kThere;
}

std::string GuestReadAgain::textFor(const ChangeOutcomeTable& table, Found found) {
    switch (found) {
    case Found::kMade:
        return table.done.then == OutcomeStep::kReadsAgain ? std::string()
                                                           : table.textOf(ChangeOutcome::Kind::kDone);
    case Found::kThere:
        // A null text becomes an empty one, since a std::string must not be built from a null
        // pointer.
        return table.alreadyThere ? table.alreadyThere : "";
    case Found::kNotThere:
        break;
    }
    return table.notThere ? table.notThere : "";
}

} // namespace lirvo
