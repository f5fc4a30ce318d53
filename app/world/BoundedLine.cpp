/*
 * Appends pieces while they fit whole and reserves the note's room beforehand.
 */
#include "world/BoundedLine.h"

#include <algorithm>

namespace lirvo::world {

// A limit of 600 leaves 552 bytes for pieces; one under 48 leaves 0.
BoundedLine::BoundedLine(std::size_t limit)
    : m_room(std::max(limit, kNoteBytes) - kNoteBytes) {}

void BoundedLine::add(std::string_view piece) {
    if (m_leftOff == 0 && m_text.size() + piece.size() <= m_room) {
        m_text.append(piece);
        return;
    }
    m_leftOff += piece.size();
}

std::string BoundedLine::text() const {
    if (m_leftOff == 0)
        return m_text;
    return m_text + "… (" + std::to_string(m_leftOff) + " bytes left off)";
}

} // namespace lirvo::world
