/*
 * Joins the names of a choice into one text and cuts long texts down for display.
 */
#include "search/SiftSummary.h"

#include "core/Text.h"

namespace lirvo::siftSummary {

namespace {
constexpr std::size_t kLongSummary = 12; // characters
constexpr std::size_t kKeptCharacters = 8;
} // namespace

std::string shortened(const std::string& text) {
    // A 12-character text comes back as 11, 8 kept plus three dots; one of 11 is untouched.
    if (core::text::utf16Length(text) < kLongSummary)
        return text;
    return core::text::utf16Substring(text, 0, kKeptCharacters) + "...";
}

std::string joined(const std::vector<std::string>& texts, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            text += separator;
        text += texts[i];
    }
    return text;
}

} // namespace lirvo::siftSummary
