// Form decoding as the service's web server does it, and its calendar days.

#include "booking/DayText.h"
#include "booking/FormFields.h"

#include <gtest/gtest.h>

namespace booking {
namespace {

// Checks how form text is decoded into fields and how instants, day numbers and calendar texts
// convert into each other. Day numbers count from 1970-01-01 as 0, and the day tests go through
// them in both directions.
TEST(FormFieldsTest, DecodesOneLevel) {
    struct Case {
        const char* encoded;
        const char* decoded;
    };
    // Decoding makes a single pass: "%2520" gives "%20" and not a space. A "%" without two hex
    // digits after it stays as written.
    for (const Case& c :
         {Case{"a%20b", "a b"}, Case{"a+b", "a b"}, Case{"%E6%9C%9B", "望"}, Case{"%2520", "%20"},
          Case{"100%", "100%"}, Case{"%zz", "%zz"}, Case{"%4", "%4"}, Case{"%e6%9c%9b", "望"}})
        EXPECT_EQ(FormFields::decode(c.encoded), c.decoded) << c.encoded;
}

TEST(FormFieldsTest, ParsesInOrderSkippingEmptySegments) {
    FormFields fields = FormFields::parse("&b=2&&a=1&flag&b=3&=x");
    // A segment without "=" is a name with an empty value, and "=x" has an empty name.
    EXPECT_EQ(fields.names(), (std::vector<std::string>{"b", "a", "flag", "b", ""}));
    EXPECT_EQ(fields.value("b"), "2") << "the first of repeated names";
    EXPECT_TRUE(fields.has("flag"));
    EXPECT_EQ(fields.value("flag"), "");
    EXPECT_EQ(fields.find("missing"), nullptr);
    EXPECT_TRUE(FormFields::parse("").empty());
}

TEST(DayTextTest, ParsesOnlyRealDays) {
    EXPECT_EQ(DayText::parse("1970-01-01"), 0);
    EXPECT_EQ(DayText::parse("2013-05-01"), 15826);
    EXPECT_EQ(DayText::parse("2012-02-29"), 15399) << "leap day";
    for (const char* bad :
         {"2013-02-29", "2013-13-01", "2013-00-10", "2013-5-1", "20130501", "2013-05-01 ", ""})
        EXPECT_FALSE(DayText::parse(bad).has_value()) << bad;
    EXPECT_EQ(DayText::format(15826), "2013-05-01");
    EXPECT_EQ(DayText::weekday(15826), 3) << "2013-05-01 was a Wednesday";
}

TEST(DayTextTest, TheServicesDayIsChinaTime) {
    // 2013-04-30 16:30:00 UTC is already 2013-05-01 00:30 in China.
    std::int64_t instant = 15825LL * 86400 + 16 * 3600 + 30 * 60;
    // Eight hours on, 16:30 of day 15825 becomes 24:30, which is 00:30 of day 15826.
    EXPECT_EQ(DayText::format(DayText::dayOf(instant)), "2013-05-01");
    EXPECT_EQ(DayText::dateTime(instant), "2013-05-01 00:30:00");
}

} // namespace
} // namespace booking
