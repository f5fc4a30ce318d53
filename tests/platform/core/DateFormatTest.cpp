/*
 * Checks date formatting, parsing, day arithmetic and time zones, first with fixed tables and then
 * against Python's zoneinfo. Calls without a zone argument use a process-wide zone setting, which
 * the tests expect to be Shanghai, so a test that changes it must put it back. The two comparison
 * tests write a Python script to a temporary folder, run it and read its output as the expected
 * values; they need python3 with zoneinfo and its zone data.
 */
#include "core/DateFormat.h"
#include "core/TimeZone.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using core::Date;
using core::TimeZone;
namespace dates = core::dates;

namespace {

// 2024-01-31 16:30:05.25 UTC: already 1 February, 00:30, in Shanghai.
constexpr double kLastOfJanuaryUtc = 1706718605.25;

// Reads the text as Shanghai time whatever the zone setting is. Bad text fails the test but still
// yields a default Date, so the remaining checks run.
Date shanghai(const char* text) {
    auto date = dates::parse(text, dates::kDateTimeFormat, *TimeZone::named("Asia/Shanghai"));
    EXPECT_TRUE(date) << text;
    return date.value_or(Date());
}

} // namespace

TEST(DateFormatTest, FormatsInTheZoneSettingWhichDefaultsToShanghai) {
    EXPECT_EQ(dates::timeZone().name(), "Asia/Shanghai");
    Date date(kLastOfJanuaryUtc);
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // The instant is half past midnight in Shanghai, which "h" with "a" shows as 12:30 AM and "HH"
    // as 00. Text between single quotes is copied as it stands, and two quotes in a row give one,
    // hence o'clock.
    const Case cases[] = {
        {dates::kDayFormat, "2024-02-01"},
        {dates::kDateTimeFormat, "2024-02-01 00:30:05"},
        {"EEE, dd MMM yyyy", "Thu, 01 Feb 2024"},
        {"EEEE d MMMM yy h:mm a", "Thursday 1 February 24 12:30 AM"},
        {"HH:mm:ss.SSS", "00:30:05.250"},
        {"yyyyMMdd'T'HHmmss", "20240201T003005"},
        {"z|zzzz|Z|ZZZZZ", "GMT+8|GMT+08:00|+0800|+08:00"},
        {"'o''clock' HH", "o'clock 00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dates::format(date, c.pattern), c.expected) << c.pattern;
    EXPECT_EQ(dates::dayString(date), "2024-02-01");
    // An explicit zone wins over the setting: the same instant is eight hours earlier on the UTC
    // wall clock, and so still 31 January.
    EXPECT_EQ(dates::format(date, dates::kDateTimeFormat, TimeZone::utc()), "2024-01-31 16:30:05");
}

TEST(DateFormatTest, ParsesOnlyWholeValidDates) {
    auto zone = *TimeZone::named("Asia/Shanghai");
    struct Case {
        const char* text;
        const char* pattern;
        std::optional<double> expected; // seconds since 1970
    };
    // Single digits are accepted for month and day, but the text must be used up and the date must
    // exist. A zone in the text beats the one passed in: 00:30:05 read as +0000 is 1706747405,
    // which is 28800 seconds, or eight hours, later than the same wall time in Shanghai. 12:30 PM
    // is 45000 seconds after that day's midnight, 1706716800.
    const Case cases[] = {
        {"2024-02-01", dates::kDayFormat, 1706716800},
        {"2024-2-1", dates::kDayFormat, 1706716800},
        {"2024-02-01 00:30:05", dates::kDateTimeFormat, 1706718605},
        {"2024-02-29", dates::kDayFormat, 1709136000},
        {"20240201003005", "yyyyMMddHHmmss", 1706718605},
        {"2024-02-01 00:30:05 +0000", "yyyy-MM-dd HH:mm:ss Z", 1706747405},
        {"2024-02-01 12:30 PM", "yyyy-MM-dd hh:mm a", 1706761800},
        {"2023-02-29", dates::kDayFormat, std::nullopt},
        {"2024-04-31", dates::kDayFormat, std::nullopt},
        {"2024-13-01", dates::kDayFormat, std::nullopt},
        {"2024-00-10", dates::kDayFormat, std::nullopt},
        {"2024-02-01 24:00:00", dates::kDateTimeFormat, std::nullopt},
        {"2024-02-01 23:60:00", dates::kDateTimeFormat, std::nullopt},
        {"2024-02-01x", dates::kDayFormat, std::nullopt},
        {"2024/02/01", dates::kDayFormat, std::nullopt},
        {"", dates::kDayFormat, std::nullopt},
        {"-2024-02-01", dates::kDayFormat, std::nullopt},
        // Wide fields: numbers longer than a long long holds, and years too
        // large for day arithmetic, do not match.
        {"999999999-12-31", "yyyyyyyyy-MM-dd", 31556889832665600.0},
        {"1000000000-01-01", "yyyyyyyyyy-MM-dd", std::nullopt},
        {"99999999999999999-01-01", "yyyyyyyyyyyyyyyyy-MM-dd", std::nullopt},
        {"99999999999999999999", "yyyyyyyyyyyyyyyyyyyy", std::nullopt},
        {"999999999999999999999999", "SSSSSSSSSSSSSSSSSSSSyyyy", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = dates::parse(c.text, c.pattern, zone);
        // Stops the test when only one side has a value, so that the comparison below never reads
        // an empty expectation.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_DOUBLE_EQ(parsed->timeIntervalSince1970(), *c.expected) << c.text;
        }
    }
    // These two take no zone and use the setting, so the day starts at midnight in Shanghai, 16:00
    // UTC the day before.
    EXPECT_EQ(dates::dayFromString("2024-02-01"), Date(1706716800));
    EXPECT_EQ(dates::dateTimeFromString("2024-02-01 00:30:05"), Date(1706718605));
}

TEST(DateFormatTest, TwoDigitYearsFallNearTheCurrentYear) {
    // The century depends on the current year, so the clock is held still; with the real one these
    // expectations would go out of date. From 2024, "43" is 19 years ahead and stays in this
    // century, while "44" would be 20 ahead and falls back to 1944.
    support::ManualClock clock; // 2024
    EXPECT_EQ(dates::components(*dates::parse("24-03-01", "yy-MM-dd")).year, 2024);
    EXPECT_EQ(dates::components(*dates::parse("43-03-01", "yy-MM-dd")).year, 2043);
    EXPECT_EQ(dates::components(*dates::parse("44-03-01", "yy-MM-dd")).year, 1944);
}

TEST(DateFormatTest, DayArithmeticAcrossMonthAndYearEndsInShanghai) {
    struct Case {
        const char* from;
        long long days;
        const char* expected;
    };
    const Case cases[] = {
        {"2024-01-31 10:00:00", 1, "2024-02-01 10:00:00"},
        {"2024-02-28 23:59:59", 1, "2024-02-29 23:59:59"},
        {"2024-02-28 08:00:00", 2, "2024-03-01 08:00:00"},
        {"2023-02-28 08:00:00", 1, "2023-03-01 08:00:00"},
        {"2024-03-01 00:00:00", -1, "2024-02-29 00:00:00"},
        {"2023-12-31 18:00:00", 1, "2024-01-01 18:00:00"},
        {"2024-01-01 00:00:00", 366, "2025-01-01 00:00:00"},
        {"2024-01-31 10:00:00", 0, "2024-01-31 10:00:00"},
    };
    for (const auto& c : cases) {
        // shanghai() names its zone but addingDays, daysBetween and dateTimeString use the
        // setting, so the table holds only while the setting is Shanghai.
        Date moved = dates::addingDays(shanghai(c.from), c.days);
        EXPECT_EQ(dates::dateTimeString(moved), c.expected) << c.from << " + " << c.days;
        EXPECT_EQ(dates::daysBetween(shanghai(c.from), moved), c.days) << c.from;
    }
    // One day to 31 January, 29 days of February in a leap year and one more to 1 March make 31.
    EXPECT_EQ(dates::daysBetween(*dates::dayFromString("2024-01-30"), *dates::dayFromString("2024-03-01")),
              31);
    // Only full days count, not midnights passed: two hours across midnight are 0. The next check
    // goes back 36 hours and gives -1, so the count is cut towards zero, not rounded down to -2.
    EXPECT_EQ(dates::daysBetween(shanghai("2024-01-31 23:00:00"), shanghai("2024-02-01 01:00:00")), 0);
    EXPECT_EQ(dates::daysBetween(shanghai("2024-02-02 00:00:00"), shanghai("2024-01-31 12:00:00")), -1);

    // "Today" follows the Shanghai wall clock, not UTC.
    Date lateUtc(kLastOfJanuaryUtc);
    EXPECT_EQ(dates::startOfDay(lateUtc), shanghai("2024-02-01 00:00:00"));
    auto parts = dates::components(lateUtc);
    EXPECT_EQ(parts.year, 2024);
    EXPECT_EQ(parts.month, 2);
    EXPECT_EQ(parts.day, 1);
    EXPECT_EQ(parts.weekday, 5) << "Thursday, counting Sunday as 1";
    EXPECT_DOUBLE_EQ(parts.second, 5.25);
    // Out-of-range parts carry over instead of being refused, unlike in parsing, where month 13
    // gives no date. The other parts stay, so the time is still 00:30:05.
    parts.month = 13;
    parts.day = 0;
    EXPECT_EQ(dates::dateTimeString(dates::dateFromComponents(parts)), "2024-12-31 00:30:05")
        << "month 13 is next January; day 0 the last day before it";
}

TEST(DateFormatTest, Rfc1123DatesWithAndWithoutWeekDayAndSeconds) {
    const Date kExample(784111777); // Sun, 06 Nov 1994 08:49:37 GMT
    EXPECT_EQ(dates::rfc1123String(kExample), "Sun, 06 Nov 1994 08:49:37 GMT");
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Week day and seconds may be left out, and missing seconds are zero: 784111777 less 37 is
    // 784111740. The zone may not be left out. It can be an offset or a name: 16:49:37 at +0800
    // and 03:49:37 EST are both 08:49:37 GMT.
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},    {"06 Nov 1994 08:49 GMT", 784111740},
        {"Sun, 06 Nov 1994 08:49 GMT", 784111740},       {"06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sun, 06 Nov 1994 16:49:37 +0800", 784111777},  {"Sun, 06 Nov 1994 03:49:37 EST", 784111777},
        {"Sun, 06 Nov 1994 08:49:37", std::nullopt},     {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
        {"Sun, 31 Nov 1994 08:49:37 GMT", std::nullopt}, {"not a date", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = dates::dateFromRfc1123String(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(*parsed, Date(*c.expected)) << c.text;
        }
    }
}

TEST(DateFormatTest, ZoneSettingRefusesUnknownOrUnsafeNames) {
    for (const char* name : {"Mars/Olympus_Mons", "../../etc/passwd", "/etc/localtime", "Asia/../Asia/Tokyo",
                             "", "Asia//Tokyo"}) {
        // A refused name must also leave the setting as it was, which the check after the loop
        // confirms.
        EXPECT_FALSE(TimeZone::named(name)) << name;
        EXPECT_FALSE(dates::setTimeZone(name)) << name;
    }
    EXPECT_EQ(dates::timeZone().name(), "Asia/Shanghai");
    ASSERT_TRUE(dates::setTimeZone("America/New_York"));
    // New York is five hours behind UTC in January, so 16:30 UTC is 11:30 there and the day is
    // still the 31st.
    EXPECT_EQ(dates::dayString(Date(kLastOfJanuaryUtc)), "2024-01-31");
    dates::resetTimeZone();
    EXPECT_EQ(dates::timeZone().name(), "Asia/Shanghai");

    // A database entry that is not a zone file is refused, not misread.
    support::TempDir folder;
    std::ofstream(folder.file("Broken")) << "TZif2 but nothing else";
    // Points the zone lookup at a folder that holds nothing but the broken file. The variable
    // belongs to the whole process, so it is removed again below; left set, it would name a folder
    // that is deleted when the test ends.
    setenv("TZDIR", folder.path().c_str(), 1);
    EXPECT_FALSE(TimeZone::named("Broken"));
    EXPECT_TRUE(TimeZone::named("Asia/Shanghai")) << "known without the database";
    unsetenv("TZDIR");
}

TEST(DateFormatTest, DaylightSavingSwitchesKeepTheWallClock) {
    auto york = *TimeZone::named("America/New_York");
    auto at = [&](const char* text) { return *dates::parse(text, dates::kDateTimeFormat, york); };
    // Spring forward on 2024-03-10: a day of 23 hours.
    Date before = at("2024-03-09 12:00:00");
    // Noon to noon goes from 17:00 UTC (offset -5) to 16:00 UTC (offset -4), 23 hours. Adding
    // 86400 seconds would land on 13:00. daysBetween must count by the wall clock as well, since
    // 23 hours of elapsed time would make no full day.
    Date after = dates::addingDays(before, 1, york);
    EXPECT_EQ(dates::format(after, dates::kDateTimeFormat, york), "2024-03-10 12:00:00");
    EXPECT_DOUBLE_EQ(after.timeIntervalSinceDate(before), 23 * 3600);
    EXPECT_EQ(dates::daysBetween(before, after, york), 1);
    // 02:30 does not exist that night; it reads as 03:30 daylight time.
    EXPECT_EQ(dates::format(at("2024-03-10 02:30:00"), "HH:mm z", york), "03:30 GMT-4");
    // 01:30 happens twice in November; the first (daylight) one is meant.
    EXPECT_EQ(dates::format(at("2024-11-03 01:30:00"), "HH:mm Z", york), "01:30 -0400");
    // The zone's own abbreviation is "EDT", whereas the "z" pattern above writes the offset,
    // GMT-4.
    EXPECT_EQ(york.abbreviation(at("2024-07-01 00:00:00")), "EDT");
    EXPECT_TRUE(york.isDaylightSavingTime(at("2024-07-01 00:00:00")));
}

TEST(DateFormatTest, OffsetsAndWallTimesMatchPythonZoneinfo) {
    const char* zones[] = {"Asia/Shanghai", "America/New_York",  "Europe/London",   "Australia/Sydney",
                           "Asia/Kolkata",  "America/Sao_Paulo", "Pacific/Chatham", "Africa/Casablanca"};
    // From the 1970s to well past the last transition written in the files.
    std::vector<long long> instants;
    // The odd 3607 seconds move the time of day on by just over an hour at each step, so the
    // samples do not all fall at the same hour. This gives 904 instants for each zone.
    for (long long t = 86400 * 100; t < 2900000000LL; t += 86400LL * 37 + 3607)
        instants.push_back(t);

    std::ostringstream script;
    script << "import datetime, zoneinfo\n"
           << "for z in [";
    for (const char* zone : zones)
        script << "'" << zone << "',";
    script << "]:\n  tz = zoneinfo.ZoneInfo(z)\n  for t in [";
    for (long long t : instants)
        script << t << ",";
    script << "]:\n    d = datetime.datetime.fromtimestamp(t, tz)\n"
           << "    print(int(d.utcoffset().total_seconds()), d.strftime('%Y-%m-%d %H:%M:%S'))\n";
    support::TempDir folder;
    std::ofstream(folder.file("zones.py")) << script.str();
    int status = -1;
    std::istringstream expected(support::runCommand("python3 " + folder.file("zones.py"), &status));
    // Standard output is of use only if the script ran through; otherwise every comparison below
    // would fail for the wrong reason.
    ASSERT_EQ(status, 0);

    int mismatches = 0;
    for (const char* name : zones) {
        auto zone = TimeZone::named(name);
        ASSERT_TRUE(zone) << name;
        for (long long t : instants) {
            int offset = 0;
            std::string day;
            std::string time;
            // The script prints one line of three words per instant, zone by zone, so both loops
            // must keep its order. If the output ends early, the offset stays 0 and the strings
            // stay empty, which cannot equal a formatted time and counts as a mismatch.
            expected >> offset >> day >> time;
            std::string wall = dates::format(Date(double(t)), dates::kDateTimeFormat, *zone);
            if (offset != zone->offsetFromUtc(Date(double(t))) || wall != day + " " + time) {
                // Every mismatch is counted but only the first four are printed, so one wrong rule
                // does not flood the log.
                if (++mismatches < 5)
                    ADD_FAILURE() << name << " at " << t << ": python " << offset << " " << day << " " << time
                                  << ", ours " << zone->offsetFromUtc(Date(double(t))) << " " << wall;
            }
            // And back: the wall time reads as the same instant.
            auto back = dates::parse(wall, dates::kDateTimeFormat, *zone);
            // A repeated wall time reads as its first instant, so this holds only while no sample
            // falls in the second pass of a repeated hour. Keep that in mind when changing the
            // zones or the step.
            if (!back || *back != Date(double(t)))
                if (++mismatches < 5)
                    ADD_FAILURE() << name << " " << wall << " does not read back as " << t;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Wall times on either side of every switch of offsets, and inside the hour a switch skips or
// repeats, read as Python's zoneinfo reads them (fold 0): a skipped time lands past the switch, a
// repeated one is its first instant, east of UTC as west of it. A Shanghai day of 1948 that began
// with a switch to summer time read as 23:00 the day before, so the day written back was another.
TEST(DateFormatTest, WallTimesAtSwitchesReadAsPythonZoneinfoReadsThem) {
    const char* zones[] = {"Asia/Shanghai",    "America/New_York", "Europe/London",
                           "Australia/Sydney", "Pacific/Chatham",  "Asia/Kolkata"};
    std::ostringstream script;
    script << "import datetime, zoneinfo\n"
           << "for z in [";
    for (const char* zone : zones)
        script << "'" << zone << "',";
    // The script steps six hours at a time and compares offsets; a difference means that a switch
    // lies in the last six hours. From the wall time at the start of that stretch it prints 49
    // wall times, 15 minutes apart over twelve hours, which covers both sides of the switch.
    script << "]:\n  tz = zoneinfo.ZoneInfo(z)\n"
           << "  utc = datetime.timezone.utc\n"
           << "  t = datetime.datetime(1919, 1, 1, tzinfo=utc)\n"
           << "  last = t.astimezone(tz).utcoffset()\n"
           << "  while t.year < 2040:\n"
           << "    t += datetime.timedelta(hours=6)\n"
           << "    off = t.astimezone(tz).utcoffset()\n"
           << "    if off == last: continue\n"
           << "    last = off\n"
           << "    base = (t - datetime.timedelta(hours=6)).astimezone(tz).replace(tzinfo=None)\n"
           << "    for m in range(0, 12 * 60 + 1, 15):\n"
           << "      w = base + datetime.timedelta(minutes=m)\n"
           << "      print(z, w.strftime('%Y-%m-%d %H:%M:%S'), int(w.replace(tzinfo=tz).timestamp()))\n";
    support::TempDir folder;
    std::ofstream(folder.file("switches.py")) << script.str();
    int status = -1;
    std::istringstream expected(support::runCommand("python3 " + folder.file("switches.py"), &status));
    ASSERT_EQ(status, 0);

    int mismatches = 0;
    int read = 0;
    std::string name, day, time;
    long long instant = 0;
    // Each line carries its zone name because the number of switches differs between zones, so the
    // loop simply runs until the output ends.
    while (expected >> name >> day >> time >> instant) {
        ++read;
        auto zone = TimeZone::named(name);
        ASSERT_TRUE(zone) << name;
        auto ours = dates::parse(day + " " + time, dates::kDateTimeFormat, *zone);
        if ((!ours || *ours != Date(double(instant))) && ++mismatches < 5)
            ADD_FAILURE() << name << " " << day << " " << time << ": python " << instant << ", ours "
                          << (ours ? std::to_string(static_cast<long long>(ours->timeIntervalSince1970()))
                                   : "none");
    }
    // Without this, empty output would pass with no mismatches. At 49 lines a switch, more than
    // 1000 lines means at least 21 switches were seen.
    EXPECT_GT(read, 1000);
    EXPECT_EQ(mismatches, 0);

    // The day the fuzzer found, written back as the day it read.
    auto shanghai = *TimeZone::named("Asia/Shanghai");
    // Midnight was skipped that day. Taken with the old offset, +0800, it is 16:00 UTC, which
    // shows as 01:00 at +0900 on the same day. Taken with the new offset it would be 15:00 UTC,
    // before the switch, and show as 23:00 on 30 April.
    auto day1948 = dates::parse("1948-05-01", dates::kDayFormat, shanghai);
    ASSERT_TRUE(day1948);
    EXPECT_EQ(dates::format(*day1948, "yyyy-MM-dd HH:mm Z", shanghai), "1948-05-01 01:00 +0900");
}
