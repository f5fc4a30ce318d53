/*
 * Joins table path and key with a newline; returned references survive later insertions.
 */
#include "user/GuestChangesInDoubt.h"

namespace lirvo {

UncertainChange& GuestChangesInDoubt::of(const ChangeOutcomeTable& table, const std::string& key) {
    return m_changes.try_emplace(std::string(table.path) + "\n" + key, table).first->second;
}

} // namespace lirvo
