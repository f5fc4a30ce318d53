/*
 * Turns dates into text and back, and does calendar arithmetic on a zone's wall clock. tokenize
 * splits a pattern into letter runs and literal text; format then writes each token from the
 * Components of a date, while parse walks the same tokens with a TextReader over the input and
 * builds a Date. Calendar operations go from a date to Components, change fields, and return
 * through dateFromComponents, which rolls out-of-range fields over. Overloads without a zone take
 * a copy of the shared setting, which a mutex guards and which is filled with the default on first
 * use.
 */
#include "core/DateFormat.h"

#include "core/Clock.h"
#include "core/Gregorian.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace core::dates {

namespace {

// Indexed by month minus one, for writing and for reading. The first three letters serve as the
// short name, so they must stay distinct within the table.
constexpr std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};
// Starts at Sunday because Components::weekday counts from 1 = Sunday and is used here minus one.
constexpr std::array<const char*, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
// A double, so that dividing seconds by it keeps the fraction that components floors and
// daysBetween truncates.
constexpr double kSecondsPerDay = 86400;
// Eighteen nines stay below the long long limit of about 9.2e18, so TextReader::digits can
// accumulate without an overflow check.
constexpr int kMaxNumberDigits = 18;
// Upper bound for a year read by parse; the digit limit alone would let through values of up to
// eighteen digits.
constexpr long long kMaxYear = 999'999'999;

struct ZoneSetting {
    std::mutex lock;
    // Empty until the first timeZone, setTimeZone or resetTimeZone call stores a zone. Read and
    // written only with the lock held.
    std::optional<TimeZone> zone;
};

ZoneSetting& zoneSetting() {
    // Never destroyed: another thread can still use it while the process exits.
    static ZoneSetting& setting = *new ZoneSetting();
    return setting;
}

// UTC stands in when the named zone is not found, so the setting can always be filled.
TimeZone defaultZone() {
    // Known even without the system database.
    return TimeZone::named(kDefaultTimeZone).value_or(TimeZone::utc());
}

// A pattern as fields and literal runs.
struct Token {
    char letter{0}; // 0 for literal text
    // Length of the letter run, which selects the width or the form: "MM" is a number, "MMM" a
    // short name. Stays 0 for literal text.
    int count{0};
    std::string literal;
};

// Must agree with the switches in format and parse. Neither has a default case, so a letter
// accepted here without a case there would write nothing and read nothing.
bool isPatternLetter(char c) {
    switch (c) {
    case 'y':
    case 'M':
    case 'd':
    case 'H':
    case 'h':
    case 'm':
    case 's':
    case 'S':
    case 'E':
    case 'a':
    case 'z':
    case 'Z':
        return true;
    default:
        return false;
    }
}

// Splits a pattern in one pass. "HH 'o''clock'" becomes the field H with count 2 and one literal "
// o'clock": the space, the quoted text and the doubled quote all join the same run. A quoted
// section without a closing quote runs to the end of the pattern.
std::vector<Token> tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    auto addLiteral = [&](char c) {
        // Neighbouring literal characters share a token; a new one starts only at the beginning or
        // after a field.
        if (tokens.empty() || tokens.back().letter != 0)
            tokens.push_back({});
        tokens.back().literal.push_back(c);
    };
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            // Two quotes outside a quoted section stand for one quote character and do not open a
            // section. This has to be tested before the opening quote is skipped.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                addLiteral('\'');
                i += 2;
                continue;
            }
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    // Inside a section a doubled quote is text, while a single one closes the
                    // section.
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        addLiteral('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                addLiteral(pattern[i++]);
            }
            continue;
        }
        if (isPatternLetter(c)) {
            int count = 0;
            // Only equal letters form a field, so "yyyyMMdd" gives three tokens with counts 4, 2
            // and 2.
            while (i < pattern.size() && pattern[i] == c) {
                ++count;
                ++i;
            }
            tokens.push_back({c, count, {}});
            continue;
        }
        addLiteral(c);
        ++i;
    }
    return tokens;
}

// Tells parse where two number fields touch and the digits must be divided by width. A month
// counts only up to "MM", since three or more letters are read as a name.
bool isNumericField(const Token& token) {
    switch (token.letter) {
    case 'y':
    case 'd':
    case 'H':
    case 'h':
    case 'm':
    case 's':
    case 'S':
        return true;
    case 'M':
        return token.count <= 2;
    default:
        return false;
    }
}

std::string padded(long long value, int width) {
    char buffer[32];
    // The width is a minimum, so longer values are written in full, and a minus sign counts
    // towards it: -5 at width 3 gives "-05".
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
    return buffer;
}

// "GMT", "GMT+8", "GMT+5:30" (short) or "GMT+08:00" (long).
std::string gmtText(int offsetSeconds, bool longForm) {
    if (offsetSeconds == 0)
        return "GMT";
    char sign = offsetSeconds < 0 ? '-' : '+';
    // The sign is taken off first, so the division works on a positive number: -19800 seconds is
    // 330 minutes, hence 5 and 30, written "GMT-5:30". Seconds beyond a whole minute are dropped.
    int total = std::abs(offsetSeconds) / 60;
    int hours = total / 60;
    int minutes = total % 60;
    if (longForm)
        return "GMT" + std::string(1, sign) + padded(hours, 2) + ":" + padded(minutes, 2);
    std::string text = "GMT" + std::string(1, sign) + std::to_string(hours);
    if (minutes)
        text += ":" + padded(minutes, 2);
    return text;
}

// Unlike gmtText, this has no special form for zero: it gives "+0000", or "+00:00" with the colon.
std::string numericOffset(int offsetSeconds, bool colon) {
    char sign = offsetSeconds < 0 ? '-' : '+';
    int total = std::abs(offsetSeconds) / 60;
    return std::string(1, sign) + padded(total / 60, 2) + (colon ? ":" : "") + padded(total % 60, 2);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// A cursor over the text being parsed. A read that succeeds moves past what it took; one that
// fails leaves the position as it was, so callers can try one form after another. It holds only a
// view, so the text must outlive the reader.
class TextReader {
public:
    explicit TextReader(std::string_view text)
        : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    std::string_view rest() const { return m_text.substr(m_pos); }
    void skip(std::size_t n) { m_pos += n; }

    bool literal(std::string_view expected) {
        // substr cuts the length to what is left, so a text that ends too early compares unequal.
        if (rest().substr(0, expected.size()) != expected)
            return false;
        m_pos += expected.size();
        return true;
    }

    // Between minDigits and maxDigits decimal digits; never more than a long
    // long holds, however wide the pattern's field.
    std::optional<long long> digits(int minDigits, int maxDigits, int* taken = nullptr) {
        maxDigits = std::min(maxDigits, kMaxNumberDigits);
        long long value = 0;
        int count = 0;
        while (count < maxDigits && m_pos < m_text.size() &&
               std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
            value = value * 10 + (m_text[m_pos++] - '0');
            ++count;
        }
        // Too few digits: the position goes back to where the read began.
        if (count < minDigits) {
            m_pos -= static_cast<std::size_t>(count);
            return std::nullopt;
        }
        // The count keeps what the value loses, such as leading zeros. parse needs it to scale
        // "050" as a fraction and to recognise a two-digit year.
        if (taken)
            *taken = count;
        return value;
    }

    // Index of the longest name that starts the rest of the text, matching
    // full names and their first three letters, ignoring case.
    template <std::size_t N> std::optional<int> name(const std::array<const char*, N>& names) {
        // Full names go first; otherwise "January" would match as "Jan" and leave "uary" to fail
        // against the rest of the pattern.
        for (std::size_t i = 0; i < N; ++i)
            if (startsWithNoCase(rest(), names[i])) {
                m_pos += std::string_view(names[i]).size();
                return static_cast<int>(i);
            }
        for (std::size_t i = 0; i < N; ++i)
            if (startsWithNoCase(rest(), std::string_view(names[i]).substr(0, 3))) {
                m_pos += 3;
                return static_cast<int>(i);
            }
        return std::nullopt;
    }

    // [+-]h[h][[:]mm]
    std::optional<int> signedOffset() {
        if (atEnd() || (m_text[m_pos] != '+' && m_text[m_pos] != '-'))
            return std::nullopt;
        auto start = m_pos;
        int sign = m_text[m_pos++] == '-' ? -1 : 1;
        int taken = 0;
        // Reads up to four digits at once, because only their number tells whether minutes are
        // included. One or two are hours alone.
        auto hours = digits(1, 4, &taken);
        if (!hours) {
            m_pos = start;
            return std::nullopt;
        }
        long long minutes = 0;
        if (taken > 2) { // "+0800" or "+800"
            // The last two digits are the minutes: "+0530" reads as 530, which splits into 5 and
            // 30, and "+800" into 8 and 0.
            minutes = *hours % 100;
            *hours /= 100;
        } else if (literal(":")) {
            auto mm = digits(2, 2);
            if (!mm) {
                m_pos = start;
                return std::nullopt;
            }
            minutes = *mm;
        }
        // Hours up to 23 and minutes up to 59 are accepted; anything else gives the position back,
        // sign included.
        if (*hours > 23 || minutes > 59) {
            m_pos = start;
            return std::nullopt;
        }
        return sign * static_cast<int>(*hours * 3600 + minutes * 60);
    }

    // Reads an offset from UTC in seconds, east positive, either as a bare signed number or as a
    // name from the table. Names match in upper case only.
    std::optional<int> zone() {
        // The first match wins, so "UTC" has to come before "UT"; the other way round, "UTC" would
        // leave a stray "C".
        static const std::pair<const char*, int> kNamed[] = {
            {"UTC", 0},         {"GMT", 0},         {"UT", 0},          {"Z", 0},
            {"EST", -5 * 3600}, {"EDT", -4 * 3600}, {"CST", -6 * 3600}, {"CDT", -5 * 3600},
            {"MST", -7 * 3600}, {"MDT", -6 * 3600}, {"PST", -8 * 3600}, {"PDT", -7 * 3600},
        };
        if (auto offset = signedOffset())
            return offset;
        for (auto [name, offset] : kNamed) {
            if (!literal(name))
                continue;
            // "GMT", "UTC" and "UT" may carry an offset that replaces their zero, so "GMT+08:00"
            // gives 28800. Without a valid one after the name, the result stays 0.
            if (offset == 0 && std::string_view(name) != "Z")
                if (auto extra = signedOffset())
                    return extra;
            return offset;
        }
        return std::nullopt;
    }

private:
    std::string_view m_text;
    std::size_t m_pos{0};
};

} // namespace

TimeZone timeZone() {
    auto& setting = zoneSetting();
    std::lock_guard guard(setting.lock);
    if (!setting.zone)
        setting.zone = defaultZone();
    // The copy is made while the lock is held, so the caller's zone is unaffected by later changes
    // to the setting.
    return *setting.zone;
}

bool setTimeZone(const std::string& name) {
    // The lookup comes before the lock, which therefore covers only the assignment, and an unknown
    // name returns without touching the setting.
    auto zone = TimeZone::named(name);
    if (!zone)
        return false;
    auto& setting = zoneSetting();
    std::lock_guard guard(setting.lock);
    setting.zone = std::move(zone);
    return true;
}

void resetTimeZone() {
    auto& setting = zoneSetting();
    std::lock_guard guard(setting.lock);
    setting.zone = defaultZone();
}

Components components(Date date) {
    return components(date, timeZone());
}

// Splits local seconds into a day number and the seconds within that day, then derives the
// calendar date and week day from the first and the time from the second.
Components components(Date date, const TimeZone& zone) {
    double local = zone.localSeconds(date);
    // floor, not truncation, keeps times before day zero in the right day: -1 second is day -1
    // with 86399 seconds, which is 23:59:59.
    double dayNumber = std::floor(local / kSecondsPerDay);
    double secondOfDay = local - dayNumber * kSecondsPerDay;
    auto days = static_cast<std::int64_t>(dayNumber);
    auto ymd = gregorian::civilFromDays(days);
    Components parts;
    parts.year = ymd.year;
    parts.month = ymd.month;
    parts.day = ymd.day;
    // The limits on hour and minute matter when rounding lifts secondOfDay to 86400 itself, as a
    // local time of -1e-12 does; the hour would otherwise be 24.
    parts.hour = std::min(23, static_cast<int>(secondOfDay / 3600));
    parts.minute = std::min(59, static_cast<int>((secondOfDay - parts.hour * 3600) / 60));
    parts.second = secondOfDay - parts.hour * 3600 - parts.minute * 60;
    parts.weekday = gregorian::weekdayFromDays(days) + 1;
    return parts;
}

Date dateFromComponents(const Components& parts) {
    return dateFromComponents(parts, timeZone());
}

Date dateFromComponents(const Components& parts, const TimeZone& zone) {
    long long monthIndex = parts.month - 1;
    // Division rounds toward zero, so negative indexes are shifted by 11 to round down. Month 13
    // has index 12 and gives January of the next year; month 0 has index -1 and gives December of
    // the year before.
    long long year = parts.year + (monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12);
    int month = static_cast<int>(((monthIndex % 12) + 12) % 12) + 1;
    // Counting from the first of the month makes any day number valid: day 0 is the day before the
    // first, and day 32 of January is 1 February.
    std::int64_t days = gregorian::daysFromCivil(year, month, 1) + parts.day - 1;
    double local = double(days) * kSecondsPerDay + parts.hour * 3600.0 + parts.minute * 60.0 + parts.second;
    return zone.dateFromLocalSeconds(local);
}

Date startOfDay(Date date) {
    return startOfDay(date, timeZone());
}

// Clears the time on the wall clock instead of subtracting elapsed seconds, which would miss
// midnight on a day when the zone's offset changes.
Date startOfDay(Date date, const TimeZone& zone) {
    Components parts = components(date, zone);
    parts.hour = 0;
    parts.minute = 0;
    parts.second = 0;
    return dateFromComponents(parts, zone);
}

Date addingDays(Date date, long long days) {
    return addingDays(date, days, timeZone());
}

Date addingDays(Date date, long long days, const TimeZone& zone) {
    Components parts = components(date, zone);
    // Only the day field changes and dateFromComponents rolls it over: 30 January plus 3 is day
    // 33, which becomes 2 February. The time of day stays the same across an offset change, where
    // adding multiples of 86400 seconds would shift it.
    parts.day += static_cast<int>(days);
    return dateFromComponents(parts, zone);
}

long long daysBetween(Date from, Date to) {
    return daysBetween(from, to, timeZone());
}

long long daysBetween(Date from, Date to, const TimeZone& zone) {
    // Comparing wall-clock readings makes noon to noon exactly one day even if the offset changed
    // in between and 23 or 25 hours really passed.
    double wallSeconds = zone.localSeconds(to) - zone.localSeconds(from);
    return static_cast<long long>(std::trunc(wallSeconds / kSecondsPerDay));
}

std::string format(Date date, std::string_view pattern) {
    return format(date, pattern, timeZone());
}

// Fields and offset are both taken from the same instant, so a written offset is the one in force
// at that date, not the zone's present one.
std::string format(Date date, std::string_view pattern, const TimeZone& zone) {
    Components parts = components(date, zone);
    int offset = zone.offsetFromUtc(date);
    std::string out;
    for (const Token& token : tokenize(pattern)) {
        int n = token.count;
        switch (token.letter) {
        case 0:
            out += token.literal;
            break;
        case 'y':
            // "yy" writes the last two digits. Adding 100 keeps the remainder from being negative
            // for years below zero: -5 gives 95.
            out += n == 2 ? padded(((parts.year % 100) + 100) % 100, 2) : padded(parts.year, n);
            break;
        case 'M':
            if (n >= 4)
                out += kMonthNames[parts.month - 1];
            else if (n == 3)
                out += std::string_view(kMonthNames[parts.month - 1]).substr(0, 3);
            else
                out += padded(parts.month, n);
            break;
        case 'd':
            out += padded(parts.day, n);
            break;
        case 'H':
            out += padded(parts.hour, n);
            break;
        case 'h':
            // The 12-hour clock has no zero: hours 0 and 12 are written as 12, and 13 as 1.
            out += padded(parts.hour % 12 == 0 ? 12 : parts.hour % 12, n);
            break;
        case 'a':
            out += parts.hour < 12 ? "AM" : "PM";
            break;
        case 'm':
            out += padded(parts.minute, n);
            break;
        case 's':
            out += padded(static_cast<long long>(std::floor(parts.second)), n);
            break;
        case 'S': {
            double fraction = parts.second - std::floor(parts.second);
            double scaled = std::floor(fraction * std::pow(10.0, std::min(n, 9)) + 1e-6);
            out += padded(static_cast<long long>(scaled), std::min(n, 9));
            // At most nine places are computed; a wider field is filled up with zeros, so eleven
            // letters give nine digits and "00".
            out.append(static_cast<std::size_t>(std::max(0, n - 9)), '0');
            break;
        }
        case 'E':
            if (n >= 4)
                out += kWeekdayNames[parts.weekday - 1];
            else
                out += std::string_view(kWeekdayNames[parts.weekday - 1]).substr(0, 3);
            break;
        case 'z':
            out += gmtText(offset, n >= 4);
            break;
        case 'Z':
            // Four letters give the long GMT form, five or more an offset with a colon, and fewer
            // an offset without one.
            out += n == 4 ? gmtText(offset, true) : numericOffset(offset, n >= 5);
            break;
        }
    }
    return out;
}

std::optional<Date> parse(std::string_view text, std::string_view pattern) {
    return parse(text, pattern, timeZone());
}

// Fields can appear in any order, so the 12-hour value, the AM/PM mark, the offset and the
// fraction are kept aside and combined after the loop. Fields that the pattern lacks keep the
// Components defaults: "HH:mm" alone yields that time on 1 January 1970.
std::optional<Date> parse(std::string_view text, std::string_view pattern, const TimeZone& zone) {
    auto tokens = tokenize(pattern);
    TextReader in(text);
    Components parts;
    std::optional<int> hour12;
    std::optional<bool> afternoon;
    std::optional<int> offset;
    double fraction = 0;

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.letter == 0) {
            if (!in.literal(token.literal))
                return std::nullopt;
            continue;
        }
        // A number directly followed by another number field takes exactly
        // its width ("yyyyMMdd"); otherwise it takes what digits there are.
        bool packed = i + 1 < tokens.size() && isNumericField(tokens[i + 1]) && isNumericField(token);
        int n = token.count;
        // In "yyyyMMdd" the year and month take exactly 4 and 2 digits, but the day, with no
        // number field after it, takes one or two. A field wider than its usual maximum raises
        // that maximum.
        auto number = [&](int maxDigits) {
            return packed ? in.digits(n, n) : in.digits(1, std::max(maxDigits, n));
        };
        switch (token.letter) {
        case 'y': {
            int taken = 0;
            auto year = packed ? in.digits(n, n, &taken) : in.digits(1, std::max(4, n), &taken);
            if (!year)
                return std::nullopt;
            // Day arithmetic on larger years would overflow.
            if (*year > kMaxYear)
                return std::nullopt;
            parts.year = *year;
            // Only a year written with exactly two digits is moved into a century: under "yy", a
            // text of "2024" that is not packed stays 2024.
            if (n == 2 && taken == 2) {
                // Two-digit years fall within 80 years before and 20 after now.
                long long thisYear = components(Clock::now(), zone).year;
                // Puts the digits in the century of the window's first year. With thisYear 2025
                // the window starts at 1945: 50 gives 1950, while 44 gives 1944, which is too
                // early and becomes 2044.
                long long candidate = (thisYear - 80) - ((thisYear - 80) % 100) + *year;
                if (candidate < thisYear - 80)
                    candidate += 100;
                parts.year = candidate;
            }
            break;
        }
        case 'M': {
            if (n >= 3) {
                // Full and three-letter names are both accepted, whichever of "MMM" and "MMMM" the
                // pattern uses.
                auto month = in.name(kMonthNames);
                if (!month)
                    return std::nullopt;
                parts.month = *month + 1;
            } else {
                auto month = number(2);
                if (!month || *month < 1 || *month > 12)
                    return std::nullopt;
                parts.month = static_cast<int>(*month);
            }
            break;
        }
        case 'd': {
            auto day = number(2);
            // Only a coarse limit, as the month and year may not have been read yet; the month's
            // real length is checked after the loop.
            if (!day || *day < 1 || *day > 31)
                return std::nullopt;
            parts.day = static_cast<int>(*day);
            break;
        }
        case 'H': {
            auto hour = number(2);
            if (!hour || *hour > 23)
                return std::nullopt;
            parts.hour = static_cast<int>(*hour);
            break;
        }
        case 'h': {
            auto hour = number(2);
            if (!hour || *hour < 1 || *hour > 12)
                return std::nullopt;
            // Kept apart from parts.hour because the AM/PM mark may come later in the pattern.
            hour12 = static_cast<int>(*hour);
            break;
        }
        case 'a':
            if (in.literal("AM") || in.literal("am"))
                afternoon = false;
            else if (in.literal("PM") || in.literal("pm"))
                afternoon = true;
            else
                return std::nullopt;
            break;
        case 'm': {
            auto minute = number(2);
            if (!minute || *minute > 59)
                return std::nullopt;
            parts.minute = static_cast<int>(*minute);
            break;
        }
        case 's': {
            auto second = number(2);
            // A leap second written as 60 is rejected.
            if (!second || *second > 59)
                return std::nullopt;
            parts.second = double(*second);
            break;
        }
        case 'S': {
            int taken = 0;
            auto digits = packed ? in.digits(n, n, &taken) : in.digits(1, 9, &taken);
            if (!digits)
                return std::nullopt;
            // Scaled by the digits actually read, leading zeros included: "5" is 0.5 and "050" is
            // 50 / 1000 = 0.05.
            fraction = double(*digits) / std::pow(10.0, taken);
            break;
        }
        case 'E':
            if (!in.name(kWeekdayNames))
                return std::nullopt;
            break;
        case 'z':
        case 'Z':
            offset = in.zone();
            if (!offset)
                return std::nullopt;
            break;
        }
    }
    if (!in.atEnd())
        return std::nullopt;
    // The remainder turns 12 into 0, so 12 AM is hour 0 and 12 PM is hour 12; without a mark the
    // hour counts as morning. A 12-hour field takes precedence over an "H" field.
    if (hour12)
        parts.hour = (*hour12 % 12) + (afternoon.value_or(false) ? 12 : 0);
    else if (afternoon && *afternoon && parts.hour < 12)
        parts.hour += 12;
    // Runs once year and month are final. Without it dateFromComponents would quietly roll 30
    // February over into March.
    if (parts.day > gregorian::daysInMonth(parts.year, parts.month))
        return std::nullopt;
    parts.second += fraction;
    // An offset in the text fixes the instant by itself, so the zone argument is not consulted:
    // 08:00 on 1 January 1970 with "+0800" is 28800 - 28800 = 0.
    if (offset) {
        std::int64_t days = gregorian::daysFromCivil(parts.year, parts.month, parts.day);
        double local =
            double(days) * kSecondsPerDay + parts.hour * 3600.0 + parts.minute * 60.0 + parts.second;
        return Date(local - *offset);
    }
    return dateFromComponents(parts, zone);
}

std::string dayString(Date date) {
    return format(date, kDayFormat);
}
std::string dateTimeString(Date date) {
    return format(date, kDateTimeFormat);
}
// The pattern has no time fields, so the result is midnight of that day in the zone setting.
std::optional<Date> dayFromString(std::string_view text) {
    return parse(text, kDayFormat);
}
std::optional<Date> dateTimeFromString(std::string_view text) {
    return parse(text, kDateTimeFormat);
}

std::string rfc1123String(Date date) {
    // The quotes are needed because M is a pattern letter: an unquoted GMT would print the month
    // number between G and T.
    return format(date, "EEE, dd MMM yyyy HH:mm:ss 'GMT'", TimeZone::utc());
}

// Builds a pattern to suit the text and leaves the checking to parse. "Sun, 06 Nov 1994 08:49:37
// GMT" has a comma and two colons, so the pattern becomes "EEE, dd MMM yyyy HH:mm:ss z".
std::optional<Date> dateFromRfc1123String(std::string_view text) {
    std::string pattern = text.find(',') != std::string_view::npos ? "EEE, " : "";
    pattern += "dd MMM yyyy HH:mm";
    std::size_t colons = 0;
    for (char c : text)
        colons += c == ':';
    if (colons == 2)
        pattern += ":ss";
    // The zone is required, and its offset decides the instant; the UTC argument below only fills
    // the parameter.
    pattern += " z";
    return parse(text, pattern, TimeZone::utc());
}

} // namespace core::dates
