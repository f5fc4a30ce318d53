#pragma once

#include "core/Value.h"
#include "shell/ChangeOutcomeTable.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// What the guests read again after a guest change whose outcome was unknown show of it, judged in
// one place for the user centre's forms and the booking form's picker. A change is judged against
// the guests it was sent over (the list the screen showed), and only a list that was read whole
// (every guest naming its id, no read of it failing since and nothing made since that it lacks)
// can show that a change found is this press's doing: over any other list a change found is only
// there, perhaps from an earlier press, and the screen says that, never that this press made it.
class GuestReadAgain final {
public:
    enum class Found {
        kMade,     // the read shows the change, which the list before lacked: as after done
        kThere,    // the read shows the change, which the list before held or may have held: the
                   // table's alreadyThere text, then as after done, nothing offered to send again
        kNotThere, // the read lacks the change: the table's notThere text, the input kept
    };

    // The guests a change was sent over: their ids as text, and whether they were read whole.
    struct Before {
        std::vector<std::string> ids;
        bool whole{false};
    };
    // From the guests as the service gave them ({"id", "name", "phone"} each); `whole` as the screen
    // read them, and never with a guest that names no id.
    static Before before(const core::Value& guests, bool whole);

    GuestReadAgain() = delete;

    // A guest added by `name` (and `phone`, when the add sends one).
    static Found added(const Before& before, const core::Value& read, const std::string& name,
                       const std::optional<std::string>& phone);
    // What a guest (`id`) was and was to become: its name, and its phone when the change sends one.
    struct Details {
        std::string name;
        std::optional<std::string> phone;
    };
    // The guest `id` given `wanted`, its details being `was` when the change went out.
    static Found changed(const Before& before, const core::Value& read, const std::string& id,
                         const Details& was, const Details& wanted);

    // The guest `id` deleted.
    static Found deleted(const Before& before, const core::Value& read, const std::string& id);

    // What the screen says for `found`: the table's alreadyThere or notThere text; for a change
    // made, the done row's text unless done itself reads again (its list shows the change).
    static std::string textFor(const ChangeOutcomeTable& table, Found found);
};

} // namespace lirvo
