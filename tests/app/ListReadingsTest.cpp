// Every screen the app registers has its row reading (the check that holds each row's fields to what
// the list read, and the function reading the rows on show) or the stated reason it lists nothing
// read from the service; the screens are read from the running registry and from the one place
// that registers them.
#include "explorer/ListReadings.h"
#include "explorer/PagedListInvariant.h"
#include "shell/ScreenFactory.h"
#include "world/AppScreens.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {

namespace {

namespace listReadings = explorer::listReadings;

// The classes the registration of the app's screens names: `X::registerScreen()` and the classes that
// put screens up their own way (`X::install()`, `X::registerWithEngine()`), by the call.
std::vector<std::pair<std::string, std::string>> callsIn(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    static const std::regex call(R"((\w+)::(registerScreen|install|registerWithEngine)\(\);)");
    std::vector<std::pair<std::string, std::string>> calls;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator();
         ++it)
        calls.emplace_back((*it)[1].str(), (*it)[2].str());
    return calls;
}

// The screens the app registers: the running registry's, and the classes the registration names
// that put screens up their own way. The registration's `registerScreen` calls are the registry's.
std::vector<std::string> registeredScreens() {
    ScreenFactory::resetForTesting();
    world::registerBuiltScreens();
    const std::vector<std::string> running = ScreenFactory::shared().registeredNames();
    std::vector<std::string> screens = running;
    std::set<std::string> named;
    for (const auto& [screen, how] : callsIn(std::string(LIRVO_SOURCE_DIR) + "/app/world/AppScreens.cpp")) {
        if (how == "registerScreen")
            named.insert(screen);
        else
            screens.push_back(screen);
    }
    EXPECT_EQ(named, std::set<std::string>(running.begin(), running.end()))
        << "the registration's calls and the running registry differ";
    EXPECT_GT(screens.size(), 50u);
    return screens;
}

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += "  " + item + "\n";
    return text;
}

} // namespace

TEST(ListReadings, EveryRegisteredScreenHasARowReadingOrAReason) {
    const std::vector<std::string> screens = registeredScreens();
    const std::vector<std::string> gaps = listReadings::gaps(screens, listReadings::all());
    EXPECT_TRUE(gaps.empty()) << lines(gaps);
    // The lists the service's data fills whose rows no check reads yet.
    std::vector<std::string> unread;
    for (const explorer::ListReading& entry : listReadings::all())
        if (entry.reason.starts_with("not read yet"))
            unread.emplace_back(entry.screen);
    RecordProperty("unread", testing::PrintToString(unread));
}

// A registered screen taken out of the entries, or an entry left for a screen taken out of the
// registration, is named.
TEST(ListReadings, AScreenOutOfTheEntriesOrAnEntryOfNoScreenIsNamed) {
    const std::vector<std::string> screens = registeredScreens();
    const std::span<const explorer::ListReading> all = listReadings::all();
    for (std::size_t out : {std::size_t{0}, all.size() / 2, all.size() - 1}) {
        std::vector<explorer::ListReading> fewer(all.begin(), all.end());
        const std::string screen(fewer[out].screen);
        SCOPED_TRACE(screen);
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(out));
        EXPECT_EQ(listReadings::gaps(screens, fewer),
                  std::vector<std::string>{screen + ": registered, with neither a row reading nor a reason"});
        std::vector<std::string> unregistered = screens;
        std::erase(unregistered, screen);
        EXPECT_EQ(listReadings::gaps(unregistered, all),
                  std::vector<std::string>{screen + ": an entry for a screen no longer registered"});
    }
    std::vector<explorer::ListReading> halfDone(all.begin(), all.end());
    halfDone.front().reason = {};
    halfDone.front().rows = nullptr;
    halfDone.front().check = {};
    EXPECT_EQ(listReadings::gaps(screens, halfDone),
              std::vector<std::string>{std::string(halfDone.front().screen) +
                                       ": neither a row reading nor a reason"});
}

// A row differs from what the check expects in any field either side has, amounts by value, fields the
// check cannot read aside.
TEST(ListReadings, ARowDiffersInAnyFieldEitherSideHas) {
    namespace field = listReadings::field;
    explorer::ExpectedRow expected;
    expected.fields = {{field::kHotel, "澜庭酒店"}, {field::kAmount, "￥838"}, {field::kCashBack, ""}};
    expected.unread = {field::kTime};
    const auto differs = [&expected](explorer::ShownRow shown) {
        return listReadings::differences(shown, expected);
    };
    EXPECT_TRUE(
        differs({{field::kHotel, "澜庭酒店"}, {field::kAmount, "￥838.00"}, {field::kTime, "任意"}}).empty());
    EXPECT_TRUE(
        differs({{field::kHotel, "澜庭酒店"}, {field::kAmount, "￥0838"}, {field::kCashBack, ""}}).empty());
    EXPECT_EQ(differs({{field::kHotel, "澜庭酒店"}, {field::kAmount, "838"}}),
              std::vector<std::string>{"amount 「838」 for 「￥838」"});
    EXPECT_EQ(differs({{field::kHotel, "澜庭"}, {field::kAmount, "￥838"}, {field::kStars, "四星"}}),
              (std::vector<std::string>{"hotel 「澜庭」 for 「澜庭酒店」", "stars 「四星」 for 「」"}));
    EXPECT_EQ(differs({{field::kAmount, "￥838"}, {field::kCashBack, "返现：￥20"}}),
              (std::vector<std::string>{"cashback 「返现：￥20」 for 「」", "hotel 「」 for 「澜庭酒店」"}));
}

// A page of the review side's paged lists as the reply left: every entry's shown fields, in order.
TEST(PagedListReading, PagesAsTheRepliesLeft) {
    using Read = explorer::ListStateInvariant::Read;
    namespace field = listReadings::field;
    const auto kinds = explorer::PagedListInvariant::kinds();
    ASSERT_EQ(kinds.size(), 6u);
    const auto logged = [](int status, const char* body) {
        booking::LoggedRequest request;
        request.method = "GET";
        request.status = status;
        request.replyBody = body;
        return request;
    };
    const struct {
        const char* what;
        std::size_t kind;
        booking::LoggedRequest reply;
        Read read;
        std::vector<explorer::ShownRow> rows;
    } cases[] = {
        {"stays, one no object",
         0,
         logged(200, R"({"isok":1,"result":{"hotels":[{"hotelname":"澜庭酒店","xinghao":"大床房"},7,)"
                     R"({"hotelname":"甲","xinghao":null}]}})"),
         Read::kTaken,
         {{{field::kHotel, "澜庭酒店"}, {field::kRoom, "大床房"}},
          {{field::kHotel, "甲"}, {field::kRoom, ""}}}},
        {"album hotels, counts as texts and numbers, one no object",
         1,
         logged(200,
                R"({"isok":"1","result":{"hotels":[{"hotelname":"甲","uptime":"2013-02-05","nums":"03"},)"
                R"(7,{"hotelname":"乙","nums":12}, {"hotelname":"丙"}]}})"),
         Read::kTaken,
         {{{field::kHotel, "甲"}, {field::kTime, "2013-02-05"}, {field::kCount, "3"}},
          {{field::kHotel, "乙"}, {field::kTime, ""}, {field::kCount, "12"}},
          {{field::kHotel, "丙"}, {field::kTime, ""}, {field::kCount, "0"}}}},
        {"activities, read whole",
         2,
         logged(200, R"({"result":[{"activity_name":"春季特惠","activity_starttime":"2013-03-01"},"x"]})"),
         Read::kTaken,
         {{{field::kName, "春季特惠"}, {field::kTime, "2013-03-01"}}}},
        {"activities as no list", 2, logged(200, R"({"isok":1,"result":{"list":[]}})"), Read::kUnknown, {}},
        {"no list", 0, logged(200, R"({"isok":1,"result":{"hotels":null}})"), Read::kTaken, {}},
        {"a refusal", 1, logged(200, R"({"isok":0,"msg":"登录已失效"})"), Read::kNone, {}},
        {"a failure", 0, logged(500, "oops"), Read::kNone, {}},
        {"a list that is no list",
         1,
         logged(200, R"({"isok":1,"result":{"hotels":{"a":1}}})"),
         Read::kUnknown,
         {}},
        {"no result", 0, logged(200, R"({"isok":1})"), Read::kUnknown, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        std::vector<explorer::ExpectedRow> rows;
        EXPECT_EQ(explorer::PagedListInvariant::pageOf(each.reply, kinds[each.kind], &rows), each.read);
        std::vector<explorer::ShownRow> fields;
        for (const explorer::ExpectedRow& row : rows) {
            EXPECT_TRUE(row.unread.empty());
            fields.push_back(row.fields);
        }
        EXPECT_EQ(fields, each.rows);
    }
}

// The photo viewer's pages as a wall's read left them: each stay's photos, each with its category,
// its place and its review in words.
TEST(PagedListReading, TheViewersPagesAreEachStaysPhotos) {
    namespace field = listReadings::field;
    const explorer::PagedListInvariant::Kind& viewer = explorer::PagedListInvariant::kinds()[5];
    ASSERT_EQ(std::string(viewer.screen), "MyPhotoViewController");
    ASSERT_TRUE(viewer.listsOf);
    const nlohmann::json stays = nlohmann::json::parse(
        R"([{"pics":[{"type":"外观","shenhe":"1","jiangjin":"5"},"x",{"type":"大堂","shenhe":-1,"yuanyin":"模糊"}]},)"
        R"({"pics":[{"type":"客房","shenhe":0,"jiangjin":"no"},{"type":"餐厅","shenhe":2}]},{"pics":null},7])");
    const std::vector<std::vector<explorer::ExpectedRow>> lists = viewer.listsOf(stays);
    ASSERT_EQ(lists.size(), 2u);
    std::vector<std::vector<explorer::ShownRow>> fields;
    for (const auto& list : lists) {
        fields.emplace_back();
        for (const explorer::ExpectedRow& row : list) {
            EXPECT_TRUE(row.unread.empty());
            fields.back().push_back(row.fields);
        }
    }
    const std::vector<std::vector<explorer::ShownRow>> expected = {
        {{{field::kName, "外观"},
          {field::kPlace, "1/2"},
          {field::kNote, "该照片已通过审核，您成功获得￥5。您可在个人中心查看余额变动。"}},
         {{field::kName, "大堂"}, {field::kPlace, "2/2"}, {field::kNote, "照片审核未通过。原因：模糊"}}},
        {{{field::kName, "客房"},
          {field::kPlace, "1/2"},
          {field::kNote, "照片处于待审核阶段。我们将在您离店后2-3日完成审核，请耐心等候！"}},
         {{field::kName, "餐厅"},
          {field::kPlace, "2/2"},
          {field::kNote, "该照片已通过审核。您可在个人中心查看余额变动。"}}},
    };
    EXPECT_EQ(fields, expected);
}

} // namespace lirvo::launcher
