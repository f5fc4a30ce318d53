/*
 * Answers two questions for a zone: how far its clock stands from UTC at an instant, and which
 * instant a wall-clock reading means. named() checks the name, reads the whole TZif file and has
 * parseTzif build a Rules, or falls back to fixedRules for a few names when no file opens. Queries
 * then go through Rules::typeAt, which searches the recorded transitions and hands instants at or
 * past the last one to the parsed POSIX rule, if there is one. A Rules is complete before a
 * TimeZone holds it and is not changed afterwards, so copies can share it.
 */
#include "core/TimeZone.h"

#include "core/Gregorian.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace core {

namespace {

// How far either side of a wall time a switch of offsets is looked for.
constexpr double kSwitchWindowSeconds = 86400;

struct LocalType {
    int offsetSeconds{0}; // east of UTC
    bool daylight{false};
    std::string abbreviation;
};

// When a daylight-saving rule switches: day of year, then seconds after
// local midnight of that day.
struct RuleDay {
    enum class Kind { JulianNoLeap, ZeroBased, MonthWeekDay };
    Kind kind{Kind::MonthWeekDay};
    // Counted from 1 for JulianNoLeap and from 0 for ZeroBased; not read for MonthWeekDay.
    int number{0}; // Jn or n
    int month{1};
    int week{1};    // 5 = last
    int weekday{0}; // 0 = Sunday
    // 02:00 applies when the text has no "/time" part. The value may be negative or more than a
    // day, since clock() takes a sign and up to three hour digits; the switch then falls on a
    // neighbouring day.
    int timeSeconds{2 * 3600};
};

// The POSIX TZ text at the end of a TZif file ("EST5EDT,M3.2.0,M11.1.0").
struct PosixRule {
    LocalType standard;
    // Empty when the zone keeps one offset all year; start and end then hold defaults that
    // ruleTypeAt does not read.
    std::optional<LocalType> summer;
    RuleDay start;
    RuleDay end;
};

} // namespace

struct TimeZone::Rules {
    std::string name;
    std::vector<std::int64_t> transitions; // UTC seconds, ascending
    // Each entry is checked against the number of types while parsing, because typeAt indexes with
    // it unchecked.
    std::vector<std::uint8_t> typeIndex;   // parallel to transitions
    // Holds at least one entry: readHeader refuses a type count of 0 and fixedRules adds one.
    // typeAt relies on this when it returns types.front().
    std::vector<LocalType> types;
    std::optional<PosixRule> rule; // beyond the last transition

    const LocalType& typeAt(double seconds) const;
};

namespace {

// --- POSIX rule text ---------------------------------------------------------

class RuleReader {
public:
    // Keeps only a view, so the text must outlive the reader. A method that fails may already have
    // moved m_pos, so after an empty result the caller has to give up on the text instead of
    // trying another reading.
    explicit RuleReader(std::string_view text)
        : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    bool take(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Reads a zone name either bare, where it ends at the first non-letter, or in angle brackets,
    // which let it hold digits and signs: "<+0530>" yields "+0530". Names under three characters
    // are refused in both forms.
    std::optional<std::string> name() {
        std::string out;
        if (take('<')) {
            while (m_pos < m_text.size() && m_text[m_pos] != '>')
                out.push_back(m_text[m_pos++]);
            if (!take('>'))
                return std::nullopt;
        } else {
            while (m_pos < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[m_pos])))
                out.push_back(m_text[m_pos++]);
        }
        if (out.size() < 3)
            return std::nullopt;
        return out;
    }
    // Stops after maxDigits even if more digits follow, which keeps the value far from overflow.
    // The leftover digits then fail whatever the caller expects next.
    std::optional<int> number(int maxDigits) {
        int value = 0;
        int digits = 0;
        while (digits < maxDigits && m_pos < m_text.size() &&
               std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
            value = value * 10 + (m_text[m_pos++] - '0');
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        return value;
    }
    // [+-]hh[:mm[:ss]] as seconds.
    std::optional<int> clock() {
        int sign = 1;
        if (take('-'))
            sign = -1;
        else
            take('+');
        auto hours = number(3);
        if (!hours)
            return std::nullopt;
        int seconds = *hours * 3600;
        if (take(':')) {
            auto minutes = number(2);
            if (!minutes)
                return std::nullopt;
            seconds += *minutes * 60;
            if (take(':')) {
                auto secs = number(2);
                if (!secs)
                    return std::nullopt;
                seconds += *secs;
            }
        }
        // The sign covers the whole clock value, not just the hours: "-3:30" is -(10800 + 1800) =
        // -12600.
        return sign * seconds;
    }
    // Reads one switch day: "M3.2.0" is the second Sunday of March, "J60" counts from 1 without
    // February 29, and a bare "59" counts from 0 with it. An optional "/time" replaces the default
    // of 02:00.
    std::optional<RuleDay> day() {
        RuleDay day;
        if (take('M')) {
            auto month = number(2);
            if (!month || !take('.'))
                return std::nullopt;
            auto week = number(1);
            if (!week || !take('.'))
                return std::nullopt;
            auto weekday = number(1);
            // switchInstant does not check these ranges again, so a value outside them has to be
            // refused here.
            if (!weekday || *month < 1 || *month > 12 || *week < 1 || *week > 5 || *weekday > 6)
                return std::nullopt;
            day.kind = RuleDay::Kind::MonthWeekDay;
            day.month = *month;
            day.week = *week;
            day.weekday = *weekday;
        } else {
            bool julian = take('J');
            auto n = number(3);
            if (!n || (julian && (*n < 1 || *n > 365)) || (!julian && *n > 365))
                return std::nullopt;
            day.kind = julian ? RuleDay::Kind::JulianNoLeap : RuleDay::Kind::ZeroBased;
            day.number = *n;
        }
        if (take('/')) {
            auto time = clock();
            if (!time)
                return std::nullopt;
            day.timeSeconds = *time;
        }
        return day;
    }

private:
    std::string_view m_text;
    std::size_t m_pos{0};
};

// Accepts the text only if it is read to its very end; any failure gives nullopt, and the zone
// then keeps the type of its last transition. For "EST5EDT,M3.2.0,M11.1.0" the standard offset is
// -18000, the summer one -14400, and both switches are at 02:00.
std::optional<PosixRule> parsePosixRule(std::string_view text) {
    RuleReader reader(text);
    PosixRule rule;
    auto standardName = reader.name();
    auto standardOffset = reader.clock();
    if (!standardName || !standardOffset)
        return std::nullopt;
    rule.standard = {-*standardOffset, false, *standardName}; // POSIX counts west as positive
    if (reader.atEnd())
        return rule;
    auto summerName = reader.name();
    if (!summerName)
        return std::nullopt;
    // Without an offset of its own, summer time is one hour ahead of standard time.
    LocalType summer{rule.standard.offsetSeconds + 3600, true, *summerName};
    // A comma directly after the summer name means no offset was given, and take() has already
    // consumed it. Otherwise the offset comes first and the comma must follow it.
    if (!reader.atEnd() && !reader.take(',')) {
        auto offset = reader.clock();
        if (!offset)
            return std::nullopt;
        summer.offsetSeconds = -*offset;
        if (!reader.take(','))
            return std::nullopt;
    }
    if (reader.atEnd()) // no rule given: the old US rules would apply; too rare to carry
        return std::nullopt;
    auto start = reader.day();
    if (!start || !reader.take(','))
        return std::nullopt;
    auto end = reader.day();
    if (!end || !reader.atEnd())
        return std::nullopt;
    // Set only once both days are parsed, since a filled summer tells ruleTypeAt that start and
    // end are usable.
    rule.summer = summer;
    rule.start = *start;
    rule.end = *end;
    return rule;
}

// The UTC second at which `day` happens in `year`, its time read on a wall
// clock at `offsetBefore`.
std::int64_t switchInstant(const RuleDay& day, std::int64_t year, int offsetBefore) {
    std::int64_t yearStart = gregorian::daysFromCivil(year, 1, 1);
    std::int64_t dayNumber = 0;
    switch (day.kind) {
    case RuleDay::Kind::JulianNoLeap:
        // Day 60 is March 1 in every year in this form. From a zero-based January 1 that is 59 in
        // a common year and 60 in a leap year, hence the extra day from 60 on.
        dayNumber = day.number - 1 + ((gregorian::isLeapYear(year) && day.number >= 60) ? 1 : 0);
        break;
    case RuleDay::Kind::ZeroBased:
        dayNumber = day.number;
        break;
    case RuleDay::Kind::MonthWeekDay: {
        std::int64_t first = gregorian::daysFromCivil(year, day.month, 1);
        int firstWeekday = gregorian::weekdayFromDays(first); // 0 = Sunday
        // Finds the first such weekday of the month, then adds whole weeks. For M3.2.0 in 2024,
        // March 1 is a Friday (5), so 1 + (0 - 5 + 7) % 7 + 7 = 10, March 10.
        int dayOfMonth = 1 + (day.weekday - firstWeekday + 7) % 7 + (day.week - 1) * 7;
        // Week 5 means the last one, which may be the fourth. For M10.5.0 in 2024 the sum gives
        // 34, and one step back lands on October 27.
        while (dayOfMonth > gregorian::daysInMonth(year, day.month))
            dayOfMonth -= 7;
        dayNumber = first + dayOfMonth - 1 - yearStart;
        break;
    }
    }
    return (yearStart + dayNumber) * 86400 + day.timeSeconds - offsetBefore;
}

// Picks standard or summer time from the two switches of the year the instant falls in. The
// switches are worked out as UTC seconds, so the comparison with `seconds` needs no further shift.
const LocalType& ruleTypeAt(const PosixRule& rule, double seconds) {
    if (!rule.summer)
        return rule.standard;
    double local = seconds + rule.standard.offsetSeconds;
    // The year is read on the standard-time clock, because around New Year the UTC year can differ
    // from the local one. floor keeps instants before 1970 on the right day, where a plain cast
    // would round towards zero.
    std::int64_t year = gregorian::civilFromDays(static_cast<std::int64_t>(std::floor(local / 86400))).year;
    // Each switch is timed by the clock in force just before it: standard time for the start of
    // summer, summer time for its end.
    std::int64_t start = switchInstant(rule.start, year, rule.standard.offsetSeconds);
    std::int64_t end = switchInstant(rule.end, year, rule.summer->offsetSeconds);
    // South of the equator summer spans New Year, so start comes after end within one year. Summer
    // is then everything outside the stretch from end to start. In both cases the instant of a
    // switch already belongs to the new type.
    bool summer = start < end ? (seconds >= start && seconds < end) : !(seconds >= end && seconds < start);
    return summer ? *rule.summer : rule.standard;
}

// --- TZif files ---------------------------------------------------------------

class ByteReader {
public:
    // Refers to the caller's string without copying it, so that string must outlive the reader.
    explicit ByteReader(const std::string& bytes)
        : m_bytes(bytes) {}
    // be() and byte() do not check bounds themselves. Callers test a whole block with has() once
    // and then read it field by field.
    bool has(std::size_t n) const { return m_pos + n <= m_bytes.size(); }
    std::size_t position() const { return m_pos; }
    void skip(std::size_t n) { m_pos += n; }
    // Reads a big-endian signed number. A 4-byte value goes through int32_t so that its sign
    // survives the widening: the bytes FF FF B9 B0 give -18000, not a number near four billion.
    std::int64_t be(int width) {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | static_cast<unsigned char>(m_bytes[m_pos++]);
        if (width == 4)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return static_cast<std::int64_t>(value);
    }
    unsigned char byte() { return static_cast<unsigned char>(m_bytes[m_pos++]); }
    std::string_view rest() const { return std::string_view(m_bytes).substr(m_pos); }

private:
    const std::string& m_bytes;
    std::size_t m_pos{0};
};

// The counts that open each TZif data block. They fix the size of everything up to the next header
// or the footer.
struct Header {
    char version{0};
    std::int64_t utcCount, standardCount, leapCount, transitionCount, typeCount, charCount;
    // Sums the parts in a block: transition times, one type index per transition, six bytes per
    // type, the abbreviation characters, the leap-second records and the two flag lists. One type
    // with four characters and nothing else takes 6 + 4 = 10 bytes, whatever the time width.
    std::size_t blockSize(int timeWidth) const {
        return static_cast<std::size_t>(transitionCount * timeWidth + transitionCount + typeCount * 6 +
                                        charCount + leapCount * (timeWidth + 4) + standardCount + utcCount);
    }
};

// Consumes exactly the 44 bytes checked: 4 of magic, 1 of version, 15 skipped and six 4-byte
// counts. It leaves `in` at the start of the data block.
std::optional<Header> readHeader(ByteReader& in) {
    if (!in.has(44) || in.rest().substr(0, 4) != "TZif")
        return std::nullopt;
    Header h;
    in.skip(4);
    h.version = static_cast<char>(in.byte());
    in.skip(15);
    h.utcCount = in.be(4);
    h.standardCount = in.be(4);
    h.leapCount = in.be(4);
    h.transitionCount = in.be(4);
    h.typeCount = in.be(4);
    h.charCount = in.be(4);
    // Counts are read as signed, so one above the 31-bit range shows up as negative and is refused
    // before blockSize uses it. Type indexes are single bytes, which caps the types at 256.
    if (h.utcCount < 0 || h.standardCount < 0 || h.leapCount < 0 || h.transitionCount < 0 ||
        h.typeCount < 1 || h.typeCount > 256 || h.charCount < 0)
        return std::nullopt;
    return h;
}

// Builds the rules from the bytes of a TZif file, or returns null if the layout does not hold
// together. The reads must stay in the order of the block, since each one starts where the
// previous one ended.
std::shared_ptr<TimeZone::Rules> parseTzif(const std::string& name, const std::string& bytes) {
    ByteReader in(bytes);
    auto header = readHeader(in);
    if (!header)
        return nullptr;
    int timeWidth = 4;
    if (header->version >= '2') {
        // Skip the 32-bit block; the 64-bit one after it covers every date.
        if (!in.has(header->blockSize(4)))
            return nullptr;
        in.skip(header->blockSize(4));
        // The second block has its own header with its own counts, so those of the first must not
        // be used beyond this point.
        header = readHeader(in);
        if (!header)
            return nullptr;
        timeWidth = 8;
    }
    // This one check covers the unchecked reads below, all of which stay inside the block.
    if (!in.has(header->blockSize(timeWidth)))
        return nullptr;

    auto rules = std::make_shared<TimeZone::Rules>();
    rules->name = name;
    for (std::int64_t i = 0; i < header->transitionCount; ++i)
        rules->transitions.push_back(in.be(timeWidth));
    for (std::int64_t i = 0; i < header->transitionCount; ++i) {
        auto index = in.byte();
        if (index >= header->typeCount)
            return nullptr;
        rules->typeIndex.push_back(index);
    }
    // The abbreviations come after all the type records, so their positions are kept here until
    // the characters can be reached.
    std::vector<std::uint8_t> abbreviationIndex;
    for (std::int64_t i = 0; i < header->typeCount; ++i) {
        LocalType type;
        type.offsetSeconds = static_cast<int>(in.be(4));
        type.daylight = in.byte() != 0;
        abbreviationIndex.push_back(in.byte());
        rules->types.push_back(type);
    }
    std::string_view characters = in.rest().substr(0, static_cast<std::size_t>(header->charCount));
    for (std::size_t i = 0; i < rules->types.size(); ++i) {
        if (abbreviationIndex[i] < characters.size()) {
            // Abbreviations end at a zero byte and may share storage: an index into the middle of
            // one names its tail. An index beyond the characters leaves the abbreviation empty.
            auto text = characters.substr(abbreviationIndex[i]);
            rules->types[i].abbreviation = std::string(text.substr(0, text.find('\0')));
        }
    }
    // Leap seconds and the standard/UTC flags are not used, but have to be stepped over to reach
    // the footer.
    in.skip(static_cast<std::size_t>(header->charCount + header->leapCount * (timeWidth + 4) +
                                     header->standardCount + header->utcCount));
    if (timeWidth == 8) {
        auto footer = in.rest();
        if (footer.size() >= 2 && footer[0] == '\n') {
            // The rule stands between two newlines. If the closing one is absent, find gives npos
            // and the text runs to the end of the file.
            auto text = footer.substr(1, footer.find('\n', 1) - 1);
            if (!text.empty())
                rules->rule = parsePosixRule(text);
        }
    }
    // The binary search in typeAt needs ascending times, so a file out of order is refused as a
    // whole.
    if (!std::is_sorted(rules->transitions.begin(), rules->transitions.end()))
        return nullptr;
    return rules;
}

// Rules with one type and no transitions, so typeAt gives the same answer for every instant. The
// name is kept as asked for, because TimeZone compares by name.
std::shared_ptr<const TimeZone::Rules> fixedRules(const std::string& name, int offsetSeconds,
                                                  const std::string& abbreviation) {
    auto rules = std::make_shared<TimeZone::Rules>();
    rules->name = name;
    rules->types.push_back({offsetSeconds, false, abbreviation});
    return rules;
}

// Database names are letters, digits and "_+-", in "/"-separated parts that
// never climb out of the database folder.
bool isSafeZoneName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/')
        return false;
    std::size_t partStart = 0;
    // Runs one step past the end so that the last part gets the same check as those followed by
    // "/".
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            auto part = std::string_view(name).substr(partStart, i - partStart);
            // Dots are allowed within a part, so the parts that are exactly "." or ".." must be
            // refused here. An empty part catches "a//b".
            if (part.empty() || part == "." || part == ".." || part.front() == '-')
                return false;
            partStart = i + 1;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_' && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::string databaseFolder() {
    const char* folder = std::getenv("TZDIR");
    // An empty TZDIR counts as unset.
    return (folder && *folder) ? folder : "/usr/share/zoneinfo";
}

} // namespace

// Finds the type in force at an instant. Before the first transition it is the first type; with no
// transitions at all, the rule, if present, covers all time.
const LocalType& TimeZone::Rules::typeAt(double seconds) const {
    if (transitions.empty() || seconds < static_cast<double>(transitions.front())) {
        if (transitions.empty() && rule)
            return ruleTypeAt(*rule, seconds);
        return types.front();
    }
    if (rule && seconds >= static_cast<double>(transitions.back()))
        return ruleTypeAt(*rule, seconds);
    // Finds the first transition after the instant, so the entry before it is the one in force,
    // and an instant equal to a transition gets the new type. The early return above guarantees
    // that an earlier entry exists.
    auto it = std::upper_bound(transitions.begin(), transitions.end(), seconds,
                               [](double s, std::int64_t t) { return s < static_cast<double>(t); });
    return types[typeIndex[static_cast<std::size_t>(std::distance(transitions.begin(), it) - 1)]];
}

// Nothing is cached: each call opens and parses the file again, so a caller with many lookups
// should keep the TimeZone.
std::optional<TimeZone> TimeZone::named(const std::string& name) {
    if (!isSafeZoneName(name))
        return std::nullopt;
    std::ifstream file(databaseFolder() + "/" + name, std::ios::binary);
    if (file) {
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (auto rules = parseTzif(name, bytes))
            return TimeZone(std::move(rules));
        // A file that opens but does not parse ends the lookup; the built-in zones below serve
        // only when no file could be opened.
        return std::nullopt;
    }
    // A machine without the database still knows the zones the system needs.
    if (name == "UTC" || name == "GMT" || name == "Etc/UTC" || name == "Etc/GMT")
        return TimeZone(fixedRules(name, 0, name == "UTC" || name == "Etc/UTC" ? "UTC" : "GMT"));
    if (name == "Asia/Shanghai") // no daylight saving since 1991
        return TimeZone(fixedRules(name, 8 * 3600, "CST"));
    return std::nullopt;
}

// Does not touch the database. The rules are made on the first call, and later calls share them.
TimeZone TimeZone::utc() {
    static const auto rules = fixedRules("UTC", 0, "UTC");
    return TimeZone(rules);
}

const std::string& TimeZone::name() const {
    return m_rules->name;
}

int TimeZone::offsetFromUtc(Date date) const {
    return m_rules->typeAt(date.timeIntervalSince1970()).offsetSeconds;
}

bool TimeZone::isDaylightSavingTime(Date date) const {
    return m_rules->typeAt(date.timeIntervalSince1970()).daylight;
}

std::string TimeZone::abbreviation(Date date) const {
    return m_rules->typeAt(date.timeIntervalSince1970()).abbreviation;
}

// In New York in spring, 02:30 is skipped: neither reading fits, and the one at -5 hours gives
// 07:30 UTC, shown as 03:30. In autumn 01:30 occurs twice, and the first reading, at -4 hours,
// already fits and wins.
Date TimeZone::dateFromLocalSeconds(double localSeconds) const {
    // The offsets in force a day either side of the wall time: where they differ, a switch lies
    // near it. A reading whose instant has the offset it was read with is a real one; of two (a
    // wall time repeated), the first is meant; of none (a wall time skipped), the reading with the
    // offset from before the switch, which lands past it. Reading the wall time with the offset at
    // one guessed instant landed before the switch in zones east of UTC (a Shanghai day of 1948
    // that began with a switch read as 23:00 the day before).
    const int before = m_rules->typeAt(localSeconds - kSwitchWindowSeconds).offsetSeconds;
    const int after = m_rules->typeAt(localSeconds + kSwitchWindowSeconds).offsetSeconds;
    const double early = localSeconds - before;
    if (before == after || m_rules->typeAt(early).offsetSeconds == before)
        return Date(early);
    const double late = localSeconds - after;
    if (m_rules->typeAt(late).offsetSeconds == after)
        return Date(late);
    return Date(early);
}

} // namespace core
