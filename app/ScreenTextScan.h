#pragma once

#include <array>
#include <optional>
#include <string>

namespace lirvo::launcher {

// The explorer's readings of what a step printed and what the screen shows,
// by hand rather than by regular expression: a reply rewritten with long
// texts puts lines of tens of kilobytes on the screen, and the library's
// matcher takes a frame of the stack per character (a long enough text ends
// the walk with a crash) and a second per step on them.
class ScreenTextScan final {
public:
    ScreenTextScan() = delete;

    // "298", "12.5": digits, then a point and digits if any; nothing else.
    static bool isAmount(const std::string& text);
    // "-808", "-1.5".
    static bool isNegativeAmount(const std::string& text);
    // "（-3" anywhere: a count below nothing.
    static bool countsBelowNothing(const std::string& text);
    // "nil" as a word of its own.
    static bool readsNil(const std::string& text);
    // A piece of raw JSON: `{"`, `"key": value`, `[{`, or a \uXXXX escape.
    static bool looksLikeJson(const std::string& text);

    // A printed request line, "request: METHOD /path rest": the call
    // ("METHOD /path", the path up to a space or a "?") and what follows
    // (one space after the path left out).
    struct Request {
        std::string call;
        std::string path;
        std::string rest;
    };
    static std::optional<Request> request(const std::string& line);
    // The stand-in refused, dropped, lost or held it, or it got an answer
    // the line names (" -> 404", " -> no answer").
    static bool marksFailure(const std::string& line);
    // The stand-in rewrote its answer or answered from a script.
    static bool marksUnreadable(const std::string& line);
    // A query asking for page 2 or later ("page=N", N ≥ 2).
    static bool asksFurtherPage(const std::string& fields);

    // The stay a text shows, "5月1日入住 —— 5月2日离店": the months and days
    // in (month, day, month, day), as written.
    static std::optional<std::array<std::string, 4>> stay(const std::string& text);
    // The rooms a text reads, "2间": the digits; empty for any other text.
    static std::string rooms(const std::string& text);
};

} // namespace lirvo::launcher
