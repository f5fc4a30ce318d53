/*
 * Keeps the prepared handle in a unique_ptr whose deleter finalizes it, so close() only has to
 * empty the pointer, and close() and reset() do nothing when no handle is held.
 */
#include "foundation/sql/SqlStatement.h"

#include "core/Text.h"

namespace lirvo {

SqlStatement::SqlStatement(sqlite3_stmt* statement, std::string query)
    : m_statement(statement)
    , m_query(std::move(query)) {}

void SqlStatement::close() {
    m_statement.reset();
}

void SqlStatement::reset() {
    if (m_statement)
        sqlite3_reset(m_statement.get());
}

std::string SqlStatement::description() const {
    return core::text::format("<SqlStatement: %p> %ld hit(s) for query ", static_cast<const void*>(this),
                              m_useCount) +
           m_query;
}

} // namespace lirvo
