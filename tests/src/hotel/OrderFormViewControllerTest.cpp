/*
 * Drives the hotel booking form by taps, direct calls and alert buttons against a scripted booking
 * service, and checks the texts shown, the requests sent and the screen that follows. The fixture
 * puts a navigation stack with the hotel detail screen at its root into a window and fetches a
 * real room, and openForm pushes a form for one of its plans on top. A typical test signs in or
 * stays signed out, scripts the service, opens the form, fills it in, submits, lets the app
 * settle, and then reads the alerts, bookings() and top(). A script or a hold has to be set before
 * the request it should affect. Tests that loop over cases share one stack, service and set of
 * app-wide records, so each round has to clear what the round before left behind.
 */
#include "OrderTestSupport.h"
#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "contacts/AddressBook.h"
#include "core/RunLoop.h"
#include "core/Settings.h"
#include "hotel/ArrivalTimeView.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/HelpPopView.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/OrderViewController.h"
#include "hotel/RoomNumberView.h"
#include "hotel/UncertainBookings.h"
#include "service/Constants.h"
#include "service/HotelDetailService.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "service/OrderItem.h"
#include "service/UserCardsItem.h"
#include "shell/AppNavigationController.h"
#include "shell/CustomUITextField.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyPriceView.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ReadFailure.h"
#include "support/TestSockets.h"
#include "ui/Keyboard.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "uitest/Alerts.h"
#include "uitest/Reach.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

namespace lirvo::testing {
namespace {

using core::Value;

constexpr const char* kHotelId = "1001";
constexpr const char* kRoomId = "100102";        // five rooms left
constexpr const char* kPlainPlan = "1001021";    // never a guarantee
constexpr const char* kLatePlan = "1001022";     // option 1 (20:00) asks for a guarantee
constexpr const char* kTwoRoomsPlan = "1001028"; // a guarantee from 2 rooms on, cash back 15
constexpr const char* kBarePlan = "1001029";     // no arrival options, no nightly prices
// The stay from the 1st to the 4th is three nights. That agrees with the days value of 3 openForm
// hands over, with the "共3晚" text, and with the cash back of 15 × 3 = 45 on kTwoRoomsPlan.
// Changing either date means changing all of these.
constexpr const char* kCheckIn = "2013-05-01";
constexpr const char* kCheckOut = "2013-05-04";
// Signing in as this member puts this number into the form's mobile field, and the form refuses it
// on submission. Tests that book as the member therefore type kPassingMobile over it first.
constexpr const char* kMember = "10012345601"; // two saved cards, two frequent guests
constexpr const char* kMemberPassword = "lirvo1234";
// Has no saved card: the form asks for the cards, gets none and goes on to
// AssureForm1ViewController, the same screen a signed-out user reaches without that request.
constexpr const char* kFormCardlessMember = "10012345602";
constexpr const char* kFormCardlessPassword = "lirvo1235";
// Has exactly one saved card, so a guarantee leads to AssureForm2ViewController with a list of
// one. Tests count on that size.
constexpr const char* kOneCardMember = "10012345603";
constexpr const char* kOneCardPassword = "lirvo1236";
constexpr const char* kPassingMobile = "000012345678"; // invented, passes the mobile rule

// Answers one service call.
struct CallWaiter : ServiceFailedDelegate {
    // Nothing sets these flags back to false, so a waiter serves a single call. The helpers make a
    // new one each time and spin until either flag is set.
    bool finished{false};
    bool failed{false};
    void serviceFinished(int) override { finished = true; }
    void serviceFailed(int) override { failed = true; }
};

class OrderFormTest : public ShellTest {
protected:
    // The base sets up first, because everything after it uses the app and service it prepares.
    // The address book and the record of uncertain bookings outlive a single test, so both are
    // emptied here; a leftover record would make a form ask before its first booking. The time
    // zone is pinned so that dates read the same on every machine. The form has to be registered
    // before openForm creates it by name, and the room is fetched last, once the app has settled.
    void SetUp() override {
        ShellTest::SetUp();
        contacts::AddressBook::resetForTesting();
        UncertainBookings::resetForTesting();
        core::dates::setTimeZone("Asia/Shanghai");
        OrderFormViewController::registerScreen();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        detail = ScreenFactory::shared().create("HotelDetailViewController");
        stack = std::make_shared<AppNavigationController>(detail);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
        room = fetchRoom();
    }
    // Settling comes first so that work still under way finishes before the state it uses is
    // reset. The base's own teardown runs last, after the fixture has finished with what the base
    // set up.
    void TearDown() override {
        settleApp();
        contacts::AddressBook::resetForTesting();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    // Settles twice because moving time on can itself start new work: the first pass finishes what
    // is pending, the step of 1 lets timed steps such as transitions run out, and the second pass
    // finishes whatever those started. Assertions about the top screen or the row texts usually
    // need this first.
    void idle() {
        settleApp();
        ui::test::advance(1);
        settleApp();
    }
    // As idle, while the service holds a request (settling would wait out its limit for the network).
    void idleWhileHeld() {
        settleApp(0.3);
        ui::test::advance(1);
        settleApp(0.3);
    }

    // The room as the hotel detail screen has it: from the client's own room request.
    std::shared_ptr<RoomItem> fetchRoom() {
        auto waiter = std::make_shared<CallWaiter>();
        auto service = std::make_shared<HotelDetailService>();
        // The service receives only a weak pointer, so the local shared pointer is what keeps the
        // waiter alive until the spin below ends. Passing a temporary would leave the service with
        // no delegate to answer.
        service->setDelegate(std::weak_ptr<ServiceDelegate>(waiter));
        service->getHotelRoomDetail(
            Value::dictionary({{"hotelId", kHotelId}, {"startTime", kCheckIn}, {"endTime", kCheckOut}}));
        support::spinMainUntil([&] { return waiter->finished || waiter->failed; }, 10);
        for (const auto& item : *service->roomsArray())
            if (item->roomId.stringValue() == kRoomId)
                return item;
        // The function returns a value, so the fatal ASSERT macros cannot be used in it. The
        // failure is recorded and an empty room returned, which spares the callers a null check;
        // the plan lookups that follow then record failures of their own.
        ADD_FAILURE() << "no room " << kRoomId;
        return std::make_shared<RoomItem>();
    }

    // Turns a plan's id into its position in the room's plan list, which is the form in which
    // openForm passes the plan on. An unknown id records a failure and gives 0, so the first plan
    // would be used and later assertions may fail as a consequence; the "no plan" message is the
    // one to read first.
    int planIndex(const std::string& planId) const {
        for (std::size_t i = 0; i < room->roomPlans.size(); ++i)
            if (room->roomPlans.at(i)["planid"].stringValue() == planId)
                return static_cast<int>(i);
        ADD_FAILURE() << "no plan " << planId;
        return 0;
    }
    Value plan(const std::string& planId) const { return room->roomPlans.at(planIndex(planId)); }

    // Logs in through the client's own service and fills the shared member object from the reply.
    // That object is shared by the whole app, so a test that changes users calls initializationAll
    // before signing in again. The ASSERT at the end leaves only this helper, not the calling
    // test, which would carry on signed out.
    void signIn(const char* mobile = kMember, const char* password = kMemberPassword) {
        auto waiter = std::make_shared<CallWaiter>();
        auto service = std::make_shared<MyLirvoService>();
        service->setDelegate(std::weak_ptr<ServiceDelegate>(waiter));
        service->userLogin(Value::dictionary({{"mobile", mobile}, {"password", password}}));
        support::spinMainUntil([&] { return waiter->finished || waiter->failed; }, 10);
        ASSERT_TRUE(MyLirvoObject::sharedMyLirvoObject()->fillFromLoginReply(service->loginDictionary()));
    }

    // What the hotel detail screen's book button does for a signed-in user.
    std::shared_ptr<OrderFormViewController> openForm(const std::string& planId, bool serviceHolds = false) {
        // The plan travels as an index into room, so a test that wants a plan of its own has to
        // replace room before calling this. The days value is fixed at 3 to match the two date
        // constants and is not derived from them.
        auto screen = ScreenFactory::shared().create(OrderFormViewController::kClassName,
                                                     ScreenValues()
                                                         .setObject("roomTtem", room, "<RoomItem>")
                                                         .set("indexPlan", Value(planIndex(planId)))
                                                         .set("startTime", kCheckIn)
                                                         .set("endTime", kCheckOut)
                                                         .set("hotelName", "曦湾度假(北京松涛店)")
                                                         .set("hotelAddress", "北京市")
                                                         .set("days", Value(3))
                                                         .set("hotelId", kHotelId)
                                                         .set("hotelPrice", plan(planId)["totalprice"]));
        auto form = std::dynamic_pointer_cast<OrderFormViewController>(screen);
        EXPECT_NE(form, nullptr);
        // From here the stack holds the form as well as the caller. A test about the form's
        // lifetime has to let go of both: pop the form and drop the returned pointer. Pass
        // serviceHolds when replies are being held, so that the wait after the push stays short.
        stack->pushViewController(screen);
        if (serviceHolds)
            idleWhileHeld();
        else
            idle();
        return form;
    }

    // Looks only at rows currently on screen and matches the row number alone, without the
    // section. A row that is not shown yields a marker text instead of an empty string, so a
    // failed comparison says why it failed and cannot be mistaken for a row without text.
    std::string rowText(OrderFormViewController& form, int row) {
        for (const auto& shown : ui::test::visibleRows(form.tableView()))
            if (shown.indexPath.row == row)
                return shown.text;
        return "<row not shown>";
    }

    // Gives null when the top screen is not a PlaceholderScreen, so callers check the result
    // before reading its class name or values. Those values are how the tests see what the form
    // handed to the next screen.
    std::shared_ptr<PlaceholderScreen> top() const {
        return std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    }

    // Returns a copy of the log as it stands at the call, so it has to be called again after a
    // further tap. The count runs from the last clearRequests, not from the last form opened.
    std::vector<booking::LoggedRequest> bookings() const { return server.requests("/v20/postBook.php"); }

    // How many orders the signed-in member's running order list holds, read as the order history reads it.
    long long memberOrderCount() {
        auto waiter = std::make_shared<CallWaiter>();
        auto service = std::make_shared<MyLirvoService>();
        service->setDelegate(std::weak_ptr<ServiceDelegate>(waiter));
        const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
        service->userOrderList(Value::dictionary({{"userid", Value(user.userid)},
                                                  {"key", Value(user.key)},
                                                  {"status", "on"},
                                                  {"pagesize", "10"},
                                                  {"page", "1"}}));
        support::spinMainUntil([&] { return waiter->finished || waiter->failed; }, 10);
        EXPECT_TRUE(waiter->finished);
        // Reads the total the service reports and not the length of the page, so the page size of
        // 10 does not cap the count. Orders pile up over the rounds of a test, which is why
        // callers compare a count taken before with one taken after. A member has to be signed in,
        // since the request carries the user's id and key.
        return service->userOrderList()["total"].integerValue();
    }

    // Sets the texts directly and not through touches. That also works when the guest field does
    // not accept input because a guest list exists, a state several tests reach.
    void fillIn(OrderFormViewController& form, const std::string& guest, const std::string& mobile) {
        form.guestField().setText(guest);
        form.mobileField().setText(mobile);
    }

    // Works out the expected request code with a separate program, so that the client's own
    // hashing is not checked against itself. The result is the hex MD5 of the field directly
    // followed by the salt; for the hotel id "1001" that is the digest of "1001" + salt. Both
    // parts go into the shell command between single quotes, so neither may contain one. The line
    // break the program prints is cut off.
    static std::string requestCode(const std::string& field) {
        int status = -1;
        std::string out =
            support::runCommand("python3 -c 'import hashlib,sys; print(hashlib.md5((sys.argv[1] + "
                                "sys.argv[2]).encode()).hexdigest())' '" +
                                    field + "' '" + Constants::kDefaultRequestCodeSalt + "'",
                                &status);
        return out.substr(0, out.find('\n'));
    }

    std::shared_ptr<ui::Window> window;
    // The screen under the form, and the one that leaving should land on. Usually it is the root
    // of the stack; the test with a deeper stack replaces it with a new one.
    std::shared_ptr<ui::ViewController> detail;
    std::shared_ptr<AppNavigationController> stack;
    // Both the source for planIndex and plan and the object handed to the form. A test can put a
    // hand-made room here, as long as it does so before openForm.
    std::shared_ptr<RoomItem> room;
};

// ---- the guarantee decision on the screen ----

TEST_F(OrderFormTest, RoomAndArrivalChoicesDecideTheGuaranteeAndTheBar) {
    auto form = openForm(kTwoRoomsPlan);
    const Value chosen = plan(kTwoRoomsPlan);
    const std::int64_t total = chosen["totalprice"].integerValue();
    const std::int64_t first = chosen["date"].at(0)["price"].integerValue();
    // A first night of 0 would make the expected amount for two rooms 0 as well, and the checks
    // below could then pass without a guarantee having been worked out.
    ASSERT_GT(first, 0);

    // At load: one room, the first option, no guarantee; the plan's total and a cash back of 15 × 3.
    EXPECT_FALSE(form->garanteeBool());
    EXPECT_EQ(form->orderButton().currentTitle(), "提交订单");
    EXPECT_EQ(form->priceView().mark(), "¥");
    EXPECT_EQ(form->priceView().text(), chosen["totalprice"].stringValue());
    EXPECT_TRUE(form->guaranteeLabel().isHidden());
    EXPECT_EQ(form->cashBackLabel().text(), "返 ¥45");
    EXPECT_TRUE(form->helpButton().isEnabled());
    EXPECT_EQ(rowText(*form, 0), "大床房 1间");
    EXPECT_EQ(rowText(*form, 1), "到店时间 18:00前");
    const auto texts = ui::test::visibleTexts(*form->view());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "共3晚"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "5月1日入住 —— 5月4日离店"), texts.end());

    // Two rooms: the plan's rule asks for a guarantee of two first nights.
    ASSERT_TRUE(ui::test::tapRow(form->tableView(), ui::IndexPath::indexPathForRow(0, 0)));
    idle();
    ASSERT_NE(form->roomNumberView(), nullptr);
    // Panel rows count from 0 and rooms from 1, so row 1 stands for two rooms. The tap only marks
    // the row; the choice is applied to the form when Done is tapped.
    ASSERT_TRUE(ui::test::tapRow(form->roomNumberView()->tableView(), ui::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(ui::test::tap(form->roomNumberView()->doneButton()));
    idle();
    EXPECT_EQ(form->rooms(), 2);
    EXPECT_TRUE(form->garanteeBool());
    // With two rooms the amount is twice the first night's price, whatever the other nights cost.
    // The same figure has to appear in the room row, on the bar and in garanteePrice(), and the
    // cash back gives way to it.
    EXPECT_EQ(form->garanteePrice(), 2 * first);
    EXPECT_EQ(rowText(*form, 0), "大床房 2间担保¥" + std::to_string(2 * first));
    EXPECT_EQ(form->orderButton().currentTitle(), "担保");
    EXPECT_FALSE(form->guaranteeLabel().isHidden());
    EXPECT_EQ(form->priceView().text(), std::to_string(2 * first));
    EXPECT_TRUE(form->cashBackLabel().isHidden());

    // Back to one room, then the late option that guarantees the whole stay.
    form->selRoomNumber(1);
    ASSERT_TRUE(ui::test::tapRow(form->tableView(), ui::IndexPath::indexPathForRow(1, 0)));
    idle();
    ASSERT_NE(form->arrivalTimeView(), nullptr);
    ASSERT_TRUE(ui::test::tapRow(form->arrivalTimeView()->tableView(), ui::IndexPath::indexPathForRow(2, 0)));
    // The option at index 2 asks for the whole stay, so with one room the amount is the plan's
    // total itself. Here the guarantee comes from the arrival alone, because one room is below the
    // plan's room rule; hence the amount stands in the arrival row.
    ASSERT_TRUE(ui::test::tap(form->arrivalTimeView()->doneButton()));
    idle();
    EXPECT_EQ(form->latestTimeVale(), "23:59");
    EXPECT_TRUE(form->garanteeBool());
    EXPECT_EQ(form->garanteePrice(), total);
    EXPECT_EQ(rowText(*form, 1), "到店时间 23:59前担保¥" + std::to_string(total));
    EXPECT_EQ(form->priceView().text(), std::to_string(total));

    // The help panel explains the guarantee, and closes again.
    form->loadHelpPopView();
    // The same call opens and closes the panel, and the help button's selected state follows it.
    // The second call below therefore closes what this one opened.
    idle();
    EXPECT_EQ(form->helpPopView()->titleLabel().text(), "担保规则");
    EXPECT_TRUE(form->helpButton().isSelected());
    form->loadHelpPopView();
    idle();
    EXPECT_FALSE(form->helpButton().isSelected());

    // Back to the first option: no guarantee, the cash back again.
    form->timeViewBack(0);
    idle();
    EXPECT_FALSE(form->garanteeBool());
    EXPECT_EQ(form->orderButton().currentTitle(), "提交订单");
    EXPECT_EQ(form->priceView().text(), std::to_string(total));
    EXPECT_FALSE(form->cashBackLabel().isHidden());
    EXPECT_EQ(rowText(*form, 1), "到店时间 18:00前");
}

// The room row's guarantee follows the arrival chosen after the room count: with the rooms the
// plan's rule guarantees, the row kept the first nights' amount while the arrival row and the bar
// asked for the whole stay, two amounts for one guarantee on one screen.
TEST_F(OrderFormTest, TheRoomRowsGuaranteeFollowsTheArrivalChosenAfterIt) {
    auto form = openForm(kTwoRoomsPlan);
    const Value chosen = plan(kTwoRoomsPlan);
    const std::int64_t total = chosen["totalprice"].integerValue();
    const std::int64_t first = chosen["date"].at(0)["price"].integerValue();
    // The test tells the two rules apart by their amounts, so it means something only when the
    // first night and the whole stay cost different sums.
    ASSERT_NE(total, first);
    int firstNightOption = -1;
    int wholeStayOption = -1;
    // Finds the two kinds of guaranteed option by their rule and not by position: money_rule "1"
    // charges the first night and "2" the whole stay. If several options share a rule the last one
    // is kept, which does not matter here because the amount depends on the rule.
    const Value options = chosen["Garantee_Details"];
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options.at(i)["garantee"].stringValue() != "1")
            continue;
        if (options.at(i)["money_rule"].stringValue() == "1")
            firstNightOption = static_cast<int>(i);
        if (options.at(i)["money_rule"].stringValue() == "2")
            wholeStayOption = static_cast<int>(i);
    }
    ASSERT_GE(firstNightOption, 0);
    ASSERT_GE(wholeStayOption, 0);
    // Goes through the panel as a user would: open it from the arrival row, mark the option, tap
    // Done. An ASSERT inside a lambda returns from the lambda only, so after a failure here the
    // test still runs on and later mismatches may follow from it.
    const auto chooseArrival = [&](int index) {
        ASSERT_TRUE(ui::test::tapRow(form->tableView(), ui::IndexPath::indexPathForRow(1, 0)));
        idle();
        ASSERT_TRUE(
            ui::test::tapRow(form->arrivalTimeView()->tableView(), ui::IndexPath::indexPathForRow(index, 0)));
        ASSERT_TRUE(ui::test::tap(form->arrivalTimeView()->doneButton()));
        idle();
    };

    chooseArrival(firstNightOption);
    // The room count is set after an arrival has been chosen, and the arrival is then changed
    // twice with the count left alone. That order shows the room row being worked out again for
    // the later arrival and not keeping the sum from the time the rooms were set.
    form->selRoomNumber(2);
    idle();
    EXPECT_EQ(rowText(*form, 0), "大床房 2间担保¥" + std::to_string(2 * first));

    chooseArrival(wholeStayOption);
    // The whole-stay rule is multiplied by the rooms too: two rooms at the full total. The bar and
    // the room row have to name the same sum, and going back to the first-night option has to
    // bring both down again.
    EXPECT_EQ(form->priceView().text(), std::to_string(2 * total));
    EXPECT_EQ(rowText(*form, 0), "大床房 2间担保¥" + std::to_string(2 * total));

    chooseArrival(firstNightOption);
    EXPECT_EQ(form->priceView().text(), std::to_string(2 * first));
    EXPECT_EQ(rowText(*form, 0), "大床房 2间担保¥" + std::to_string(2 * first));

    // Below the plan's room rule the row stays a bare count whatever the arrival.
    form->selRoomNumber(1);
    idle();
    chooseArrival(wholeStayOption);
    EXPECT_EQ(rowText(*form, 0), "大床房 1间");
}

// Uses a hand-made plan to cover what the fetched ones do not show: a price mark that is a
// currency code, and a guarantee without an amount. One room costs 600 in total and 200 for the
// first night, and cardrule asks for a guarantee from 2 rooms on, so two rooms give 2 × 200 = 400,
// shown as HKD400.
TEST_F(OrderFormTest, AnotherCurrencyAndAMoneyRuleThatComputesNothing) {
    // A plan as the service could send it: in another currency, with a late option whose money
    // rule is neither "1" nor "2".
    room = std::make_shared<RoomItem>();
    room->roomId = Value(kRoomId);
    room->roomName = Value("大床房");
    room->roomPlans = Value::array({Value::dictionary({
        {"planid", "77"},
        {"totalprice", "600"},
        {"priceCode", "HKD"},
        {"date", Value::array({Value::dictionary({{"price", "200"}})})},
        {"cardrule", Value::dictionary({{"romms", "2"}})},
        {"jiangjin", "0"},
        {"Garantee_Details",
         Value::array(
             {Value::dictionary(
                  {{"garantee", "0"}, {"key", "18:00前"}, {"value", "18:00"}, {"money_rule", "1"}}),
              Value::dictionary(
                  {{"garantee", "1"}, {"key", "次日前"}, {"value", "06:00"}, {"money_rule", "3"}})})},
    })});
    auto form = openForm("77");
    EXPECT_EQ(form->priceView().mark(), "HKD");
    EXPECT_EQ(form->priceView().text(), "600");
    // With a cash back of 0 and no guarantee asked for yet, the help panel has nothing to explain,
    // so its button is off.
    EXPECT_FALSE(form->helpButton().isEnabled());

    form->selRoomNumber(2);
    EXPECT_EQ(rowText(*form, 0), "大床房 2间担保HKD400");
    EXPECT_EQ(form->priceView().text(), "400");
    form->selRoomNumber(1);
    EXPECT_EQ(form->priceView().text(), "600");

    // The option asks for a guarantee but its rule computes no amount: the row keeps its text
    // and the bar its number.
    form->timeViewBack(1);
    // Whether a guarantee is needed and how much it comes to are decided separately. The flag and
    // the button title follow the option's garantee value, while the money rule "3" leaves the
    // amounts alone, so the bar goes on showing the plan's 600.
    EXPECT_TRUE(form->garanteeBool());
    EXPECT_EQ(rowText(*form, 1), "到店时间 18:00前");
    EXPECT_EQ(form->orderButton().currentTitle(), "担保");
    EXPECT_EQ(form->priceView().mark(), "HKD");
    EXPECT_EQ(form->priceView().text(), "600");
}

// The lists of arrival options and nightly prices are both empty here, so reading the first entry
// without a check would run past the end. Everything derived from them has to come out as empty
// text, through to the booking, which still has to go out.
TEST_F(OrderFormTest, APlanWithoutArrivalOptionsOrNightsReadsNothingPastItsLists) {
    signIn();
    auto form = openForm(kBarePlan);
    ASSERT_TRUE(plan(kBarePlan)["Garantee_Details"].empty());
    ASSERT_TRUE(plan(kBarePlan)["date"].empty());
    EXPECT_FALSE(form->garanteeBool());
    EXPECT_EQ(form->fristDayPrice(), "");
    EXPECT_EQ(form->latestTime(), "");
    EXPECT_EQ(rowText(*form, 1), "到店时间");
    EXPECT_TRUE(form->cashBackLabel().isHidden());
    EXPECT_FALSE(form->helpButton().isEnabled()) << "no cash back to explain";

    // The arrival panel lists nothing; its Done answers the form's own index.
    form->openArrivalTimeView();
    idle();
    EXPECT_EQ(form->arrivalTimeView()->tableView().numberOfRowsInSection(0), 0);
    form->arrivalTimeView()->doneClicked();
    idle();
    EXPECT_EQ(form->indexGarantee(), 0);
    EXPECT_EQ(rowText(*form, 1), "到店时间");
    // An index the list never had reads nothing either.
    form->timeViewBack(5);
    EXPECT_EQ(form->latestTimeVale(), "");

    fillIn(*form, "张三", kPassingMobile);
    form->orderButtonClicked();
    idle();
    ASSERT_EQ(bookings().size(), 1u);
    // The field has to be present even though it is empty: a plan without arrival options sends
    // latetime with no value and does not leave it out.
    EXPECT_TRUE(bookings()[0].form.has("latetime"));
    EXPECT_EQ(bookings()[0].form.value("latetime"), "");
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->className(), "OrderViewController");
}

// ---- the submission ----

TEST_F(OrderFormTest, TheSubmissionSendsTheFormInTheServicesOrder) {
    signIn();
    struct Case {
        const char* what;
        bool pushToken;
    };
    // The order of the two rounds matters. The second one stores the push token and device name in
    // the app's defaults and nothing here removes them, so the round without a token has to run
    // first.
    for (const Case& c : {Case{"no push token", false}, Case{"with the push token", true}}) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        if (c.pushToken) {
            defaults().setObject(OrderDetailService::kDeviceTokenDefault, Value("a1b2c3"));
            defaults().setObject(OrderDetailService::kDeviceNameDefault, Value("测试的iPhone"));
        }
        auto form = openForm(kPlainPlan);
        EXPECT_EQ(form->mobileField().text(), kMember) << "the member's login mobile by default";
        // The member's invented number fails the mobile rule: the user types another.
        form->orderButtonClicked();
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].message, "手机号码有误");
        // Clears the refusal alert so that it does not cover the next submission. Nothing was sent
        // for the refused number, which is why exactly one booking is expected further down.
        ui::Popup::resetForTesting();
        fillIn(*form, "张三", kPassingMobile);
        form->orderButtonClicked();
        idle();

        ASSERT_EQ(bookings().size(), 1u);
        const booking::LoggedRequest sent = bookings()[0];
        // The comparison covers the order of the fields as well as their names. The two device
        // fields are appended after the code, and only when a token is stored.
        std::vector<std::string> names = {"hid",     "rid",       "pid",    "tm1", "tm2",
                                          "roomNum", "guestname", "mobile", "uid", "agentid",
                                          "unionid", "latetime",  "os",     "code"};
        if (c.pushToken) {
            names.push_back("deviceToken");
            names.push_back("deviceName");
        }
        EXPECT_EQ(sent.form.names(), names);
        EXPECT_EQ(sent.form.value("hid"), kHotelId);
        EXPECT_EQ(sent.form.value("rid"), kRoomId);
        EXPECT_EQ(sent.form.value("pid"), kPlainPlan);
        EXPECT_EQ(sent.form.value("tm1"), kCheckIn);
        EXPECT_EQ(sent.form.value("tm2"), kCheckOut);
        EXPECT_EQ(sent.form.value("roomNum"), "1");
        EXPECT_EQ(sent.form.value("guestname"), "张三");
        EXPECT_EQ(sent.form.value("mobile"), kPassingMobile);
        EXPECT_EQ(sent.form.value("uid"), MyLirvoObject::sharedMyLirvoObject()->userid());
        EXPECT_EQ(sent.form.value("agentid"), "182");
        EXPECT_EQ(sent.form.value("unionid"), "2.1.1");
        EXPECT_EQ(sent.form.value("latetime"), "18:00");
        // The code is computed from the hotel id, the first field sent, so a change to that field
        // alone has to change the code.
        EXPECT_EQ(sent.form.value("code"), requestCode(kHotelId));
        if (c.pushToken) {
            EXPECT_EQ(sent.form.value("deviceToken"), "a1b2c3");
            EXPECT_EQ(sent.form.value("deviceName"), "测试的iPhone");
        }
        EXPECT_FALSE(sent.form.has("key")) << "the member's key is not part of the booking";

        // The dictionary keeps the form's keys; no guarantee amount without a guarantee.
        EXPECT_EQ(form->orderDic()["rm"].stringValue(), "1");
        EXPECT_FALSE(form->orderDic().contains("garanteePrice"));

        auto result = top();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->className(), "OrderViewController");
        const auto* entry = result->values().find("orderArray");
        ASSERT_NE(entry, nullptr);
        // The cast has to name exactly the type the form stored, a shared list of OrderItem;
        // another type would throw and end the test. The list holds the one order just made, with
        // an id and without an error.
        auto orders = std::any_cast<SharedItemList<OrderItem>>(entry->object);
        ASSERT_EQ(orders->size(), 1u);
        EXPECT_FALSE(orders->front()->orderId.isNull());
        EXPECT_TRUE(orders->front()->orderError.isNull());
        EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
        stack->popToRootViewControllerAnimated(false);
        idle();
    }
}

// A booking whose outcome the form cannot know: the service made the order
// and the answer was lost on the way back (the connection closed after the
// request went out whole), the service said yes without naming the order, or
// it answered with nothing the form can read (no body, whatever the status,
// or a text that is no JSON object): it had the whole request, so it may have
// booked.
// The booking goes out once; the form says the order may exist, shows no
// result screen and keeps nothing; the next tap on 提交订单 first asks, and
// only 再次预订 books again. Leaving no longer says nothing was submitted.
TEST_F(OrderFormTest, ABookingWhoseOutcomeIsUnknownSaysSoAndAsksBeforeBookingAgain) {
    struct Case {
        std::string name;
        std::function<void()> script;
        const char* answer; // to the question before the second booking
        // bookingsSent counts the requests the service receives and ordersMade the orders that
        // result, and the two can differ. A lost reply still makes its order, so booking again
        // gives 2 and 2; a 404 makes none, so booking again gives 2 sent and 1 made; a replaced
        // reply that is left alone gives 1 and 0.
        std::size_t bookingsSent;
        long long ordersMade;
        const char* mark;
    };
    const std::vector<Case> cases = {
        {"answer lost, the user keeps the first order", [&] { server.loseReply("/v20/postBook.php", 1); },
         "取消", 1, 1, "answer lost"},
        {"answer lost, the user books again", [&] { server.loseReply("/v20/postBook.php", 1); },
         BookingOutcomes::kTable.againButton, 2, 2, "answer lost"},
        {"yes without an order",
         [&] { server.replaceReply("/v20/postBook.php", R"({"isok":1,"msg":"预订成功","result":{}})", 1); },
         "取消", 1, 0, "scripted reply"},
        {"yes with a blank order number",
         [&] {
             server.replaceReply("/v20/postBook.php",
                                 R"({"isok":1,"msg":"预订成功","result":{"order_id":"  ","z_price":"868"}})",
                                 1);
         },
         "取消", 1, 0, "scripted reply"},
        {"a 200 without a body", [&] { server.replaceReply("/v20/postBook.php", "", 1); }, "取消", 1, 0,
         "scripted reply"},
        {"a 500 without a body", [&] { server.failWithStatus("/v20/postBook.php", 500, 1); }, "取消", 1, 0,
         "failed 500"},
        {"a 404 without a body, the user books again",
         [&] { server.failWithStatus("/v20/postBook.php", 404, 1); }, BookingOutcomes::kTable.againButton, 2,
         1, "failed 404"},
        {"a text that is no JSON",
         [&] { server.replaceReply("/v20/postBook.php", "<html>502 Bad Gateway</html>", 1); }, "取消", 1, 0,
         "scripted reply"},
        {"JSON that is no object", [&] { server.replaceReply("/v20/postBook.php", "[1]", 1); }, "取消", 1, 0,
         "scripted reply"},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UncertainBookings::resetForTesting(); // each case starts with an app that has booked nothing
        // Taken before the fault is scripted and before the log is cleared, so that this request
        // does not end up among the ones examined later. The final check adds only this case's own
        // orders to it.
        const long long ordersBefore = memberOrderCount();
        server.clearRequests();
        c.script();
        auto form = openForm(kPlainPlan);
        fillIn(*form, "张三", kPassingMobile);
        ASSERT_TRUE(ui::test::tapText("提交订单"));
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        idle();
        auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, BookingOutcomes::kTable.unknown.text);
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"确定"});
        EXPECT_EQ(stack->topViewController(), form) << "no result screen for a booking not known";
        EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
        EXPECT_EQ(OrderScreenTest::storedOrders(), "") << "nothing kept of an order the client cannot name";
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        idle();

        // The second tap asks first.
        ASSERT_TRUE(ui::test::tapText("提交订单"));
        idle();
        alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, BookingOutcomes::kTable.askAgain);
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"取消", BookingOutcomes::kTable.againButton}));
        EXPECT_EQ(bookings().size(), 1u) << "nothing sent before the answer";
        ASSERT_TRUE(ui::test::pressAlertButton(c.answer));
        // Where the user declines, the count is already 1 and this returns at once, so it proves
        // nothing about a late second booking. The idle that follows gives such a request time to
        // go out, and the size is checked again after it.
        ASSERT_TRUE(support::spinMainUntil([&] { return bookings().size() == c.bookingsSent; }, 10));
        idle();

        const auto sent = bookings();
        ASSERT_EQ(sent.size(), c.bookingsSent);
        // The log notes what the script did to a request. This confirms that the first booking
        // really met the intended fault and that the alert did not come from something else.
        EXPECT_EQ(sent[0].scriptMarks, std::vector<std::string>{c.mark});
        if (c.bookingsSent == 2) {
            auto result = top();
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->className(), "OrderViewController") << "the second booking was answered";
            stack->popViewControllerAnimated(false);
            idle();
        } else {
            EXPECT_EQ(stack->topViewController(), form);
            EXPECT_TRUE(ui::test::alerts().empty());
            // Leaving says what is known.
            form->navLeftItemClicked();
            alerts = ui::test::alerts();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].message, BookingOutcomes::kLeaveMessage);
        }
        // Removes the leave alert still showing in the rounds where the user declined, so that the
        // next round starts without one and can count its alerts from zero.
        ui::Popup::resetForTesting();
        EXPECT_EQ(memberOrderCount(), ordersBefore + c.ordersMade);
        stack->popToRootViewControllerAnimated(false);
        idle();
    }
}

// A booking whose answer is lost, told to a member and to a user who is signed out. Signed out,
// 我的订单 lists only what this phone saw booked, so the form's alert and its leave alert point to
// the confirmation SMS and the hotline the form's telephone button dials (whatever number the
// app is given); a member's texts stay as they were.
TEST_F(OrderFormTest, AnUnknownBookingPointsASignedOutUserToTheSmsAndTheHotline) {
    // Sets a number of the test's own, so that the alert texts and the dialled address are shown
    // to follow the setting and not a number fixed in the form.
    core::Settings::setOverride(Constants::kBookingHotlineKey, Value("400-000-0987"));
    const struct {
        const char* who;
        bool member;
        std::string told;
        std::string leave;
    } cases[] = {
        {"a member", true, "订单可能已提交，请在我的订单中查看或留意确认短信",
         "您的订单可能已提交,请在我的订单中查看,是否确定离开当前页?"},
        {"signed out", false, "订单可能已提交，请留意确认短信或致电预订热线400-000-0987查询",
         "您的订单可能已提交,请留意确认短信或致电预订热线400-000-0987查询,是否确定离开当前页?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        UncertainBookings::resetForTesting();
        // Signs out whoever the round before signed in. The same pass then serves both kinds of
        // user, and only the member row signs in again.
        MyLirvoObject::sharedMyLirvoObject()->initializationAll();
        if (c.member)
            signIn();
        server.clearRequests();
        server.loseReply("/v20/postBook.php", 1);
        auto form = openForm(kPlainPlan);
        fillIn(*form, "张三", kPassingMobile);
        ASSERT_TRUE(ui::test::tapText("提交订单"));
        // The lost reply is noticed some time after the tap, so the test waits for the alert to
        // appear before it lets the app settle and counts the alerts.
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        idle();
        auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, c.told);
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        idle();
        form->navLeftItemClicked();
        alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, c.leave);
        // The hotline named is the one the telephone button dials.
        ASSERT_TRUE(ui::test::pressAlertButton("取消"));
        form->navRightItemClicked();
        ASSERT_TRUE(ui::test::pressAlertButton("400-000-0987"));
        ASSERT_FALSE(ui::test::openedURLs().empty());
        EXPECT_EQ(ui::test::openedURLs().back().url, "tel:400-000-0987");
        EXPECT_EQ(bookings().size(), 1u);
        ui::Popup::resetForTesting();
        stack->popToRootViewControllerAnimated(false);
        idle();
    }
}

// A booking the service had whole and did not answer in time: the form says
// the order may exist, and no second alert says the network timed out.
TEST_F(OrderFormTest, ABookingThatTimesOutAfterSendingSaysOnlyThatTheOrderMayExist) {
    server.holdReplies("/v20/postBook.php");
    auto form = openForm(kPlainPlan);
    fillIn(*form, "张三", kPassingMobile);
    ASSERT_TRUE(ui::test::tapText("提交订单"));
    // The request has to reach the service before time is moved on. A time-out before that would
    // be a booking that never arrived, which the form answers with another alert and without the
    // doubt tested here.
    ASSERT_TRUE(server.waitForRequests("/v20/postBook.php", 1, 10));
    support::spinMainFor(0.2);
    // Each poll moves the app's clock on by 1 until the time-out fires and an alert appears. This
    // way the test does not have to sit through the time-out in real time.
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            clock.advance(1); // the engine's time-out runs on the app's clock
            return !ui::test::alerts().empty();
        },
        10));
    idle();
    const auto alerts = ui::test::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Signed out: the SMS and the hotline, as 我的订单 cannot show it.
    EXPECT_EQ(alerts[0].message,
              "订单可能已提交，请留意确认短信或致电预订热线" + Constants::bookingHotline() + "查询");
    EXPECT_EQ(stack->topViewController(), form);
    // Lets the held reply go, so that the settling in TearDown does not have to wait for a request
    // that would get no answer.
    server.releaseReplies("/v20/postBook.php");
}

// A booking form the user drags away while its booking waits for the service's answer: the
// service may make the order whatever becomes of the answer, and no form is left to tell it. The
// next form for the same stay (hotel, room, plan and dates), opened from the hotel's detail, asks
// before booking again, whether the first answer is still awaited, was lost, or came while no form
// was there; a form of another plan books at once.
TEST_F(OrderFormTest, AFormLeftWhileItsBookingWaitsLeavesTheQuestionToTheNextFormOfThatStay) {
    struct Case {
        const char* what;
        bool answerLost;     // the service makes the order and its answer is lost
        bool answeredBefore; // the answer came before the next form's tap
        const char* plan;    // of the next form
        bool asks;
    };
    const std::vector<Case> cases = {
        {"its answer still awaited", false, false, kPlainPlan, true},
        {"its answer lost after the form was left", true, true, kPlainPlan, true},
        {"its order made after the form was left", false, true, kPlainPlan, true},
        {"the next form books another plan", false, false, kBarePlan, false},
    };
    signIn();
    // Gives the stack its own drag back, which can leave the form without the leave alert. That is
    // the way out used here to abandon a form whose booking is still waiting.
    stack->setAppNavType(AppNavigationController::kTypeOwnPan); // the search tab's stack: dragged back
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UncertainBookings::resetForTesting(); // each case starts with an app that has booked nothing
        server.clearRequests();
        server.holdReplies("/v20/postBook.php");
        // The loss is scripted on top of the hold: the request first waits, and its reply is lost
        // once the hold is released. In the other rounds the release delivers the normal answer.
        if (c.answerLost)
            server.loseReply("/v20/postBook.php", 1);
        auto first = openForm(kPlainPlan, true);
        fillIn(*first, "张三", kPassingMobile);
        ASSERT_TRUE(ui::test::tapText("提交订单"));
        ASSERT_TRUE(server.waitForRequests("/v20/postBook.php", 1, 10));
        idleWhileHeld();
        // Dragged back to the hotel's detail while the form waits.
        ASSERT_TRUE(ui::test::pan(*stack->panGestureRecognizer(), {200, 0}, 6));
        idleWhileHeld();
        ASSERT_EQ(stack->topViewController(), detail) << "the drag leaves the waiting form";
        // Drops the test's own reference as well, now that the stack has let the form go. The
        // answer released below then finds no form, so what the next form knows has to come from
        // the record kept outside the forms.
        first.reset();
        if (c.answeredBefore) {
            server.releaseReplies("/v20/postBook.php");
            support::spinMainFor(0.3);
            idle();
        }

        // Replies are still held unless this round released them above, so the form is opened with
        // the short waits. Its hotel, room and dates equal the first form's; only the plan varies,
        // and that decides whether it asks.
        auto next = openForm(c.plan, !c.answeredBefore);
        fillIn(*next, "张三", kPassingMobile);
        ASSERT_TRUE(ui::test::tapText("提交订单"));
        idleWhileHeld();
        const auto alerts = ui::test::alerts();
        if (c.asks) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].message, BookingOutcomes::kTable.askAgain);
            EXPECT_EQ(alerts[0].buttons,
                      (std::vector<std::string>{"取消", BookingOutcomes::kTable.againButton}));
            // The count is still the first form's booking. The question has to come before a
            // second request is made and not alongside it.
            EXPECT_EQ(bookings().size(), 1u) << "nothing sent before the answer";
            // Leaving it says the order may have gone through.
            ASSERT_TRUE(ui::test::pressAlertButton("取消"));
            idleWhileHeld();
            next->navLeftItemClicked();
            const auto leave = ui::test::alerts();
            ASSERT_EQ(leave.size(), 1u);
            EXPECT_EQ(leave[0].message, BookingOutcomes::kLeaveMessage);
            ASSERT_TRUE(ui::test::pressAlertButton("取消"));
            // 再次预订 books again, once.
            server.releaseReplies("/v20/postBook.php");
            idle();
            // Declining did not settle the matter: the form asks again on this tap, and only the
            // answer to this second question sends a booking. The log then holds two requests, the
            // abandoned form's and this one.
            ASSERT_TRUE(ui::test::tapText("提交订单"));
            idle();
            ASSERT_TRUE(ui::test::pressAlertButton(BookingOutcomes::kTable.againButton));
            ASSERT_TRUE(support::spinMainUntil([&] { return bookings().size() == 2; }, 10));
            idle();
            auto result = top();
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->className(), "OrderViewController");
        } else {
            EXPECT_TRUE(alerts.empty()) << (alerts.empty() ? "" : alerts[0].message);
            ASSERT_TRUE(server.waitForRequests("/v20/postBook.php", 2, 10));
            // Index 1 is the second request, the one from the new form; index 0 belongs to the
            // form that was left. Both are in the log because it was cleared only at the start of
            // the round.
            EXPECT_EQ(server.requests("/v20/postBook.php")[1].form.value("pid"), c.plan);
        }
        // In the round with another plan the replies are still held at this point. Releasing them
        // and spinning briefly lets both answers arrive before the next round resets the record
        // and opens its form.
        server.releaseReplies("/v20/postBook.php");
        support::spinMainFor(0.3);
        ui::Popup::resetForTesting();
        stack->popToRootViewControllerAnimated(false);
        idle();
    }
}

// A booking refused before it left (nothing listens on the service's port):
// the service cannot have acted on it, so the network alert shows, as for
// any failed call, and the form stays armed: the next tap books at once.
TEST_F(OrderFormTest, ABookingThatNeverReachedTheServiceLeavesTheFormArmed) {
    // Points the client at a loopback port on which nothing listens, so the connection is refused
    // before any part of the booking has been sent. This is the case in which the form can be sure
    // that no order exists.
    core::Settings::setOverride(
        Constants::kAPIHostKey,
        Value("http://127.0.0.1:" + std::to_string(support::sockets::closedLoopbackPort())));
    auto form = openForm(kPlainPlan);
    fillIn(*form, "张三", kPassingMobile);
    // The second attempt is the real check. Had the form counted the first failure as uncertain,
    // this tap would bring up the question about booking again in place of the connection message.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        ASSERT_TRUE(ui::test::tapText("提交订单"));
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        idle();
        const auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        // Asks whether the message begins with the shared text: rfind with position 0 can match
        // only at the start and gives 0 if it does. The remainder of the message may vary, so it
        // is not compared.
        EXPECT_EQ(alerts[0].message.rfind(ServiceBase::kConnectionFailedMessageStart, 0), 0u)
            << alerts[0].message;
        EXPECT_EQ(stack->topViewController(), form);
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        idle();
    }
    form->navLeftItemClicked();
    const auto alerts = ui::test::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "您的订单尚未提交,是否确定离开当前页?");
}

TEST_F(OrderFormTest, MissingInputsAlertAndSendNothing) {
    auto form = openForm(kPlainPlan);
    struct Case {
        const char* what;
        std::string guest;
        std::string mobile;
        // No value means that the alert is expected without a title, which is compared as an empty
        // string. The guest alert is like that, while the two mobile alerts carry "提示".
        std::optional<std::string> title;
        std::string message;
    };
    // The first row leaves both fields empty and expects the mobile message, which fixes the order
    // of the checks: mobile first, then the guest. The last row has a good mobile so that the
    // guest check is reached.
    const std::vector<Case> cases = {
        {"empty mobile before the guest", "", "", std::string("提示"), "手机号码有误"},
        {"a mobile the rule refuses", "张三", "12812345678", std::string("提示"), "手机号码有误"},
        {"no guest", "", kPassingMobile, std::nullopt, "请输入入住人姓名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillIn(*form, c.guest, c.mobile);
        form->orderButtonClicked();
        const auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, c.title.value_or(""));
        EXPECT_EQ(alerts[0].message, c.message);
        ui::Popup::resetForTesting();
        EXPECT_EQ(form->mobileField().text(), c.mobile) << "the fields keep their text";
    }
    idle();
    EXPECT_TRUE(bookings().empty());
}

TEST_F(OrderFormTest, ASignedOutGuestIsKeptOnThePhoneByName) {
    // Reads the table with the sqlite3 program and not through the client's own data code, so it
    // shows what really was written to the database. Ordering by rowid lists the rows as they were
    // added, and the expected text, one line per row, would also show a duplicate.
    auto contacts = [] {
        return support::runCommand("sqlite3 -separator '|' '" + DataFactory::databasePath() +
                                   "' 'select name, phone from HotelContact order by rowid'");
    };
    auto form = openForm(kPlainPlan);
    fillIn(*form, "王五", kPassingMobile);
    form->orderButtonClicked();
    idle();
    EXPECT_EQ(contacts(), std::string("王五|") + kPassingMobile + "\n");
    ASSERT_EQ(bookings().size(), 1u);
    EXPECT_FALSE(bookings()[0].form.has("uid"));
    EXPECT_EQ(form->userName(), "王五");

    // The same name again updates its phone; no second row.
    stack->popToRootViewControllerAnimated(false);
    idle();
    // A new form is needed because the first one opened before any guest was stored. This one
    // finds the saved guest, turns the name row into a way to the picker and stops typing in the
    // field, so the name can be entered here only through fillIn.
    form = openForm(kPlainPlan);
    EXPECT_TRUE(form->haveCustomer()) << "a stored guest opens the guest picker";
    EXPECT_FALSE(form->guestField().isUserInteractionEnabled());
    fillIn(*form, "王五", "000012349000");
    form->orderButtonClicked();
    idle();
    EXPECT_EQ(contacts(), "王五|000012349000\n");
    EXPECT_EQ(form->userPhone(), "000012349000");
}

TEST_F(OrderFormTest, AGuaranteeOpensTheRightCardForm) {
    // The screen depends on whether the user has a saved card, and the card request on whether
    // anyone is signed in. A signed-out user reaches the same form as a member without cards, but
    // nothing is asked of the service.
    struct Case {
        const char* what;
        const char* mobile; // nullptr: signed out
        const char* password;
        std::string screen;
        bool cardRequest;
    };
    const std::vector<Case> cases = {
        {"a member with a saved card", kOneCardMember, kOneCardPassword, "AssureForm2ViewController", true},
        {"a member without cards", kFormCardlessMember, kFormCardlessPassword, "AssureForm1ViewController",
         true},
        {"signed out", nullptr, nullptr, "AssureForm1ViewController", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyLirvoObject::sharedMyLirvoObject()->initializationAll();
        if (c.mobile)
            signIn(c.mobile, c.password);
        server.clearRequests();
        auto form = openForm(kLatePlan);
        EXPECT_FALSE(form->garanteeBool());
        form->timeViewBack(1);
        ASSERT_TRUE(form->garanteeBool());
        EXPECT_EQ(form->orderButton().currentTitle(), "担保");
        fillIn(*form, "李明", kPassingMobile);
        form->orderButtonClicked();
        idle();
        EXPECT_EQ(server.requests("/v20/getUserCards.php").size(), c.cardRequest ? 1u : 0u);
        // With a guarantee the submission only leads on to the card form. The booking itself has
        // not been sent at this point, and the order's details travel along in orderDic with the
        // guarantee amount added.
        EXPECT_TRUE(bookings().empty());
        auto next = top();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->className(), c.screen);
        EXPECT_EQ(stack->getIndexCount(), 2);
        EXPECT_EQ(next->values().value("orderDic")["garanteePrice"].stringValue(),
                  std::to_string(form->garanteePrice()));
        EXPECT_EQ(next->values().value("guaranteeContent").stringValue(),
                  plan(kLatePlan)["description"]["GaranteeRule"].stringValue());
        if (c.screen == "AssureForm2ViewController") {
            const auto* cards = next->values().find("userCardsArray");
            ASSERT_NE(cards, nullptr);
            const auto list = std::any_cast<SharedItemList<UserCardsItem>>(cards->object);
            ASSERT_EQ(list->size(), 1u);
            EXPECT_FALSE(list->front()->bankId.isNull());
        }
        stack->popToRootViewControllerAnimated(false);
        idle();
        // Brings the stack's count back to 0 by subtracting all of it. Popping to the root is not
        // relied on to do that, and a remainder would spoil the count of 2 the next round expects.
        stack->subNavCount(stack->getIndexCount());
    }
}

// The two reads the booking form goes on from, failing: the member's guests (read as the form
// appears) and the saved cards (read by 提交订单 for a guarantee). A failure is told once, in the
// service's words where it gave some, else in the form's; it is never taken for "none". The name
// stays typeable without a guest list, and the picker's arrow comes back with the next read that
// answers (the form appearing again); without cards the form stays, and the next 提交订单 asks for
// them again and goes on. An answer of none goes on as before.
TEST_F(OrderFormTest, AGuestOrCardReadThatFailsIsToldAndAskedAgain) {
    constexpr const char* kGuestsPath = "/v20/userGetCommonGuest.php";
    constexpr const char* kCardsPath = "/v20/getUserCards.php";
    // Each fault takes the service and the path as arguments, so one table serves both the guest
    // read and the card read. All of them last for a single request, which is what lets the
    // repeated read succeed. The "answered none" row is the contrast: an empty list is a valid
    // answer and has to raise no alert.
    const struct {
        const char* what;
        std::function<void(booking::BookingServer&, const char*)> fault;
        std::string told; // "": no alert
    } faults[] = {
        {"refused with a msg",
         [](booking::BookingServer& s, const char* path) {
             s.replaceReply(path, R"({"isok":0,"msg":"请重新登录"})", 1);
         },
         "请重新登录"},
        {"refused blank",
         [](booking::BookingServer& s, const char* path) {
             s.replaceReply(path, R"({"isok":0,"msg":" "})", 1);
         },
         ReadFailure::kLoadFailedMessage},
        {"unreadable", [](booking::BookingServer& s, const char* path) { s.replaceReply(path, "<html>", 1); },
         ReadFailure::kLoadFailedMessage},
        {"500 {}",
         [](booking::BookingServer& s, const char* path) {
             s.failWith(path, 500, booking::FailBody::Json, false, 1);
         },
         ReadFailure::kLoadFailedMessage},
        {"answered none",
         [](booking::BookingServer& s, const char* path) {
             s.replaceReply(path, R"({"isok":1,"result":[]})", 1);
         },
         ""},
    };
    // An empty text means that no alert may be showing. Otherwise there has to be exactly one with
    // this text, and it is dismissed here so that later checks for an empty alert list hold. Its
    // ASSERTs return only from the lambda.
    const auto toldOnce = [](const std::string& told) {
        const auto alerts = ui::test::alerts();
        if (told.empty()) {
            EXPECT_TRUE(alerts.empty()) << (alerts.empty() ? "" : alerts[0].message);
            return;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, told);
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"确定"});
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(std::string("guests, ") + f.what);
        MyLirvoObject::sharedMyLirvoObject()->initializationAll();
        signIn();
        server.clearRequests();
        f.fault(server, kGuestsPath);
        auto form = openForm(kPlainPlan);
        ASSERT_EQ(server.requests(kGuestsPath).size(), 1u);
        toldOnce(f.told);
        EXPECT_FALSE(form->haveCustomer());
        EXPECT_TRUE(form->guestField().isUserInteractionEnabled()) << "the name can be typed";
        EXPECT_TRUE(form->guestArrow().isHidden());
        // Back on the form from another screen: the guests are read again, and they answer.
        stack->pushViewController(ScreenFactory::shared().create("LoginViewController"));
        // The other screen has to have fully appeared before it is popped, so that the form really
        // disappears and appears again. That second appearance is what makes it read the guests
        // once more.
        idle();
        stack->popViewControllerAnimated(false);
        idle();
        ASSERT_EQ(server.requests(kGuestsPath).size(), 2u);
        EXPECT_TRUE(ui::test::alerts().empty());
        EXPECT_TRUE(form->haveCustomer());
        EXPECT_FALSE(form->guestArrow().isHidden());
        EXPECT_FALSE(form->guestField().isUserInteractionEnabled());
        stack->popToRootViewControllerAnimated(false);
        idle();
    }
    for (const auto& f : faults) {
        SCOPED_TRACE(std::string("cards, ") + f.what);
        MyLirvoObject::sharedMyLirvoObject()->initializationAll();
        signIn(kOneCardMember, kOneCardPassword);
        server.clearRequests();
        auto form = openForm(kLatePlan);
        form->timeViewBack(1);
        ASSERT_TRUE(form->garanteeBool());
        fillIn(*form, "李明", kPassingMobile);
        // The cards are read when the button is pressed, so the fault can be set after the form is
        // open. The guest read made at opening uses another path and is not affected.
        f.fault(server, kCardsPath);
        ASSERT_TRUE(ui::test::tapText("担保"));
        idle();
        ASSERT_EQ(server.requests(kCardsPath).size(), 1u);
        toldOnce(f.told);
        if (f.told.empty()) {
            ASSERT_NE(top(), nullptr) << "none goes on";
            EXPECT_EQ(top()->className(), "AssureForm1ViewController");
        } else {
            // A failed read must not be treated as having no cards, because that would send a
            // member with a saved card to the form for a new one. Staying put keeps the way open
            // for the next press, which reaches AssureForm2ViewController.
            EXPECT_EQ(stack->topViewController(), form) << "the form stays";
            // The next press asks for the cards again, and goes on with them.
            ASSERT_TRUE(ui::test::tapText("担保"));
            idle();
            EXPECT_EQ(server.requests(kCardsPath).size(), 2u);
            EXPECT_TRUE(ui::test::alerts().empty());
            ASSERT_NE(top(), nullptr);
            EXPECT_EQ(top()->className(), "AssureForm2ViewController");
        }
        EXPECT_TRUE(bookings().empty());
        stack->popToRootViewControllerAnimated(false);
        idle();
        stack->subNavCount(stack->getIndexCount());
    }
}

// ---- leaving ----

TEST_F(OrderFormTest, LeavingThroughTheLoginScreenLandsOnTheHotel) {
    struct Case {
        const char* what;
        bool throughLogin;
    };
    for (const Case& c : {Case{"through the login", true}, Case{"signed in", false}}) {
        SCOPED_TRACE(c.what);
        if (c.throughLogin) {
            // Adds the login screen to the count of screens that belong to this booking. Leaving
            // goes by that count, so it takes away the form and the login screen below it together
            // and lands on the hotel.
            stack->addNavCount(1);
            stack->pushViewController(ScreenFactory::shared().create("LoginViewController"));
            idle();
        }
        auto form = openForm(kPlainPlan);
        form->navLeftItemClicked();
        auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].tag, OrderFormViewController::kLeaveAlertTag);
        EXPECT_EQ(alerts[0].title, "温馨提示");
        // "取消" keeps the form.
        ASSERT_TRUE(ui::test::pressAlertButton("取消"));
        idle();
        EXPECT_EQ(stack->topViewController(), form);
        form->navLeftItemClicked();
        ASSERT_TRUE(ui::test::pressAlertButton("离开"));
        idle();
        EXPECT_EQ(stack->topViewController(), detail);
        EXPECT_EQ(stack->viewControllers().size(), 1u);
        // The count has to be back at 0 after leaving, or the second round would start with a
        // remainder and could go back too far.
        EXPECT_EQ(stack->getIndexCount(), 0);
    }
}

// A signed-out booking placed and left with "继续预订", then a second one in
// the same stack left with "离开": back on the hotel, not on the login screen.
TEST_F(OrderFormTest, ASecondBookingInTheSameStackStillLeavesPastTheLogin) {
    // The real result screen is registered because the test taps its continue button; the other
    // tests in this group leave it unregistered and read the screen through top().
    OrderViewController::registerScreen();
    stack->view()->removeFromSuperview();
    stack = std::make_shared<AppNavigationController>(ScreenFactory::shared().create("Screen1"));
    stack->setNavigationBarHidden(true);
    // Puts two screens below the hotel. With the hotel at the root, going back too far would still
    // end there and look right; here it would end on Screen2 or Screen1 and be noticed.
    stack->pushViewController(ScreenFactory::shared().create("Screen2"), false);
    detail = ScreenFactory::shared().create("HotelDetailViewController");
    stack->pushViewController(detail, false);
    window->addSubview(stack->view());
    idle();

    stack->addNavCount(1);
    stack->pushViewController(ScreenFactory::shared().create("LoginViewController"));
    idle();
    auto form = openForm(kPlainPlan);
    fillIn(*form, "张三", kPassingMobile);
    form->orderButtonClicked();
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return stack->topViewController()->className() == OrderViewController::kClassName; }, 10));
    idle();
    ASSERT_TRUE(ui::test::tapText(OrderViewController::kContinueTitle));
    idle();
    ASSERT_EQ(stack->topViewController(), detail);
    // The second booking adds its own login screen to this count. Anything left from the first
    // would make the later leave go back past the hotel, since the count decides how far it goes.
    EXPECT_EQ(stack->getIndexCount(), 0) << "the first booking is over";

    stack->addNavCount(1);
    stack->pushViewController(ScreenFactory::shared().create("LoginViewController"));
    idle();
    form = openForm(kPlainPlan);
    form->navLeftItemClicked();
    ASSERT_TRUE(ui::test::pressAlertButton("离开"));
    idle();
    EXPECT_EQ(stack->topViewController(), detail);
    // Screen1, Screen2 and the hotel: exactly the screens from before the first booking, so
    // neither a login screen nor a form is left in between.
    EXPECT_EQ(stack->viewControllers().size(), 3u);
    EXPECT_EQ(stack->getIndexCount(), 0);
}

// The pan is delivered in several steps, and many of the ten steps to 200 points lie past the
// distance that counts. Exactly one alert therefore shows that the form asks once per pan and not
// at every step. A pan of 15 points stays below the distance and asks nothing.
TEST_F(OrderFormTest, ARightwardPanAsksOncePerPan) {
    auto form = openForm(kPlainPlan);
    ui::PanGestureRecognizer& pan = *form->panRecognizer();
    ASSERT_TRUE(ui::test::pan(pan, {15, 0}, 3));
    EXPECT_TRUE(ui::test::alerts().empty()) << "15 points is not enough";
    ASSERT_TRUE(ui::test::pan(pan, {200, 0}, 10));
    EXPECT_EQ(ui::test::alerts().size(), 1u);
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    EXPECT_EQ(stack->topViewController(), form);
}

TEST_F(OrderFormTest, TheTelephoneSheetCallsTheHotline) {
    auto form = openForm(kPlainPlan);
    form->navRightItemClicked();
    auto alerts = ui::test::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "电话预订");
    // The sheet's button carries the number itself as its title, and the address opened is "tel:"
    // followed by the same text, so one setting drives both.
    ASSERT_TRUE(ui::test::pressAlertButton(Constants::bookingHotline()));
    ASSERT_FALSE(ui::test::openedURLs().empty());
    EXPECT_EQ(ui::test::openedURLs().back().url, "tel:" + Constants::bookingHotline());
}

// ---- guests, contacts and the keyboard ----

TEST_F(OrderFormTest, AMembersGuestsOpenThePickerAndItsChoiceFillsTheForm) {
    signIn();
    auto form = openForm(kPlainPlan);
    ASSERT_EQ(server.requests("/v20/userGetCommonGuest.php").size(), 1u);
    EXPECT_TRUE(form->haveCustomer());
    ASSERT_TRUE(ui::test::tapRow(form->tableView(), ui::IndexPath::indexPathForRow(2, 0)));
    idle();
    auto picker = top();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->className(), "CustomerViewController");
    EXPECT_EQ(picker->values().value("index").intValue(), 0);
    const auto* entry = picker->values().find("delegate");
    ASSERT_NE(entry, nullptr);
    // The form hands itself over as a weak pointer, which the picker locks before use. The test
    // does the same and then calls the delegate directly, standing in for the picker.
    auto delegate = std::any_cast<std::weak_ptr<CustomerViewControllerDelegate>>(entry->object).lock();
    ASSERT_NE(delegate, nullptr);
    // A number the rule refuses leaves the mobile as it was.
    delegate->customerPicker(*picker, "李明", "10098765400", 1);
    EXPECT_EQ(form->guestField().text(), "李明");
    EXPECT_EQ(form->mobileField().text(), kMember);
    // The name and the mobile are judged separately. An empty name leaves "李明" in place while the
    // number, which passes the rule, is taken over; the call before did the reverse, taking the
    // name and refusing the number.
    delegate->customerPicker(*picker, "", kPassingMobile, 2);
    EXPECT_EQ(form->guestField().text(), "李明");
    EXPECT_EQ(form->mobileField().text(), kPassingMobile);
    EXPECT_EQ(form->customerIndex(), 2);
}

TEST_F(OrderFormTest, TheContactsButtonAsksForAccessWhereTheSystemHasIt) {
    struct Case {
        const char* what;
        const char* system;
        contacts::AuthorizationStatus status;
        // Without a value no prompt is expected, because the status alone settles the outcome. A
        // value is the answer given to the one waiting request.
        std::optional<bool> answer; // the user's answer to the prompt
        bool picker;
        bool refusedAlert;
    };
    using S = contacts::AuthorizationStatus;
    // The last row has the status Denied and still reaches the picker, since a system before 6.0
    // has no such authorisation and the form does not go by it. Refusing the prompt shows no
    // alert, whereas a status that was already denied or restricted does.
    const std::vector<Case> cases = {
        {"asked and granted", "7.0", S::NotDetermined, true, true, false},
        {"asked and refused", "7.0", S::NotDetermined, false, false, false},
        {"denied", "7.0", S::Denied, std::nullopt, false, true},
        {"restricted", "6.0", S::Restricted, std::nullopt, false, true},
        {"authorised", "7.0", S::Authorized, std::nullopt, true, false},
        {"no authorisation before 6.0", "5.1", S::Denied, std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        contacts::AddressBook::resetForTesting();
        contacts::AddressBook::setAuthorizationStatus(c.status);
        // The status and the system version are set before the form opens and well before the
        // button is pressed, as the press decides between prompt, picker and alert from the two
        // together.
        ui::test::useSystemVersion(c.system);
        auto form = openForm(kPlainPlan);
        form->addressButtonClicked();
        if (c.answer) {
            EXPECT_EQ(contacts::AddressBook::waitingAccessRequests(), 1u);
            EXPECT_EQ(stack->topViewController(), form) << "nothing before the answer";
            contacts::AddressBook::answerAccessRequests(*c.answer);
            // Waits until the answer has actually been delivered to the form. Without it the
            // checks below could run too early and find the form still on top in the case that was
            // granted.
            contacts::AddressBook::waitForAnswers();
        }
        idle();
        auto next = top();
        if (c.picker) {
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->className(), "AddressBookViewController");
        } else {
            EXPECT_EQ(stack->topViewController(), form);
        }
        const auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), c.refusedAlert ? 1u : 0u);
        if (c.refusedAlert) {
            EXPECT_EQ(alerts[0].message, OrderFormViewController::kNoAccessMessage);
            EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
        }
        ui::Popup::resetForTesting();
        if (c.picker) {
            // The picked contact's number goes in unchecked.
            auto delegate = std::any_cast<std::weak_ptr<AddressBookViewControllerDelegate>>(
                                next->values().find("delegate")->object)
                                .lock();
            ASSERT_NE(delegate, nullptr);
            delegate->contactsSinglePickerController(*next, Value::dictionary({{"tel", "10000"}}));
            EXPECT_EQ(form->mobileField().text(), "10000");
        }
        stack->popToRootViewControllerAnimated(false);
        idle();
    }
}

TEST_F(OrderFormTest, AnAccessAnswerAfterTheFormLeftDoesNothing) {
    // A weak pointer lets the test see whether the form is gone without keeping it alive. The
    // inner block limits the life of the strong one, and the pop removes the stack's.
    std::weak_ptr<OrderFormViewController> gone;
    {
        auto form = openForm(kPlainPlan);
        gone = form;
        form->addressButtonClicked();
        ASSERT_EQ(contacts::AddressBook::waitingAccessRequests(), 1u);
        stack->popToRootViewControllerAnimated(false);
        idle();
    }
    EXPECT_TRUE(gone.expired());
    // The form is already destroyed when this answer comes, so the waiting request did not keep it
    // alive. A granted answer is used because that is the one that would push the picker; the
    // stack has to stay as it is.
    contacts::AddressBook::answerAccessRequests(true);
    contacts::AddressBook::waitForAnswers();
    idle();
    EXPECT_EQ(stack->topViewController(), detail);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

// Rebuilds the fixture's screen at another size. The stack and window go first, before the kit
// they live in is reset, and the short screen is chosen before the new window takes its bounds
// from it. The detail screen is used again as the root.
TEST_F(OrderFormTest, TheMobileFieldGetsTheDoneKeyAndTheFormMakesRoomOnShortScreens) {
    // A short screen from the start: the form lifts its table while a field is edited.
    stack.reset();
    window.reset();
    ui::test::resetKit();
    ui::test::useShortScreen();
    window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    stack = std::make_shared<AppNavigationController>(detail);
    stack->setNavigationBarHidden(true);
    window->addSubview(stack->view());
    idle();
    auto form = openForm(kPlainPlan);
    // The resting position is read from the form and not written as a number, so the test checks
    // that the table comes back to wherever it was.
    const double rest = form->tableView().frame().origin.y;
    ASSERT_TRUE(ui::test::tapInto(form->mobileField()));
    idle();
    EXPECT_EQ(form->tableView().frame().origin.y, -50);
    auto key = CustomUITextField::doneKey();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->tag(), CustomUITextField::kDoneKeyTag);
    // The done key exists only while the mobile field is edited. Tapping it has to end the
    // editing, put the table back and remove the key itself.
    ASSERT_TRUE(ui::test::tap(*key));
    idle();
    EXPECT_EQ(ui::test::editingField(), nullptr);
    EXPECT_EQ(form->tableView().frame().origin.y, rest);
    EXPECT_EQ(CustomUITextField::doneKey(), nullptr);
}

// ---- lifetime ----

TEST_F(OrderFormTest, AFormThatLeftWhileItsRequestsWereHeldIsNeverCalledBack) {
    struct Case {
        const char* what;
        const char* path;
    };
    signIn();
    for (const Case& c : {Case{"the submission", "/v20/postBook.php"},
                          Case{"the guest list", "/v20/userGetCommonGuest.php"}}) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        server.holdReplies(c.path);
        // Observes the form without owning it. The strong pointer lives in the inner block, so
        // after the pop and the end of that block only a pending request could still hold the
        // form.
        std::weak_ptr<OrderFormViewController> gone;
        {
            auto form = openForm(kPlainPlan);
            gone = form;
            if (std::string(c.path) == "/v20/postBook.php") {
                fillIn(*form, "张三", kPassingMobile);
                form->orderButtonClicked();
            }
            // Makes sure the request is under way before the form is popped; otherwise there would
            // be no open call for the form to leave behind.
            ASSERT_TRUE(server.waitForRequests(c.path, 1, 5));
            stack->popToRootViewControllerAnimated(false);
            ui::test::advance(1);
        }
        ui::test::settle();
        // Checked while the reply is still held: the open request must not own the form. The reply
        // released afterwards then has nobody to call, and the stack must stay unchanged.
        EXPECT_TRUE(gone.expired());
        server.releaseReplies(c.path);
        EXPECT_TRUE(settleApp());
        ui::test::advance(1);
        EXPECT_EQ(stack->topViewController(), detail);
        EXPECT_EQ(stack->viewControllers().size(), 1u);
    }
}

} // namespace
} // namespace lirvo::testing
