// The date readers on any text: the RFC 1123 form servers send, the day and
// date-time forms of the API, and a few other patterns. No crash, no overflow,
// and a date that reads writes back to text that reads to the same date.
#include "core/DateFormat.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace core;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto date = dates::dateFromRfc1123String(text)) {
        auto again = dates::dateFromRfc1123String(dates::rfc1123String(*date));
        check(again && *again == *date);
    }
    if (auto day = dates::dayFromString(text)) {
        auto again = dates::dayFromString(dates::dayString(*day));
        check(again && *again == *day);
    }
    if (auto date = dates::dateTimeFromString(text)) {
        auto again = dates::dateTimeFromString(dates::dateTimeString(*date));
        check(again && *again == *date);
    }
    for (std::string_view pattern : {"yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ", "yyyyMMddHHmmss",
                                     "EEEE, MMMM d, yy h:mm a z", "dd/MM/yyyy HH:mm Z"}) {
        if (auto date = dates::parse(text, pattern)) {
            (void)dates::format(*date, pattern);
            (void)dates::components(*date);
        }
    }

    // The first line of the text as a pattern, the rest as the text it reads:
    // patterns are written by us, but the reader must not fail on any of them.
    auto newline = text.find('\n');
    if (newline != std::string_view::npos && newline <= 64) {
        std::string_view pattern = text.substr(0, newline);
        if (auto date = dates::parse(text.substr(newline + 1), pattern, TimeZone::utc()))
            (void)dates::format(*date, pattern, TimeZone::utc());
    }
    return 0;
}
