/*
 * Lets a reply's date text through unchanged when it starts with a real day, and gives an empty
 * text otherwise.
 */
#include "shell/ReadableDate.h"

#include "core/DateFormat.h"

#include <algorithm>

namespace lirvo::readableDate {

namespace {
constexpr std::size_t kDayLength = 10; // "yyyy-MM-dd"
} // namespace

std::string of(const core::Value& value) {
    if (!value.isString())
        return {};
    const std::string text = value.stringValue();
    if (text.size() < kDayLength || !core::dates::dayFromString(std::string_view(text).substr(0, kDayLength)))
        return {};
    if (text.size() == kDayLength)
        return text;
    // A time after the day: a blank, then digits and colons.
    const std::string_view time = std::string_view(text).substr(kDayLength + 1);
    // The time is checked by its characters only: "2013-05-01 1:2" passes, while a "T" in place of
    // the blank or a blank with nothing after it fails.
    const bool isTime =
        text[kDayLength] == ' ' && !time.empty() &&
        std::all_of(time.begin(), time.end(), [](char c) { return (c >= '0' && c <= '9') || c == ':'; });
    return isTime ? text : std::string();
}

} // namespace lirvo::readableDate
