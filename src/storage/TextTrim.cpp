/*
 * Blankness is tested on the trimmed copy, so a text of two spaces counts as empty.
 */
#include "storage/TextTrim.h"

#include "core/Text.h"

namespace lirvo::texttrim {

std::string stringWithTrim(std::string_view text) {
    return core::text::trimWhitespace(text);
}

bool isEmptyWithTrim(std::string_view text) {
    return stringWithTrim(text).empty();
}

} // namespace lirvo::texttrim
