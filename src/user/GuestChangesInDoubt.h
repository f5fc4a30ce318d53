#pragma once

#include "shell/ChangeOutcomeTable.h"
#include "shell/UncertainChange.h"

#include <map>
#include <string>

namespace lirvo {

// The user centre's guest changes that may have been made, each by its table and its key (an add's
// name, a change's guest id): the list keeps them and hands them to every form it opens, so the same
// change asks first from a form opened again, until a read of a form settles it. Main thread only.
class GuestChangesInDoubt final {
public:
    // The record of the change `key` of `table` (a screen's constant), made when first asked for.
    UncertainChange& of(const ChangeOutcomeTable& table, const std::string& key);

private:
    std::map<std::string, UncertainChange> m_changes;
};

} // namespace lirvo
