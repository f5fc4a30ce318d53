/*
 * Drives the two credit card guarantee forms, one for a new card and one for a card already saved,
 * from opening to the booking request and the screen that follows. A test builds an order
 * dictionary, opens a form on a navigation stack, fills it by simulated taps or by setting text,
 * submits, and then reads what the test server logged for the booking path. The signed-in member,
 * the record of uncertain bookings and the stack's screen counter are shared state, so loops over
 * several cases sign out, pop to the root and bring the counter to zero between cases. Sign-in has
 * to come before the order is built, because the order copies the member's id.
 */
#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "core/Log.h"
#include "hotel/AssureForm1ViewController.h"
#include "hotel/AssureForm2ViewController.h"
#include "hotel/BankViewController.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/DateStyleViewCell.h"
#include "hotel/ExpiryDateView.h"
#include "hotel/MyPickerView.h"
#include "hotel/SafetyViewController.h"
#include "hotel/UncertainBookings.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "shell/AppNavigationController.h"
#include "shell/CustomUITextField.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ToggleSwitch.h"
#include "shell/UncertainChange.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TextMetrics.h"
#include "uitest/Alerts.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lirvo::testing {
namespace {

using core::Value;

// Doubling every second digit from the right gives 9 + 2 + 9 = 20, a multiple of ten. The refused
// number below ends in 8 instead and comes to 19.
constexpr const char* kAcceptedCard = "0900000000000019"; // passes the check digit
constexpr const char* kRefusedCard = "0900000000000018";  // does not
constexpr const char* kCvv2 = "739";
constexpr const char* kIdentity = "11010119900101773X";
constexpr const char* kHolder = "张三";
constexpr const char* kCardlessMember = "10012345602";
constexpr const char* kCardlessPassword = "lirvo1235";
constexpr const char* kTwoCardMember = "10012345605"; // CMB ending 0019, then ICBC
constexpr const char* kTwoCardPassword = "lirvo1238";
constexpr const char* kRule = "担保规则：超过最晚到店时间或预订3间及以上需信用卡担保。";

// Turns the service's callbacks into flags that signIn can poll. The service is given a weak
// pointer, so the caller has to hold the Waiter until one of the flags is set.
struct Waiter : ServiceFailedDelegate {
    bool finished{false};
    bool failed{false};
    void serviceFinished(int) override { finished = true; }
    void serviceFailed(int) override { failed = true; }
};

// Only the bank code is filled in; the second value stays empty. The order of the codes is the
// order of the rows in the bank picker, so row 0 is the first code given.
SharedItemList<UserCardsItem> savedCards(std::initializer_list<const char*> banks) {
    auto list = makeItemList<UserCardsItem>();
    for (const char* bank : banks)
        list->push_back(std::make_shared<UserCardsItem>(UserCardsItem{Value(bank), Value()}));
    return list;
}

const std::vector<std::string> kBookingFields = {"hid", "rid",     "pid",       "tm1",
                                                 "tm2", "roomNum", "guestname", "mobile"};

// Builds the parameter names in the exact order they are expected in the request, since the tests
// compare whole lists. The uid comes directly after the booking fields and only for a member, and
// os and code close the list. Both callers put their card fields in middle and leave card empty.
std::vector<std::string> fields(std::vector<std::string> middle, bool member, std::vector<std::string> card) {
    std::vector<std::string> out = kBookingFields;
    if (member)
        out.push_back("uid");
    out.insert(out.end(), {"agentid", "unionid", "latetime"});
    out.insert(out.end(), middle.begin(), middle.end());
    out.insert(out.end(), card.begin(), card.end());
    out.insert(out.end(), {"os", "code"});
    return out;
}

class GuaranteeFormTest : public ShellTest {
protected:
    // Settles on both sides of the second that passes: timers and animations that end in that
    // second can start new work, which the last call lets finish.
    void idle() {
        settleApp();
        ui::test::advance(1);
        settleApp();
    }
    void SetUp() override {
        ShellTest::SetUp();
        // The tests book the same stay, and a booking marked as uncertain makes the form ask
        // before sending. The record is cleared so that one test cannot change the path of the
        // next.
        UncertainBookings::resetForTesting();
        // The years and months offered for a card's expiry depend on today's date, so the time
        // zone is fixed as well.
        core::dates::setTimeZone("Asia/Shanghai");
        // open() creates screens through the factory by class name, so the forms, the bank picker
        // and the safety screen have to be registered before it is used.
        BankViewController::registerScreen();
        SafetyViewController::registerScreen();
        AssureForm1ViewController::registerScreen();
        AssureForm2ViewController::registerScreen();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = std::make_shared<ui::ViewController>();
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        idle();
    }
    void TearDown() override {
        // Pending work is finished while the window and the stack still exist; then the popups are
        // cleared, and the base class is torn down last.
        settleApp();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    // Logs in through the real service call and copies the reply into the shared member object. A
    // failed ASSERT in here leaves only this helper, not the calling test, which then goes on
    // without a member.
    void signIn(const char* mobile, const char* password) {
        auto waiter = std::make_shared<Waiter>();
        auto service = std::make_shared<MyLirvoService>();
        service->setDelegate(std::weak_ptr<ServiceDelegate>(waiter));
        service->userLogin(Value::dictionary({{"mobile", mobile}, {"password", password}}));
        // Either callback ends the wait, so a refused login does not use up the ten seconds. It is
        // then caught by the check of the reply.
        support::spinMainUntil([&] { return waiter->finished || waiter->failed; }, 10);
        ASSERT_TRUE(MyLirvoObject::sharedMyLirvoObject()->fillFromLoginReply(service->loginDictionary()));
    }

    // The booking form's order dictionary for plan 1001022 arriving by 20:00, which asks for a guarantee.
    static Value order(const std::string& priceCode = "RMB") {
        Value dic = Value::dictionary({{"priceCode", Value(priceCode)},
                                       {"hid", "1001"},
                                       {"rid", "100102"},
                                       {"pid", "1001022"},
                                       {"tm1", "2013-05-01"},
                                       {"tm2", "2013-05-04"},
                                       {"rm", "1"},
                                       {"mobile", "000012345678"},
                                       {"guest", "李明"},
                                       {"end", "20:00"}});
        // The uid is read at the moment the dictionary is built. An order made before signIn would
        // lack it, and the parameter list expected for a member would not match.
        if (MyLirvoObject::sharedMyLirvoObject()->loginBool())
            dic.set("uid", Value(MyLirvoObject::sharedMyLirvoObject()->snapshot().userid));
        dic.set("garanteePrice", Value("898"));
        return dic;
    }

    // What the booking form does: the counter up by 2, then the push.
    template <class Form> std::shared_ptr<Form> open(ScreenValues values) {
        // The factory returns a general screen, and the cast checks that it really built the
        // wanted form. EXPECT lets the helper go on, so a wrong type comes back as null.
        auto screen = ScreenFactory::shared().create(Form::kClassName, values);
        auto form = std::dynamic_pointer_cast<Form>(screen);
        EXPECT_NE(form, nullptr);
        // The pushing side does the counting, so a test that opens two forms on top of each other
        // stands at 4.
        stack->addNavCount(2);
        stack->pushViewController(screen);
        idle();
        return form;
    }
    std::shared_ptr<AssureForm1ViewController> openNewCard(const Value& dic, const char* rule = kRule) {
        ScreenValues values;
        values.set("orderDic", dic);
        // Without a rule the key is left out altogether, which is not the same as passing an empty
        // text.
        if (rule)
            values.set("guaranteeContent", Value(rule));
        return open<AssureForm1ViewController>(values);
    }
    std::shared_ptr<AssureForm2ViewController> openSavedCard(const Value& dic,
                                                             SharedItemList<UserCardsItem> cards) {
        return open<AssureForm2ViewController>(ScreenValues()
                                                   .set("orderDic", dic)
                                                   .setObject("userCardsArray", cards, "<cards>")
                                                   .set("guaranteeContent", Value(kRule)));
    }

    template <class Form> void chooseBank(Form& form, int row) {
        // Row 0 of both forms opens the bank picker, and a tap on a bank there leads back to the
        // form. The row counts the banks the picker lists: all banks for a new card, only the
        // member's own for a saved card. Row 0 therefore means different banks on the two forms.
        ASSERT_TRUE(ui::test::tapRow(form.tableView(), {0, 0}));
        idle();
        auto picker = std::dynamic_pointer_cast<BankViewController>(stack->topViewController());
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, row}));
        idle();
    }
    // On 1 May 2013 the years run from 2013 (months 7 to 12), then whole years.
    void chooseExpiry(AssureForm1ViewController& form, int yearIndex, int monthIndex) {
        // Both indexes count from 0 within what the picker offers. Year 1 with month 4 is May
        // 2014, while year 0 with month 0 is July 2013. The year is set first because the months
        // on offer depend on it.
        ASSERT_TRUE(ui::test::tapRow(form.tableView(), {0, 1}));
        ui::test::advance(1);
        ASSERT_NE(form.expiryDateView(), nullptr);
        MyPickerView& picker = form.expiryDateView()->picker();
        picker.setCurrentPrevIndex(yearIndex);
        picker.setCurrentNextIndex(monthIndex);
        // The done button is called directly, and the second that follows lets the panel finish
        // closing before the next field is touched.
        form.expiryDateView()->doneButtonClicked();
        ui::test::advance(1);
    }
    // typeText names no field, so the tap has to give the field the focus first. Return ends the
    // editing, which leaves the form at rest for the next field.
    static void type(DateStyleViewCell* cell, const std::string& text) {
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(ui::test::tapInto(cell->valueTextField()));
        ui::test::typeText(text);
        ASSERT_TRUE(ui::test::pressReturn(cell->valueTextField()));
    }
    // Fills every field of the form with year 2014; the default month index 4 gives May. The
    // number is a parameter so that the accepted and the refused card take the same path.
    void fillCard(AssureForm1ViewController& form, const std::string& number, int month = 4) {
        chooseBank(form, 13); // 招商银行
        chooseExpiry(form, 1, month);
        type(form.cardNumberCell(), number);
        type(form.cardCvv2Cell(), kCvv2);
        type(form.identityCell(), kIdentity);
        type(form.nameCell(), kHolder);
    }

    std::vector<booking::LoggedRequest> bookings() const { return server.requests("/v20/postBook.php"); }
    // Null when the top screen is one of the real forms or pickers, so a non-null result shows
    // that the form has moved on to a placeholder for the next screen.
    std::shared_ptr<PlaceholderScreen> top() const {
        return std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    }
    // Collects the open alerts as title|message and then closes them, so a second call finds none.
    // Closing presses button 0 and with it runs that button's action; tests that must choose an
    // answer read ui::test::alerts() instead.
    std::vector<std::string> alertMessages() {
        std::vector<std::string> out;
        for (const auto& alert : ui::test::alerts())
            out.push_back(alert.title + "|" + alert.message);
        while (!ui::test::alerts().empty())
            ui::test::pressAlertButtonAtIndex(0);
        return out;
    }
    static std::vector<std::string> rowTexts(ui::TableView& table) { return ui::test::rowTexts(table, 0); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<AppNavigationController> stack;
};

// ---- the new-card form ----

TEST_F(GuaranteeFormTest, TheNewCardFormShowsItsRowsByTheLogin) {
    struct Case {
        const char* what;
        bool member;
        const char* rule;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"signed out",
         false,
         kRule,
         {"所属银行", "信用卡有效期", "信用卡卡号", "CVV2码 位于信用卡签名区后三位数", "身份证号码", "姓名",
          kRule}},
        {"signed in",
         true,
         kRule,
         {"所属银行", "信用卡有效期", "信用卡卡号", "CVV2码 位于信用卡签名区后三位数", "身份证号码", "姓名",
          std::string("保持信用卡信息 ") + AssureForm1ViewController::kKeepCardText, kRule}},
        {"signed out, no rule",
         false,
         nullptr,
         {"所属银行", "信用卡有效期", "信用卡卡号", "CVV2码 位于信用卡签名区后三位数", "身份证号码", "姓名",
          ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Signs out whoever the previous case signed in, so that the signed-out cases really have
        // no member.
        MyLirvoObject::sharedMyLirvoObject()->initializationAll();
        if (c.member)
            signIn(kCardlessMember, kCardlessPassword);
        auto form = openNewCard(order(), c.rule);
        // The switch for keeping the card is a member's extra row at index 6. It moves the rule
        // from row 6 to row 7, so the rule is always looked up as the last row.
        const int count = c.member ? 8 : 7;
        EXPECT_EQ(form->tableView().numberOfRowsInSection(0), count);
        EXPECT_EQ(rowTexts(form->tableView()), c.rows);
        // The rule row grows with its text: the height of the rule wrapped to 290 points in
        // Helvetica 12, plus 25. Without a rule the text counts 0 and 25 remain.
        const double rule = c.rule
                                ? ui::TextMetrics::sizeOfText(c.rule, ui::Font::fontWithName("Helvetica", 12),
                                                              {290, 2000}, ui::LineBreakMode::WordWrap)
                                      .height
                                : 0;
        EXPECT_EQ(form->heightForRowAtIndexPath(form->tableView(), {0, count - 1}), rule + 25);
        if (!c.rule) {
            EXPECT_EQ(form->heightForRowAtIndexPath(form->tableView(), {0, count - 1}), 25);
        }
        EXPECT_EQ(form->heightForRowAtIndexPath(form->tableView(), {0, 0}), 44);
        EXPECT_EQ(form->heightForRowAtIndexPath(form->tableView(), {0, 1}), 43);
        if (c.member) {
            EXPECT_EQ(form->heightForRowAtIndexPath(form->tableView(), {0, 6}), 68);
            ASSERT_NE(form->mySwitch(), nullptr);
            // Keeping the card is on from the start, so a member has to switch it off to avoid it.
            EXPECT_TRUE(form->mySwitch()->isOn());
        }
        EXPECT_EQ(form->garanteePrice().text(), "担保总额 ¥898");
        EXPECT_NE(ui::test::findVisibleViewWithText(*form->view(), "提交订单"), nullptr);
        EXPECT_NE(ui::test::findVisibleViewWithText(*form->view(), "担保"), nullptr);
        EXPECT_EQ(form->cardNumberCell()->valueTextField().keyboardType(), ui::KeyboardType::NumberPad);
        EXPECT_EQ(form->cardNumberCell()->valueTextField().tag(), 111);
        EXPECT_EQ(form->identityCell()->valueTextField().keyboardType(),
                  ui::KeyboardType::NumbersAndPunctuation);
        stack->popToRootViewControllerAnimated(false);
        // Subtracting the counter's own value brings it to 0 whatever it stood at, so the next
        // open() starts from a known count.
        stack->subNavCount(stack->getIndexCount());
        idle();
    }
    // Another currency: its code before the amount.
    auto form = openNewCard(order("HKD"));
    EXPECT_EQ(form->garanteePrice().text(), "担保总额 HKD898");
}

TEST_F(GuaranteeFormTest, BeforeSystemSevenTheFormsSitTwentyPointsHigher) {
    for (const char* version : {"6.1", "7.0"}) {
        SCOPED_TRACE(version);
        // Set before the forms are opened, as the version decides where they place their table: 54
        // before system 7, and 54 + 20 = 74 from 7.0 on.
        ui::test::useSystemVersion(version);
        const double top = std::string(version) == "7.0" ? 20 : 0;
        auto newCard = openNewCard(order());
        EXPECT_EQ(newCard->tableView().frame().origin, (ui::Point{10, 54 + top}));
        auto saved = openSavedCard(order(), savedCards({"CMB"}));
        EXPECT_EQ(saved->tableView().frame().origin, (ui::Point{10, 54 + top}));
        stack->popToRootViewControllerAnimated(false);
        stack->subNavCount(stack->getIndexCount());
        idle();
    }
}

TEST_F(GuaranteeFormTest, TheNewCardSubmissionSendsTheCardAfterTheBooking) {
    struct Case {
        const char* what;
        bool member;
        bool keep;
        int monthIndex; // of 2014
        const char* ishold;
        const char* pumonth;
    };
    // The month index counts from January, since 2014 is a whole year: 4 becomes 05, 11 becomes 12
    // and 0 becomes 01. Signed out, keep is true only so that the missing switch is not touched;
    // ishold is still 0.
    for (const Case& c : {Case{"signed out", false, true, 4, "0", "05"},
                          Case{"signed in, keeping the card", true, true, 11, "1", "12"},
                          Case{"signed in, not keeping it", true, false, 0, "0", "01"}}) {
        SCOPED_TRACE(c.what);
        MyLirvoObject::sharedMyLirvoObject()->initializationAll();
        if (c.member)
            signIn(kCardlessMember, kCardlessPassword);
        server.clearRequests();
        auto form = openNewCard(order());
        fillCard(*form, kAcceptedCard, c.monthIndex);
        if (!c.keep)
            form->mySwitch()->setOn(false);
        EXPECT_EQ(form->bankCell()->valueLabel().text(), "招商银行");
        // The form shows the month without a leading zero while the request carries two digits, so
        // the expected label skips the zero: 05 reads 2014-5, and 12 stays 2014-12.
        EXPECT_EQ(form->cardDateCell()->valueLabel().text(),
                  std::string("2014-") + (c.pumonth[0] == '0' ? c.pumonth + 1 : c.pumonth));
        ASSERT_TRUE(ui::test::tapText("提交订单"));
        idle();

        const auto sent = bookings();
        ASSERT_EQ(sent.size(), 1u);
        // Compares names and order together. A field that is added, dropped or moved fails here
        // before its value is looked at.
        EXPECT_EQ(sent[0].paramNames(), fields({"ishold", "pucardno", "puyear", "pumonth", "puname",
                                                "puidtype", "puidno", "pucode", "bank", "has_card"},
                                               c.member, {}));
        EXPECT_EQ(sent[0].param("ishold"), c.ishold);
        EXPECT_EQ(sent[0].param("pucardno"), "************0019"); // the log's masking
        EXPECT_EQ(sent[0].param("puyear"), "2014");
        EXPECT_EQ(sent[0].param("pumonth"), c.pumonth);
        EXPECT_EQ(sent[0].param("puname"), kHolder);
        EXPECT_EQ(sent[0].param("puidtype"), "0");
        // The identity number and the security code are masked whole in the log, so this shows
        // only that they were sent, not which digits went out.
        EXPECT_EQ(sent[0].param("puidno"), "***");
        EXPECT_EQ(sent[0].param("pucode"), "***");
        EXPECT_EQ(sent[0].param("bank"), "CMB");
        EXPECT_EQ(sent[0].param("has_card"), "0");
        EXPECT_EQ(sent[0].param("latetime"), "20:00");
        EXPECT_TRUE(form->garanteeDic().isNull()); // let go once sent

        auto result = top();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->className(), "OrderViewController");
        ASSERT_NE(result->values().find("orderArray"), nullptr);
        // rfind with position 0 tries only the start of the text, so this asks whether the
        // description begins with the prefix.
        EXPECT_EQ(result->values().find("orderArray")->description.rfind("<order ", 0), 0u)
            << result->values().description();
        stack->popToRootViewControllerAnimated(false);
        stack->subNavCount(stack->getIndexCount());
        idle();
    }
}

TEST_F(GuaranteeFormTest, ARefusedCardStillOpensTheResultWithTheRefusal) {
    auto form = openNewCard(order());
    fillCard(*form, kRefusedCard);
    form->orderButtonClicked();
    idle();
    // The form does not check the digit itself: the number goes out once and the refusal comes
    // from the service.
    ASSERT_EQ(bookings().size(), 1u);
    auto result = top();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->className(), "OrderViewController");
    // The result screen gets the refusal in the place where an order would be, so the same key has
    // to be read for both outcomes.
    EXPECT_EQ(result->values().find("orderArray")->description,
              "<refused: 信用卡信息有误，请核对后重新提交>");
}

TEST_F(GuaranteeFormTest, TheChecksStopAtTheFirstMissingFieldAndKeepTheInput) {
    auto form = openNewCard(order());
    struct Step {
        const char* missing;
        std::function<void()> fill; // fills the field that was missing
    };
    // The order of the steps is the order of the form's checks. Each message is expected before
    // its fill runs, so every round has exactly one field more than the last. The odd values show
    // that the form only asks whether something was entered: one letter or a single space is
    // enough.
    const std::vector<Step> steps = {
        {"请选择银行", [&] { chooseBank(*form, 1); }},
        {"信用卡有效期不能为空", [&] { chooseExpiry(*form, 0, 0); }},
        {"信用卡号不能为空", [&] { form->cardNumberCell()->valueTextField().setText(" 12ab"); }},
        {"CCV2码不能为空", [&] { form->cardCvv2Cell()->valueTextField().setText("1"); }},
        {"身份证号码不能为空", [&] { form->identityCell()->valueTextField().setText("x"); }},
        {"持卡人不能为空", [&] { form->nameCell()->valueTextField().setText(" "); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.missing);
        form->orderButtonClicked();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{std::string("提示|") + step.missing});
        EXPECT_TRUE(bookings().empty());
        // Only now is the missing field filled, so the next round gets past this check and meets
        // the next one.
        step.fill();
    }
    // Everything given, however odd: sent as typed; 2013's first month is July.
    form->orderButtonClicked();
    idle();
    EXPECT_TRUE(alertMessages().empty());
    const auto sent = bookings();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("bank"), "ICBC");
    EXPECT_EQ(sent[0].param("puyear"), "2013");
    EXPECT_EQ(sent[0].param("pumonth"), "07");
    EXPECT_EQ(sent[0].param("puname"), " ");
    // The text is still in the field after sending, with its leading space and letters.
    EXPECT_EQ(form->cardNumberCell()->valueTextField().text(), " 12ab");
}

TEST_F(GuaranteeFormTest, ChoicesSurviveThePickersAndTheSafetyScreen) {
    signIn(kCardlessMember, kCardlessPassword);
    auto form = openNewCard(order());
    chooseBank(*form, 1);
    // The bank's index counts from 1 and the picker's rows from 0, so row 1 is stored as 2.
    EXPECT_EQ(form->bankDictionary()["index"].stringValue(), "2");
    // The same picker comes back with the bank marked.
    ASSERT_TRUE(ui::test::tapRow(form->tableView(), {0, 0}));
    idle();
    auto picker = std::dynamic_pointer_cast<BankViewController>(stack->topViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->index(), 2);
    // Going back without a choice has to leave the bank as it was; the label is checked at the
    // end.
    picker->navLeftItemClicked();
    idle();
    // Year index 2 is 2015, a whole year, so month index 3 is April.
    chooseExpiry(*form, 2, 3);
    EXPECT_EQ(form->expiryDate(), "2015-4");
    // The rule row of a member opens the safety screen.
    ASSERT_TRUE(ui::test::tapRow(form->tableView(), {0, 7}));
    idle();
    ASSERT_NE(std::dynamic_pointer_cast<SafetyViewController>(stack->topViewController()), nullptr);
    std::static_pointer_cast<SafetyViewController>(stack->topViewController())->navLeftItemClicked();
    idle();
    // The same form object is on top again, not a new one with the same content, which is why the
    // choices below can still be there.
    EXPECT_EQ(stack->topViewController(), form);
    EXPECT_EQ(form->bankCell()->valueLabel().text(), "工商银行");
    EXPECT_EQ(form->cardDateCell()->valueLabel().text(), "2015-4");
    // The mask closes again: transparent, the panel below the screen.
    ASSERT_NE(form->maskView(), nullptr);
    EXPECT_EQ(form->maskView()->alpha(), 0);
    EXPECT_EQ(form->expiryDateView()->frame().origin.y, form->view()->bounds().size.height);
}

TEST_F(GuaranteeFormTest, EditingMovesTheTableAndTheNumberPadGetsItsDoneKey) {
    auto form = openNewCard(order());
    const double rest = form->tableView().frame().origin.y;
    EXPECT_EQ(rest, 74);
    ASSERT_TRUE(ui::test::tapInto(form->cardNumberCell()->valueTextField()));
    ui::test::advance(1);
    EXPECT_NE(CustomUITextField::doneKey(), nullptr);
    // The card number row is high enough to stay visible, so the table does not move for it.
    EXPECT_EQ(form->tableView().frame().origin.y, rest);
    // The focus goes straight from one field to the next without a return in between, so the done
    // key has to go although editing never stopped.
    ASSERT_TRUE(ui::test::tapInto(form->nameCell()->valueTextField()));
    ui::test::advance(1);
    EXPECT_EQ(CustomUITextField::doneKey(), nullptr);
    EXPECT_EQ(form->tableView().frame().origin.y, -88);
    ASSERT_TRUE(ui::test::tapInto(form->identityCell()->valueTextField()));
    ui::test::advance(1);
    // These are positions and not distances from the resting place: the name is one row below the
    // identity number and lifts the table 44 points further, to -88 instead of -44.
    EXPECT_EQ(form->tableView().frame().origin.y, -44);
    ASSERT_TRUE(ui::test::pressReturn(form->identityCell()->valueTextField()));
    ui::test::advance(1);
    EXPECT_EQ(form->tableView().frame().origin.y, rest);
    EXPECT_EQ(ui::test::editingField(), nullptr);
}

TEST_F(GuaranteeFormTest, TheTelephoneSheetsCallTheHotlineAsAnAddress) {
    signIn(kTwoCardMember, kTwoCardPassword);
    auto first = openNewCard(order());
    auto second = openSavedCard(order(), savedCards({"CMB"}));
    // The second form lies on top of the first, so it is tried first and popped at the end of its
    // round, which uncovers the other one.
    for (ui::ViewController* form :
         {static_cast<ui::ViewController*>(second.get()), static_cast<ui::ViewController*>(first.get())}) {
        SCOPED_TRACE(form->className());
        // The loop holds only the common base type, so the cast finds out which form it is before
        // its button handler is called.
        if (auto* one = dynamic_cast<AssureForm1ViewController*>(form))
            one->navRightItemClicked();
        else
            static_cast<AssureForm2ViewController*>(form)->navRightItemClicked();
        auto alerts = ui::test::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "电话预订");
        ASSERT_TRUE(ui::test::pressAlertButton(Constants::bookingHotline()));
        ASSERT_FALSE(ui::test::openedURLs().empty());
        // A space stands in front of the number, and in an address it has to be written as %20.
        EXPECT_EQ(ui::test::openedURLs().back().url, "tel:%20" + Constants::bookingHotline());
        stack->popViewController();
        idle();
    }
}

// ---- the saved-card form ----

TEST_F(GuaranteeFormTest, TheSavedCardFormSendsBankAndLastFour) {
    signIn(kTwoCardMember, kTwoCardPassword);
    struct Case {
        const char* what;
        const char* lastFour;
        std::string result;
    };
    // The form does not insist on four digits: 19 is sent as it is, and the service answers that
    // it does not know the card.
    for (const Case& c : {Case{"the saved card", "0019", "<order "},
                          Case{"two digits, sent as typed", "19", "<refused: 未找到该信用卡，请重新填写>"}}) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        auto form = openSavedCard(order(), savedCards({"CMB", "ICBC"}));
        EXPECT_EQ(rowTexts(form->tableView()),
                  (std::vector<std::string>{"所属银行", "信用卡卡号 后四位", "使用其他银行信用卡", kRule}));
        EXPECT_EQ(form->heightForRowAtIndexPath(form->tableView(), {0, 2}), 44);
        ASSERT_TRUE(ui::test::tapRow(form->tableView(), {0, 0}));
        idle();
        auto picker = std::dynamic_pointer_cast<BankViewController>(stack->topViewController());
        ASSERT_NE(picker, nullptr);
        // The picker lists the member's saved cards in the order of savedCards, with the kind of
        // card added to the bank's name.
        EXPECT_EQ(rowTexts(picker->tableView()),
                  (std::vector<std::string>{"招商银行 信用卡", "工商银行 信用卡"}));
        ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, 0}));
        idle();
        EXPECT_EQ(form->bankCell()->valueLabel().text(), "招商银行");
        type(form->cardLastNub(), c.lastFour);
        ASSERT_TRUE(ui::test::tapText("提交订单"));
        idle();
        const auto sent = bookings();
        ASSERT_EQ(sent.size(), 1u);
        // The member is signed in throughout this test, so uid is expected in both cases. No card
        // number, expiry or holder is sent, only the last four digits and the bank.
        EXPECT_EQ(sent[0].paramNames(), fields({"last_four", "bank", "has_card"}, true, {}));
        EXPECT_EQ(sent[0].param("last_four"), c.lastFour);
        EXPECT_EQ(sent[0].param("bank"), "CMB");
        // 1 tells the service to look for a saved card; the new-card form sends 0 here.
        EXPECT_EQ(sent[0].param("has_card"), "1");
        auto result = top();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->className(), "OrderViewController");
        EXPECT_EQ(result->values().find("orderArray")->description.rfind(c.result, 0), 0u)
            << result->values().description();
        stack->popToRootViewControllerAnimated(false);
        stack->subNavCount(stack->getIndexCount());
        idle();
    }
}

// On both card forms a booking whose answer is lost after the service made
// the order, or that the service answered with no body (a 200 or a 500): sent
// once, the form says the order may exist and shows no result; the next
// 提交订单 asks first, and 取消 sends nothing. The new-card form opened from
// the saved-card form shares what the latter knows.
TEST_F(GuaranteeFormTest, ABookingWhoseAnswerIsLostSaysSoAndAsksBeforeBookingAgain) {
    signIn(kTwoCardMember, kTwoCardPassword);
    // The last argument limits each fault to one reply. The next booking is answered normally,
    // which the confirmed second attempt below relies on.
    const std::vector<std::pair<const char*, std::function<void()>>> answers = {
        {"answer lost", [&] { server.loseReply("/v20/postBook.php", 1); }},
        {"a 200 without a body", [&] { server.replaceReply("/v20/postBook.php", "", 1); }},
        {"a 500 without a body", [&] { server.failWithStatus("/v20/postBook.php", 500, 1); }},
    };
    for (const auto& [answer, script] : answers)
        for (bool savedCard : {true, false}) {
            SCOPED_TRACE(std::string(answer) + (savedCard ? ", saved card" : ", new card"));
            server.clearRequests();
            script();
            // Held as the base type because the common steps below only compare it with the top
            // screen.
            std::shared_ptr<ui::ViewController> form;
            if (savedCard) {
                auto saved = openSavedCard(order(), savedCards({"CMB", "ICBC"}));
                chooseBank(*saved, 0);
                type(saved->cardLastNub(), "0019");
                form = saved;
            } else {
                auto fresh = openNewCard(order());
                fillCard(*fresh, kAcceptedCard);
                form = fresh;
            }
            ASSERT_TRUE(ui::test::tapText("提交订单"));
            // The alert appears only after the request has ended, so the test waits for it for up
            // to ten seconds instead of a fixed time.
            ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
            idle();
            // Reading the message also closes the alert, so that the next tap reaches the form's
            // button.
            EXPECT_EQ(alertMessages(),
                      std::vector<std::string>{std::string("提示|") + BookingOutcomes::kTable.unknown.text});
            EXPECT_EQ(stack->topViewController(), form) << "no result screen for a booking not known";
            ASSERT_TRUE(ui::test::tapText("提交订单"));
            idle();
            // The question is read without being closed, because the answer given to it decides
            // whether a second booking goes out.
            const auto question = ui::test::alerts();
            ASSERT_EQ(question.size(), 1u);
            EXPECT_EQ(question[0].message, BookingOutcomes::kTable.askAgain);
            ASSERT_TRUE(ui::test::pressAlertButton("取消"));
            idle();
            // Still the one request from the first tap: neither the second tap nor the cancelled
            // question sent anything.
            EXPECT_EQ(bookings().size(), 1u);
            EXPECT_EQ(stack->topViewController(), form);
            if (savedCard) {
                // Another card for the same booking: the new-card form asks as well.
                auto saved = std::dynamic_pointer_cast<AssureForm2ViewController>(form);
                // Row 2 offers a card of another bank and opens the new-card form on top of this
                // one.
                ASSERT_TRUE(ui::test::tapRow(saved->tableView(), {0, 2})) << ui::test::lastRefusal();
                idle();
                auto fresh = std::dynamic_pointer_cast<AssureForm1ViewController>(stack->topViewController());
                ASSERT_NE(fresh, nullptr);
                fillCard(*fresh, kAcceptedCard);
                ASSERT_TRUE(ui::test::tapText("提交订单"));
                idle();
                const auto asked = ui::test::alerts();
                ASSERT_EQ(asked.size(), 1u);
                EXPECT_EQ(asked[0].message, BookingOutcomes::kTable.askAgain);
                ASSERT_TRUE(ui::test::pressAlertButton(BookingOutcomes::kTable.againButton));
                // Agreeing to the question sends the second request: one whose outcome was lost
                // and one that is answered, which leads to the result screen.
                ASSERT_TRUE(support::spinMainUntil([&] { return bookings().size() == 2; }, 10));
                idle();
                auto result = top();
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(result->className(), "OrderViewController");
            }
            // No popup may stay over the window, or the next round's taps would meet it instead of
            // the form.
            ui::Popup::resetForTesting();
            stack->popToRootViewControllerAnimated(false);
            stack->subNavCount(stack->getIndexCount());
            idle();
        }
}

TEST_F(GuaranteeFormTest, WithoutABankTheSavedCardFormOnlyAsksForIt) {
    signIn(kTwoCardMember, kTwoCardPassword);
    auto form = openSavedCard(order(), savedCards({"CMB"}));
    form->cardLastNub()->valueTextField().setText("0019");
    // The digits are already there, so the message shows that the bank is checked before them.
    form->orderButtonClicked();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"提示|请选择银行"});
    chooseBank(*form, 0);
    // The table reloads with the bank: the digits typed before stay in their row.
    EXPECT_EQ(form->cardLastNub()->valueTextField().text(), "0019");
    // The typed digits take the place of the hint 后四位 in the row's text.
    EXPECT_EQ(rowTexts(form->tableView())[1], "信用卡卡号 0019");
    form->cardLastNub()->valueTextField().setText("");
    form->orderButtonClicked();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"提示|请填写银行后四位"});
    // Gives a request sent by mistake time to arrive before the list is expected to be empty.
    idle();
    EXPECT_TRUE(bookings().empty());
}

TEST_F(GuaranteeFormTest, TheBookingCounterDriftsToFourThroughTheNewCardForm) {
    signIn(kTwoCardMember, kTwoCardPassword);
    auto saved = openSavedCard(order(), savedCards({"CMB", "ICBC"}));
    EXPECT_EQ(stack->getIndexCount(), 2);
    ASSERT_TRUE(ui::test::tapRow(saved->tableView(), {0, 2}));
    idle();
    auto newCard = std::dynamic_pointer_cast<AssureForm1ViewController>(stack->topViewController());
    ASSERT_NE(newCard, nullptr);
    // Opening the new-card form from here adds 4 to the 2 of the saved-card form.
    EXPECT_EQ(stack->getIndexCount(), 6);
    // The rule is not handed on: an empty rule row.
    EXPECT_FALSE(newCard->guaranteeContent().has_value());
    // Row 7 is the member's last row; with no rule text its height is 0 + 25.
    EXPECT_EQ(newCard->heightForRowAtIndexPath(newCard->tableView(), {0, 7}), 25);
    EXPECT_EQ(newCard->orderDic(), saved->orderDic());
    // Going back from the new-card form takes off only 2 of the 4 that were added, so the counter
    // stands at 4 with one form open.
    newCard->navLeftItemClicked();
    idle();
    EXPECT_EQ(stack->topViewController(), saved);
    EXPECT_EQ(stack->getIndexCount(), 4); // where 2 was: the drift the result screen reads as one screen back
    saved->navLeftItemClicked();
    idle();
    EXPECT_EQ(stack->topViewController(), root);
    // Leaving the saved-card form ends at 0 in spite of the drift, so a later booking starts
    // cleanly counted.
    EXPECT_EQ(stack->getIndexCount(), 0);
}

// ---- card data stays with the form ----

TEST_F(GuaranteeFormTest, CardDataReachesNeitherTheLogNorAnyFile) {
    signIn(kCardlessMember, kCardlessPassword);
    // The capture starts after the sign-in and before the form is opened, so it covers the
    // filling, the sending and the reply.
    core::Log::Capture log;
    auto form = openNewCard(order());
    fillCard(*form, kAcceptedCard);
    ASSERT_TRUE(ui::test::tapText("提交订单"));
    idle();
    ASSERT_EQ(bookings().size(), 1u);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->values().find("orderArray")->description.rfind("<order ", 0), 0u);
    // The app's own files are there to look into: its defaults and its database.
    core::UserDefaults::standard().setObject("lastCity", Value("北京"));
    core::UserDefaults::standard().synchronize();
    DataFactory::shardDataFactory()->searchWhere(Value(), {}, 0, 1, DataFactory::kHotelContact,
                                                 [](const auto&) {});
    EXPECT_FALSE(log.contains(kHolder));
    // Three digits alone could turn up by chance in a number or a time, so the security code is
    // looked for as it would stand in a parameter, with the equals sign before it.
    for (const std::string& secret :
         {std::string(kAcceptedCard), std::string(kIdentity), std::string("=") + kCvv2}) {
        SCOPED_TRACE(secret);
        EXPECT_FALSE(log.contains(secret));
        // The first eight characters are looked for too, which finds a value that was cut short or
        // masked only at its end. For the short security code this is the same text again.
        EXPECT_FALSE(log.contains(secret.substr(0, 8)));
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
            if (!entry.is_regular_file())
                continue;
            ++files;
            // Read as raw bytes, because the database is not a text file.
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            EXPECT_EQ(content.str().find(secret), std::string::npos) << entry.path();
        }
        // Without this check an empty folder would pass the search above without anything having
        // been read.
        EXPECT_GT(files, 0u);
    }
    EXPECT_TRUE(form->garanteeDic().isNull());
}

TEST_F(GuaranteeFormTest, AFormThatLeftWhileItsSubmissionWasHeldIsNeverCalledBack) {
    signIn(kTwoCardMember, kTwoCardPassword);
    for (const char* which : {"new card", "saved card"}) {
        SCOPED_TRACE(which);
        server.clearRequests();
        // The reply is kept back so that the form can be destroyed while its request is still
        // open.
        server.holdReplies("/v20/postBook.php");
        // A weak pointer, so the test itself does not keep the form alive; the record is held
        // strongly because it is read after the form has gone.
        std::weak_ptr<ui::ViewController> gone;
        std::shared_ptr<UncertainChange> record;
        {
            if (std::string(which) == "new card") {
                auto form = openNewCard(order());
                gone = form;
                record = form->uncertainBooking();
                fillCard(*form, kAcceptedCard);
                form->orderButtonClicked();
            } else {
                auto form = openSavedCard(order(), savedCards({"CMB"}));
                gone = form;
                record = form->uncertainBooking();
                chooseBank(*form, 0);
                form->cardLastNub()->valueTextField().setText("0019");
                form->orderButtonClicked();
            }
            // The pop must not come before the request has reached the server, or there would be
            // no reply left to arrive late.
            ASSERT_TRUE(server.waitForRequests("/v20/postBook.php", 1, 5));
            stack->popToRootViewControllerAnimated(false);
            ui::test::advance(1);
        }
        ui::test::settle();
        // Checked before the reply is released: only when the form is already destroyed does the
        // late reply test what it should. The inner block has dropped the test's own pointer by
        // now.
        EXPECT_TRUE(gone.expired());
        server.releaseReplies("/v20/postBook.php");
        EXPECT_TRUE(settleApp());
        ui::test::advance(1);
        // The late reply pushes no result screen: the root is still the only screen on the stack.
        EXPECT_EQ(stack->topViewController(), root);
        EXPECT_EQ(stack->viewControllers().size(), 1u);
        // Its record (the stay's, shared with the forms of the stay) still says the booking may have
        // been made: it went out and no form was there to hear its outcome.
        EXPECT_TRUE(record->mayHaveHappened());
        stack->subNavCount(stack->getIndexCount());
    }
}

} // namespace
} // namespace lirvo::testing
