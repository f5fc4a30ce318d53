// The explorer's readings of screen texts and request lines: what each finds
// and what it leaves alone, and texts of a megabyte read without running out
// of stack (a reply rewritten with long texts puts such texts on the screen).
#include "explorer/ScreenTextScan.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo::launcher {

using explorer::ScreenTextScan;

namespace {

// Every text is put to all five readings, so a row states what the text must not be taken for as
// well as what it is.
struct TextCase {
    const char* text;
    // The whole text must be a number, and a point needs digits after it: "12.5" passes while
    // "12." and the empty text do not. A negative number is no amount here but sets the next
    // field.
    bool amount;
    bool negative;
    // Set for a negative count in brackets after a label. The brackets with a lone dash do not
    // count, as there is no digit.
    bool belowNothing;
    // The word has to stand on its own: "vanilla" contains the same three letters and must pass.
    bool nil;
    bool json;
};

TEST(ScreenTextScan, ReadsAmountsCountsNilAndJsonAsTheScreenShowsThem) {
    const TextCase cases[] = {
        {"298", true, false, false, false, false},          {"12.5", true, false, false, false, false},
        {"12.", false, false, false, false, false},         {"", false, false, false, false, false},
        {"-808", false, true, false, false, false},         {"-", false, false, false, false, false},
        {"-1.5x", false, false, false, false, false},       {"点评（-3）", false, false, true, false, false},
        {"点评（-）", false, false, false, false, false},   {"nil", false, false, false, true, false},
        {"价格: nil 元", false, false, false, true, false}, {"vanilla", false, false, false, false, false},
        {"{\"code\":7}", false, false, false, false, true}, {"{ \"a\"", false, false, false, false, true},
        {"\"key\" : 12", false, false, false, false, true}, {"\"key\": x", false, false, false, false, false},
        {"[ {", false, false, false, false, true},          {"\\u4e2d", false, false, false, false, true},
        {"\\u4e2", false, false, false, false, false},      {"{价格}", false, false, false, false, false},
    };
    for (const TextCase& each : cases) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(ScreenTextScan::isAmount(each.text), each.amount);
        EXPECT_EQ(ScreenTextScan::isNegativeAmount(each.text), each.negative);
        EXPECT_EQ(ScreenTextScan::countsBelowNothing(each.text), each.belowNothing);
        EXPECT_EQ(ScreenTextScan::readsNil(each.text), each.nil);
        EXPECT_EQ(ScreenTextScan::looksLikeJson(each.text), each.json);
    }
}

// A count or amount shown below nothing, and the dashes a correct screen shows that are no signs.
TEST(ScreenTextScan, FindsCountsAndAmountsBelowNothingButNotRangesOrNumbersWithADash) {
    // The expected text is the number with its sign and decimals, stripped of label, currency and
    // unit: "订单金额：-808.5" gives "-808.5". The rows expecting "" hold ranges, dates, phone numbers
    // and dashes without a number.
    const struct {
        const char* text;
        const char* negative; // what is found, "" for a text that must pass
    } cases[] = {
        {"-24个点评", "-24"},
        {"费用约-20元", "-20"},
        {"订单金额: -808", "-808"},
        {"订单金额：-808.5", "-808.5"},
        {"担保总额 ¥-600", "-600"},
        {"担保总额 HKD-600", "-600"},
        {"2间担保3838-600", "-600"}, // a code of digits (the plan's) before the amount
        {"共 -3 晚", "-3"},
        {"(-2间)", "-2"},
        {"-3张照片", "-3"},
        {"共-2条点评", "-2"},
        {"距您-1.5公里", "-1.5"},
        {"-300米", "-300"},
        {"-5秒后重新获取", "-5"},
        {"好评率 -80%", "-80"},
        {"返：-5", "-5"},
        {"返 ￥-5", "-5"},
        {"1-3公里", ""},
        {"59秒后", ""},
        {"返：5", ""},
        {"￥150-300", ""},
        {"电话：0000-35827866", ""},
        {"5-11层", ""},
        {"订单金额:", ""},
        {"订单金额: --", ""},
        {"¥--", ""},
        {"-", ""},
        {"2013-05-01 入住", ""},
        {"房型A-2间", ""},
        {"搭乘出租车约15分钟可到达，费用约30元", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        // The second argument names codes that may stand directly before a minus. With them
        // "HKD-600" and "3838-600" give -600, while in "￥150-300" and "房型A-2间" the dash follows
        // something not named and is no sign.
        EXPECT_EQ(ScreenTextScan::negativeCountOrAmount(each.text, {"HKD", "3838"}), each.negative);
    }
    // A minus is a sign at the start, after white space, a bracket, a colon or a label's character.
    EXPECT_TRUE(ScreenTextScan::signAt("-1", 0));
    // The position counts bytes, not characters: 剩 takes three bytes in UTF-8, so the minus is at
    // 3.
    EXPECT_TRUE(ScreenTextScan::signAt("剩-1", 3));
    EXPECT_FALSE(ScreenTextScan::signAt("a-1", 1));
    // A dash followed by another dash instead of a digit is a placeholder, not a sign.
    EXPECT_FALSE(ScreenTextScan::signAt("--", 0));
    // The label must come last, closed by a colon of either width, with a space allowed after it.
    // This is for amounts shown in a text of their own.
    EXPECT_TRUE(ScreenTextScan::endsWithAmountLabel("订单金额:"));
    EXPECT_TRUE(ScreenTextScan::endsWithAmountLabel("订单金额： "));
    EXPECT_TRUE(ScreenTextScan::endsWithAmountLabel("返："));
    EXPECT_FALSE(ScreenTextScan::endsWithAmountLabel("订单金额说明"));
}

TEST(ScreenTextScan, ReadsRequestLinesAndTheirMarks) {
    const auto list = ScreenTextScan::request(
        "request: GET /v20/search.php city=北京 page=2 code=ab -> 404 [delayed 0.2 s] [failed 404]");
    // Must end the test when nothing is read, since the lines below look inside the optional.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->call, "GET /v20/search.php");
    EXPECT_EQ(list->path, "/v20/search.php");
    EXPECT_EQ(list->rest, "city=北京 page=2 code=ab -> 404 [delayed 0.2 s] [failed 404]");
    EXPECT_TRUE(ScreenTextScan::asksFurtherPage(list->rest));
    // The status after the arrow is enough to mark a failure, without any note in brackets.
    EXPECT_TRUE(ScreenTextScan::marksFailure("request: GET /a.php -> 404"));

    // Here no space parts the query from the path. The path still ends before the question mark,
    // which stays at the head of the rest.
    const auto web = ScreenTextScan::request("request: GET /topic/index_bak.php?jump=0");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->path, "/topic/index_bak.php");
    EXPECT_EQ(web->rest, "?jump=0");
    // Refused in turn for a prefix that is not at the start, a method in small letters, a path
    // without its slash and a prefix with nothing after it.
    for (const char* notRequest :
         {"# request: GET /a.php", "request: get /a.php", "request: GET a.php", "request:"})
        EXPECT_FALSE(ScreenTextScan::request(notRequest)) << notRequest;

    // The near misses matter most: an unclosed "[held" is no mark, an arrow inside a parameter's
    // value is no outcome, and a delay alone is neither a failure nor unreadable.
    const struct {
        const char* line;
        bool failure;
        bool unreadable;
    } marks[] = {
        {"request: GET /a.php x=1", false, false},
        {"request: GET /a.php x=1 -> no answer [dropped]", true, false},
        {"request: GET /a.php x=1 [held]", true, false},
        {"request: POST /a.php x=1 [answer lost]", true, false},
        {"request: GET /a.php x=1 [held", false, false},
        {"request: GET /a.php x=1 [rewritten long-texts]", false, true},
        {"request: GET /a.php x=1 [scripted reply]", false, true},
        {"request: GET /a.php x=-> [delayed 0.2 s]", false, false},
    };
    for (const auto& each : marks) {
        EXPECT_EQ(ScreenTextScan::marksFailure(each.line), each.failure) << each.line;
        EXPECT_EQ(ScreenTextScan::marksUnreadable(each.line), each.unreadable) << each.line;
    }
    // The parameter must be named exactly page and hold a whole number above 1 with no leading
    // zero, so "xpage=3", "page=05" and "page=3x" are all refused.
    for (const char* first : {"page=1", "page=0", "page=05", "xpage=3", "page=3x", ""})
        EXPECT_FALSE(ScreenTextScan::asksFurtherPage(first)) << first;
    // "page=10" guards against judging by the first digit, which it shares with page 1.
    for (const char* further : {"page=2", "a=1 page=10 b=2", "page=123"})
        EXPECT_TRUE(ScreenTextScan::asksFurtherPage(further)) << further;
}

TEST(ScreenTextScan, ReadsTheStayAndTheRoomsTheFormShows) {
    const auto stay = ScreenTextScan::stay("12月31日入住 —— 1月2日离店");
    ASSERT_TRUE(stay);
    // The order is month and day of arrival, then month and day of departure, kept as texts. The
    // outer parentheses stop the macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(*stay, (std::array<std::string, 4>{"12", "31", "1", "2"}));
    EXPECT_FALSE(ScreenTextScan::stay("5月1日入住"));
    EXPECT_FALSE(ScreenTextScan::stay("月1日入住 —— 5月2日离店"));
    // The text must be digits followed by 间 and nothing else, so "1间房" gives no number even though
    // it starts like one.
    EXPECT_EQ(ScreenTextScan::rooms("2间"), "2");
    EXPECT_EQ(ScreenTextScan::rooms("间"), "");
    EXPECT_EQ(ScreenTextScan::rooms("标准间"), "");
    EXPECT_EQ(ScreenTextScan::rooms("1间房"), "");
}

// The long texts are mostly ones that match for a long stretch, where a matcher that goes one call
// deeper for each character would exhaust the stack.
TEST(ScreenTextScan, AMegabyteTextIsReadWithoutRunningOutOfStack) {
    const std::string digits(1 << 20, '3');
    EXPECT_TRUE(ScreenTextScan::isAmount(digits));
    EXPECT_FALSE(ScreenTextScan::isNegativeAmount(digits));
    EXPECT_FALSE(ScreenTextScan::looksLikeJson(digits));
    // Starts as a stay does and then breaks off, so the reading has to get past all the digits
    // before it can refuse.
    EXPECT_FALSE(ScreenTextScan::stay(digits + "月"));
    // The number comes back as text, as it must: no built-in integer holds 1048576 digits.
    EXPECT_EQ(ScreenTextScan::rooms(digits + "间"), digits);
    const auto line =
        ScreenTextScan::request("request: GET /e/json_app.php hid=" + digits + " [rewritten long-texts]");
    ASSERT_TRUE(line);
    EXPECT_TRUE(ScreenTextScan::marksUnreadable("request: GET /e/json_app.php hid=" + digits +
                                                " [rewritten long-texts]"));
    EXPECT_FALSE(ScreenTextScan::asksFurtherPage("page=" + digits + "x"));
    // Six characters of three bytes each, 20000 times, make 360000 bytes. None of them is a
    // bracket or part of "nil", so neither search has a match to stop at.
    std::string names;
    for (int i = 0; i < 20000; ++i)
        names += "北京疏桐宾馆";
    EXPECT_FALSE(ScreenTextScan::readsNil(names));
    EXPECT_FALSE(ScreenTextScan::countsBelowNothing(names));
}

} // namespace
} // namespace lirvo::launcher
