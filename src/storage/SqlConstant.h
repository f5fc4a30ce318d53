#pragma once

#include <string_view>

namespace lirvo {

// A piece of SQL text (a where condition, an ordering) written in the program
// itself. The constructor only accepts constant expressions, so text that
// arrives at run time (a reply field, a user's input) cannot become SQL by
// mistake: values always go in as bound parameters instead.
class SqlConstant final {
public:
    // No text: the clause is left out.
    constexpr SqlConstant() = default;
    consteval SqlConstant(const char* text)
        : m_text(text) {}

    constexpr std::string_view text() const { return m_text; }

private:
    std::string_view m_text; // a literal, alive for the whole run
};

} // namespace lirvo
