// The explorer's checks, each shown to break on a fault planted in the screen
// a walk reached (a label changed, a back button that does nothing, rows wiped
// after a failed reload, an alert that keeps coming back), and to hold on the
// same screen without it.
#include "LauncherTestSupport.h"
#include "booking/StoredZip.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "core/ValueText.h"
#include "explorer/CommentListInvariant.h"
#include "explorer/ExplorerInvariants.h"
#include "explorer/FavouritesInvariant.h"
#include "explorer/ListReadings.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/PriceInvariant.h"
#include "explorer/ReadAgainInvariant.h"
#include "explorer/SentAsShownInvariant.h"
#include "hotel/DetailViewCell.h"
#include "hotel/OrderDetailsViewController.h"
#include "hotel/OrderFormViewController.h"
#include "launcher/BackControl.h"
#include "launcher/KitDriver.h"
#include "launcher/Launcher.h"
#include "passes/PassLibrary.h"
#include "review/CameraHotelListViewController.h"
#include "review/CustomUploadView.h"
#include "review/MyBadgeView.h"
#include "review/MyCommentListCell.h"
#include "review/MyCommentListViewController.h"
#include "review/MyPhotoHotelListViewController.h"
#include "review/MyPhotoViewController.h"
#include "review/MyPhotoWallViewController.h"
#include "review/PUFirstViewController.h"
#include "review/PhotoListCell.h"
#include "review/PhotoWallCell.h"
#include "search/HotelListViewCell.h"
#include "search/HotelListViewController.h"
#include "search/LactionAndHotelNameViewController.h"
#include "search/MyStoreViewController.h"
#include "search/MyTabBarView.h"
#include "search/PriceViewController.h"
#include "search/RootViewController.h"
#include "search/SearchWordViewController.h"
#include "service/MyLirvoObject.h"
#include "shell/AppTabBarController.h"
#include "shell/MyBackView.h"
#include "shell/MyPriceView.h"
#include "shell/ReadFailure.h"
#include "shell/StackMoves.h"
#include "storage/DataFactory.h"
#include "storage/HotelDetailModel.h"
#include "support/TempDir.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"
#include "user/AddPeopleViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/CustomerCell.h"
#include "user/FeedBackViewController.h"
#include "user/HotelOrderCell.h"
#include "user/HotelOrderHistoryViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "world/AppScreens.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {

using explorer::CommentListInvariant;
using explorer::ExplorerInvariants;
using explorer::FavouritesInvariant;
using explorer::ListStateInvariant;
using explorer::OutcomeInvariant;
using explorer::PriceInvariant;
using explorer::ReadAgainInvariant;
using explorer::SentAsShownInvariant;
using world::registerBuiltScreens;

namespace {

// A booking's request line changed on its way out ("from" replaced by "to"; nothing: as sent).
struct SentChange {
    const char* what;
    std::string from;
    std::string to;
};

// The step's lines with each change made to the booking sent: the price check, as it stood before
// the step, breaks exactly on the changed ones.
void expectOnlyChangedBookingsBreak(const PriceInvariant& shown, const std::string& printed,
                                    const std::vector<SentChange>& changes) {
    for (const SentChange& c : changes) {
        std::string sent = printed;
        if (!c.from.empty()) {
            const std::size_t at = sent.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what << ": " << sent;
            sent.replace(at, c.from.size(), c.to);
        }
        PriceInvariant check = shown;
        const std::optional<std::string> broken = check.afterStep(sent);
        EXPECT_EQ(broken.has_value(), !c.from.empty()) << c.what << ": " << broken.value_or("");
    }
}

// The app launched in process, its steps run with the explorer's checks.
class ExplorerChecksTest : public testing::Test {
protected:
    void SetUp() override {
        // The app's own screens, as the program has them (a test process has placeholders).
        registerBuiltScreens();
        launchIn(m_home.path());
    }

    // The app launched anew in `home`, as a new process of the program would be.
    void launchIn(const std::string& home) {
        m_launcher.reset();
        // As the program runs by default: its screen, its place, its day.
        const char* const arguments[] = {"lirvo", "--home", home.c_str()};
        std::string error;
        std::optional<LauncherOptions> parsed = LauncherOptions::parse(3, arguments, &error);
        ASSERT_TRUE(parsed) << error;
        LauncherOptions options = *parsed;
        m_launcher = std::make_unique<Launcher>(options, m_out, m_err);
        ASSERT_TRUE(m_launcher->prepare());
        ASSERT_TRUE(m_launcher->launchApp());
        m_checks.setRequests([this](const std::string& path) {
            const booking::BookingServer* server = m_launcher->bookingServer();
            return server ? server->requests(path) : std::vector<booking::LoggedRequest>();
        });
        m_checks.setHoldings(ListStateInvariant::holdingsOf([this] { return m_launcher->bookingServer(); }));
        m_checks.setCommentHoldings(
            CommentListInvariant::holdingsOf([this] { return m_launcher->bookingServer(); }));
    }

    // A step as the walk runs it: the checks see the screen before and after it.
    std::optional<ExplorerInvariants::Broken>
    step(const std::string& line, const std::function<void()>& plant = {}, bool faultArmed = false) {
        m_checks.beforeStep(line);
        const std::size_t mark = m_out.str().size();
        EXPECT_TRUE(m_launcher->step(line)) << line << ": " << m_err.str();
        if (plant)
            plant();
        ExplorerInvariants::StepFacts facts;
        facts.line = line;
        facts.printed = m_out.str().substr(mark);
        facts.faultArmed = faultArmed;
        facts.getsWaiting = !m_pathsBusy.empty();
        facts.pathsBusy = m_pathsBusy;
        return m_checks.afterStep(facts);
    }
    // The steps' facts tell of these paths in flight or waiting out the busy hold.
    std::vector<std::string> m_pathsBusy;

    // The alert on show let go without asking again (its cancel button).
    void dismissAlert() {
        const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
        if (alerts.empty())
            return;
        const std::vector<std::string>& buttons = alerts.back().buttons;
        const auto cancel = std::find(buttons.begin(), buttons.end(), "取消");
        walk({"press \"" + (cancel != buttons.end() ? *cancel : buttons.front()) + "\""});
    }

    // Steps that must all hold.
    void walk(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            const auto broken = step(line);
            ASSERT_FALSE(broken) << line << ": " << broken->invariant << ": " << broken->detail;
        }
    }

    // From the home screen to the booking form of the first room's guaranteed plan, as a member
    // without saved cards.
    void toGuaranteedPlan() {
        walk({"remember-login 10012345602 lirvo1235", "relaunch", "tap [MengZhaoAction:]",
              "tap [selSearchButton:]", "open-hotel 1", "scroll-to-end", "book-plan 3"});
        ASSERT_EQ(kit::visibleScreenName(), "OrderFormViewController");
    }

    // From the home screen to the member's page of the member with frequent guests and orders.
    void toMembersPage() {
        walk({"remember-login 10012345601 lirvo1234", "relaunch", "tap [MengZhaoAction:]", "tap-tab 4",
              "tap [MengZhaoAction:]"});
        ASSERT_EQ(kit::visibleScreenName(), "UserInfoViewController");
    }

    // The visible labels of the screen on show.
    static std::vector<std::shared_ptr<ui::Label>> labelsOnShow() {
        std::vector<std::shared_ptr<ui::Label>> labels =
            ui::test::findViews<ui::Label>(*kit::visibleScreen()->view());
        std::erase_if(labels, [](const auto& label) { return !label->isEffectivelyVisible(); });
        return labels;
    }

    static std::shared_ptr<OrderFormViewController> form() {
        return std::dynamic_pointer_cast<OrderFormViewController>(kit::visibleScreen());
    }

    const KeptHome m_home;
    std::ostringstream m_out;
    std::ostringstream m_err;
    std::unique_ptr<Launcher> m_launcher;
    ExplorerInvariants m_checks;
};

// The booking form's amounts follow from the plan: each planted change of what it shows breaks "price".
TEST_F(ExplorerChecksTest, TheFormsAmountsFollowThePlan) {
    toGuaranteedPlan();
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"the bar's amount off by one",
         [] { form()->priceView().setText(std::to_string(std::stoll(form()->priceView().text()) + 1)); }},
        {"the room row reads two rooms while the bar is for one",
         [] { form()->numberLabel().setText("2间"); }},
        {"the bar says no guarantee is needed", [] { form()->guaranteeLabel().setHidden(true); }},
    };
    for (const Case& c : cases) {
        const std::string amount = form()->priceView().text();
        const std::string rooms = form()->numberLabel().text();
        const auto broken = step("wait 1", c.plant);
        ASSERT_TRUE(broken) << c.what;
        EXPECT_EQ(broken->invariant, "price") << c.what << ": " << broken->detail;
        // Put back as it was: the same step then holds.
        form()->priceView().setText(amount);
        form()->numberLabel().setText(rooms);
        form()->guaranteeLabel().setHidden(false);
        const auto held = step("wait 1");
        EXPECT_FALSE(held) << c.what << ": " << held->detail;
    }
}

// The guarantee form shows the total the booking form showed when 担保 was pressed.
TEST_F(ExplorerChecksTest, TheGuaranteeFormShowsTheTotalTheBookingFormShowed) {
    toGuaranteedPlan();
    const std::string amount = form()->priceView().text();
    walk({"tap \"姓名\"", "type \"张三\"", "tap \"10012345602\"", "clear", "type \"000012345678\"",
          "tap \"完成\"", "tap \"担保\""});
    ASSERT_EQ(kit::visibleScreenName(), "AssureForm1ViewController");
    const auto total = ui::test::findVisibleViewsWithText("担保总额 ¥" + amount);
    ASSERT_EQ(total.size(), 1u) << kit::dump();
    auto* label = dynamic_cast<ui::Label*>(total.front().get());
    ASSERT_NE(label, nullptr);
    const auto broken = step("wait 1", [&] { label->setText("担保总额 ¥" + amount + "0"); });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "price") << broken->detail;
}

// The detail's price per night is the plan's stay divided by the nights, rounded up.
TEST_F(ExplorerChecksTest, TheDetailsNightlyPriceFollowsThePlan) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]",
          "open-hotel 1"});
    ASSERT_EQ(kit::visibleScreenName(), "HotelDetailViewController");
    const auto broken = step("wait 1", [] {
        for (const auto& cell : ui::test::findViews<DetailViewCell>(*kit::keyWindow())) {
            if (cell->priceLabel().alpha() > 0 && !cell->priceLabel().text().empty()) {
                cell->priceLabel().setText("1" + cell->priceLabel().text());
                return;
            }
        }
        ADD_FAILURE() << "no plan row shows a price";
    });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "price") << broken->detail;
}

// The booking that goes out is the one on show: its plan, dates and rooms.
TEST_F(ExplorerChecksTest, TheBookingSentIsTheOneOnShow) {
    walk({"remember-login 10012345602 lirvo1235", "relaunch", "tap [MengZhaoAction:]",
          "tap [selSearchButton:]", "open-hotel 1", "book-plan 1", "tap \"姓名\"", "type \"张三\"",
          "tap \"10012345602\"", "clear", "type \"000012345678\"", "tap \"完成\""});
    ASSERT_EQ(kit::visibleScreenName(), "OrderFormViewController");
    PriceInvariant shown;
    shown.beforeStep(); // the form on show when its button is pressed
    const std::size_t mark = m_out.str().size();
    ASSERT_TRUE(m_launcher->step("tap \"提交订单\""));
    const std::string printed = m_out.str().substr(mark);
    ASSERT_NE(printed.find("request: POST /v20/postBook.php"), std::string::npos) << printed;
    expectOnlyChangedBookingsBreak(shown, printed,
                                   {{"as sent", "", ""},
                                    {"one more room", " roomNum=1 ", " roomNum=2 "},
                                    {"another check-in day", " tm1=", " tm1=1"},
                                    {"another plan", " pid=", " pid=9"}});
    // The fields the service's log kept, each changed on its way out: the guest, the mobile, the
    // arrival and the hotel and room the form showed.
    const struct {
        const char* field;
        const char* to;
    } logged[] = {{nullptr, nullptr},        {"guestname", "李四"}, {"guestname", "张三 "},
                  {"mobile", "10020138001"}, {"latetime", "23:59"}, {"hid", "1002"},
                  {"rid", "100102"}};
    for (const auto& c : logged) {
        SCOPED_TRACE(c.field ? c.field : "as sent");
        PriceInvariant check = shown;
        check.setRequests([this, c](const std::string& path) {
            std::vector<booking::LoggedRequest> requests = m_launcher->bookingServer()->requests(path);
            if (c.field && !requests.empty()) {
                booking::FormFields changed;
                for (const auto& item : requests.back().form.items())
                    changed.add(item.name, item.name == c.field ? std::string(c.to) : item.value);
                requests.back().form = changed;
            }
            return requests;
        });
        const std::optional<std::string> broken = check.afterStep(printed);
        EXPECT_EQ(broken.has_value(), c.field != nullptr) << broken.value_or("");
    }
}

// A booking from the new-card form carries the card the form held: the last four of its number are
// those the stand-in's log keeps of the pucardno sent.
TEST_F(ExplorerChecksTest, ABookingFromTheNewCardFormCarriesTheCardItHeld) {
    toGuaranteedPlan();
    walk({"tap \"姓名\"",          "type \"张三\"",
          "tap \"10012345602\"",   "clear",
          "type \"000012345678\"", "tap \"完成\"",
          "tap \"担保\"",          "tap-at 160 96",
          "scroll-to-end",         "tap \"招商银行\"",
          "tap-at 160 139",        "tap [doneButtonClicked:]",
          "tap-at 205 184",        "type \"0900000000000019\"",
          "tap \"完成\"",          "tap \"位于信用卡签名区后三位数\"",
          "type \"123\"",          "tap \"完成\"",
          "tap-at 205 270",        "type \"110101199001011234\"",
          "tap-at 205 195",        "type \"张三\"",
          "tap-at 100 40"});
    ASSERT_EQ(kit::visibleScreenName(), "AssureForm1ViewController") << kit::dump();
    PriceInvariant shown;
    shown.beforeStep(); // the guarantee form on show when its button is pressed
    const std::size_t mark = m_out.str().size();
    ASSERT_TRUE(m_launcher->step("tap \"提交订单\""));
    const std::string printed = m_out.str().substr(mark);
    ASSERT_NE(printed.find("request: POST /v20/postBook.php"), std::string::npos) << printed;
    const struct {
        const char* what;
        const char* to; // the logged pucardno (nothing: as sent)
    } cases[] = {{"as sent", nullptr}, {"another card's last four", "************0027"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PriceInvariant check = shown;
        check.setRequests([this, c](const std::string& path) {
            std::vector<booking::LoggedRequest> requests = m_launcher->bookingServer()->requests(path);
            if (c.to && !requests.empty()) {
                booking::FormFields changed;
                for (const auto& item : requests.back().form.items())
                    changed.add(item.name, item.name == "pucardno" ? std::string(c.to) : item.value);
                requests.back().form = changed;
            }
            return requests;
        });
        const std::optional<std::string> broken = check.afterStep(printed);
        EXPECT_EQ(broken.has_value(), c.to != nullptr) << broken.value_or("");
    }
}

// A push may open an order's detail over a guarantee form whose question before booking again is up,
// after a booking form of another plan was shown; its 再次预订 sends the guarantee form's booking, which
// is held to the booking form that guarantee form was opened from, not to the one shown last.
TEST_F(ExplorerChecksTest, ABookingSentAgainUnderAnotherScreenIsTheGuaranteeFormsOwn) {
    const std::string push = R"(push {"aps":{"alert":"您的订单已入住","type":"2","orderid":"13030100001",)"
                             R"("title":"入住提醒","timer1":"2013-05-01 09:05"}})";
    toGuaranteedPlan();
    walk({"tap \"姓名\"", "type \"张三\"", "tap \"10012345602\"", "clear", "type \"000012345678\"",
          "tap \"完成\"", "tap \"担保\"", "tap-at 160 96", "scroll-to-end", "tap \"招商银行\"",
          "tap-at 160 139", "tap [doneButtonClicked:]", "tap-at 205 184", "type \"0900000000000019\"",
          "tap \"完成\"", "tap \"位于信用卡签名区后三位数\"", "type \"123\"", "tap \"完成\"",
          "tap-at 205 270", "type \"110101199001011234\"", "tap-at 205 195", "type \"张三\"", "tap-at 100 40",
          // The booking's answer lost: the form asks before its next one goes out.
          "service lose /v20/postBook.php 1", "tap \"提交订单\"", "press \"确定\"",
          // Over the guarantee form: the order's detail, its hotel and a booking form of another plan.
          push, "press \"查看\"", "tap \"曦湾度假(北京松涛店)\"", "scroll-to-end", "book-plan 4", "back",
          "press \"离开\"", "back", "back", "tap \"提交订单\"", push, "press \"查看\""});
    ASSERT_EQ(kit::visibleScreenName(), "OrderDetailsViewController") << kit::dump();
    ASSERT_FALSE(kit::alerts().empty());
    ASSERT_EQ(kit::alerts().back().message, "订单可能已提交，是否再次预订？");
    PriceInvariant shown;
    shown.beforeStep(); // a check that saw no booking form: the question's form is the one sending
    const std::size_t mark = m_out.str().size();
    walk({"press \"再次预订\""});
    const std::string printed = m_out.str().substr(mark);
    ASSERT_NE(printed.find("request: POST /v20/postBook.php"), std::string::npos) << printed;
    ASSERT_NE(printed.find(" ishold=1 "), std::string::npos) << printed;
    expectOnlyChangedBookingsBreak(shown, printed,
                                   {{"as sent", "", ""},
                                    {"one more room", " roomNum=1 ", " roomNum=2 "},
                                    {"another plan", " pid=", " pid=9"}});
}

// From the home screen to a filled-in booking form of the first plan, as a member without saved cards.
constexpr const char* kToFilledForm[] = {"remember-login 10012345602 lirvo1235",
                                         "relaunch",
                                         "tap [MengZhaoAction:]",
                                         "tap [selSearchButton:]",
                                         "open-hotel 1",
                                         "book-plan 1",
                                         "tap \"姓名\"",
                                         "type \"张三\"",
                                         "tap \"10012345602\"",
                                         "clear",
                                         "type \"000012345678\"",
                                         "tap \"完成\""};

// A label on show, found by its text, given another.
std::function<void()> relabel(const std::string& from, const std::string& to) {
    return [from, to] {
        const auto views = ui::test::findVisibleViewsWithText(from);
        ASSERT_FALSE(views.empty()) << from;
        auto* label = dynamic_cast<ui::Label*>(views.front().get());
        ASSERT_NE(label, nullptr) << from;
        label->setText(to);
    };
}

// After submit the result screen shows the booking reply's amount and bonus, and the order detail
// the order-detail reply's amount, stay, guest and mobile: changed on the way to the screen, they break.
TEST_F(ExplorerChecksTest, TheScreensAfterSubmitShowWhatTheServiceReplied) {
    walk(std::vector<std::string>(std::begin(kToFilledForm), std::end(kToFilledForm)));
    walk({"tap \"提交订单\""});
    ASSERT_EQ(kit::visibleScreenName(), "OrderViewController") << kit::dump();
    const std::vector<std::string> result = kit::visibleTexts();
    const auto caption = std::find(result.begin(), result.end(), "订单金额:");
    ASSERT_TRUE(caption != result.end() && caption + 1 != result.end()) << kit::dump();
    const std::string amount = *(caption + 1);
    {
        const auto broken = step("wait 1", relabel(amount, amount + "5")); // a bonus added in, say
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "price") << broken->detail;
        relabel(amount + "5", amount)();
    }
    walk({"tap \"订单详情\""});
    ASSERT_EQ(kit::visibleScreenName(), "OrderDetailsViewController") << kit::dump();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"￥" + amount, "￥" + amount + "0"},
                                   {"张三", "李四"},
                                   {"000012345678", "000012345679"}}) {
        SCOPED_TRACE(from + " -> " + to);
        const auto broken = step("wait 1", relabel(from, to));
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "price") << broken->detail;
        relabel(to, from)();
    }
}

// A result screen that says the order was booked shows the order a booking answer named in a yes; one
// that says it failed follows a no. A screen showing another order, or none, breaks "outcome".
TEST_F(ExplorerChecksTest, ABookingShownAsBookedNeedsAYesThatNamedItsOrder) {
    // The order number shown, given another text.
    const auto reorder = [](const std::string& to) {
        return [to] {
            const std::vector<std::string> texts = kit::visibleTexts();
            const auto caption = std::find(texts.begin(), texts.end(), "订单ID:");
            ASSERT_TRUE(caption != texts.end() && caption + 1 != texts.end()) << kit::dump();
            relabel(*(caption + 1), to)();
        };
    };
    // A yes the script gives in the service's place: nothing is booked, so each row books the same plan.
    const char* const yes = R"(service reply /v20/postBook.php "{\"isok\":1,\"msg\":\"ok\",\"result\":{)"
                            R"(\"order_id\":\"13050199999\",\"orderstatus\":\"待确认\",\"z_price\":\"4321\",)"
                            R"(\"tm1\":\"2013-05-01\",\"tm2\":\"2013-05-02\",\"rooms\":\"1\"}}" 1)";
    const struct {
        const char* what;
        const char* rule; // before 提交订单 (none: the service answers alone)
        std::function<void()> plant;
        bool breaks;
    } cases[] = {
        {"a yes naming the order", yes, {}, false},
        {"another order's number shown", yes, reorder("13050199998"), true},
        {"no order number shown", yes, reorder(""), true},
        {"a refusal in the reply's words",
         R"(service reply /v20/postBook.php "{\"isok\":0,\"msg\":\"满房\"}" 1)",
         {},
         false},
        // (Last: the plan booked is then sold out.)
        {"the service's own yes", nullptr, {}, false},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Back from the last result to the search, then to the filled-in form.
        for (int back = 0; back < 8 && !first && kit::visibleScreenName() != "RootViewController"; ++back) {
            const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
            if (alerts.empty())
                walk({"back"});
            else if (std::find(alerts.back().buttons.begin(), alerts.back().buttons.end(), "离开") !=
                     alerts.back().buttons.end())
                walk({"press \"离开\""});
            else
                dismissAlert();
        }
        walk(std::vector<std::string>(std::begin(kToFilledForm) + (first ? 0 : 3), std::end(kToFilledForm)));
        first = false;
        if (c.rule)
            walk({c.rule});
        const auto broken = step("tap \"提交订单\"", c.plant);
        ASSERT_EQ(kit::visibleScreenName(), "OrderViewController") << kit::dump();
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : "");
        if (broken) {
            EXPECT_EQ(broken->invariant, "outcome") << broken->detail;
        }
    }
}

// A change's own "done" text needs a yes the service's answer gave for it, and its own "failed" text a
// change the service did not make (never taken, or answered no); after a lost, cut or unreadable
// answer the screen may say neither. Read from the stand-in's log, whatever the app made of it.
TEST_F(ExplorerChecksTest, AChangesDoneOrFailedTextNeedsWhatTheServiceDid) {
    const auto logged = [](const char* path, int status, bool served, const char* mark, const char* body) {
        booking::LoggedRequest request;
        request.sequence = 7;
        request.method = "POST";
        request.path = path;
        request.status = status;
        request.served = served;
        if (mark)
            request.scriptMarks.emplace_back(mark);
        request.replyBody = body;
        return request;
    };
    const char* const feedback = "/v20/feedBack.php";
    const char* const cancel = "/v20/CancelOrder.php";
    const char* const remove = "/v20/userDelCommonGuest.php";
    const std::string thanks = FeedBackViewController::kOutcomes.done.text;
    const std::string notSent = FeedBackViewController::kOutcomes.refused.text;
    const std::string notCancelled = OrderDetailsViewController::kCancelOutcomes.refused.text;
    const std::string removed = MyChangZhuPeopleViewController::kDeleteOutcomes.done.text;
    const struct {
        const char* what;
        std::vector<booking::LoggedRequest> log;
        std::string told;
        bool breaks;
    } cases[] = {
        {"done after a yes", {logged(feedback, 200, true, nullptr, R"({"isok":1})")}, thanks, false},
        {"done after a lost answer", {logged(feedback, 0, true, "answer lost", "")}, thanks, true},
        {"done after a yes naming nothing but a page",
         {logged(feedback, 502, true, "acted, failed 502 html", "<html>")},
         thanks,
         true},
        {"done with nothing sent", {}, thanks, true},
        {"done after a scripted no",
         {logged(feedback, 200, false, "scripted reply", R"({"isok":0})")},
         thanks,
         true},
        {"failed after a no",
         {logged(feedback, 200, false, "scripted reply", R"({"isok":"0"})")},
         notSent,
         false},
        {"failed after a drop", {logged(feedback, 0, false, "dropped", "")}, notSent, false},
        {"failed with nothing sent", {}, notSent, false},
        {"failed after a yes", {logged(feedback, 200, true, nullptr, R"({"isok":1})")}, notSent, true},
        {"failed after a reply cut once it acted",
         {logged(feedback, 200, true, "acted, reply cut", R"({"isok":1,"m)")},
         notSent,
         true},
        {"a cancel failed after the service cancelled",
         {logged(cancel, 200, true, nullptr, R"({"isok":1})")},
         notCancelled,
         true},
        {"a cancel failed after a 500 {} once it acted",
         {logged(cancel, 500, true, "acted, failed 500 {}", "{}")},
         notCancelled,
         true},
        {"a guest removed after a held answer still out",
         {logged(remove, 0, false, "held", "")},
         removed,
         true},
        {"a guest removed after a yes",
         {logged(remove, 200, true, nullptr, R"({"isok":1,"msg":""})")},
         removed,
         false},
        // The screen read the guests or the order again and found the change made.
        {"a guest removed after a lost answer, read again",
         {logged(remove, 0, true, "answer lost", "")},
         removed,
         false},
        {"a cancel done after a 500 {} once it acted, read again",
         {logged(cancel, 500, true, "acted, failed 500 {}", "{}")},
         OrderDetailsViewController::kCancelOutcomes.done.text,
         false},
        {"feedback done after a lost answer is still no done: nothing reads it again",
         {logged(feedback, 0, true, "answer lost", "")},
         thanks,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutcomeInvariant check;
        const std::vector<booking::LoggedRequest> log = c.log;
        check.setRequests([log](const std::string& path) {
            std::vector<booking::LoggedRequest> found;
            for (const booking::LoggedRequest& request : log)
                if (request.path == path)
                    found.push_back(request);
            return found;
        });
        check.beforeStep("");
        ui::AlertView::create("提示", c.told, {}, "确定")->show();
        const std::optional<std::string> broken = check.afterStep();
        EXPECT_EQ(broken.has_value(), c.breaks) << broken.value_or("");
        dismissAlert();
    }
}

// What a screen does after a change's answer reached it is the step of its outcome row for that
// answer, whatever its alert says: a registration the service refused in its own words keeps its
// form; one the service made closes it with its alert's button.
TEST_F(ExplorerChecksTest, AScreenTakesItsRowsStepForTheAnswerThatReachedIt) {
    const struct {
        const char* what;
        const char* mobile;
        bool closed; // the form taken off as its alert's button is pressed
        bool breaks;
    } cases[] = {
        {"refused (the number taken), the form kept", "10012345601", false, false},
        {"refused (the number taken), the form closed", "10012345601", true, true},
        {"made, the form closed by its alert's button", "10012345677", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh run: its own stand-in, whose log starts again, and checks that start with it.
        m_checks = ExplorerInvariants();
        support::TempDir home;
        launchIn(home.path());
        walk({"scroll-to-end", "tap [onStartButton:]", "tap-tab camera", "tap [tenFastResgist]",
              "tap \"请输入注册的手机号码\"", std::string("type \"") + c.mobile + "\"",
              "tap \"请输入登录密码\"", "type \"first123\"", "tap \"请再次输入密码\"", "type \"first123\"",
              "tap [register1]"});
        ASSERT_EQ(kit::alerts().size(), 1u) << kit::dump();
        const auto broken = step("press \"确定\"", [this, &c] {
            if (!c.closed)
                return;
            ASSERT_EQ(kit::visibleScreenName(), "RegisterViewController");
            stackMoves::pop(*kit::visibleScreen());
            EXPECT_TRUE(m_launcher->step("wait 1")); // the slide out ends
            EXPECT_NE(kit::visibleScreenName(), "RegisterViewController");
        });
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : kit::dump());
        if (broken) {
            EXPECT_EQ(broken->invariant, "outcome") << broken->detail;
        }
    }
    // A reset code: its button counts down after a code sent or one that may have been, never
    // after a refusal.
    const struct {
        const char* what;
        const char* reply; // the service's reply in its place (nothing: its own)
        bool countsDown;   // the button made to count down after the answer
        bool breaks;
    } codes[] = {
        {"sent, counting down", nullptr, false, false},
        {"refused, the button ready", R"({\"isok\":0})", false, false},
        {"refused, counting down", R"({\"isok\":0})", true, true},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.what);
        m_checks = ExplorerInvariants();
        support::TempDir home;
        launchIn(home.path());
        walk({"scroll-to-end", "tap [onStartButton:]", "tap-tab camera", "tap \"忘记密码\"",
              "tap \"请输入注册的手机号码\"", "type \"10012345601\""});
        if (c.reply)
            walk({std::string("service reply /v20/sendResetPasswordCode.php \"") + c.reply + "\" 1"});
        const auto broken = step("tap [yanZhengMa]", [&c] {
            if (c.countsDown)
                std::dynamic_pointer_cast<ChoosePassViewController>(kit::visibleScreen())
                    ->button0()
                    .setTitle(std::string("59秒"), ui::controlState::kNormal);
        });
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : kit::dump());
        if (broken) {
            EXPECT_EQ(broken->invariant, "outcome") << broken->detail;
        }
    }
}

// The code button counting down where no code was asked for: its row for a request that never went
// out says the screen stays.
TEST_F(ExplorerChecksTest, ACodeCountdownWithNothingSentBreaks) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap-tab camera", "tap \"忘记密码\""});
    ASSERT_EQ(kit::visibleScreenName(), "ChoosePassViewController");
    const auto broken = step("wait 1", [] {
        std::dynamic_pointer_cast<ChoosePassViewController>(kit::visibleScreen())
            ->button0()
            .setTitle(std::string("59秒"), ui::controlState::kNormal);
    });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "outcome") << broken->detail;
}

// A stay photo's tile shows what became of its own upload: uploaded only after a yes that reached
// the app, failed after a no.
TEST_F(ExplorerChecksTest, AStayPhotosTileShowsWhatBecameOfItsUpload) {
    const struct {
        const char* what;
        const char* reply; // the service's reply in its place (nothing: its own)
        int marked;        // the tile's status planted after the answer (0: as the app left it)
        bool breaks;
    } cases[] = {
        {"uploaded, marked so", nullptr, 0, false},
        {"uploaded, marked failed", nullptr, 3, true},
        {"refused, marked failed", R"({\"isok\":0})", 0, false},
        {"refused, marked uploaded", R"({\"isok\":0})", 2, true},
        {"its answer lost, marked uploaded", "", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_checks = ExplorerInvariants();
        support::TempDir home;
        launchIn(home.path());
        walk({"scroll-to-end", "tap [onStartButton:]", "tap-tab camera", "tap \"请输入注册的手机号码\"",
              "type \"10012345601\"", "tap \"请输入登录密码\"", "type \"lirvo1234\"", "tap [login]",
              "press \"确定\"", "tap \"青禾精选(北京归帆店)\"", "tap [addPhotoAction:]",
              "tap [openCermaAction]", "camera", "tap [photoAction:]", "tap \"客房全景\"",
              "tap [SureAction:]"});
        ASSERT_EQ(kit::visibleScreenName(), PUFirstViewController::kClassName) << kit::dump();
        if (c.reply)
            walk({std::string(*c.reply
                                  ? "service reply /v20/postUserImage.php \"" + std::string(c.reply) + "\" 1"
                                  : "service lose /v20/postUserImage.php 1")});
        const auto broken = step("tap [submit]", [&c] {
            const auto screen = std::dynamic_pointer_cast<PUFirstViewController>(kit::visibleScreen());
            ASSERT_TRUE(screen && screen->tileAt(0));
            if (c.marked)
                screen->tileAt(0)->dic()->status = c.marked;
        });
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : kit::dump());
        if (broken) {
            EXPECT_EQ(broken->invariant, "outcome") << broken->detail;
        }
    }
}

// The pass library's add view shows only after a download that is the order's own pass, and a
// download that is none leaves the stored pass as it was.
TEST_F(ExplorerChecksTest, TheAddPassViewFollowsADownloadOfTheOrdersPass) {
    toMembersPage();
    walk({"tap \"酒店订单\"", "tap \"小憩之家(霁川长汀店)\""});
    const auto detail = std::dynamic_pointer_cast<OrderDetailsViewController>(kit::visibleScreen());
    ASSERT_TRUE(detail) << kit::dump();
    const std::string id = core::textOrEmpty(detail->detailDic()["id"]);
    const auto shows = [](std::string serial) {
        return [serial] { passes::PassLibrary::shared().recordPresentation({{serial}}); };
    };
    const auto stores = [](std::string serial) {
        return [serial] {
            booking::StoredZip zip;
            zip.add("pass.json", R"({"passTypeIdentifier":"pass.example.lirvo.hotel","serialNumber":")" +
                                     serial + R"("})");
            ASSERT_TRUE(core::FileSystem::writeAtomically(OrderDetailsViewController::passFilePath(),
                                                          core::bytesFromString(zip.bytes())));
        };
    };
    const struct {
        const char* what;
        const char* fault; // armed before the pass button (nothing: the service's own pass)
        std::function<void()> plant;
        bool breaks;
    } cases[] = {
        {"a failed download, nothing shown", "service fail /v20/passBook.php 500 1", {}, false},
        {"a failed download, the add view shown", "service fail /v20/passBook.php 500 1", shows(id), true},
        {"a refusal, the stored pass replaced", "service reply /v20/passBook.php \"{\\\"isok\\\":0}\" 1",
         stores(id), true},
        {"the order's pass, shown", nullptr, {}, false},
        {"the order's pass, another order's shown", nullptr, shows("9" + id), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault)
            walk({c.fault});
        const auto broken = step("tap \"[img: detail_tab_160_94_0]\"", c.plant);
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : kit::dump());
        if (broken) {
            EXPECT_EQ(broken->invariant, "outcome") << broken->detail;
        }
        dismissAlert();
        if (kit::visibleScreenName() == "PKAddPassesViewController")
            walk({"tap \"取消\""});
        ASSERT_EQ(kit::visibleScreenName(), "OrderDetailsViewController") << kit::dump();
    }
}

// A download still held at the stand-in is still asked for, whatever its reply will go through on
// the way: the pass it brings when let go is the order's own (seed 71138: held, pressed again with
// its reply to be rewritten, then let go).
TEST_F(ExplorerChecksTest, AHeldDownloadsPassIsAskedForUntilItIsLetGo) {
    toMembersPage();
    walk({"tap \"酒店订单\"", "tap \"小憩之家(霁川长汀店)\"", "service hold /v20/passBook.php",
          "tap \"[img: detail_tab_160_94_0]\"", "service rewrite /v20/passBook.php nulls 1",
          "tap \"[img: detail_tab_160_94_0]\"", "service release /v20/passBook.php"});
    EXPECT_EQ(kit::visibleScreenName(), "PKAddPassesViewController") << kit::dump();
}

// A change sends the entry on show: a cancel and a pass download the order whose number the detail
// shows (the pass by that order's record id, as the list gave it), a guest's delete the id the list
// reply gives the guest its pressed row shows. A screen showing another entry than the one its
// call names breaks "sent-as-shown"; a cancel told done over the detail of another order than the one
// it named breaks "outcome".
TEST_F(ExplorerChecksTest, AChangeSendsTheEntryTheScreenShows) {
    toMembersPage();
    walk({"tap \"酒店订单\"", "tap \"霁月酒店(云溪松涛店)\"", "back", "tap \"小憩之家(霁川长汀店)\""});
    const std::string shown = "订单ID：13030150010";
    const std::string other = "订单ID：13030150009";
    ASSERT_EQ(ui::test::findVisibleViewsWithText(shown).size(), 1u) << kit::dump();
    {
        SCOPED_TRACE("a pass download of the order on show holds, of another order breaks");
        relabel(shown, other)();
        const auto broken = step("tap \"[img: detail_tab_160_94_0]\"");
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "sent-as-shown") << broken->detail;
        EXPECT_NE(broken->detail.find("its record's id 1076"), std::string::npos) << broken->detail;
        if (kit::visibleScreenName() == "PKAddPassesViewController")
            walk({"tap \"取消\""});
        dismissAlert();
        relabel(other, shown)();
    }
    {
        SCOPED_TRACE("a cancel of another order than the one on show breaks");
        relabel(shown, other)();
        const auto broken = step("tap \"取消订单\"");
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "sent-as-shown") << broken->detail;
        EXPECT_NE(broken->detail.find("orderid=\"13030150010\""), std::string::npos) << broken->detail;
        dismissAlert();
    }
    walk({"back", "tap \"霁月酒店(云溪松涛店)\""});
    {
        SCOPED_TRACE("「订单已取消」 over the detail of another order than the cancel named breaks");
        const auto broken = step("tap \"取消订单\"", relabel("订单ID：13030150009", shown));
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "outcome") << broken->detail;
        EXPECT_NE(broken->detail.find("named order 13030150009"), std::string::npos) << broken->detail;
    }
    dismissAlert();
    walk({"back", "back", "tap \"常用入住人\""});
    ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController") << kit::dump();
    {
        SCOPED_TRACE("an edit form opened from a row showing another guest sends that guest's id");
        // (The step presses the front-most edit button: the last row's, 王芳's.)
        relabel("王芳", "李明")();
        relabel("10098765401", "10098765400")();
        walk({"tap [btn0Action:]", "tap \"王芳\"", "clear", "type \"王芳华\""});
        ASSERT_EQ(kit::visibleScreenName(), "ModifPeopleViewController") << kit::dump();
        const auto broken = step("tap [submit]");
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "sent-as-shown") << broken->detail;
        EXPECT_NE(broken->detail.find("李明 10098765400"), std::string::npos) << broken->detail;
    }
    dismissAlert();
    ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController") << kit::dump();
    {
        SCOPED_TRACE("a delete from a row showing another guest breaks");
        relabel("王芳华", "李明")();
        relabel("10098765401", "10098765400")();
        const auto broken = step("tap [btn1Action:]");
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "sent-as-shown") << broken->detail;
        EXPECT_NE(broken->detail.find("李明 10098765400"), std::string::npos) << broken->detail;
    }
    dismissAlert();
    walk({"back"});
    ASSERT_EQ(kit::visibleScreenName(), "UserInfoViewController") << kit::dump();
    walk({"tap [btn00Action]", "tap \"入住：2013-02-04\""});
    ASSERT_EQ(kit::visibleScreenName(), "MyCommentFormViewController") << kit::dump();
    {
        SCOPED_TRACE("a comment for another stay than the one its form shows breaks");
        relabel("澜庭酒店(北京揽月店)", "如归连锁(北京暮雪店)")();
        relabel("入住：2013-02-04", "入住：2013-02-03")();
        walk({"tap [checkoutButton:]", "tap \"6\"", "tap-at 230 196", "tap-at 230 225", "tap-at 193 254",
              "tap-at 267 283", "tap \"中评\"", "tap-at 150 380",
              "type \"房间干净，早餐品种丰富，下次还来\""});
        const auto broken = step("tap [submitCommont]");
        ASSERT_TRUE(broken) << kit::dump();
        EXPECT_EQ(broken->invariant, "sent-as-shown") << broken->detail;
        EXPECT_NE(broken->detail.find("sent orderid="), std::string::npos) << broken->detail;
    }
}

// An order cancelled from its detail shows the state the cancel's answer named, and the read's cash
// back (返), at every step it is on show.
TEST_F(ExplorerChecksTest, ACancelledDetailShowsTheStateItsCancelsAnswerNamed) {
    toMembersPage();
    walk({"tap \"酒店订单\"", "tap \"小憩之家(霁川长汀店)\"", "tap \"取消订单\""});
    ASSERT_EQ(kit::visibleScreenName(), "OrderDetailsViewController") << kit::dump();
    ASSERT_EQ(ui::test::findVisibleViewsWithText("已取消").size(), 1u) << kit::dump();
    const struct {
        const char* what;
        std::string from;
        std::string to;
    } plants[] = {
        {"the state it had before", "已取消", "已确认"},
        {"another cash back", "￥30", "￥31"},
    };
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.what);
        const auto broken = step("wait 1", relabel(plant.from, plant.to));
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "price") << broken->detail;
        relabel(plant.to, plant.from)();
    }
    walk({"press \"确定\"", "wait 1"});
}

// A frequent guest renamed in the booking form's picker, the service having taken the new name,
// shows the new name: its last read alone no longer holds.
TEST_F(ExplorerChecksTest, ARenameThePickerWasToldDoneShowsItsNewName) {
    walk({"remember-login 10012345601 lirvo1234", "relaunch", "tap [MengZhaoAction:]",
          "tap [selSearchButton:]", "open-hotel 1", "book-plan 1", "tap \"入住人\"",
          "tap \"[img: edit_button_464x271]\"", "type \"华\"", "tap \"确定\"", "wait 1"});
    ASSERT_EQ(kit::visibleScreenName(), "CustomerViewController");
    const auto broken = step("wait 1", [] {
        for (const auto& field : ui::test::findViews<ui::TextField>(*kit::visibleScreen()->view()))
            if (field->text() == "李明华")
                field->setText("李明");
    });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
}

// Two rows of the picker open, each holding its own new name (the first's refused): a new name is
// judged against the row whose 确定 the step presses, and the yes to the question before it goes out
// again against the row whose 确定 asked it, never against the first row open; the rows beside an
// open one are held to the guests. A row beside it showing another name than the guest's, or a row
// pressed showing another guest's phone than it sends, breaks.
TEST_F(ExplorerChecksTest, APickerRenameIsJudgedByTheRowWhoseDoneWasPressed) {
    walk({"remember-login 10012345601 lirvo1234", "relaunch", "tap [MengZhaoAction:]",
          "tap [selSearchButton:]", "open-hotel 1", "book-plan 1", "tap \"入住人\"",
          "service reply /v20/userModifyCommonGuest.php "
          "\"{\\\"isok\\\":0,\\\"msg\\\":\\\"姓名含有非法字符\\\"}\" 1",
          "tap \"[img: edit_button_464x271]\"", "type \"华\"", "tap \"确定\"", "press \"确定\""});
    ASSERT_EQ(kit::visibleScreenName(), "CustomerViewController") << kit::dump();
    // A row open for a new name, holding `name`.
    const auto shows = [](const std::string& name) {
        const auto fields = ui::test::findViews<ui::TextField>(*kit::visibleScreen()->view());
        return std::any_of(fields.begin(), fields.end(),
                           [&](const auto& field) { return field->isEnabled() && field->text() == name; });
    };
    ASSERT_TRUE(shows("李明华")) << kit::dump();
    // The second row opened beside it; its new name's answer lost and the read after it failing: it
    // may have been made, and the row stays open.
    walk({"tap \"[img: edit_button_464x271]\"", "type \"华\"",
          "service lose /v20/userModifyCommonGuest.php 1", "service drop /v20/userGetCommonGuest.php 1",
          "tap \"确定\" 2"});
    while (!kit::alerts().empty())
        dismissAlert();
    ASSERT_TRUE(shows("李明华") && shows("王芳华")) << kit::dump();
    // Pressed again: asked first, then sent on the yes.
    walk({"tap \"确定\" 2"});
    ASSERT_EQ(kit::alerts().size(), 1u) << kit::dump();
    walk({"press \"再次修改\""});
    dismissAlert();
    const std::vector<booking::LoggedRequest> renames =
        m_launcher->bookingServer()->requests("/v20/userModifyCommonGuest.php");
    ASSERT_EQ(renames.size(), 3u);
    EXPECT_EQ(renames.back().param("gid"), "301");
    EXPECT_EQ(renames.back().param("newname"), "王芳华");
    EXPECT_TRUE(shows("李明华")) << "the first row still open holding its name: " << kit::dump();
    {
        SCOPED_TRACE("the row beside the open one showing another name than the guest's breaks");
        const auto renamed = [](const std::string& from, const std::string& to) {
            for (const auto& field : ui::test::findViews<ui::TextField>(*kit::visibleScreen()->view()))
                if (!field->isEnabled() && field->text() == from)
                    field->setText(to);
        };
        const auto broken = step("wait 1", [&] { renamed("王芳华", "王芳"); });
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        renamed("王芳", "王芳华");
        walk({"wait 1"});
    }
    {
        SCOPED_TRACE("the row pressed showing the first guest's phone breaks");
        walk({"tap \"[img: edit_button_464x271]\"", "type \"华\""});
        // (The phone rides hidden in the row: the row's guest is told by it.)
        for (const auto& cell : ui::test::findViews<CustomerCell>(*kit::visibleScreen()->view()))
            if (cell->phoneLabel().text() == "10098765401")
                cell->phoneLabel().setText("10098765400");
        const auto broken = step("tap \"确定\" 2");
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "sent-as-shown") << broken->detail;
        EXPECT_NE(broken->detail.find("gid=\"301\""), std::string::npos) << broken->detail;
        dismissAlert();
    }
}

// A service may quote a total other than the form's: the result screen shows its own, and holds.
TEST_F(ExplorerChecksTest, AReplyTotalThatDiffersFromTheFormHolds) {
    walk(std::vector<std::string>(std::begin(kToFilledForm), std::end(kToFilledForm)));
    walk({"service reply /v20/postBook.php "
          "\"{\\\"isok\\\":1,\\\"msg\\\":\\\"ok\\\",\\\"result\\\":{\\\"order_id\\\":"
          "\\\"13050199999\\\",\\\"orderstatus\\\":\\\"待确认\\\",\\\"z_price\\\":\\\"4321\\\","
          "\\\"Jiangjin\\\":\\\"12\\\",\\\"tm1\\\":\\\"2013-05-01\\\",\\\"tm2\\\":"
          "\\\"2013-05-02\\\",\\\"rooms\\\":\\\"1\\\"}}\" 1",
          "tap \"提交订单\""});
    ASSERT_EQ(kit::visibleScreenName(), "OrderViewController") << kit::dump();
    EXPECT_EQ(ui::test::findVisibleViewsWithText("4321").size(), 1u) << kit::dump();
    EXPECT_EQ(ui::test::findVisibleViewsWithText("¥12").size(), 1u) << kit::dump();
    const auto broken = step("wait 1", relabel("¥12", "¥13"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "price") << broken->detail;
}

// A bonus the reply grants shows on the result screen; one too large to be an amount (past the whole
// numbers the app reads) is left out as unreadable, and that holds.
TEST_F(ExplorerChecksTest, TheResultShowsTheBonusGrantedUnlessItIsNoAmount) {
    const struct {
        const char* bonus;
        bool shown;
    } cases[] = {{"12", true}, {"99999999999999999999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bonus);
        // From the launch, or home again from the last result, to the filled-in form.
        if (kit::visibleScreenName() == "OrderViewController")
            walk({"back"});
        walk(
            std::vector<std::string>(std::begin(kToFilledForm) + (c.shown ? 0 : 3), std::end(kToFilledForm)));
        walk({std::string(
                  "service reply /v20/postBook.php "
                  "\"{\\\"isok\\\":1,\\\"msg\\\":\\\"ok\\\",\\\"result\\\":{\\\"order_id\\\":"
                  "\\\"13050199999\\\",\\\"orderstatus\\\":\\\"待确认\\\",\\\"z_price\\\":\\\"4321\\\","
                  "\\\"Jiangjin\\\":\\\"") +
                  c.bonus +
                  "\\\",\\\"tm1\\\":\\\"2013-05-01\\\",\\\"tm2\\\":\\\"2013-05-02\\\",\\\"rooms\\\":"
                  "\\\"1\\\"}}\" 1",
              "tap \"提交订单\""});
        ASSERT_EQ(kit::visibleScreenName(), "OrderViewController") << kit::dump();
        EXPECT_EQ(ui::test::findVisibleViewsWithText("¥" + std::string(c.bonus)).size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // Left out although it reads: the granted bonus goes missing.
            const auto views = ui::test::findVisibleViewsWithText("¥12");
            auto* label = views.empty() ? nullptr : dynamic_cast<ui::Label*>(views.front().get());
            ASSERT_NE(label, nullptr);
            const auto broken = step("wait 1", [label] { label->setText(""); });
            ASSERT_TRUE(broken);
            EXPECT_EQ(broken->invariant, "price") << broken->detail;
            label->setText("¥12");
        }
    }
}

// A sort the service does not answer leaves the sort bar as it was: one that keeps the new sort
// selected (or its direction) breaks "rows" at the sort itself, before any further page.
TEST_F(ExplorerChecksTest, AFailedSortLeavesTheSortBarAsItWas) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]"});
    auto list = std::dynamic_pointer_cast<HotelListViewController>(kit::visibleScreen());
    ASSERT_TRUE(list && list->tabBarView());
    const std::shared_ptr<ui::Button> price = list->tabBarView()->button3();
    const struct {
        const char* what;
        std::function<void()> plant;
        bool breaks;
    } cases[] = {
        {"the bar put back", {}, false},
        {"the price sort left selected", [price] { price->setSelected(true); }, true},
        {"the price sort's direction left turned", [price] { price->setTag(price->tag() + 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool selected = price->isSelected();
        const int tag = price->tag();
        walk({"service fail /v20/search.php 500 1"});
        const auto broken = step("tap [tabBarViewPriceButtonClicked:]", c.plant);
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : "");
        if (broken) {
            EXPECT_EQ(broken->invariant, "rows") << broken->detail;
        }
        price->setSelected(selected);
        price->setTag(tag);
        dismissAlert();
    }
}

// Rows a user saw stay on show when the list is asked for again and that fails.
TEST_F(ExplorerChecksTest, RowsStayAfterAFailedReload) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]"});
    auto list = std::dynamic_pointer_cast<HotelListViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->hotelListArray().empty());
    const auto hotels = list->hotelListArray();
    // The further page fails: the rows stay.
    walk({"service fail /v20/search.php 500 1", "scroll-to-end"});
    ASSERT_EQ(list->hotelListArray().size(), hotels.size());
    dismissAlert();

    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"the rows wiped",
         [&] {
             list->setHotelListArray({});
             list->tableview_()->reloadData();
         }},
        {"the rows hidden", [&] { list->tableview_()->setHidden(true); }},
    };
    for (const Case& c : cases) {
        walk({"service fail /v20/search.php 500 1"});
        const auto broken = step("scroll-to-end", c.plant);
        ASSERT_TRUE(broken) << c.what;
        EXPECT_EQ(broken->invariant, "rows") << c.what << ": " << broken->detail;
        list->setHotelListArray(hotels);
        list->tableview_()->setHidden(false);
        list->tableview_()->reloadData();
        dismissAlert();
    }
}

// After a failed sort, filter or tab the next further page goes on with the last page 1 answered,
// and no hotel shows twice in one list.
TEST_F(ExplorerChecksTest, AFurtherPageOfAnotherQueryOrAHotelTwiceBreaksRows) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]"});
    auto list = std::dynamic_pointer_cast<HotelListViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    const std::string first = "request: GET /v20/search.php cityid=0101 page=1 px=1 os=ios\n";
    const struct {
        const char* what;
        std::string printed;
        bool breaks;
    } cases[] = {
        {"page 2 of the list answered", "request: GET /v20/search.php cityid=0101 page=2 px=1 os=ios\n",
         false},
        {"a failed sort, then page 2 of the list shown",
         "request: GET /v20/search.php cityid=0101 page=1 px=3 os=ios -> 500 [failed 500]\n"
         "request: GET /v20/search.php cityid=0101 page=2 px=1 os=ios\n",
         false},
        {"a failed sort, then page 2 of the failed sort",
         "request: GET /v20/search.php cityid=0101 page=1 px=3 os=ios -> 500 [failed 500]\n"
         "request: GET /v20/search.php cityid=0101 page=2 px=3 os=ios\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExplorerInvariants checks;
        for (const std::string& printed : {first, c.printed}) {
            checks.beforeStep("wait 1");
            ExplorerInvariants::StepFacts facts;
            facts.line = "wait 1";
            facts.printed = printed;
            const auto broken = checks.afterStep(facts);
            if (printed == first) {
                ASSERT_FALSE(broken) << broken->detail;
                continue;
            }
            EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : "");
            if (broken) {
                EXPECT_EQ(broken->invariant, "rows") << broken->detail;
            }
        }
    }
    // One hotel twice.
    auto hotels = list->hotelListArray();
    ASSERT_GE(hotels.size(), 2u);
    const auto original = hotels;
    hotels[1] = hotels[0];
    const auto broken = step("wait 1", [&] { list->setHotelListArray(hotels); });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "rows") << broken->detail;
    list->setHotelListArray(original);
}

// The keyword screens' suggestion rows name the entries at their places of the reply to the word
// typed, or of the kind's history the phone stores while that shows: a row naming the next entry
// breaks "rows" on either screen.
TEST_F(ExplorerChecksTest, ASuggestionRowNamingTheNextEntryBreaksRows) {
    // The row at `place` of `table` on show given the text of the row after it.
    const auto nextText = [](ui::TableView& table, int tag, int place) {
        const auto label = [&](int row) {
            const auto cell = table.cellForRowAtIndexPath({0, row});
            return cell ? std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(tag))
                        : nullptr;
        };
        ASSERT_TRUE(label(place) && label(place + 1));
        label(place)->setText(label(place + 1)->text());
    };
    // The hotel list's keyword screen, hotel names: the reply's rows.
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]",
          "tap [searchButtonClicked:]", "tap [searchLeftAction]", "tap \"酒店名称\"", "type \"北京\""});
    const auto words = std::dynamic_pointer_cast<SearchWordViewController>(kit::visibleScreen());
    ASSERT_TRUE(words);
    ASSERT_GE(words->table_view()->indexPathsForVisibleRows().size(), 3u);
    auto broken =
        step("wait 1", [&] { nextText(*words->table_view(), SearchWordViewController::kNameLabelTag, 1); });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "rows") << broken->detail;
    EXPECT_NE(broken->detail.find("SearchWordViewController's suggestion row 2 names"), std::string::npos)
        << broken->detail;
    // The keyword picker, hotel names: two hotels chosen from its suggestions, then its history shown.
    walk({"tap \"北京疏桐宾馆\"", "back", "tap [loadHotelViewControllerHandler:]", "tap \"按酒店名搜索\"",
          "tap \"请输入酒店名称关键词\"", "type \"北京\"", "tap \"北京疏桐宾馆\"",
          "tap [loadHotelViewControllerHandler:]", "tap \"北京疏桐宾馆\"", "clear", "type \"霁\"",
          "tap \"霁月酒店(北京暮雪店)\"", "tap [loadHotelViewControllerHandler:]",
          "tap \"霁月酒店(北京暮雪店)\""});
    const auto picker = std::dynamic_pointer_cast<LactionAndHotelNameViewController>(kit::visibleScreen());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->search_table_view()->indexPathsForVisibleRows().size(), 2u) << "the history's two";
    broken = step("wait 1", [&] {
        nextText(*picker->search_table_view(), LactionAndHotelNameViewController::kNameLabelTag, 0);
    });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "rows") << broken->detail;
    EXPECT_NE(
        broken->detail.find("row 1 names \"北京疏桐宾馆\" where the keyword history stored on the phone "
                            "gives \"霁月酒店(北京暮雪店)\""),
        std::string::npos)
        << broken->detail;
}

// The further pages follow the page 1 the list took, however the stand-in answered it: a rewritten or
// scripted answer the list accepted, or one let go after a hold while the list still waited. One it
// refused, or one let go after the list gave up waiting (or asked anew), leads nothing.
TEST_F(ExplorerChecksTest, AFurtherPageFollowsThePageOneTheListTookHoweverItWasAnswered) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]"});
    ASSERT_EQ(kit::visibleScreenName(), "HotelListViewController");
    const std::string accepted = R"({"isok":1,"result":{"total":20,"pages":2,"hotels":[]}})";
    // One step: a search it sends (its query, the stand-in's marks, status and answer; none when it
    // sends nothing), the held search let go before it ends (with that answer), and whether the app
    // still waits for anything after it.
    struct Step {
        std::string query; // "px=3&page=1"
        std::string marks; // as printed: " [rewritten types]"
        int status{200};
        std::string reply;
        std::optional<std::string> release;
        bool inFlight{false};
    };
    struct Case {
        const char* what;
        std::vector<Step> steps; // after page 1 of the plain list, answered
        std::string further;     // the further page asked then
        bool breaks;
    };
    const std::vector<Case> cases = {
        {"a sort answered by a rewritten reply it accepted",
         {{"px=3&page=1", " [rewritten types]", 200, R"({"isok":"1","result":{"hotels":[]}})", std::nullopt,
           false}},
         "px=3&page=2",
         false},
        {"a sort answered by a scripted refusal",
         {{"px=3&page=1", " [scripted reply]", 200, R"({"isok":0})", std::nullopt, false}},
         "px=3&page=2",
         true},
        {"a sort answered by a scripted page that is no JSON",
         {{"px=3&page=1", " [scripted reply]", 200, "<html>busy</html>", std::nullopt, false}},
         "px=3&page=2",
         true},
        {"a sort held, then let go with an answer it accepted",
         {{"px=3&page=1", " [held]", 0, "", std::nullopt, true}, {"", "", 0, "", accepted, false}},
         "px=3&page=2",
         false},
        {"a sort held until the list gave up, let go later",
         {{"px=3&page=1", " [held]", 0, "", std::nullopt, true},
          {"", "", 0, "", std::nullopt, false},
          {"", "", 0, "", accepted, false}},
         "px=3&page=2",
         true},
        {"a sort held, another sort answered, then the first let go",
         {{"px=3&page=1", " [held]", 0, "", std::nullopt, true},
          {"px=1&page=1", "", 200, accepted, std::nullopt, true},
          {"", "", 0, "", accepted, false}},
         "px=1&page=2",
         false},
        {"a sort held, another sort answered, then the first let go; page 2 of the first",
         {{"px=3&page=1", " [held]", 0, "", std::nullopt, true},
          {"px=1&page=1", "", 200, accepted, std::nullopt, true},
          {"", "", 0, "", accepted, false}},
         "px=3&page=2",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<booking::LoggedRequest> logged;
        ExplorerInvariants checks;
        checks.setRequests([&logged](const std::string& path) {
            std::vector<booking::LoggedRequest> found;
            for (const auto& request : logged)
                if (request.path == path)
                    found.push_back(request);
            return found;
        });
        // The request the stand-in logged, and its line as the step prints it.
        const auto send = [&logged](const std::string& query, const std::string& marks, int status,
                                    const std::string& reply) {
            booking::LoggedRequest request;
            request.sequence = logged.size() + 1;
            request.method = "GET";
            request.path = "/v20/search.php";
            request.rawQuery = "cityid=0101&" + query + "&os=ios";
            request.query = booking::FormFields::parse(request.rawQuery);
            request.status = status;
            request.replyBody = reply;
            if (marks.find("[held]") != std::string::npos)
                request.scriptMarks.push_back("held");
            else if (!marks.empty())
                request.scriptMarks.push_back(marks.substr(2, marks.size() - 3));
            logged.push_back(request);
            std::string line = "request: GET /v20/search.php";
            for (const auto& field : request.query.items())
                line += " " + field.name + "=" + field.value;
            return line + marks + "\n";
        };
        const auto run = [&](const std::string& printed, bool inFlight) {
            checks.beforeStep("wait 1");
            ExplorerInvariants::StepFacts facts;
            facts.line = "wait 1";
            facts.printed = printed;
            facts.requestsInFlight = inFlight;
            return checks.afterStep(facts);
        };
        auto broken = run(send("page=1", "", 200, accepted), false);
        ASSERT_FALSE(broken) << broken->detail;
        for (const Step& s : c.steps) {
            if (s.release) {
                for (auto& request : logged) {
                    if (request.status == 0 && request.scriptMarks == std::vector<std::string>{"held"}) {
                        request.status = 200;
                        request.replyBody = *s.release;
                    }
                }
            }
            broken =
                run(s.query.empty() ? std::string() : send(s.query, s.marks, s.status, s.reply), s.inFlight);
            ASSERT_FALSE(broken) << broken->detail;
        }
        broken = run(send(c.further, "", 200, accepted), false);
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : "");
        if (broken) {
            EXPECT_EQ(broken->invariant, "rows") << broken->detail;
        }
    }
}

// A step that touches the back control changes something a user sees, however it names the
// control: `back`, its action, its picture, or a point on it.
TEST_F(ExplorerChecksTest, ABackControlThatDoesNothingBreaksLeaveWhateverTheStepCallsIt) {
    const std::vector<std::string> toDetail = {"scroll-to-end", "tap [onStartButton:]",
                                               "tap [MengZhaoAction:]", "tap [selSearchButton:]",
                                               "open-hotel 1"};
    walk(toDetail);
    std::vector<std::string> spellings = {"back"};
    {
        const std::shared_ptr<ui::View> back = backControl();
        auto* control = dynamic_cast<ui::Control*>(back.get());
        ASSERT_NE(control, nullptr);
        spellings.push_back("tap [" +
                            control->actionsForControlEvent(ui::controlEvent::kTouchUpInside).front() + "]");
        for (const std::string& text : ui::test::visibleTexts(*back))
            if (text.rfind("[img: ", 0) == 0)
                spellings.push_back("tap \"" + text + "\"");
        const ui::Point at = ui::test::aimPoint(*back);
        spellings.push_back("tap-at " + std::to_string(static_cast<int>(at.x)) + " " +
                            std::to_string(static_cast<int>(at.y)));
    }
    ASSERT_EQ(spellings.size(), 4u) << "the detail's back control shows no picture";
    for (const std::string& spelling : spellings) {
        for (const bool broken : {false, true}) {
            SCOPED_TRACE(spelling + (broken ? " (its action does nothing)" : ""));
            // From the list, a detail of its own each time (its back control as built).
            if (kit::visibleScreenName() == "HotelDetailViewController")
                walk({"drag-back"});
            walk({"open-hotel 1"});
            ASSERT_EQ(kit::visibleScreenName(), "HotelDetailViewController");
            if (broken) {
                const std::shared_ptr<ui::View> back = backControl();
                auto* control = dynamic_cast<ui::Control*>(back.get());
                const auto names = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
                control->removeTarget(nullptr, "", ui::controlEvent::kTouchUpInside);
                control->addAction(
                    names.front(), [](ui::Control&, const ui::Event*) {}, ui::controlEvent::kTouchUpInside);
            }
            const auto result = step(spelling);
            EXPECT_EQ(result.has_value(), broken) << (result ? result->detail : "");
            if (result) {
                EXPECT_EQ(result->invariant, "leave") << result->detail;
            }
        }
    }
}

// A back step in which the app called the service (a page that call brought may have come and been
// closed by the touch) is no broken way out; one with only pictures or the usage report is.
TEST_F(ExplorerChecksTest, ABackStepWithACallOfTheAppsOwnMayHaveClosedWhatItBrought) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]",
          "open-hotel 1"});
    ASSERT_EQ(kit::visibleScreenName(), "HotelDetailViewController");
    auto* control = dynamic_cast<ui::Control*>(backControl().get());
    ASSERT_NE(control, nullptr);
    const auto names = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
    control->removeTarget(nullptr, "", ui::controlEvent::kTouchUpInside);
    control->addAction(
        names.front(), [](ui::Control&, const ui::Event*) {}, ui::controlEvent::kTouchUpInside);
    const struct {
        const char* request;
        bool breaks;
    } cases[] = {
        {"request: GET /v20/AppList.php os=ios code=abc", false},
        {"request: GET /interface/hotelpic.php id=app_tuji s=57", true},
        {"request: POST /v20/app_Tongji.php os=ios", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        m_checks.beforeStep("back");
        const std::size_t mark = m_out.str().size();
        ASSERT_TRUE(m_launcher->step("back")) << m_err.str();
        ExplorerInvariants::StepFacts facts;
        facts.line = "back";
        facts.printed = m_out.str().substr(mark) + c.request + "\n";
        const auto broken = m_checks.afterStep(facts);
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : "");
        if (broken) {
            EXPECT_EQ(broken->invariant, "leave") << broken->detail;
        }
    }
}

// The price picker lies on a mask whose touch closes it. With the picker's own cancel button out of
// reach, the mask is the way out: a touch on the mask leaves, one on the picker's tab (a control of
// its own, which may rightly do nothing when its page shows already) does not.
TEST_F(ExplorerChecksTest, AControlOfItsOwnOnTheWayOutIsNoWayOut) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]",
          "tap [loadPriceViewControllerHandler:]"});
    auto root = std::dynamic_pointer_cast<RootViewController>(kit::visibleScreen());
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->maskView() && root->priceViewController());
    const ui::Rect picker = root->priceViewController()->frame();
    for (const bool maskDoesNothing : {false, true}) {
        SCOPED_TRACE(maskDoesNothing ? "the mask's action does nothing" : "as built");
        if (!root->maskView() || !root->maskView()->window())
            walk({"tap [loadPriceViewControllerHandler:]"});
        auto& mask = *root->maskView();
        // The picker's cancel button out of reach: the mask is the way out.
        for (const auto& control : ui::test::findViews<ui::Control>(*root->priceViewController()))
            if (control->actionsForControlEvent(ui::controlEvent::kTouchUpInside) ==
                std::vector<std::string>{"cancelButtonClick:"})
                control->setHidden(true);
        ASSERT_EQ(backControl().get(), &mask);
        if (maskDoesNothing) {
            mask.removeTarget(nullptr, "", ui::controlEvent::kTouchUpInside);
            mask.addAction(
                "closeMaskView:", [](ui::Control&, const ui::Event*) {}, ui::controlEvent::kTouchUpInside);
        }
        const auto tab = step("tap \"价格\"");
        EXPECT_FALSE(tab) << tab->detail;
        const auto out = step("tap-at 160 " + std::to_string(static_cast<int>(picker.origin.y / 2)));
        EXPECT_EQ(out.has_value(), maskDoesNothing) << (out ? out->detail : "");
        if (out) {
            EXPECT_EQ(out->invariant, "leave") << out->detail;
        }
    }
}

// Back on a tab's root screen the tab bar shows, unless a panel of the screen's own with its way out
// (the price picker left open when a notification led away) covers it: its buttons stay in reach.
TEST_F(ExplorerChecksTest, ARootScreenShowsTheTabBarOnArrivalUnlessAPanelOfItsOwnIsOpen) {
    const std::string push = R"(push {"aps":{"alert":"您的订单已入住","type":"2","orderid":"13030100001",)"
                             R"("title":"入住提醒","timer1":"2013-05-01 09:05"}})";
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]",
          "tap [loadPriceViewControllerHandler:]", push, "press \"查看\"", "tap [back]"});
    ASSERT_EQ(kit::visibleScreenName(), "RootViewController");
    ASSERT_TRUE(backControlShows()) << "the picker's own way out";
    walk({"tap [cancelButtonClick:]", push, "press \"查看\""});
    ASSERT_EQ(kit::visibleScreenName(), "OrderDetailsViewController");
    // Without the picker the bar left hidden on arrival breaks.
    const auto broken = step("tap [back]", [] {
        core::NotificationCenter::defaultCenter().post(AppTabBarController::kHiddenTabBarNotification);
    });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "tab-bar") << broken->detail;
}

// A count or an amount below nothing breaks "text"; ranges, telephone numbers and floors, whose
// dash is no sign, and an amount left out pass.
TEST_F(ExplorerChecksTest, ANumberBelowNothingBreaksTextButADashInsideANumberDoesNot) {
    walk({"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]",
          "open-hotel 1"});
    std::shared_ptr<DetailViewCell> row;
    for (const auto& cell : ui::test::findViews<DetailViewCell>(*kit::keyWindow()))
        if (!row && !ui::test::visibleRectOnScreen(*cell).isEmpty() && !cell->surplusLabel().text().empty())
            row = cell;
    ASSERT_TRUE(row) << "no plan row shows the rooms left";
    ui::Label& name = row->nameLabel();
    const std::string nameShown = name.text();
    const std::string leftShown = row->surplusLabel().text();
    const struct {
        const char* name;
        const char* left;
        bool breaks;
    } cases[] = {
        {"-24个点评", nullptr, true},   {"订单金额: -808", nullptr, true},
        {"费用约-20元", nullptr, true}, {nullptr, "-1", true},
        {"￥150-300", nullptr, false},  {"电话 0000-35827866", nullptr, false},
        {"5-11层", nullptr, false},     {"订单金额: --", nullptr, false},
        {nullptr, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : c.left);
        const auto broken = step("wait 1", [&] {
            if (c.name)
                name.setText(c.name);
            if (c.left)
                row->surplusLabel().setText(c.left);
        });
        // (A plan row showing another room's name or count breaks "rows" too, later: only "text" is
        // judged here.)
        const bool textBroke = broken && broken->invariant == "text";
        EXPECT_EQ(textBroke, c.breaks) << (broken ? broken->invariant + ": " + broken->detail : "");
        name.setText(nameShown);
        row->surplusLabel().setText(leftShown);
    }
}

// One press, one call acted on, across steps: the same call again before the first one's reply
// reached the app and an alert, another screen or an answered read of what it changes followed
// breaks "sent-once"; after that it is a new press.
TEST_F(ExplorerChecksTest, TheSameCallAgainBeforeThePressEndedBreaksSentOnce) {
    const std::string call = "request: POST /v20/feedBack.php content=abc mobile=10020138000";
    const std::string remove = "request: POST /v20/userDelCommonGuest.php userid=5001 key=*** gid=901 os=ios";
    const std::string guests = "request: GET /v20/userGetCommonGuest.php userid=5001 key=*** os=ios";
    struct Case {
        const char* what;
        std::string first;  // the press's step's requests
        bool inFlight;      // the first call's reply not in yet
        bool alertAfter;    // an alert followed the reply
        std::string second; // the next step's request
        bool breaks;
        bool replyBetween{false};      // a step between the two in which the first one's reply came
        const char* told{nullptr};     // a text the press's screen shows after its reply
        const char* between{"wait 1"}; // that step's line
        std::string betweenPrinted{};  // that step's requests
        bool inFlightBetween{false};   // the first call still awaited after that step
    };
    const std::string code = "request: GET /v20/sendResetPasswordCode.php mobile=10012345601 os=ios";
    const std::string photo =
        "request: POST /v20/postUserImage.php userid=5001 sid=183 photos=<a.png 2794 bytes>";
    const Case cases[] = {
        {"its reply still out", call, true, false, call, true},
        {"answered, and the app said nothing", call, false, false, call + " [held]", true},
        {"answered with an alert: a new press", call, false, true, call, false},
        {"another call", call, true, false, "request: POST /v20/feedBack.php content=abd mobile=10020138000",
         false},
        {"a delete failed and the guests were read again: a new press",
         remove + " -> 500 [failed 500]\n" + guests, false, false, remove, false},
        {"a delete answered and the guests read again: a new press", remove + "\n" + guests, false, false,
         remove, false},
        // Seed 61718: a cancel failed and its order read again while a pass waited at the stand-in.
        {"a delete failed and the guests read again while another call is held: a new press",
         remove + " -> 500 [failed 500]\n" + guests, true, false, remove, false},
        {"a delete held while the guests were read", remove + " [held]\n" + guests, true, false, remove, true,
         true},
        {"a delete answered and the read of the guests held, then let go: a new press",
         remove + "\n" + guests + " [held]", true, false, remove, false, true, nullptr,
         "service release /v20/userGetCommonGuest.php"},
        {"a delete answered and the read of the guests held until the app gave up on it",
         remove + "\n" + guests + " [held]", true, false, remove, true, true, nullptr, "wait 70"},
        {"a delete held until the app gave up on it, then the guests read: a new press", remove + " [held]",
         true, false, remove, false, true, nullptr, "wait 70", guests},
        {"a delete held and the guests read while the app still waits for it", remove + " [held]", true,
         false, remove, true, true, nullptr, "wait 1", guests, true},
        {"a delete failed and so did the read of the guests",
         remove + " -> 500 [failed 500]\n" + guests + " -> 500 [failed 500]", false, false, remove, true},
        {"a delete failed and the orders were read",
         remove + " -> 500 [failed 500]\nrequest: GET /v20/userOrderList.php", false, false, remove, true},
        {"a code answered with its countdown: a new press once it ran out", code, false, false, code, false,
         false, "59秒后\n重新获取"},
        {"a code answered, its button as before", code, false, false, code, true, false, "获取验证码"},
        {"two alike pictures of one upload, then the upload again before its answer", photo + "\n" + photo,
         true, false, photo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExplorerInvariants checks;
        const auto run = [&](const std::string& line, const std::string& printed, bool inFlight) {
            checks.beforeStep(line);
            ExplorerInvariants::StepFacts facts;
            facts.line = line;
            facts.printed = printed;
            facts.requestsInFlight = inFlight;
            return checks.afterStep(facts);
        };
        std::shared_ptr<ui::Label> told;
        if (c.told) {
            told = std::make_shared<ui::Label>(ui::Rect{10, 200, 200, 40});
            told->setText(c.told);
            kit::keyWindow()->addSubview(told);
        }
        EXPECT_FALSE(run("tap [surefeedback]", c.first + "\n", c.inFlight));
        if (told)
            told->removeFromSuperview();
        if (c.alertAfter)
            ui::AlertView::create("提示", "提交成功", {}, "确定")->show();
        walk({"wait 1"});
        if (c.replyBetween) {
            EXPECT_FALSE(
                run(c.between, c.betweenPrinted.empty() ? "" : c.betweenPrinted + "\n", c.inFlightBetween));
        }
        const auto broken = run("wait 1", c.second + "\n", false);
        EXPECT_EQ(broken.has_value(), c.breaks) << (broken ? broken->detail : "");
        if (broken) {
            EXPECT_EQ(broken->invariant, "sent-once") << broken->detail;
        }
        dismissAlert();
    }
}

// The check's own reading of the replies the lists take: what a list shows, what leaves the rows,
// and what it cannot tell.
// What the order read again after a cancel shows of it, as the read-again check reads it on its own:
// a state without the cancel button has left the cancellable states, named by the read's
// "orderstatus" (or unnamed), never "cancelled" by its number.
TEST(ReadAgainReading, WhatAnOrderReadShowsOfTheCancelBeforeIt) {
    using Shows = ReadAgainInvariant::Shows;
    booking::LoggedRequest cancel;
    cancel.path = "/v20/CancelOrder.php";
    cancel.method = "GET";
    cancel.query.add("orderid", "13030100013");
    const auto read = [](int status, const char* body) {
        booking::LoggedRequest request;
        request.path = "/v20/getOrderinfoById.php";
        request.method = "GET";
        request.status = status;
        request.replyBody = body;
        return request;
    };
    const struct {
        const char* what;
        booking::LoggedRequest read;
        Shows shows;
        const char* state;
    } cases[] = {
        {"status 4, 已取消",
         read(200, R"({"isok":1,"result":{"orderid":"13030100013","status":"4","orderstatus":"已取消"}})"),
         Shows::kChange, "已取消"},
        {"status 6, 已入住",
         read(200, R"({"isok":1,"result":{"orderid":"13030100013","status":6,"orderstatus":"已入住"}})"),
         Shows::kChange, "已入住"},
        {"status 6, no state", read(200, R"({"isok":1,"result":{"orderid":"13030100013","status":"6"}})"),
         Shows::kChange, ""},
        {"status 3",
         read(200, R"({"isok":1,"result":{"orderid":"13030100013","status":"3","orderstatus":"已取消"}})"),
         Shows::kNoChange, ""},
        {"another order", read(200, R"({"isok":1,"result":{"orderid":"13030100012","status":"4"}})"),
         Shows::kNotWhole, ""},
        {"a failed read", read(500, "{}"), Shows::kFailed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string state;
        EXPECT_EQ(ReadAgainInvariant::orderReadShows(cancel, c.read, &state), c.shows);
        if (c.shows == Shows::kChange) {
            EXPECT_EQ(state, c.state);
        }
    }
}

TEST(ReadAgainReading, WhatAGuestsReadShowsOfTheChangeBeforeIt) {
    using Shows = ReadAgainInvariant::Shows;
    const auto change = [](const char* path, std::vector<std::pair<const char*, const char*>> fields) {
        booking::LoggedRequest request;
        request.path = path;
        request.method = "POST";
        for (const auto& [name, value] : fields)
            request.form.add(name, value);
        return request;
    };
    const auto read = [](int status, const char* body, std::vector<std::string> marks = {}) {
        booking::LoggedRequest request;
        request.path = "/v20/userGetCommonGuest.php";
        request.method = "GET";
        request.status = status;
        request.replyBody = body;
        request.scriptMarks = std::move(marks);
        return request;
    };
    const booking::LoggedRequest add =
        change("/v20/userAddCommonGuest.php", {{"name", "张伟"}, {"mobile", "000012345678"}});
    const booking::LoggedRequest pickerAdd = change("/v20/userAddCommonGuest.php", {{"name", "张伟"}});
    const booking::LoggedRequest rename =
        change("/v20/userModifyCommonGuest.php", {{"gid", "300"}, {"newname", "李明华"}});
    // The user centre's edit sends the mobile with the name: a read showing the name under the phone
    // the guest had lacks the change (seed 30135).
    const booking::LoggedRequest edit = change(
        "/v20/userModifyCommonGuest.php", {{"gid", "300"}, {"newname", "李明"}, {"mobile", "000012345678"}});
    const booking::LoggedRequest remove = change("/v20/userDelCommonGuest.php", {{"gid", "300"}});
    const char* const withNew =
        R"({"isok":1,"result":[{"id":"300","name":"李明","phone":"1"},{"id":301,"name":"张伟","phone":"000012345678"}]})";
    const char* const renamed = R"({"isok":1,"result":[{"id":"300","name":"李明华","phone":"1"}]})";
    const char* const asBefore = R"({"isok":1,"result":[{"id":"300","name":"李明","phone":"1"}]})";
    const char* const withoutId = R"({"isok":1,"result":[{"name":"张伟","phone":"000012345678"}]})";
    const struct {
        const char* what;
        const booking::LoggedRequest& change;
        booking::LoggedRequest read;
        Shows shows;
    } cases[] = {
        {"an add the read lists, name and phone", add, read(200, withNew), Shows::kChange},
        {"an add listed under another phone", add,
         read(200, R"({"isok":1,"result":[{"id":"9","name":"张伟","phone":"2"}]})"), Shows::kNoChange},
        {"the picker's add, by name alone", pickerAdd, read(200, withNew), Shows::kChange},
        {"an add the read lacks", add, read(200, asBefore), Shows::kNoChange},
        {"a rename the read shows", rename, read(200, renamed), Shows::kChange},
        {"a rename the read lacks", rename, read(200, asBefore), Shows::kNoChange},
        {"an edit of the phone the read lacks", edit, read(200, asBefore), Shows::kNoChange},
        {"an edit the read shows, name and phone", edit,
         read(200, R"({"isok":1,"result":[{"id":"300","name":"李明","phone":"000012345678"}]})"),
         Shows::kChange},
        {"a delete the read shows", remove, read(200, R"({"isok":1,"result":[]})"), Shows::kChange},
        {"a delete the read lacks", remove, read(200, asBefore), Shows::kNoChange},
        {"a guest without an id: the list is not whole", add, read(200, withoutId), Shows::kNotWhole},
        {"an id with a fraction: not whole", remove,
         read(200, R"({"isok":1,"result":[{"id":300.5,"name":"李明"}]})"), Shows::kNotWhole},
        {"a failed read", add, read(500, ""), Shows::kFailed},
        {"a refused read", add, read(200, R"({"isok":0})"), Shows::kFailed},
        {"no answer", add, read(0, ""), Shows::kFailed},
        {"a read the script gave", add, read(200, withNew, {"scripted reply"}), Shows::kNotJudged},
        {"a read rewritten", add, read(200, withNew, {"rewritten nulls"}), Shows::kNotJudged},
        {"a list the check cannot read", add, read(200, R"({"isok":1,"result":["张伟"]})"),
         Shows::kNotJudged},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAgainInvariant::guestsReadShows(c.change, c.read), c.shows) << c.what;

    // The list an add was sent over (the member's last read before it): only one the app took whole and
    // without the guest from a reply the stand-in scripted or rewrote leaves a done text unjudged.
    const auto sequenced = [](booking::LoggedRequest request, std::size_t sequence) {
        request.sequence = sequence;
        return request;
    };
    const booking::LoggedRequest sentAdd = sequenced(add, 10);
    const struct {
        const char* what;
        std::vector<booking::LoggedRequest> reads;
        bool overARewrittenList;
    } lists[] = {
        {"rewritten, whole, without the guest (seed 1326)",
         {sequenced(read(200, asBefore, {"rewritten long-texts"}), 9)},
         true},
        {"scripted, a no (seed 277): no list taken",
         {sequenced(read(200, R"({"isok":0})", {"scripted reply"}), 9)},
         false},
        {"rewritten, listing the guest", {sequenced(read(200, withNew, {"rewritten long-texts"}), 9)}, false},
        {"the service's own list", {sequenced(read(200, asBefore), 9)}, false},
        {"a rewritten read after the add, the one before plain",
         {sequenced(read(200, asBefore), 8), sequenced(read(200, asBefore, {"rewritten nulls"}), 11)},
         false},
        {"no read before it", {}, false},
    };
    for (const auto& c : lists)
        EXPECT_EQ(ReadAgainInvariant::sentOverARewrittenListWithoutIt(c.reads, sentAdd), c.overARewrittenList)
            << c.what;
}

TEST(SentAsShownReading, ARequestCarriesEachValueItsFormShowed) {
    using Reading = SentAsShownInvariant::Reading;
    const auto sent = [](std::vector<std::pair<const char*, const char*>> fields) {
        booking::LoggedRequest request;
        request.sequence = 7;
        request.path = "/v20/postBook.php";
        request.method = "POST";
        for (const auto& [name, value] : fields)
            request.form.add(name, value);
        return request;
    };
    const auto form = [](std::vector<SentAsShownInvariant::Shown> fields) {
        return SentAsShownInvariant::FormShown{"/v20/postBook.php", std::move(fields), {}};
    };
    const struct {
        const char* what;
        SentAsShownInvariant::FormShown shown;
        booking::LoggedRequest request;
        bool holds;
    } cases[] = {
        {"a name as typed", form({{"姓名", "puname", "张三"}}), sent({{"puname", "张三"}}), true},
        {"a name cut", form({{"姓名", "puname", "张三"}}), sent({{"puname", "张"}}), false},
        {"a value not sent", form({{"姓名", "puname", "张三"}}), sent({}), false},
        {"an empty field not sent", form({{"姓名", "puname", ""}}), sent({}), true},
        {"the bank by its code", form({{"所属银行", "bank", "工商银行", Reading::kBankName}}),
         sent({{"bank", "ICBC"}}), true},
        {"another bank's code", form({{"所属银行", "bank", "工商银行", Reading::kBankName}}),
         sent({{"bank", "CMB"}}), false},
        {"the expiry's year", form({{"信用卡有效期", "puyear", "2027-5", Reading::kExpiryYear}}),
         sent({{"puyear", "2027"}}), true},
        {"the expiry's month, two digits",
         form({{"信用卡有效期", "pumonth", "2027-5", Reading::kExpiryMonth}}), sent({{"pumonth", "05"}}),
         true},
        {"another month", form({{"信用卡有效期", "pumonth", "2027-5", Reading::kExpiryMonth}}),
         sent({{"pumonth", "06"}}), false},
        {"words escaped once more", form({{"反馈内容", "content", "很好 100%", Reading::kEscaped}}),
         sent({{"content", "%E5%BE%88%E5%A5%BD%20100%25"}}), true},
        {"words escaped and changed", form({{"反馈内容", "content", "很好", Reading::kEscaped}}),
         sent({{"content", "%E5%BE%88"}}), false},
        {"faces lit", form({{"卫生情况", "health", "4", Reading::kFaces}}), sent({{"health", "4"}}), true},
        {"faces of another row", form({{"卫生情况", "health", "4", Reading::kFaces}}),
         sent({{"health", "3"}}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!SentAsShownInvariant::differs(c.shown, c.request).has_value(), c.holds) << c.what;

    // A secret the log masks: compared by its mask and by the stand-in's digest of what it took, which
    // gives no value back.
    booking::LoggedRequest secret = sent({{"pucode", "***"}});
    secret.secretDigests.emplace_back("pucode", booking::LoggedRequest::secretDigest("pucode", "731"));
    EXPECT_EQ(secret.secretDigests.front().second.find("731"), std::string::npos);
    EXPECT_FALSE(
        SentAsShownInvariant::differs(form({{"CVV2码", "pucode", "731", Reading::kSecret}}), secret));
    const std::optional<std::string> other =
        SentAsShownInvariant::differs(form({{"CVV2码", "pucode", "732", Reading::kSecret}}), secret);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->find("732"), std::string::npos) << *other; // the shown secret is not told either
}

TEST(ListStateReading, GuestsAndOrderStatesAsTheRepliesLeft) {
    using Read = ListStateInvariant::Read;
    const auto logged = [](const char* path, int status, const char* body, const char* orderid = nullptr) {
        booking::LoggedRequest request;
        request.path = path;
        request.method = "GET";
        request.status = status;
        request.replyBody = body;
        if (orderid)
            request.query.add("orderid", orderid);
        return request;
    };
    const char* const guests = "/v20/userGetCommonGuest.php";
    const struct {
        const char* what;
        booking::LoggedRequest reply;
        Read read;
        std::vector<ListStateInvariant::GuestRow> rows;
    } guestCases[] = {
        {"the service's list",
         logged(guests, 200, R"({"isok":1,"result":[{"id":"300","name":"李明","phone":"10098765400"}]})"),
         Read::kTaken,
         {{"李明", "10098765400"}}},
        {"an empty list", logged(guests, 200, R"({"isok":"1","result":[]})"), Read::kTaken, {}},
        {"a guest without a phone",
         logged(guests, 200, R"({"isok":1,"result":[{"id":"301","name":"王芳"}]})"),
         Read::kTaken,
         {{"王芳", ""}}},
        {"a guest without a name",
         logged(guests, 200, R"({"isok":1,"result":[{"id":"300","phone":"10098765400"}]})"),
         Read::kTaken,
         {{"", "10098765400"}}},
        {"a guest whose name is null",
         logged(guests, 200, R"({"isok":1,"result":[{"id":"300","name":null,"phone":"10098765400"}]})"),
         Read::kTaken,
         {{"", "10098765400"}}},
        {"a guest naming no id, whom the list leaves out",
         logged(guests, 200, R"({"isok":1,"result":[{"id":null,"name":null,"phone":null}]})"),
         Read::kUnknown,
         {}},
        {"a guest whose id is blank",
         logged(guests, 200, R"({"isok":1,"result":[{"id":" ","name":"李明","phone":"10098765400"}]})"),
         Read::kUnknown,
         {}},
        {"a refusal", logged(guests, 200, R"({"isok":0,"msg":"登录已失效"})"), Read::kNone, {}},
        {"a yes naming nothing", logged(guests, 200, R"({"isok":1})"), Read::kNone, {}},
        {"a failure", logged(guests, 500, R"({"isok":1,"result":[]})"), Read::kNone, {}},
        {"no answer", logged(guests, 0, ""), Read::kNone, {}},
        {"a reply cut", logged(guests, 200, R"({"isok":1,"result":[{"na)"), Read::kNone, {}},
        {"a name that is a number",
         logged(guests, 200, R"({"isok":1,"result":[{"id":"300","name":7,"phone":"1"}]})"),
         Read::kUnknown,
         {}},
        {"entries that are texts",
         logged(guests, 200, R"({"isok":1,"result":["李明"]})"),
         Read::kUnknown,
         {}},
        {"a result that is no list",
         logged(guests, 200, R"({"isok":1,"result":{"list":[]}})"),
         Read::kUnknown,
         {}},
        {"a list with no isok", logged(guests, 200, R"({"result":[]})"), Read::kUnknown, {}},
    };
    for (const auto& c : guestCases) {
        SCOPED_TRACE(c.what);
        std::vector<ListStateInvariant::GuestRow> rows;
        EXPECT_EQ(ListStateInvariant::guestsOf(c.reply, &rows), c.read);
        if (c.read == Read::kTaken) {
            EXPECT_EQ(rows, c.rows);
        }
    }
    const char* const page = "/v20/userOrderList.php";
    const char* const cancel = "/v20/CancelOrder.php";
    const char* const order = "/v20/getOrderinfoById.php";
    const struct {
        const char* what;
        booking::LoggedRequest reply;
        Read read;
        const char* state;
    } orderCases[] = {
        {"a page with the order",
         logged(page, 200, R"({"isok":1,"result":{"orders":[{"orderid":"7","orderstatus":"已确认"}]}})"),
         Read::kTaken, "已确认"},
        {"a page naming it by a number",
         logged(page, 200, R"({"isok":1,"result":{"orders":[{"orderid":7,"orderstatus":"已取消"}]}})"),
         Read::kTaken, "已取消"},
        {"a page without it",
         logged(page, 200, R"({"isok":1,"result":{"orders":[{"orderid":"8","orderstatus":"已确认"}]}})"),
         Read::kNone, ""},
        {"a page whose entries name no order", logged(page, 200, R"({"isok":1,"result":{"orders":["7"]}})"),
         Read::kUnknown, ""},
        {"a page whose state is no text",
         logged(page, 200, R"({"isok":1,"result":{"orders":[{"orderid":"7","orderstatus":4}]}})"),
         Read::kUnknown, ""},
        {"an empty result", logged(page, 200, R"({"isok":1,"result":{}})"), Read::kNone, ""},
        {"a cancel's yes with the new state",
         logged(cancel, 200, R"({"isok":1,"result":{"orderstatus":"已取消"}})", "7"), Read::kTaken, "已取消"},
        {"a cancel's yes naming no state", logged(cancel, 200, R"({"isok":1})", "7"), Read::kNone, ""},
        {"a cancel refused", logged(cancel, 200, R"({"isok":0,"msg":"该订单当前状态不能取消"})", "7"),
         Read::kNone, ""},
        {"a cancel whose answer was lost", logged(cancel, 0, "", "7"), Read::kNone, ""},
        {"the order read again",
         logged(order, 200, R"({"isok":1,"result":{"orderid":"7","orderstatus":"已取消"}})", "7"),
         Read::kTaken, "已取消"},
        {"the order read again, named as orderId",
         logged(order, 200, R"({"isok":1,"result":{"orderId":7,"orderstatus":"已取消"}})", "7"), Read::kTaken,
         "已取消"},
        {"the order read again, its state a number",
         logged(order, 200, R"({"isok":1,"result":{"orderid":"7","orderstatus":4}})", "7"), Read::kUnknown,
         ""},
        // The list matches the record by the order it names: a rewritten id (seed 30166) or none
        // leaves the row as the list had it.
        {"the order read again, its id garbled",
         logged(order, 200, R"({"isok":1,"result":{"orderid":"777","orderstatus":"已取消已取消"}})", "7"),
         Read::kNone, ""},
        // Seed 61394: a rewrite of the reply's types wrote the id with a fraction and the state as
        // its length; the list reads the id by its digits and shows the number.
        {"the order read again, its id written with a fraction and its state a number",
         logged(order, 200, R"({"isok":1,"result":{"orderid":7.0,"orderstatus":9}})", "7"), Read::kUnknown,
         ""},
        {"the order read again, its id a list",
         logged(order, 200, R"({"isok":1,"result":{"orderid":[7]}})", "7"), Read::kUnknown, ""},
        {"the order read again, naming no order",
         logged(order, 200, R"({"isok":1,"result":{"orderstatus":"已取消"}})", "7"), Read::kNone, ""},
    };
    for (const auto& c : orderCases) {
        SCOPED_TRACE(c.what);
        std::string state;
        EXPECT_EQ(ListStateInvariant::orderStateOf(c.reply, "7", &state), c.read);
        if (c.read == Read::kTaken) {
            EXPECT_EQ(state, c.state);
        }
    }
}

// The user centre's guests: a refused delete leaves them, a service changed behind the app's back
// shows as last read; rows the service and the last read both lack break "state".
TEST_F(ExplorerChecksTest, TheGuestsOnShowAreTheServicesOrTheLastAnswerTaken) {
    toMembersPage();
    walk({"tap \"常用入住人\"", "service reply /v20/userDelCommonGuest.php \"{\\\"isok\\\":0}\" 1",
          "tap \"[img: MyLirvo_delegate_44_44]\"", "press \"确定\""});
    ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController");
    // A guest the service gained that the app has not read: the list shows its last read.
    m_launcher->bookingServer()->withState([](booking::ServiceState& state) {
        state.userById("5001")->guests.push_back({"399", "赵雪", "10098765499"});
        return 0;
    });
    walk({"wait 1"});
    const auto list = std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(kit::visibleScreen());
    const core::Value shown = list->cellArray();
    const struct {
        const char* what;
        std::function<core::Value()> rows;
    } plants[] = {
        {"a row gone",
         [&] {
             core::Value rows = shown.mutableCopy();
             rows.removeAt(0);
             return rows;
         }},
        {"a name changed",
         [&] {
             core::Value rows = shown.mutableCopy();
             core::Value guest = rows.at(1).mutableCopy();
             guest.set("name", core::Value("王方"));
             rows.setAt(1, guest);
             return rows;
         }},
        {"the rows in another order",
         [&] {
             core::Value rows = core::Value::array();
             rows.append(shown.at(1));
             rows.append(shown.at(0));
             return rows;
         }},
    };
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.what);
        const auto broken = step("wait 1", [&] {
            list->setCellArray(plant.rows());
            list->guestTableView().reloadData();
        });
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        list->setCellArray(shown);
        list->guestTableView().reloadData();
    }
    // Read again, the list shows the service's guests.
    walk({"back", "tap \"常用入住人\""});
    const std::vector<std::string> texts = kit::visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "赵雪"), texts.end());
}

// A list is judged once its own reads and the changes it shows have ended, whatever else is under
// way: a wrong row on show breaks "state" while a picture or the home screen's activity read is in
// flight or waits out the busy hold, or under an alert that came up with none of the list's calls
// under way (another call's); a read or change of its own under way, or an alert that came up with
// one (which may be the outcome the list shows once it goes), holds the judgement back.
TEST_F(ExplorerChecksTest, AListIsJudgedOnceItsOwnCallsHaveEndedWhateverElseIsUnderWay) {
    toMembersPage();
    walk({"tap \"常用入住人\""});
    const auto list = std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    const core::Value shown = list->cellArray();
    ASSERT_GE(shown.size(), 1u);
    const auto wrongRow = [&] {
        core::Value rows = shown.mutableCopy();
        core::Value guest = rows.at(0).mutableCopy();
        guest.set("name", core::Value("王方"));
        rows.setAt(0, guest);
        list->setCellArray(rows);
        list->guestTableView().reloadData();
    };
    const auto putBack = [&] {
        list->setCellArray(shown);
        list->guestTableView().reloadData();
    };
    const auto raise = [] { ui::AlertView::create("提示", "网络不给力", {}, "确定")->show(); };
    const struct {
        const char* what;
        std::vector<std::string> busy; // the paths in flight or waiting at the step's end
        bool alert;                    // an alert comes up in the step
        bool judged;
    } cases[] = {
        {"nothing under way", {}, false, true},
        {"the activity read waits out the busy hold", {"/v20/AppActivity.php"}, false, true},
        {"a picture and the activity read in flight",
         {"/interface/hotelpic.php", "/v20/AppActivity.php"},
         false,
         true},
        {"another call's alert up", {}, true, true},
        {"the guests read in flight", {"/v20/userGetCommonGuest.php", "/v20/AppActivity.php"}, false, false},
        {"a delete in flight", {"/v20/userDelCommonGuest.php"}, false, false},
        {"a request whose path cannot be told", {""}, false, false},
        {"an alert up that came with the guests read", {"/v20/userGetCommonGuest.php"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_pathsBusy = c.busy;
        const auto broken = step("wait 1", [&] {
            wrongRow();
            if (c.alert)
                raise();
        });
        m_pathsBusy.clear();
        EXPECT_EQ(broken.has_value(), c.judged) << (broken ? broken->detail : "");
        if (broken) {
            EXPECT_EQ(broken->invariant, "state") << broken->detail;
        }
        if (c.alert && !c.judged) {
            // Still up after the list's own call ended: it may be that call's outcome.
            EXPECT_FALSE(step("wait 1", wrongRow));
        }
        putBack();
        dismissAlert();
    }
    // The alert gone, the rows are judged again.
    EXPECT_TRUE(step("wait 1", wrongRow));
    putBack();
    walk({"wait 1"});
}

// A delete the service made and told done shows at once, with no read after it: a later delete whose
// outcome is unknown, whose read failed too, leaves the last read less the guest told deleted (seed 1388).
TEST_F(ExplorerChecksTest, AGuestToldDeletedStaysOffTheListThatALaterUnknownDeleteLeaves) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* kept;
        const char* gone;
    } cases[] = {
        {"its answer lost",
         {"tap \"[img: delete_button_559x271]\" 2", "press \"确定\"",
          "service lose /v20/userDelCommonGuest.php 1", "service drop /v20/userGetCommonGuest.php 1",
          "tap \"[img: delete_button_559x271]\"", "press \"确定\"", "wait 1"},
         "李明",
         "王芳"},
    };
    walk({"remember-login 10012345601 lirvo1234", "relaunch", "tap [MengZhaoAction:]",
          "tap [selSearchButton:]", "open-hotel 1", "book-plan 1"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        walk({"tap \"入住人\""});
        walk(c.lines);
        ASSERT_EQ(kit::visibleScreenName(), "CustomerViewController");
        const std::vector<std::string> texts = kit::visibleTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.kept), texts.end());
        EXPECT_EQ(std::find(texts.begin(), texts.end(), c.gone), texts.end());
        EXPECT_TRUE(m_launcher->bookingServer()->withState(
            [](booking::ServiceState& state) { return state.userById("5001")->guests.empty(); }));
        m_launcher->bookingServer()->withState([](booking::ServiceState& state) {
            state.userById("5001")->guests = {{"300", "李明", "10098765400"}, {"301", "王芳", "10098765401"}};
            return 0;
        });
        walk({"back"});
    }
}

// The booking form reads the guests on its own: what it took is no answer the user centre's list
// took, which keeps its rows when its own next read fails.
TEST_F(ExplorerChecksTest, TheUserCentresGuestsAreNotHeldToTheBookingFormsRead) {
    toMembersPage();
    // The list takes long names; an order's message opens its detail over the list, and its hotel's
    // booking form reads the guests as the service has them.
    walk({"service rewrite /v20/userGetCommonGuest.php long-texts 1", "tap \"常用入住人\"",
          "push {\"aps\":{\"alert\":\"您的订单已确认\",\"type\":\"2\",\"orderid\":\"13030100002\","
          "\"title\":\"订单确认\",\"timer1\":\"2013-05-01 09:00\"}}",
          "press \"查看\"", "tap \"澜庭酒店(北京揽月店)\"", "scroll-to-end", "book-plan 1"});
    ASSERT_EQ(kit::visibleScreenName(), "OrderFormViewController");
    ASSERT_EQ(m_launcher->bookingServer()->requests("/v20/userGetCommonGuest.php").size(), 2u);
    // Back on the list, whose own read fails: it keeps the rows it took.
    walk({"service fail /v20/userGetCommonGuest.php 500 1"});
    for (int i = 0; i < 6 && kit::visibleScreenName() != "MyChangZhuPeopleViewController"; ++i) {
        walk({"back"});
        const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
        if (!alerts.empty() && alerts.back().message.find("离开") != std::string::npos)
            walk({"press \"离开\""}); // the form's question whether to leave it
        dismissAlert();
    }
    ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController");
    walk({"wait 1"});
}

// The member's page reads the guests before it opens their list: a read held there and let go is
// the list's own (seed 62034: the rewritten names it took were held to no read at all).
TEST_F(ExplorerChecksTest, TheGuestsReadFromTheMembersPageAreTheListsOwn) {
    toMembersPage();
    walk({"service rewrite /v20/userGetCommonGuest.php long-texts 1",
          "service hold /v20/userGetCommonGuest.php", "tap \"常用入住人\"",
          "service release /v20/userGetCommonGuest.php"});
    ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController");
    walk({"wait 1"});
}

// A read of the guests the check cannot read (a result that is no list), told by the app as a failed
// read: the list keeps the rows of the read before it.
TEST_F(ExplorerChecksTest, AGuestReadToldAsFailedLeavesTheRowsOfTheReadBefore) {
    toMembersPage();
    walk({"tap \"常用入住人\"",
          "service reply /v20/userGetCommonGuest.php "
          "\"{\\\"isok\\\":1,\\\"result\\\":{\\\"name\\\":\\\"x\\\"}}\" 1",
          "tap \"新增入住人\"", "back"});
    ASSERT_EQ(kit::alerts().size(), 1u) << kit::dump();
    dismissAlert();
    const auto list = std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(kit::visibleScreen());
    ASSERT_TRUE(list) << kit::dump();
    walk({"wait 1"});
    const core::Value shown = list->cellArray();
    ASSERT_EQ(shown.size(), 2u);
    const auto broken = step("wait 1", [&] {
        core::Value rows = shown.mutableCopy();
        rows.removeAt(0);
        list->setCellArray(rows);
        list->guestTableView().reloadData();
    });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
}

// A read whose guests came without their names is one the list takes, blank names and all: after a
// read that failed (its alert told), it holds the rows (seed 70147; the list now reads once for each
// return from a guest's form, so the failed read and the one taken come with two returns).
TEST_F(ExplorerChecksTest, GuestsReadWithoutTheirNamesAfterAFailedReadAreTheRowsShown) {
    toMembersPage();
    walk({"tap \"常用入住人\"", "tap [btn0Action:]",
          "service reply /v20/userGetCommonGuest.php \"{\\\"isok\\\":1,\\\"result\\\":[{\\\"id\" 1", "back"});
    ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController");
    ASSERT_EQ(kit::alerts().size(), 1u) << kit::dump();
    EXPECT_EQ(kit::alerts().back().message, ReadFailure::kLoadFailedMessage);
    walk({"press \"确定\"", "tap [btn0Action:]", "service rewrite /v20/userGetCommonGuest.php missing 1",
          "back"});
    ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController");
    EXPECT_TRUE(kit::alerts().empty()) << kit::dump();
    // The rows show the phones the last read brought, under no name.
    const std::vector<std::string> texts = kit::visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "10098765400"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "李明"), texts.end());
    // Any other rows still break the check.
    const auto list = std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(kit::visibleScreen());
    ASSERT_TRUE(list) << kit::dump();
    const core::Value shown = list->cellArray();
    ASSERT_FALSE(shown.isNull());
    const auto broken = step("wait 1", [&] {
        core::Value rows = shown.mutableCopy();
        rows.removeAt(0);
        list->setCellArray(rows);
        list->guestTableView().reloadData();
    });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
}

// A guest added again over a list the app read through a reply the stand-in rewrote: the app took
// that list as it came (a guest of another name), so a read again that finds the guest is, for the
// app, its own add done, though the service never took this press; the checks leave that text
// unjudged (seed 1326: the first add told done, the list's read rewritten, the second add failing).
TEST_F(ExplorerChecksTest, ADoneTextOverAListReadThroughARewrittenReplyIsNotJudged) {
    walk({"remember-login 10012345603 lirvo1236", "relaunch", "tap [MengZhaoAction:]", "open-guests",
          "tap \"新增入住人\"", "tap \"手机号\"", "type \"000012345678\"", "tap \"姓名\"", "type \"张伟\"",
          "service rewrite /v20/userGetCommonGuest.php long-texts 1", "tap [submit]", "press \"确定\"",
          "tap \"新增入住人\"", "tap \"手机号\"", "type \"000012345678\"", "tap \"姓名\"", "type \"张伟\"",
          "service fail /v20/userAddCommonGuest.php 500 1", "tap [submit]"});
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    ASSERT_FALSE(alerts.empty()) << kit::dump();
    EXPECT_EQ(alerts.back().message, AddPeopleViewController::kOutcomes.done.text) << kit::dump();
}

// The feedback sends each of its words escaped once more than the wire does, the mobile too: a mobile
// holding what a URL escapes is sent as shown (seed 70295).
TEST_F(ExplorerChecksTest, TheFeedbacksMobileIsComparedAsTheFormEscapesIt) {
    const std::string mobile = "000012345678' OR '1'='1'; --";
    walk({"relaunch", "tap [MengZhaoAction:]", "tap [menuItemClicked:]", "tap \"意见反馈\"", "tap-at 160 164",
          "type \"房间干净整洁，服务周到\"", "press-key done", "tap \"可以联系到您的手机号码（可选）\"",
          "type \"" + mobile + "\"", "tap \"请输入验证码\"", "type-code", "tap \"完成\"",
          "tap [surefeedback]"});
    // (The service's thanks.)
    ASSERT_EQ(kit::alerts().size(), 1u) << kit::dump();
}

// A failure alert is the failed read's, and a read the check cannot follow (entries that are texts, or
// whose values are all null) may be one the list took: the rows are left unjudged until a read the
// check can follow (seed 1363; the list now reads once for each return from a guest's form, so the
// failed read and the one the check cannot follow come with two returns, not in one step).
TEST_F(ExplorerChecksTest, AFailureAlertBesideAReadTheCheckCannotFollowLeavesTheRowsUnjudged) {
    toMembersPage();
    // The failed read, and the one the list took: no reply, and entries that are texts; a yes with no
    // list, and entries whose values are all null (seed 70064).
    const std::pair<const char*, const char*> reads[] = {{"\"\"", "entry-texts"},
                                                         {"\"{\\\"isok\\\":1}\"", "nulls"}};
    walk({"tap \"常用入住人\""});
    for (const auto& [failed, taken] : reads) {
        SCOPED_TRACE(taken);
        walk({"tap \"[img: MyLirvo_modfiy_44_44]\"",
              std::string("service reply /v20/userGetCommonGuest.php ") + failed + " 1", "back"});
        ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController");
        ASSERT_EQ(kit::alerts().size(), 1u) << kit::dump();
        EXPECT_EQ(kit::alerts().back().message, ReadFailure::kLoadFailedMessage);
        // The list took the read the check cannot follow: it shows no guest.
        walk({"press \"确定\"", "tap \"[img: MyLirvo_modfiy_44_44]\"",
              std::string("service rewrite /v20/userGetCommonGuest.php ") + taken + " 1", "back"});
        const auto list = std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(kit::visibleScreen());
        ASSERT_TRUE(list) << kit::dump();
        EXPECT_EQ(list->cellArray().size(), 0u) << kit::dump();
        walk({"back", "tap \"常用入住人\""});
    }
    // A read the check can follow judges the rows again.
    ASSERT_EQ(kit::visibleScreenName(), "MyChangZhuPeopleViewController");
    const auto again = std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(kit::visibleScreen());
    ASSERT_TRUE(again);
    const core::Value shown = again->cellArray();
    ASSERT_GT(shown.size(), 0u) << kit::dump();
    const auto broken = step("wait 1", [&] {
        core::Value rows = shown.mutableCopy();
        rows.removeAt(0);
        again->setCellArray(rows);
        again->guestTableView().reloadData();
    });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
}

// The order list's rows show each order's state as the service holds it or as the list last learned
// it: a cancel from a detail opened from the list shows there when the user comes back.
TEST_F(ExplorerChecksTest, TheOrderListShowsTheStateItLastLearned) {
    toMembersPage();
    walk({"tap \"酒店订单\"", "tap \"小憩之家(霁川长汀店)\"", "tap \"取消订单\"", "press \"确定\"", "back"});
    const auto list = std::dynamic_pointer_cast<HotelOrderHistoryViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    const auto cell = [&] {
        return std::dynamic_pointer_cast<HotelOrderCell>(list->table_view()->cellForRowAtIndexPath({0, 0}));
    };
    ASSERT_TRUE(cell());
    EXPECT_EQ(cell()->statusLabel().text(), "已取消");
    for (const char* planted : {"已确认", "待确认"}) {
        SCOPED_TRACE(planted);
        const auto broken = step("wait 1", [&] { cell()->statusLabel().setText(planted); });
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        list->table_view()->reloadData();
    }
    walk({"wait 1"});
}

// Every field an order row shows is its page's: the hotel, the stay, the amount and the cash back
// each planted otherwise breaks "state", as the state does.
TEST_F(ExplorerChecksTest, TheOrderListShowsEachFieldItsPageGave) {
    toMembersPage();
    walk({"tap \"酒店订单\"", "wait 1"});
    const auto list = std::dynamic_pointer_cast<HotelOrderHistoryViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    const auto cell = [&] {
        return std::dynamic_pointer_cast<HotelOrderCell>(list->table_view()->cellForRowAtIndexPath({0, 0}));
    };
    ASSERT_TRUE(cell());
    const struct {
        const char* field;
        ui::Label& (HotelOrderCell::*label)();
    } fields[] = {
        {"hotel", &HotelOrderCell::nameLabel},         {"check-in", &HotelOrderCell::checkinLabel},
        {"check-out", &HotelOrderCell::checkoutLabel}, {"amount", &HotelOrderCell::amountLabel},
        {"cash back", &HotelOrderCell::cashBackLabel},
    };
    for (const auto& each : fields) {
        const std::string shown = (cell().get()->*each.label)().text();
        // Another value, and the same amount without its yen sign (a bare city's spelling).
        std::vector<std::string> planted = {shown == "2013-02-05" ? "2013-02-06" : "2013-02-05"};
        if (shown.rfind("￥", 0) == 0)
            planted.push_back(shown.substr(std::string("￥").size()));
        for (const std::string& text : planted) {
            SCOPED_TRACE(std::string(each.field) + " " + text);
            const auto broken = step("wait 1", [&] { (cell().get()->*each.label)().setText(text); });
            ASSERT_TRUE(broken);
            EXPECT_EQ(broken->invariant, "state") << broken->detail;
            list->table_view()->reloadData();
        }
    }
    // The same amount spelled otherwise holds.
    const std::string amount = cell()->amountLabel().text();
    ASSERT_EQ(amount.rfind("￥", 0), 0u) << amount;
    EXPECT_FALSE(step(
        "wait 1", [&] { cell()->amountLabel().setText("￥0" + amount.substr(std::string("￥").size())); }));
    list->table_view()->reloadData();
    walk({"wait 1"});
}

// Amounts too long to read as a number (the service sending each figure many times over) are no
// amounts: the order rows show none, and the check holds them to none (seed 9059).
TEST_F(ExplorerChecksTest, AnOrderAmountTooLongToReadShowsNone) {
    toMembersPage();
    walk({"service rewrite /v20/userOrderList.php long-texts 1", "tap \"酒店订单\"", "wait 5"});
    const auto list = std::dynamic_pointer_cast<HotelOrderHistoryViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    const auto cell =
        std::dynamic_pointer_cast<HotelOrderCell>(list->table_view()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->amountLabel().text(), "");
    const auto broken = step("wait 1", [&] { cell->amountLabel().setText("￥528"); });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
}

TEST(CommentListReading, PagesAsTheRepliesLeft) {
    using Read = ListStateInvariant::Read;
    using Row = CommentListInvariant::Row;
    const auto logged = [](int status, const char* body) {
        booking::LoggedRequest request;
        request.path = "/v20/userCommentList.php";
        request.method = "GET";
        request.status = status;
        request.replyBody = body;
        return request;
    };
    const struct {
        const char* what;
        bool waiting;
        booking::LoggedRequest reply;
        Read read;
        std::vector<Row> rows;
    } cases[] = {
        {"a waiting page",
         true,
         logged(
             200,
             R"({"isok":1,"result":{"lists":[{"orderid":"130","hotelname":"澜庭酒店","jiangjin":"10"}]}})"),
         Read::kTaken,
         {{"130", "澜庭酒店", std::nullopt}}},
        {"an order named by a number",
         true,
         logged(200, R"({"isok":"1","result":{"lists":[{"orderid":130,"hotelname":"澜庭酒店"}]}})"),
         Read::kTaken,
         {{"130", "澜庭酒店", std::nullopt}}},
        {"a commented page, review states as texts and numbers",
         false,
         logged(
             200,
             R"({"isok":1,"result":{"lists":[{"orderid":"1","hotelname":"甲","shenhe":"-1"},)"
             R"({"orderid":"2","hotelname":"乙","shenhe":1},{"orderid":"3","hotelname":"丙","shenhe":" 0 "}]}})"),
         Read::kTaken,
         {{"1", "甲", -1}, {"2", "乙", 1}, {"3", "丙", 0}}},
        {"an empty page", true, logged(200, R"({"isok":1,"result":{"lists":[]}})"), Read::kTaken, {}},
        {"a refusal", true, logged(200, R"({"isok":0,"msg":"登录已失效，请重新登录"})"), Read::kNone, {}},
        {"a yes naming no list", true, logged(200, R"({"isok":1,"result":{}})"), Read::kNone, {}},
        {"a failure", true, logged(500, R"({"isok":1,"result":{"lists":[]}})"), Read::kNone, {}},
        {"no answer", true, logged(0, ""), Read::kNone, {}},
        {"a reply cut", true, logged(200, R"({"isok":1,"result":{"lis)"), Read::kNone, {}},
        {"a hotel that is null",
         true,
         logged(200, R"({"isok":1,"result":{"lists":[{"orderid":"130","hotelname":null}]}})"),
         Read::kUnknown,
         {}},
        {"an order named by a fraction",
         true,
         logged(200, R"({"isok":1,"result":{"lists":[{"orderid":1.5,"hotelname":"甲"}]}})"),
         Read::kUnknown,
         {}},
        {"a commented row without its review state",
         false,
         logged(200, R"({"isok":1,"result":{"lists":[{"orderid":"1","hotelname":"甲"}]}})"),
         Read::kUnknown,
         {}},
        {"a review state that is a word",
         false,
         logged(200, R"({"isok":1,"result":{"lists":[{"orderid":"1","hotelname":"甲","shenhe":"passed"}]}})"),
         Read::kUnknown,
         {}},
        {"lists that is no array",
         true,
         logged(200, R"({"isok":1,"result":{"lists":{}}})"),
         Read::kUnknown,
         {}},
        {"a list with no isok", true, logged(200, R"({"result":{"lists":[]}})"), Read::kUnknown, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> rows;
        EXPECT_EQ(CommentListInvariant::pageOf(c.reply, c.waiting, &rows), c.read);
        if (c.read == Read::kTaken) {
            EXPECT_EQ(rows, c.rows);
        }
    }
}

// My comments: a refused comment leaves its stay waiting, a posted one takes it off; a stay the service
// changed behind the app's back shows as last read; a row whose hotel or review state is neither the
// service's nor the last page's breaks "state", as does a kept row the service and the pages lack.
TEST_F(ExplorerChecksTest, MyCommentsShowTheServicesStaysOrThePagesTheTabTook) {
    toMembersPage();
    walk({"tap [btn00Action]"});
    const auto list = std::dynamic_pointer_cast<MyCommentListViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->myCommentArray().size(), 3u);
    const auto cell = [&](int row) {
        return std::dynamic_pointer_cast<MyCommentListCell>(
            list->listTableView()->cellForRowAtIndexPath({0, row}));
    };
    const std::vector<std::string> form = {"tap \"入住：2013-02-04\"",
                                           "tap [checkoutButton:]",
                                           "tap \"6\"",
                                           "tap-at 230 196",
                                           "tap-at 230 225",
                                           "tap-at 193 254",
                                           "tap-at 267 283",
                                           "tap \"中评\"",
                                           "tap-at 150 380",
                                           "type \"房间干净，下次还来\""};
    // Refused: the stay is still waiting when the list is back on show.
    walk(form);
    walk({"service reply /v20/postUserComment.php \"{\\\"isok\\\":0,\\\"msg\\\":\\\"该订单已点评\\\"}\" 1",
          "tap [submitCommont]", "press \"确定\"", "back", "press \"确定\""});
    ASSERT_EQ(kit::visibleScreenName(), "MyCommentListViewController");
    EXPECT_EQ(list->myCommentArray().size(), 3u);
    // Posted: it leaves the waiting tab.
    walk(form);
    walk({"tap [submitCommont]", "press \"知道了\""});
    ASSERT_EQ(list->myCommentArray().size(), 2u);
    // A stay the service commented behind the app's back: the tab shows the page it took.
    m_launcher->bookingServer()->withState([](booking::ServiceState& state) {
        for (booking::Order* order : state.ordersOf("5001"))
            if (!order->comment && order->status == booking::kOrderCheckedOut) {
                order->comment = booking::OrderComment{};
                order->comment->content = "干净";
                break;
            }
        return 0;
    });
    walk({"wait 1"});
    for (const char* planted : {"如归连锁(北京霁川店)", ""}) {
        SCOPED_TRACE(planted);
        const auto broken = step("wait 1", [&] { cell(0)->titleLabel().setText(planted); });
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        list->listTableView()->reloadData();
    }
    // While a read of its own waits out the busy hold (the tab emptied itself for it), or a comment is
    // in flight, the tab is not judged; others' requests (a picture, the activity read) hold nothing back.
    for (const char* path : {"/v20/userCommentList.php", "/v20/postUserComment.php", "/v20/AppActivity.php",
                             "/uploads/hotels/1.jpg"}) {
        SCOPED_TRACE(path);
        m_pathsBusy = {path};
        const bool own = std::string(path).find("Comment") != std::string::npos;
        const auto broken = step("wait 1", [&] { cell(0)->titleLabel().setText("如归连锁(北京霁川店)"); });
        EXPECT_EQ(broken.has_value(), !own);
        m_pathsBusy.clear();
        list->listTableView()->reloadData();
    }
    // The commented tab: a review state changed on its row breaks it.
    walk({"tap \"已点评酒店\""});
    ASSERT_FALSE(list->myCommentArray().empty());
    const std::string state = cell(0)->checkLabel().text();
    const auto broken =
        step("wait 1", [&] { cell(0)->checkLabel().setText(state == "已审核" ? "未通过审核" : "已审核"); });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
    list->listTableView()->reloadData();
    // A first page that failed leaves the tab empty, as it was emptied when it asked.
    walk({"service fail /v20/userCommentList.php 500 1", "tap \"待点评酒店\""});
    dismissAlert();
    walk({"wait 1"});
    EXPECT_TRUE(list->myCommentArray().empty());
}

// Every field a row of my comments shows is its page's: on each tab, each visible text planted
// otherwise breaks "state".
TEST_F(ExplorerChecksTest, MyCommentsShowEachFieldTheirPageGave) {
    toMembersPage();
    walk({"tap [btn00Action]", "wait 1"});
    const auto list = std::dynamic_pointer_cast<MyCommentListViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    const auto cell = [&] {
        return std::dynamic_pointer_cast<MyCommentListCell>(
            list->listTableView()->cellForRowAtIndexPath({0, 0}));
    };
    const struct {
        const char* field;
        ui::Label& (MyCommentListCell::*label)();
    } fields[] = {
        {"time", &MyCommentListCell::timeLabel},   {"bonus", &MyCommentListCell::priceLabel},
        {"note", &MyCommentListCell::textView},    {"verdict", &MyCommentListCell::statusLabel},
        {"state", &MyCommentListCell::checkLabel},
    };
    for (const char* tab : {"待点评酒店", "已点评酒店"}) {
        walk({"tap \"" + std::string(tab) + "\"", "wait 1"});
        ASSERT_TRUE(cell()) << tab;
        int planted = 0;
        for (const auto& each : fields) {
            if ((cell().get()->*each.label)().isHidden())
                continue;
            SCOPED_TRACE(std::string(tab) + " " + each.field);
            const std::string shown = (cell().get()->*each.label)().text();
            const auto broken = step(
                "wait 1", [&] { (cell().get()->*each.label)().setText(shown == "￥7" ? "￥8" : "￥7"); });
            ASSERT_TRUE(broken);
            EXPECT_EQ(broken->invariant, "state") << broken->detail;
            list->listTableView()->reloadData();
            ++planted;
        }
        EXPECT_GE(planted, 3) << tab;
        walk({"wait 1"});
    }
}

// The camera tab's stays and the photo albums' hotels show the pages they took: each field a row
// shows planted otherwise, or a row more than the pages gave, breaks "state".
TEST_F(ExplorerChecksTest, ThePhotoListsShowThePagesTheyTook) {
    toMembersPage();
    // The albums' hotels.
    walk({"tap \"[img: l_photo_wall]\"", "wait 1"});
    ASSERT_EQ(kit::visibleScreenName(), "MyPhotoHotelListViewController");
    const auto albums = std::dynamic_pointer_cast<MyPhotoHotelListViewController>(kit::visibleScreen());
    ASSERT_TRUE(albums);
    const auto albumCell = [&] {
        return std::dynamic_pointer_cast<PhotoListCell>(
            albums->listTableView()->cellForRowAtIndexPath({0, 0}));
    };
    ASSERT_TRUE(albumCell());
    for (ui::Label& (PhotoListCell::*label)() : {&PhotoListCell::titleLabel, &PhotoListCell::dateLabel}) {
        const auto broken = step("wait 1", [&] {
            ui::Label& planted = (albumCell().get()->*label)();
            planted.setText(planted.text() + "7");
        });
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        albums->listTableView()->reloadData();
    }
    auto broken =
        step("wait 1", [&] { albumCell()->badgeView().setValue(albumCell()->badgeView().value() + 1); });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
    albums->listTableView()->reloadData();
    walk({"wait 1"});
    // An album's wall: the stay's room, its date and each photo's review badge.
    walk({"tap \"" + albumCell()->dateLabel().text() + "\"", "wait 1"});
    const auto wall = std::dynamic_pointer_cast<MyPhotoWallViewController>(kit::visibleScreen());
    ASSERT_TRUE(wall);
    const auto wallCell = [&] {
        return std::dynamic_pointer_cast<PhotoWallCell>(
            wall->photoWallTableView()->cellForRowAtIndexPath({0, 0}));
    };
    ASSERT_TRUE(wallCell());
    const std::vector<std::function<void()>> wallPlants = {
        [&] { wallCell()->titleLabel().setText(wallCell()->titleLabel().text() + "7"); },
        [&] { wallCell()->dayLabel().setText("32日"); },
        [&] {
            auto badge = std::dynamic_pointer_cast<ui::ImageView>(
                wallCell()->containerView().viewWithTag(MyPhotoWallViewController::kBadgeTagBase));
            ASSERT_TRUE(badge);
            const bool passed =
                badge->image() && badge->image()->name() == MyPhotoWallViewController::badgeImageName(1);
            badge->setImage(
                ui::Image::imageNamed(MyPhotoWallViewController::badgeImageName(passed ? -1 : 1)));
        },
    };
    for (std::size_t i = 0; i < wallPlants.size(); ++i) {
        SCOPED_TRACE("wall plant " + std::to_string(i));
        broken = step("wait 1", wallPlants[i]);
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        wall->photoWallTableView()->reloadData();
    }
    walk({"wait 1"});
    // A photo of the stay in the viewer: its category, its place and its review in words.
    walk({"tap [imageButtonClicked:]", "wait 1"});
    const auto viewer = std::dynamic_pointer_cast<MyPhotoViewController>(kit::visibleScreen());
    ASSERT_TRUE(viewer);
    const std::vector<std::function<void()>> viewerPlants = {
        [&] { viewer->titleLable().setText(viewer->titleLable().text() + "7"); },
        [&] { viewer->pageLable().setText("9/9"); },
        [&] { viewer->infoTextView().setText("照片审核未通过。原因："); },
    };
    for (std::size_t i = 0; i < viewerPlants.size(); ++i) {
        SCOPED_TRACE("viewer plant " + std::to_string(i));
        const std::string title = viewer->titleLable().text();
        const std::string place = viewer->pageLable().text();
        const std::string review = viewer->infoTextView().text();
        broken = step("wait 1", viewerPlants[i]);
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        viewer->titleLable().setText(title);
        viewer->pageLable().setText(place);
        viewer->infoTextView().setText(review);
    }
    walk({"wait 1", "back", "back", "back"});
    // The camera tab's stays: a field planted otherwise, then a row the pages never gave.
    walk({"tap-tab camera", "wait 1"});
    ASSERT_EQ(kit::visibleScreenName(), "CameraHotelListViewController");
    const auto stays = std::dynamic_pointer_cast<CameraHotelListViewController>(kit::visibleScreen());
    ASSERT_TRUE(stays && stays->tableView());
    const auto stayLabels = [&] {
        return ui::test::findViews<ui::Label>(*stays->tableView()->cellForRowAtIndexPath({0, 0}));
    };
    ASSERT_GE(stayLabels().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        broken = step("wait 1", [&] { stayLabels()[i]->setText(stayLabels()[i]->text() + "7"); });
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        stays->tableView()->reloadData();
    }
    walk({"wait 1"});
}

// A launch in another home, as a new process on another phone, stores its favourites there: the
// first home's run made its tables in its own file only.
TEST_F(ExplorerChecksTest, ALaunchInAnotherHomeStoresItsFavouritesThere) {
    const std::vector<std::string> favourite = {"relaunch",
                                                "tap [MengZhaoAction:]",
                                                "tap [selSearchButton:]",
                                                "open-hotel 1",
                                                "tap [collectButtonClicked:]",
                                                "back",
                                                "back",
                                                "tap-tab 3"};
    walk(favourite);
    const KeptHome another;
    launchIn(another.path());
    walk(favourite);
    const auto list = std::dynamic_pointer_cast<MyStoreViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->sqliteArray().size(), 1u);
    EXPECT_EQ(FavouritesInvariant::storedNames(DataFactory::databasePath()),
              std::vector<std::string>{"曦湾度假(北京松涛店)"});
    m_launcher.reset();
}

TEST(FavouritesReading, TheStoresNamesNewestFirst) {
    const support::TempDir dir;
    const std::string path = dir.path() + "/favourites.db";
    EXPECT_EQ(FavouritesInvariant::storedNames(path), std::vector<std::string>()) << "no file yet";
    const auto run = [&path](const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    run("CREATE TABLE other(x text)");
    EXPECT_EQ(FavouritesInvariant::storedNames(path), std::vector<std::string>()) << "no table yet";
    run("CREATE TABLE HotelDetail(hotelId text, hotelName text)");
    std::string inserts;
    for (int i = 1; i <= FavouritesInvariant::kMostShown + 2; ++i)
        inserts +=
            "INSERT INTO HotelDetail VALUES('" + std::to_string(i) + "', '酒店" + std::to_string(i) + "');";
    run(inserts + "INSERT INTO HotelDetail VALUES('0', NULL)");
    const std::optional<std::vector<std::string>> names = FavouritesInvariant::storedNames(path);
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), static_cast<std::size_t>(FavouritesInvariant::kMostShown));
    EXPECT_EQ(names->front(), "") << "a name stored as null reads as none";
    EXPECT_EQ((*names)[1], "酒店" + std::to_string(FavouritesInvariant::kMostShown + 2));
    EXPECT_EQ(names->back(), "酒店4");
    const std::string notADatabase = dir.path() + "/notes.db";
    std::FILE* file = std::fopen(notADatabase.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("favourites: none, this is no database file at all, just words", file);
    std::fclose(file);
    EXPECT_EQ(FavouritesInvariant::storedNames(notADatabase), std::nullopt);
}

// The favourites tab shows the app's store: a deletion on the tab holds; a row's hotel changed, a
// favourite stored behind the tab's back (until the tab reads the store again), or a row deleted on the
// tab that the store keeps, breaks "state".
TEST_F(ExplorerChecksTest, TheFavouritesTabShowsTheAppsStore) {
    walk({"relaunch", "tap [MengZhaoAction:]", "tap [selSearchButton:]", "open-hotel 1",
          "tap [collectButtonClicked:]", "back", "open-hotel 2", "tap [collectButtonClicked:]", "back",
          "back", "tap-tab 3", "swipe-row 1", "tap \"Delete\"", "tap-tab 1", "tap-tab 3"});
    const auto list = std::dynamic_pointer_cast<MyStoreViewController>(kit::visibleScreen());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->sqliteArray().size(), 1u);
    const auto cell =
        std::dynamic_pointer_cast<HotelListViewCell>(list->table_view()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    auto broken = step("wait 1", [&] { cell->nameLabel().setText("霁月酒店(北京暮雪店)"); });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
    list->table_view()->reloadData();
    walk({"wait 1"});
    // Each other field the row shows, planted otherwise.
    const auto row = [&] {
        return std::dynamic_pointer_cast<HotelListViewCell>(
            list->table_view()->cellForRowAtIndexPath({0, 0}));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> plants = {
        {"score",
         [&] { row()->gradeLabel().setText(row()->gradeLabel().text() == "4.1分" ? "4.2分" : "4.1分"); }},
        {"stars", [&] { row()->starLabel().setText(row()->starLabel().text() + "型"); }},
        {"area", [&] { row()->areaLabel().setText(row()->areaLabel().text() + "区"); }},
        {"price", [&] { row()->priceLabel().setText(row()->priceLabel().text() + "1"); }},
        {"cash back",
         [&] {
             row()->backLabel().setHidden(false);
             row()->backLabel().setText("￥977");
         }},
    };
    for (const auto& [field, plant] : plants) {
        SCOPED_TRACE(field);
        broken = step("wait 1", plant);
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->invariant, "state") << broken->detail;
        list->table_view()->reloadData();
    }
    walk({"wait 1"});
    // A favourite the store gains behind the tab's back.
    const auto storeFavourite = [] {
        HotelDetailModel stored;
        stored.hotelId = "1003";
        stored.hotelName = "北京疏桐宾馆";
        DataFactory::shardDataFactory()->insertToDB(stored, DataFactory::kHotelDetail);
    };
    broken = step("wait 1", storeFavourite);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
    walk({"tap-tab 1", "tap-tab 3"});
    ASSERT_EQ(list->sqliteArray().size(), 2u);
    // A row deleted on the tab whose favourite the store still keeps.
    walk({"swipe-row 1"});
    broken = step("tap \"Delete\"", storeFavourite);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "state") << broken->detail;
}

// An order's detail opened from the order list shows what the list's record gives: each planted
// change of the hotel, the amount or a date breaks "detail" as the detail arrives.
TEST_F(ExplorerChecksTest, AnOrdersDetailFromTheListShowsItsRecord) {
    toMembersPage();
    walk({"tap \"酒店订单\""});
    const struct {
        const char* what;
        const char* shown;   // a label's text as the record gives it
        const char* planted; // what the detail shows instead (empty: nothing planted)
    } cases[] = {
        {"as it arrives", "￥516", ""},
        {"another amount", "￥516", "￥518"},
        {"the amount spelled otherwise", "￥516", "￥516.00"},
        {"no amount", "￥516", "￥"},
        {"another hotel", "小憩之家(霁川长汀店)", "小憩之家(霁川长河店)"},
        {"another check-in day", "2013-07-19", "2013-07-18"},
        {"another check-out day", "2013-07-21", "2013-07-22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto broken = step("tap \"小憩之家(霁川长汀店)\"", [&] {
            if (*c.planted == 0)
                return;
            for (const auto& label : labelsOnShow())
                if (label->text() == c.shown)
                    label->setText(c.planted);
        });
        const bool breaks = *c.planted != 0 && std::string(c.what) != "the amount spelled otherwise";
        EXPECT_EQ(broken.has_value(), breaks) << (broken ? broken->detail : "");
        if (broken) {
            EXPECT_EQ(broken->invariant, "detail") << broken->detail;
        }
        walk({"back"});
    }
}

// A signed-in member stays signed in unless they log out or a login fails.
TEST_F(ExplorerChecksTest, AMemberSignedOutWithoutALogoutOrAFailedLoginBreaksSession) {
    walk({"remember-login 10012345602 lirvo1235", "relaunch", "wait 1"});
    ASSERT_TRUE(MyLirvoObject::sharedMyLirvoObject()->snapshot().loginBool);
    // A start-up login that fails signs nobody in: that holds.
    walk({"service fail /v20/userLogin.php 500 1", "relaunch", "wait 1"});
    ASSERT_FALSE(MyLirvoObject::sharedMyLirvoObject()->snapshot().loginBool);
    walk({"relaunch", "wait 1"});
    ASSERT_TRUE(MyLirvoObject::sharedMyLirvoObject()->snapshot().loginBool);
    // Dropped on a step that neither logs out nor logs in: broken.
    const auto broken = step("wait 1", [] { MyLirvoObject::sharedMyLirvoObject()->setLoginBool(false); });
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->invariant, "session") << broken->detail;
    // The logout item: holds.
    walk({"relaunch", "wait 1", "tap-tab 4"});
    ASSERT_TRUE(MyLirvoObject::sharedMyLirvoObject()->snapshot().loginBool);
    walk({"tap [MengZhaoAction:]"});
    walk({"tap [rightLogout]"});
    EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->snapshot().loginBool) << kit::dump();
}

// The same alert back after three dismissals in a row, with no fault of the service in force.
TEST_F(ExplorerChecksTest, AnAlertThatKeepsComingBackBreaksAlert) {
    auto raise = [] { ui::AlertView::create("提示", "网络不给力", {}, "确定")->show(); };
    raise();
    walk({"wait 1"});
    for (bool armed : {true, false}) {
        std::optional<ExplorerInvariants::Broken> broken;
        for (int press = 1; press <= 3; ++press) {
            broken = step("press \"确定\"", raise, armed);
            if (press < 3) {
                ASSERT_FALSE(broken) << press;
            }
        }
        if (armed) {
            EXPECT_FALSE(broken) << "a fault in force may raise it again: " << broken->detail;
        } else {
            ASSERT_TRUE(broken);
            EXPECT_EQ(broken->invariant, "alert") << broken->detail;
        }
    }
}

// What went into a secure field prints masked; typed into a plain field too, it may show.
TEST_F(ExplorerChecksTest, ASecureFieldsTextShowsNowhereInTheStepsLines) {
    struct Case {
        const char* what;
        bool alsoPlain;
        bool breaks;
    };
    for (const Case c : {Case{"typed into a password field", false, true},
                         Case{"also typed into a search field", true, false}}) {
        ExplorerInvariants checks;
        checks.noteTyped("Secret9876", true);
        if (c.alsoPlain)
            checks.noteTyped("Secret9876", false);
        checks.beforeStep("wait 1");
        ExplorerInvariants::StepFacts facts;
        facts.line = "wait 1";
        facts.printed = "== 3. wait 1 ==\nscreen: LoginViewController\ntexts: 登录 | Secret9876\n";
        const auto broken = checks.afterStep(facts);
        EXPECT_EQ(broken.has_value(), c.breaks) << c.what;
        if (broken) {
            EXPECT_EQ(broken->invariant, "secret") << c.what;
        }
    }
}

} // namespace
} // namespace lirvo::launcher
