#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lirvo::world {

// A transcript line made piece by piece, kept to a byte bound: a piece that
// does not fit whole is left off, and so is every piece after it, counted
// but not kept, so the line is a whole beginning of what it stands for and
// says how much it left off ("… (N bytes left off)"). A pasteboard item whose
// objects share references stands for far more than its bytes: printed
// whole, an 800-byte item made one line of 42 MB.
class BoundedLine final {
public:
    // What the note of what was left off may take beyond the pieces.
    static constexpr std::size_t kNoteBytes = 48;

    // `limit`: the bytes of the whole line, the note included (at least kNoteBytes).
    explicit BoundedLine(std::size_t limit);

    void add(std::string_view piece);
    // Whether a piece has been left off (what is added from then on is only counted).
    bool cut() const { return m_leftOff > 0; }
    // The line, with its note when something was left off.
    std::string text() const;

private:
    std::size_t m_room{0}; // bytes for the pieces
    std::string m_text;
    std::size_t m_leftOff{0}; // bytes
};

} // namespace lirvo::world
