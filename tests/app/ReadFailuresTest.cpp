// Every screen that reads a list or a figure from the service, met with each
// way a read fails: the failure reaches the user (the service's reason with
// 确定 alone, else the screen's failure text with its retry where it has one),
// what the screen showed stays, and only a readable empty answer reads as
// "nothing there".
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "booking/ReplyScript.h"
#include "launcher/KitDriver.h"
#include "launcher/Launcher.h"
#include "search/HotelListViewController.h"
#include "src/shell/ReadFaults.h"
#include "user/HotelOrderHistoryViewController.h"
#include "world/AppScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {

using world::registerBuiltScreens;

namespace {

// The two failure texts split the table in two: rows with this question offer the retry, rows with
// the plain notice below do not. Both are compared whole with an alert's message.
constexpr const char* kReloadForReads = "数据加载失败，是否重新加载";
constexpr const char* kLoadFailedForReads = "数据加载失败，请稍后重试";
// Just the opening of the dropped connection's message. The test matches it as a prefix, so
// whatever follows it on the screen is not pinned down here.
constexpr const char* kHotlineForReads = "网络连接失败，您可以通过拨打";

using testing::kRefusalReason;
using testing::ReadFault;
using testing::readFaults;

// A screen's read: the steps from the launch to just before it, the step that
// sends it, and what the screen says.
struct ScreenRead {
    // Also the source of the test's name, through readScreenName, and the key by which the home
    // screen's extra check is chosen. Rewording the home row's text here alone would silently
    // switch that check off.
    const char* screen;
    std::vector<std::string> reach;
    // Must be the path that the read step requests, since counting, scripting a fault and clearing
    // it all go by this text.
    std::string path;
    std::string read;
    // Pasted unquoted into the reply's JSON, so it has to be valid JSON itself. The next page's
    // row gives {"total":64,"pages":7,"hotels":[]}: a list that has entries, met at a page that
    // has none.
    std::string emptyResult; // the "result" of a readable answer with nothing in it
    std::string emptyText;   // what such an answer shows (empty: nothing but no alert)
    // Expected when a fault has a status other than 0 and is not told by the service's reason.
    std::string failureText; // the screen's failure text
    bool retry;              // ...offered with 重新加载
    // Kept apart from failureText because most rows name the hotline on a dropped connection,
    // while the recommended tab shows its ordinary failure text there too.
    std::string droppedText; // the start of what a dropped connection shows
    // What was on show before the read, counted before it and after a failure (none: nothing to keep).
    std::function<int()> shown;
};

// These step lists are built from one another while the program starts, and within one source file
// that happens from top to bottom. Each must stay below the lists it is made from.
const std::vector<std::string> kToHomeForReads = {"scroll-to-end", "tap [onStartButton:]",
                                                  "tap [MengZhaoAction:]"};

// Takes the first list by value, so the steps are appended to a copy and the shared constant stays
// as it was for the other rows.
std::vector<std::string> stepsThen(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

const std::vector<std::string> kToListForReads = stepsThen(kToHomeForReads, {"tap [selSearchButton:]"});
// Opening the hotel is only a step on the way here, while in the row for the hotel's rooms the
// same step is the read being tested.
const std::vector<std::string> kToDetailForReads = stepsThen(kToListForReads, {"act hotel 1001", "wait 2"});
const std::vector<std::string> kToCentreForReads = {"remember-login 10012345601 lirvo1234", "relaunch",
                                                    "tap [MengZhaoAction:]", "tap-tab 4",
                                                    "tap [MengZhaoAction:]"};

// Gives -1 when another screen is on show. No list has that size, so a failure that throws the
// user off the list shows up as a changed count, even if the list was empty before.
int listRowsOnShow() {
    auto list = std::dynamic_pointer_cast<HotelListViewController>(kit::visibleScreen());
    return list ? static_cast<int>(list->hotelListArray().size()) : -1;
}

// Counts the running orders although the finished tab's row asks for the finished ones: what has
// to survive the failed read is the list that was loaded before it.
int runningOrdersOnShow() {
    auto history = std::dynamic_pointer_cast<HotelOrderHistoryViewController>(kit::visibleScreen());
    return history ? static_cast<int>(history->interArrayOn().size()) : -1;
}

// A row's place in this table is its test parameter, so an added row becomes a test of its own
// without further wiring. The table is built on the first call and lives to the end of the
// program, which lets the test hold a reference to a row. A row ending in {} has an empty function
// for `shown`, which tests as false and skips the check of what stays.
const std::vector<ScreenRead>& screenReads() {
    static const std::vector<ScreenRead> all = {
        {"the home screen's search",
         kToHomeForReads,
         "/v20/search.php",
         "tap [selSearchButton:]",
         R"({"total":0,"pages":0,"hotels":[]})",
         HotelListViewController::kNoHotelText,
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the list's sort", kToListForReads, "/v20/search.php", "tap \"价格\"",
         R"({"total":0,"pages":0,"hotels":[]})", HotelListViewController::kNoHotelText, kReloadForReads, true,
         kHotlineForReads, listRowsOnShow},
        {"the list's next page", kToListForReads, "/v20/search.php", "scroll-to-end",
         R"({"total":64,"pages":7,"hotels":[]})", HotelListViewController::kNoMoreText, kReloadForReads, true,
         kHotlineForReads, listRowsOnShow},
        {"the list's recommended tab",
         kToListForReads,
         "/v20/getRecommendHotelByCityId.php",
         "tap \"推荐\"",
         "[]",
         "",
         kLoadFailedForReads,
         false,
         kLoadFailedForReads,
         {}},
        {"the hotel's rooms",
         kToListForReads,
         "/e/json_app.php",
         "act hotel 1001",
         R"({"rooms":[]})",
         "没有可预订的房型",
         kReloadForReads,
         true,
         kHotlineForReads,
         {}},
        {"the hotel's introduction",
         kToDetailForReads,
         "/v20/getHotelInfo.php",
         "tap [detailButtonClicked:]",
         "{}",
         "",
         kReloadForReads,
         true,
         kHotlineForReads,
         {}},
        {"the hotel's photos",
         kToDetailForReads,
         "/v20/getHotelPic.php",
         "tap [detailImageButtonClicked:]",
         "[]",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the hotel's comments",
         kToDetailForReads,
         "/v20/getCommentByHotelId.php",
         "tap [commentButtonClicked:]",
         R"({"totalPage":0,"list":[]})",
         "",
         kReloadForReads,
         true,
         kHotlineForReads,
         {}},
        {"the surroundings' places",
         stepsThen(kToDetailForReads, {"tap [areaButtonClicked:]"}),
         "/v20/getAround.php",
         "tap-at 290 101",
         "[]",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the user centre's orders",
         kToCentreForReads,
         "/v20/userOrderList.php",
         "tap \"酒店订单\"",
         R"({"curpage":1,"pages":0,"total":0,"orders":[]})",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the order history's finished tab", stepsThen(kToCentreForReads, {"tap \"酒店订单\""}),
         "/v20/userOrderList.php", "tap \"已结束\"", R"({"curpage":1,"pages":0,"total":0,"orders":[]})", "",
         kReloadForReads, true, kHotlineForReads, runningOrdersOnShow},
        {"an order of the history", stepsThen(kToCentreForReads, {"tap \"酒店订单\""}),
         "/v20/getOrderinfoById.php", "tap-at 160 160", R"({"orderid":"1"})", "", kLoadFailedForReads, false,
         kHotlineForReads, runningOrdersOnShow},
        {"the frequent hotels",
         kToCentreForReads,
         "/v20/myPermanenHotels.php",
         "tap \"常住酒店\"",
         R"({"curpage":1,"pages":0,"total":0,"hotels":[]})",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the frequent guests",
         kToCentreForReads,
         "/v20/userGetCommonGuest.php",
         "tap \"常用入住人\"",
         "[]",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the stays to review",
         kToCentreForReads,
         "/v20/userCommentList.php",
         "tap [btn00Action]",
         R"({"pages":0,"lists":[]})",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the hotels of the photo albums",
         kToCentreForReads,
         "/v20/userUpedHotelList.php",
         "tap [btn11Action]",
         R"({"pages":0,"hotels":[]})",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"a hotel's photo wall",
         stepsThen(kToCentreForReads, {"tap [btn11Action]"}),
         "/v20/getUpedImageByHotelid.php",
         "tap \"北京青萝客栈\"",
         R"({"pages":0,"orders":[]})",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the filter's areas",
         stepsThen(kToListForReads, {"tap \"筛选\""}),
         "/v20/checkSqDibiao.php",
         "tap \"商圈地标\"",
         "[]",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
        {"the filter's brands",
         stepsThen(kToListForReads, {"tap \"筛选\""}),
         "/v20/checkPinPaiByCity.php",
         "tap \"酒店品牌\"",
         "[]",
         "",
         kLoadFailedForReads,
         false,
         kHotlineForReads,
         {}},
    };
    return all;
}

// The app launched in process on a fresh phone, its embedded stand-in scripted directly.
class ReadFailuresTest : public ::testing::TestWithParam<std::size_t> {
protected:
    // Runs once for each row, whereas launch() is called by the test body itself, once for each
    // fault and once more for the empty answer.
    void SetUp() override { registerBuiltScreens(); }

    // An ASSERT that fails in here leaves only this helper, not the test. Callers therefore check
    // HasFatalFailure() before they touch the launcher.
    void launch() {
        m_home = std::make_unique<KeptHome>();
        const char* const arguments[] = {"lirvo", "--home", m_home->path().c_str()};
        std::string error;
        std::optional<LauncherOptions> parsed = LauncherOptions::parse(3, arguments, &error);
        ASSERT_TRUE(parsed) << error;
        // Both streams are emptied so that the output quoted in a failure message belongs to the
        // current launch, not to an earlier fault's.
        m_out.str({});
        m_err.str({});
        m_launcher = std::make_unique<Launcher>(*parsed, m_out, m_err);
        ASSERT_TRUE(m_launcher->prepare());
        ASSERT_TRUE(m_launcher->launchApp());
    }

    void TearDown() override {
        // The launcher goes before the home directory it was started on.
        m_launcher.reset();
        m_home.reset();
    }

    // Stops at the first step that fails, because later steps assume the screen that step should
    // have reached. As with launch(), the test body has to ask HasFatalFailure() to stop as well.
    void walk(const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            ASSERT_TRUE(m_launcher->step(line)) << line << ": " << m_err.str() << "\n" << tail();
    }

    // Usable only between a successful launch() and TearDown(), as it reads through m_launcher.
    booking::BookingServer& server() { return *m_launcher->bookingServer(); }

    // Keeps failure messages short: of 6500 bytes of output the first 500 are dropped. The cut
    // counts bytes, so the first character quoted may be incomplete.
    std::string tail() const {
        const std::string out = m_out.str();
        return out.size() > 6000 ? out.substr(out.size() - 6000) : out;
    }

    // Looks for the text inside each visible text separately, so one spread over two labels is not
    // found. An empty text would match whatever is visible, which is why callers rule it out
    // first.
    static bool shows(const std::string& text) {
        for (const std::string& shown : kit::visibleTexts())
            if (shown.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<KeptHome> m_home;
    std::ostringstream m_out;
    std::ostringstream m_err;
    // Declared after the streams and the home so that it is destroyed before them, should
    // TearDown() not have released it.
    std::unique_ptr<Launcher> m_launcher;
};

// Each fault gets a launch and a home of its own, so no alert or loaded list carries over to the
// next. The faults come first, then the same read is answered with a readable empty result as the
// counterpart.
TEST_P(ReadFailuresTest, EachFailureIsToldAndOnlyAReadableEmptyAnswerSaysNothingIsThere) {
    const ScreenRead& read = screenReads().at(GetParam());
    SCOPED_TRACE(read.screen);
    for (const ReadFault& fault : readFaults()) {
        SCOPED_TRACE(fault.what);
        launch();
        ASSERT_FALSE(HasFatalFailure());
        walk(read.reach);
        ASSERT_FALSE(HasFatalFailure());
        // An alert left over from the way here would later be taken for the one that tells the
        // failure.
        ASSERT_TRUE(kit::alerts().empty()) << tail();
        const std::string screenBefore = kit::visibleScreenName();
        const int shownBefore = read.shown ? read.shown() : 0;
        // The way here may already have used the same path: sorting the list asks /v20/search.php,
        // which the search that opened the list asked too. Only a rise above this count proves
        // that the read went out.
        const std::size_t sentBefore = server().requestCount(read.path);
        // Scripted only after the walk, since otherwise a row whose way there uses the same path
        // would fail before reaching its screen.
        testing::scriptFault(server(), read.path, fault);
        walk({read.read});
        // Has to come before the retry further down, which would otherwise meet the same fault
        // again.
        server().clearScript(read.path);
        EXPECT_GT(server().requestCount(read.path), sentBefore) << "the read went out\n" << tail();

        const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
        // Reported without ending the test, so the remaining faults and the empty answer are still
        // tried. The `continue` also keeps back() from being called on an empty vector.
        if (alerts.empty()) {
            ADD_FAILURE() << "the failure is told\n" << tail();
            continue;
        }
        const ui::test::AlertInfo& alert = alerts.back();
        // Asked before the status, so a fault told by its reason is judged by that reason whatever
        // status its reply carries.
        if (fault.toldByReason) {
            EXPECT_EQ(alert.message, kRefusalReason);
            EXPECT_EQ(alert.buttons, std::vector<std::string>{"确定"}) << "a reason is nothing to try again";
        } else if (fault.reply.status == 0) {
            // rfind with position 0 looks at the start alone: it gives 0 when the message begins
            // with the text and npos otherwise.
            EXPECT_EQ(alert.message.rfind(read.droppedText, 0), 0u) << alert.message;
        } else {
            EXPECT_EQ(alert.message, read.failureText);
            const bool reload =
                std::find(alert.buttons.begin(), alert.buttons.end(), "重新加载") != alert.buttons.end();
            // Works in both directions: a missing retry button fails the rows that promise one,
            // and an unexpected one fails the rest.
            EXPECT_EQ(reload, read.retry);
        }
        // A next page's closing row shows whenever no page is on its way: only there is the empty text
        // no sign of an empty answer.
        if (!read.emptyText.empty() && read.emptyText != HotelListViewController::kNoMoreText) {
            EXPECT_FALSE(shows(read.emptyText)) << "a failure is not \"nothing there\"\n" << tail();
        }
        if (read.shown) {
            EXPECT_EQ(read.shown(), shownBefore) << "what was on show stays";
        }
        // The field is a plain character pointer, so one side is made a std::string to compare the
        // words and not the addresses. A search that succeeds moves on to the list, which is why
        // staying is worth checking here.
        if (read.screen == std::string("the home screen's search")) {
            EXPECT_EQ(kit::visibleScreenName(), screenBefore) << "the form stays";
        }

        // The retry asks again: its answer is the stand-in's own.
        if (!fault.toldByReason && fault.reply.status != 0 && read.retry) {
            // Counted afresh, because the failed read has already raised the number.
            const std::size_t sent = server().requestCount(read.path);
            walk({"press \"重新加载\""});
            EXPECT_GT(server().requestCount(read.path), sent) << tail();
            // Covers two things: the first alert has closed, and the repeated read has not raised
            // another.
            EXPECT_TRUE(kit::alerts().empty()) << tail();
        }
    }

    // A readable answer with nothing in it is no failure: no alert, the screen's own empty text.
    launch();
    ASSERT_FALSE(HasFatalFailure());
    walk(read.reach);
    ASSERT_FALSE(HasFatalFailure());
    // The envelope reports success, so only the result is empty. For the recommended tab the whole
    // reply is {"isok":1,"msg":"","result":[]}.
    server().replaceReply(read.path, R"({"isok":1,"msg":"","result":)" + read.emptyResult + "}");
    walk({read.read});
    server().clearScript(read.path);
    EXPECT_TRUE(kit::alerts().empty()) << tail();
    if (!read.emptyText.empty()) {
        EXPECT_TRUE(shows(read.emptyText)) << read.emptyText << "\n" << tail();
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// distinct. "the list's next page" becomes TheListsNextPage. Digits are treated as gaps here, so
// two rows that differ only in a digit would collide.
std::string readScreenName(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name;
    bool upper = true;
    for (const char c : std::string(screenReads().at(info.param).screen)) {
        // Skipped without asking for a capital, so the letter after it stays small: "list's" gives
        // Lists, not ListS.
        if (c == '\'')
            continue;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// Range leaves out its end, so the indices run from 0 to the last row.
INSTANTIATE_TEST_SUITE_P(EveryReadScreen, ReadFailuresTest,
                         ::testing::Range<std::size_t>(0, screenReads().size()), readScreenName);

} // namespace
} // namespace lirvo::launcher
