/*
 * Measures text in full-width units, with a half left over rounded up.
 */
#include "social/RobinText.h"

#include "core/Text.h"

namespace lirvo::robin_text {

std::size_t rb_wordCount(std::string_view text) {
    std::size_t blanks = 0;
    std::size_t narrow = 0;
    std::size_t wide = 0;
    for (char16_t unit : core::text::toUtf16(text)) {
        if (unit == u' ' || unit == u'\t')
            ++blanks;
        else if (unit > 127)
            ++wide;
        else
            ++narrow;
    }
    // Without this exit a single blank would count as 1.
    if (narrow == 0 && wide == 0)
        return 0;
    // "a b" plus one wide unit gives (1 + 2 + 1) / 2 + 1 = 3.
    return (blanks + narrow + 1) / 2 + wide;
}

} // namespace lirvo::robin_text
