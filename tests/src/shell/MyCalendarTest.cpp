/*
 * Checks day arithmetic, weekday naming and bookable month grids against answers that Python works
 * out while the tests run. A helper runs the generator script and hands back the rows of one kind,
 * and the tests turn those rows into clock settings, calendar records or grid parameters. The
 * fixture fixes the time zone first, because the text-to-instant helper and the calendar both work
 * in local time. A manual clock then stands for "now" in the tests that depend on today. Running
 * them needs python3 on the command path.
 */
#include "shell/MyCalendar.h"
#include "core/DateFormat.h"
#include "core/Text.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

// The expected answers come from python's datetime and calendar, not from
// our own date arithmetic: one line per case, words separated by blanks.
constexpr const char* kGenerator = R"PY(
import calendar, datetime
d = datetime.date
def text(x): return x.isoformat()
for today in ["2013-12-31", "2014-02-28", "2016-02-28", "2014-01-31", "2013-05-01"]:
    t = d.fromisoformat(today)
    print("tomorrow", today, text(t + datetime.timedelta(days=1)))
for a, b in [("2014-02-01", "2014-03-01"), ("2014-05-01", "2014-06-05"), ("2013-12-31", "2014-01-01"),
             ("2014-03-09", "2014-03-09"), ("2014-03-10", "2014-03-01"), ("2012-02-01", "2012-03-01"),
             ("1999-12-31", "2000-03-01")]:
    print("days", a, b, (d.fromisoformat(b) - d.fromisoformat(a)).days)
for y, m in [(2000, 2), (2024, 2), (2100, 2), (2023, 2), (1900, 2)] + [(2023, m) for m in range(1, 13)]:
    print("month", y, m, calendar.monthrange(y, m)[1])
days = [d(2014, 1, 1) + datetime.timedelta(days=i) for i in range(365)]
days += [d(2000, 2, 29), d(2100, 3, 1), d(1900, 1, 1), d(2038, 1, 19)]
for x in days:
    print("week", x.year, x.month, x.day, x.isoweekday())
# Grids: the start date, the window length, "today"; the months the grid
# holds and the first and last available day.
for start, count, today in [("2014-01-15", 60, "2014-01-15"), ("2014-01-31", 60, "2014-01-31"),
                            ("2014-01-15", 0, "2014-01-15"), ("2016-02-29", 60, "2016-02-29"),
                            ("2014-12-20", 30, "2014-12-20"), ("2014-02-10", 30, "2014-01-15"),
                            ("2014-03-01", 31, "2014-03-01")]:
    s = d.fromisoformat(start)
    covered = calendar.monthrange(s.year, s.month)[1] - s.day + 1
    months = [(s.year, s.month)]
    while covered < count:
        y, m = months[-1]
        y, m = (y + 1, 1) if m == 12 else (y, m + 1)
        months.append((y, m))
        covered += calendar.monthrange(y, m)[1]
    last = s + datetime.timedelta(days=max(count, 1) - 1)
    print("grid", start, count, today, ",".join("%d-%d" % ym for ym in months), text(s), text(last))
)PY";

// Runs the whole script on every call, keeps the lines whose first word is the wanted kind and
// drops that word. The line "days 2014-02-01 2014-03-01 28" therefore arrives as row[0] and row[1]
// for the dates and row[2] for "28".
std::vector<std::vector<std::string>> expectedCases(const std::string& kind) {
    support::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before python3 opens it.
    std::ofstream(dir.file("cases.py")) << kGenerator;
    // Starts at a failing value, so a run that never reports a status cannot pass for a success.
    int status = -1;
    const std::string out = support::runCommand("python3 '" + dir.file("cases.py") + "'", &status);
    // EXPECT and not ASSERT, since the fatal form returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(status, 0);
    std::vector<std::vector<std::string>> cases;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        if (!fields.empty() && fields[0] == kind)
            cases.emplace_back(fields.begin() + 1, fields.end());
    }
    // A misspelt kind would otherwise give the caller an empty loop, and its test would pass
    // without checking a single case.
    EXPECT_FALSE(cases.empty()) << kind;
    return cases;
}

// Every case reads the wall clock of Shanghai.
class MyCalendarTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no case is judged in the wrong
    // zone.
    void SetUp() override { ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai")); }
    void TearDown() override { core::dates::resetTimeZone(); }
};

// The parse result is dereferenced unchecked, so the text must be a real day. The default time
// lies well inside the day, away from both midnights.
core::Date at(const std::string& day, const char* time = "09:30:15") {
    return *core::dates::parse(day + " " + time, "yyyy-MM-dd HH:mm:ss");
}

// Month and day are narrowed to eight bits but not checked against the calendar, so month 13 or
// day 0 reaches the code under test unchanged.
core::GregorianDate record(int year, int month, int day) {
    return {year, static_cast<std::int8_t>(month), static_cast<std::int8_t>(day), 0, 0, 0};
}

// Zero padding makes text order equal date order, which the grid test relies on when it compares a
// cell with today: "2014-02-09" sorts before "2014-02-10".
std::string dayText(const core::DateComponents& cell) {
    return core::text::format("%04lld-%02lld-%02lld", static_cast<long long>(cell.year()),
                              static_cast<long long>(cell.month()), static_cast<long long>(cell.day()));
}

TEST_F(MyCalendarTest, TodayAndTomorrowFollowTheClockAcrossMonthAndYearEnds) {
    for (const auto& row : expectedCases("tomorrow")) {
        SCOPED_TRACE(row[0]);
        // Made anew for each row, so the clock of one case is gone before the next one starts.
        support::ManualClock clock(at(row[0]));
        EXPECT_EQ(MyCalendar::getTodayDate("yyyy-MM-dd"), row[0]);
        EXPECT_EQ(MyCalendar::getTomorrowDate("yyyy-MM-dd"), row[1]);
    }
    // Late in the evening in Shanghai is still that day, though UTC has moved on.
    support::ManualClock clock(at("2013-12-31", "23:59:59"));
    EXPECT_EQ(MyCalendar::getTomorrowDate("yyyy-MM-dd"), "2014-01-01");
    EXPECT_EQ(MyCalendar::getCurrentTime(), "2013-12-31 23:59:59");
    const core::GregorianDate now = MyCalendar::getCurrentGregorianDate();
    EXPECT_EQ(now.year, 2013);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 31);
    EXPECT_EQ(now.hour, 23);
    EXPECT_EQ(now.minute, 59);
    auto today = MyCalendar::getCurrentDateComponents();
    EXPECT_EQ(dayText(*today), "2013-12-31");
    // Components for the current day carry no grid marks: the week stays 0, outside the 1 to 7
    // that getWeek answers, until getMonth fills in cells of its own.
    EXPECT_FALSE(today->available());
    EXPECT_EQ(today->week(), 0);
    EXPECT_EQ(today->status(), 0);
}

// The count is signed and leaves out the end day: 2014-03-10 to 2014-03-01 is -9, and 1999-12-31
// to 2000-03-01 is 1 + 31 + 29 = 61, which takes in the leap day of 2000.
TEST_F(MyCalendarTest, NightsBetweenTwoDays) {
    for (const auto& row : expectedCases("days")) {
        SCOPED_TRACE(row[0] + " " + row[1]);
        EXPECT_EQ(MyCalendar::calculateDays(row[0], row[1]), std::stoi(row[2]));
    }
    // Text that is no day counts no nights rather than something made up.
    EXPECT_EQ(MyCalendar::calculateDays("2014-02-30", "2014-03-01"), 0);
    // Zero is also the answer for two equal days, so a caller cannot tell bad text from a stay of
    // no nights by the result alone.
    EXPECT_EQ(MyCalendar::calculateDays("", "2014-03-01"), 0);
}

// The February rows cover the century rule: 2000 divides by 400 and has 29 days, while 1900 and
// 2100 do not and have 28.
TEST_F(MyCalendarTest, MonthLengths) {
    for (const auto& row : expectedCases("month")) {
        SCOPED_TRACE(row[0] + "-" + row[1]);
        EXPECT_EQ(MyCalendar::getMonthDaysCount(record(std::stoi(row[0]), std::stoi(row[1]), 1)),
                  std::stoi(row[2]));
    }
    // Only the year and month are read; a month number outside the year counts 31.
    EXPECT_EQ(MyCalendar::getMonthDaysCount(record(2023, 2, 31)), 28);
    EXPECT_EQ(MyCalendar::getMonthDaysCount(record(2023, 13, 1)), 31);
}

// Monday is 1 and Sunday 7, as in Python's isoweekday. The rows take every day of 2014 and a few
// distant ones, among them 2038-01-19, when a signed 32-bit Unix time runs out.
TEST_F(MyCalendarTest, WeekDaysCountFromMonday) {
    for (const auto& row : expectedCases("week")) {
        SCOPED_TRACE(row[0] + "-" + row[1] + "-" + row[2]);
        EXPECT_EQ(MyCalendar::getWeek(record(std::stoi(row[0]), std::stoi(row[1]), std::stoi(row[2]))),
                  std::stoi(row[3]));
    }
    // Month 13 is January of the next year; day 0 the last of the month before.
    EXPECT_EQ(MyCalendar::getWeek(record(2013, 13, 1)), MyCalendar::getWeek(record(2014, 1, 1)));
    EXPECT_EQ(MyCalendar::getWeek(record(2014, 3, 0)), MyCalendar::getWeek(record(2014, 2, 28)));
}

// Style 1 and style 2 add their prefixes, and the other styles tried, 5 and -1, fall back to the
// bare character of style 0. A week outside 1 to 7 gives no name in any of the three styles.
TEST_F(MyCalendarTest, WeekDayNames) {
    struct Row {
        int week;
        int style;
        std::optional<std::string> name;
    };
    const Row rows[] = {
        {1, 0, "一"}, {7, 0, "日"},  {3, 1, "周三"}, {7, 1, "周日"}, {1, 2, "星期一"}, {6, 2, "星期六"},
        {5, 5, "五"}, {2, -1, "二"}, {0, 0, {}},     {8, 0, {}},     {0, 1, {}},       {-3, 2, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.week) + " style " + std::to_string(row.style));
        EXPECT_EQ(MyCalendar::weekFormat(row.week, row.style), row.name);
    }
    // Left out, the style is the bare one; getChineseWeek answers in the form of style 1.
    EXPECT_EQ(MyCalendar::weekFormat(4), "四");
    EXPECT_EQ(MyCalendar::getChineseWeek(4), "周四");
    EXPECT_EQ(MyCalendar::getChineseWeek(8), std::nullopt);
}

// The sign is opposite to that of strcmp: a later first day gives -1 and an earlier one 1. Code
// that sorts with this answer must allow for that.
TEST_F(MyCalendarTest, ComparingTwoDaysAnswersTheReversedSign) {
    auto day = [](const std::string& text) { return MyCalendar::convertToDateComponents(text); };
    struct Row {
        const char* first;
        const char* second;
        int answer;
    };
    const Row rows[] = {
        {"2014-03-10", "2014-03-09", -1}, {"2014-03-09", "2014-03-10", 1}, {"2014-03-09", "2014-03-09", 0},
        {"2015-01-01", "2014-12-31", -1}, {"2014-02-28", "2014-03-01", 1}, {"2013-12-31", "2014-01-01", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " " + row.second);
        // Both results are dereferenced unchecked, so the rows may hold real days only.
        EXPECT_EQ(MyCalendar::theDate(*day(row.first), *day(row.second)), row.answer);
    }
    auto components = day("2014-03-09");
    ASSERT_TRUE(components);
    EXPECT_EQ(components->year(), 2014);
    EXPECT_EQ(components->month(), 3);
    EXPECT_EQ(components->day(), 9);
    // A field the text does not mention stays undefined and does not become 0, so midnight and "no
    // hour given" remain distinct.
    EXPECT_EQ(components->hour(), core::DateComponents::kUndefined);
    EXPECT_FALSE(day("2014-02-30"));
    EXPECT_FALSE(day("2014-3-9x"));
}

// Row fields are start, window length, today, months, first day and last day. From 2014-01-31 for
// 60 days, January gives 1, February 28 and March 31, exactly 60, so no fourth month is added and
// the window ends on 2014-03-31.
TEST_F(MyCalendarTest, MonthGridsHoldTheBookableWindow) {
    for (const auto& row : expectedCases("grid")) {
        const std::string& start = row[0];
        const int count = std::stoi(row[1]);
        const std::string& today = row[2];
        SCOPED_TRACE(start + " for " + row[1] + " days, today " + today);
        support::ManualClock clock(at(today));
        MyCalendar calendar;
        EXPECT_EQ(calendar.dayCount(), 0);
        EXPECT_EQ(calendar.currentCount(), 0);
        // The window length has to be set before the grid is asked for, as getMonth takes no
        // length of its own.
        calendar.setAllCount(count);
        std::vector<MyCalendar::Month> grid;
        // Without an argument the grid starts at the clock's day. The row that starts on
        // 2014-02-10 while today is 2014-01-15 goes through the overload with a start.
        if (start == today) {
            grid = calendar.getMonth();
        } else {
            grid = calendar.getMonth(*MyCalendar::convertToDateComponents(start));
        }

        std::string months;
        int cells = 0;
        std::vector<std::string> available;
        for (const auto& month : grid) {
            ASSERT_FALSE(month.empty());
            // Month numbers are joined without padding, as the script prints them:
            // "2014-1,2014-2,2014-3".
            months += (months.empty() ? "" : ",") + std::to_string(month[0]->year()) + "-" +
                      std::to_string(month[0]->month());
            // Months come whole, including days before the start and after the end of the window;
            // those cells are there but not available.
            ASSERT_EQ(static_cast<int>(month.size()),
                      MyCalendar::getMonthDaysCount(record(static_cast<int>(month[0]->year()),
                                                           static_cast<int>(month[0]->month()), 1)));
            for (std::size_t i = 0; i < month.size(); ++i) {
                const MyDateComponents& cell = *month[i];
                ++cells;
                EXPECT_EQ(cell.day(), static_cast<std::int64_t>(i + 1));
                EXPECT_EQ(cell.week(), MyCalendar::getWeek(record(static_cast<int>(cell.year()),
                                                                  static_cast<int>(cell.month()),
                                                                  static_cast<int>(cell.day()))));
                EXPECT_EQ(cell.check(), 0);
                const std::string text = dayText(cell);
                // Cells are visited in date order, so the front and back of this list are the two
                // ends of the window.
                if (cell.available())
                    available.push_back(text);
                // Status: before today, today, anything else, within today's month only.
                int status = MyDateComponents::kStatusOther;
                // The first seven characters are the year and month. With today in January and a
                // grid of February and March, no cell matches and all must have the "other"
                // status.
                if (text.substr(0, 7) == today.substr(0, 7))
                    status = text < today ? 0 : (text == today ? 1 : 2);
                EXPECT_EQ(cell.status(), status) << text;
            }
        }
        EXPECT_EQ(months, row[3]);
        // Fatal, because front() and back() below need at least one element.
        ASSERT_FALSE(available.empty());
        EXPECT_EQ(available.front(), row[4]);
        // A length of 0 still opens one day: for 2014-01-15 the start is both first and last.
        EXPECT_EQ(available.back(), row[5]);
        // The window has no holes.
        EXPECT_EQ(static_cast<int>(available.size()), std::max(count, 1));
        EXPECT_EQ(calendar.dayCount(), cells);
        // Counts from the start to the end of the last month shown, so it may exceed the length
        // asked for: 2014-12-20 for 30 days gives 12 + 31 = 43.
        EXPECT_GE(calendar.currentCount(), count);
        EXPECT_EQ(dayText(*MyCalendar::convertToDateComponents(start)),
                  core::text::format("%04d-%02d-%02d", calendar.markDate().year, calendar.markDate().month,
                                     calendar.markDate().day));
    }
}

// The same kind of grid with its numbers written out, so this case does not depend on the script.
TEST_F(MyCalendarTest, TheFifteenthOfJanuaryForSixtyDays) {
    support::ManualClock clock(at("2014-01-15"));
    MyCalendar calendar;
    calendar.setAllCount(60);
    const auto grid = calendar.getMonth();
    ASSERT_EQ(grid.size(), 3u);
    // 17 days of January and 28 of February are 45, below 60; March brings 76.
    EXPECT_EQ(calendar.currentCount(), 76);
    for (int day = 1; day <= 14; ++day) {
        EXPECT_FALSE(grid[0][day - 1]->available());
        EXPECT_EQ(grid[0][day - 1]->status(), 0);
    }
    EXPECT_TRUE(grid[0][14]->available());
    EXPECT_EQ(grid[0][14]->status(), 1);
    EXPECT_EQ(grid[0][15]->status(), 2);
    // 17 days of January, 28 of February and 15 of March make 60, so index 14, the 15th, is the
    // last day open and index 15 the first one closed.
    EXPECT_TRUE(grid[2][14]->available());
    EXPECT_FALSE(grid[2][15]->available());
    EXPECT_EQ(grid[0][14]->week(), 3); // a Wednesday
}

TEST_F(MyCalendarTest, AnInstanceCountsOnAcrossGrids) {
    // dayCount is never reset: a second grid from the same instance shifts
    // its window, which is why every view makes its own calendar.
    support::ManualClock clock(at("2014-01-15"));
    MyCalendar calendar;
    calendar.setAllCount(10);
    ASSERT_EQ(calendar.getMonth().size(), 1u);
    EXPECT_EQ(calendar.dayCount(), 31);
    const auto again = calendar.getMonth();
    EXPECT_EQ(calendar.dayCount(), 62);
    // A fresh calendar would open ten days, the 15th to the 24th. With 31 cells already counted,
    // the second grid closes straight after the 15th.
    EXPECT_TRUE(again[0][14]->available());
    EXPECT_FALSE(again[0][15]->available());
}

TEST_F(MyCalendarTest, AStartThatIsNoDayGivesNoGrid) {
    support::ManualClock clock(at("2014-01-15"));
    MyCalendar calendar;
    calendar.setAllCount(60);
    core::DateComponents nothing;
    EXPECT_TRUE(calendar.getMonth(nothing).empty());
    auto components = MyCalendar::getCurrentDateComponents();
    // The components start as a valid today, so the month alone is what makes them unusable here;
    // below, the month is valid again and the day is at fault.
    components->setMonth(13);
    EXPECT_TRUE(calendar.getMonth(*components).empty());
    components->setMonth(2);
    components->setDay(30);
    EXPECT_TRUE(calendar.getMonth(*components).empty());
    // Refused starts count no cells. That matters because the counter carries over and would shift
    // the next grid.
    EXPECT_EQ(calendar.dayCount(), 0);
}

} // namespace
} // namespace lirvo
