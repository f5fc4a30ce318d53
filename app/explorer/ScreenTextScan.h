#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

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
    // Whether the '-' at `at` is a minus sign: a digit follows it, and it stands at the start of
    // the text or after white space, an opening bracket, a colon, or a label's or a mark's own
    // character (any past ASCII: "费用约-20元", "￥-5"). After a digit or a letter it joins a range
    // or a number and is no sign: "￥150-300", "0000-35827866", "5-11层".
    static bool signAt(const std::string& text, std::size_t at);
    // The first count or amount a text shows below nothing, "" when none: a signed number before
    // 个, 间, 元, 晚 or 分, after a currency mark (¥, ￥ or one of `codes`, a plan's currency code,
    // which may itself be digits) or after an amount label (订单金额, 担保总额, 费用约, a colon
    // between). An amount left out, or "--", is no number and passes.
    static std::string negativeCountOrAmount(const std::string& text, const std::vector<std::string>& codes);
    // A text that is an amount label alone ("订单金额:"): the next text in reading order is its amount.
    static bool endsWithAmountLabel(const std::string& text);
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
    // A call the app makes on its own, whatever the user does (a request's call as `request` reads
    // it): pictures, the usage report, the update check, the place it asks the address of, the
    // home's activity. None of them changes a screen.
    static bool backgroundCall(const std::string& call);

    // The stay a text shows, "5月1日入住 —— 5月2日离店": the months and days
    // in (month, day, month, day), as written.
    static std::optional<std::array<std::string, 4>> stay(const std::string& text);
    // The rooms a text reads, "2间": the digits; empty for any other text.
    static std::string rooms(const std::string& text);
};

} // namespace lirvo::explorer
