// Every call a screen waits on that changes the service, met with every kind
// of fault the stand-in makes, from the user's side: the screen is opened and
// filled as a user would, the stand-in's reply script arms one fault, the
// press goes out, and each row checks how many times the service made the
// change (its state), what the screen told (the text its outcome table gives
// for the outcome: done, refused, not sent or unknown) and what follows on the
// screen, a second press included. One test per call, each over the whole
// list of faults. A call whose unknown outcome reads the state again meets
// each fault with the service acting and not, and once more with that read
// failing: the screen says what the read found (done, not there, or still
// unknown), keeps the input where it stays, and its next press sends, or
// asks first while the outcome is still unknown.
#include "src/review/PhotoUploadTestSupport.h"
#include "src/user/GuestTestSupport.h"

#include "booking/ServiceState.h"
#include "foundation/http/SentRequestLog.h"
#include "hotel/AssureForm1ViewController.h"
#include "hotel/AssureForm2ViewController.h"
#include "hotel/BankViewController.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/DateStyleViewCell.h"
#include "hotel/ExpiryDateView.h"
#include "hotel/MyPickerView.h"
#include "hotel/OrderDetailsViewController.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/OrderViewController.h"
#include "hotel/UncertainBookings.h"
#include "review/FaceGradeView.h"
#include "review/MyCommentFormViewController.h"
#include "service/Constants.h"
#include "service/HotelDetailService.h"
#include "service/ServiceBase.h"
#include "service/UserCardsItem.h"
#include "shell/CancelReadAgain.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyDateComponents.h"
#include "support/TestSockets.h"
#include "ui/TextView.h"
#include "uitest/Tables.h"
#include "user/CustomerCell.h"
#include "user/FeedBackViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

using core::Value;
using Kind = ChangeOutcome::Kind;

constexpr const char* kRefusalWords = "系统繁忙，请稍后再试";
constexpr const char* kGuestListPath = "/v20/userGetCommonGuest.php";
constexpr const char* kOrderInfoPath = "/v20/getOrderinfoById.php";

// The faults the stand-in makes, and what each leaves for the service and the screen.
enum class Fault {
    kNone,
    kNotSent,
    kNoReply,
    kResetAfterSending,
    kCutAfterActing,
    kCut,
    kNotJson,
    k500AfterActing,
    k500,
    k502AfterActing,
    k502,
    kRefusedWithWords,
    kRefusedBlank,
    kYesNamingNothing,
    kDragAfterSending,
};

struct FaultRow {
    Fault fault;
    const char* name;
    int acts;  // how many times the service makes the change
    Kind told; // the outcome the screen tells
    // The read that follows an unknown outcome fails too (a 500 {}): rows only
    // for calls whose unknown outcome reads again.
    bool readFails{false};
    // The guests read again answer, but give their guests without ids: rows only for the guest
    // calls. Such a read cannot show the change made or not, so it tells as a failed one.
    bool readWithoutIds{false};
    bool readSettlesNothing() const { return readFails || readWithoutIds; }
};

const FaultRow kFaults[] = {
    {Fault::kNone, "answered", 1, Kind::kDone},
    {Fault::kNotSent, "not sent (nothing listens)", 0, Kind::kNotSent},
    {Fault::kNoReply, "no reply (lose)", 1, Kind::kUnknown},
    {Fault::kResetAfterSending, "reset after sending (drop)", 0, Kind::kUnknown},
    {Fault::kCutAfterActing, "reply cut, the service acting", 1, Kind::kUnknown},
    {Fault::kCut, "reply cut, the service not acting", 0, Kind::kUnknown},
    {Fault::kNotJson, "a reply that is not JSON", 0, Kind::kUnknown},
    {Fault::k500AfterActing, "500 {}, the service acting", 1, Kind::kUnknown},
    {Fault::k500, "500 {}, the service not acting", 0, Kind::kUnknown},
    {Fault::k502AfterActing, "502 html, the service acting", 1, Kind::kUnknown},
    {Fault::k502, "502 html, the service not acting", 0, Kind::kUnknown},
    {Fault::kRefusedWithWords, "isok 0 with a msg", 0, Kind::kRefused},
    {Fault::kRefusedBlank, "isok 0 with a blank msg", 0, Kind::kRefused},
    {Fault::kYesNamingNothing, "isok 1 naming nothing", 0, Kind::kDone},
    {Fault::kDragAfterSending, "the overlay dragged after sending", 1, Kind::kUnknown},
    {Fault::k500AfterActing, "500 {}, the service acting, the read again failing", 1, Kind::kUnknown, true},
    {Fault::k500, "500 {}, the service not acting, the read again failing", 0, Kind::kUnknown, true},
    {Fault::k500AfterActing, "500 {}, the service acting, the guests read again without ids", 1,
     Kind::kUnknown, false, true},
    {Fault::k500, "500 {}, the service not acting, the guests read again without ids", 0, Kind::kUnknown,
     false, true},
};

// One call a screen waits on: how a row opens its screen and presses, and how
// the stand-in's state counts the change.
struct Call {
    std::string name;
    std::string path;
    const ChangeOutcomeTable* table{nullptr};
    // A yes that names nothing is no done for it (a booking's order number).
    bool yesNeedsAName{false};
    // Its failures go through the service layer, whose own alert tells a
    // request that was not sent; the stay photo's tile tells it itself.
    bool serviceAlerts{true};
    // The read that follows a "read again" outcome.
    std::string readPath;
    // Fresh state for the row and the screen shown, filled, ready for the press.
    std::function<void()> open;
    std::function<void()> press;
    // The screen the row looks at.
    std::function<std::shared_ptr<ui::ViewController>()> screen;
    // How many times the service has made the change of the row.
    std::function<int()> acted;
    // What the screen tells of the outcome: the alerts' messages by default.
    std::function<std::string()> told;
    // For a countdown: whether the code button counts down from 59.
    std::function<bool()> countingDown;
    // After the outcome was told: the user's second press (the press itself by default).
    std::function<void()> pressAgain;
    // Where the screen stays after a change not made (or still unknown): whether the user's
    // input is still there for another try.
    std::function<bool()> inputKept;
    // After an unknown outcome whose read again settles nothing, the next press asks before the
    // change goes out again (the change may have been made: a second one could double it).
    bool asksWhileUnsettled{false};
    // What the screen says where it is not the table's row: a read again that answers but cannot
    // settle the change (its guests without ids: the picker points at opening it again), and a read
    // again that shows the change (the cancel names the state the read gives, never "cancelled").
    std::string unsettledText;
    std::string readShowsChangeText;
    // The outcomes the screen tells without words, by what follows (the result screen, the
    // photo's tile, the countdown, the change on the screen): the test's own say, never the
    // table's. Every other outcome's text is the table's, which must be there.
    std::vector<Kind> silent;
    bool mayBeSilent(Kind kind) const {
        return std::find(silent.begin(), silent.end(), kind) != silent.end();
    }
};

const char* rowName(Kind kind) {
    switch (kind) {
    case Kind::kDone:
        return "done row's text";
    case Kind::kRefused:
        return "refused row's text";
    case Kind::kNotSent:
        return "not-sent row's text";
    case Kind::kUnknown:
        break;
    }
    return "unknown row's text";
}

class ChangeOutcomeTableTest : public PhotoUploadTest {
protected:
    void SetUp() override {
        PhotoUploadTest::SetUp();
        OrderFormViewController::registerScreen();
        AssureForm1ViewController::registerScreen();
        AssureForm2ViewController::registerScreen();
        BankViewController::registerScreen();
        OrderViewController::registerScreen();
        OrderDetailsViewController::registerScreen();
        FeedBackViewController::registerScreen();
        MyCommentFormViewController::registerScreen();
        CustomerViewController::registerScreen();
        MyChangZhuPeopleViewController::registerScreen();
        AddPeopleViewController::registerScreen();
        ModifPeopleViewController::registerScreen();
        ASSERT_TRUE(DataFactory::shardDataFactory()->CreateDataBase());
        DataFactory::shardDataFactory()->CreateTable();
        deadHost = "http://127.0.0.1:" + std::to_string(support::sockets::closedLoopbackPort());
        // The client's own record of what it put on the wire: a row starts once the stand-in has
        // taken all of it (see leave()).
        SentRequestLog::reset();
        SentRequestLog::setEnabled(true);
    }
    void TearDown() override {
        server.clearScripts();
        PhotoUploadTest::TearDown();
        SentRequestLog::setEnabled(false);
        SentRequestLog::reset();
    }

    // Whether the stand-in has taken every request the client handed whole to a connection to it,
    // path by path. A request the app gave up on after it went out (a drag on the loading overlay
    // cancels every call) may reach the stand-in only later, where the next row's script would
    // answer it; one given up before its last byte left never reaches it.
    bool standInTookAllSent() const {
        const std::string base = server.baseAddress();
        std::map<std::string, std::size_t> sent;
        for (const SentRequestLog::Entry& entry : SentRequestLog::all())
            if (entry.url.starts_with(base + "/") &&
                (!entry.ended || entry.status != 0 || entry.deliveredWhole))
                ++sent[entry.url.substr(base.size(), entry.url.find('?') - base.size())];
        return std::all_of(sent.begin(), sent.end(), [this](const auto& path) {
            return server.requestCount(path.first) >= path.second;
        });
    }

    static std::string hotline() {
        return std::string(ServiceBase::kConnectionFailedMessageStart) + Constants::bookingHotline() +
               ServiceBase::kConnectionFailedMessageEnd;
    }

    // The alerts' messages, "|" between them; none: "".
    static std::string shownAlerts() {
        std::string text;
        for (const auto& alert : ui::test::alerts())
            text += (text.empty() ? "" : "|") + alert.message;
        return text;
    }

    void arm(Fault fault, const std::string& path) {
        switch (fault) {
        case Fault::kNone:
            break;
        case Fault::kNotSent:
            core::Settings::setOverride(Constants::kAPIHostKey, Value(deadHost));
            break;
        case Fault::kNoReply:
            server.loseReply(path, 1);
            break;
        case Fault::kResetAfterSending:
            server.dropConnection(path, 1);
            break;
        case Fault::kCutAfterActing:
        case Fault::kCut:
            server.cutReply(path, fault == Fault::kCutAfterActing, 1);
            break;
        case Fault::kNotJson: {
            booking::ScriptedReply page;
            page.body = "<html><body>ok</body></html>";
            page.contentType = "text/html";
            server.replaceReply(path, page, 1);
            break;
        }
        case Fault::k500AfterActing:
        case Fault::k500:
            server.failWith(path, 500, booking::FailBody::Json, fault == Fault::k500AfterActing, 1);
            break;
        case Fault::k502AfterActing:
        case Fault::k502:
            server.failWith(path, 502, booking::FailBody::Html, fault == Fault::k502AfterActing, 1);
            break;
        case Fault::kRefusedWithWords:
            server.replaceReply(path, std::string(R"({"isok":0,"msg":")") + kRefusalWords + "\"}", 1);
            break;
        case Fault::kRefusedBlank:
            server.replaceReply(path, R"({"isok":0,"msg":" "})", 1);
            break;
        case Fault::kYesNamingNothing:
            server.replaceReply(path, R"({"isok":1})", 1);
            break;
        case Fault::kDragAfterSending:
            server.holdReplies(path);
            break;
        }
    }

    // The press, and its end as the user meets it.
    void pressAndWait(const Call& call, Fault fault, std::size_t sentBefore) {
        call.press();
        if (fault == Fault::kDragAfterSending) {
            ASSERT_TRUE(server.waitForRequests(call.path, sentBefore + 1, 10));
            ASSERT_TRUE(
                support::spinMainUntil([] { return loadingAnimation::isLoadingAnimationShown(); }, 10));
            // A finger drags the loading overlay away while the service holds the request.
            const ui::Rect bounds = ui::Screen::mainScreen().bounds();
            ASSERT_TRUE(ui::test::panAt({bounds.size.width / 2, bounds.size.height / 2}, {0, 120}, 3));
            settleApp();
            server.releaseReplies(call.path);
            ASSERT_TRUE(
                support::spinMainUntil([&] { return server.requests(call.path).back().status != 0; }, 10));
        } else if (fault != Fault::kNotSent) {
            ASSERT_TRUE(server.waitForRequests(call.path, sentBefore + 1, 10));
        }
        settleApp();
        finishSlides();
        if (fault == Fault::kNotSent)
            core::Settings::setOverride(Constants::kAPIHostKey, Value(server.baseAddress()));
    }

    // A text the screen must say: the table's, which must be there and say something (a table
    // missing it fails here, never expected as silence).
    static std::string required(const char* text, const char* what) {
        if (text == nullptr || *text == '\0') {
            ADD_FAILURE() << "the table has no " << what;
            return std::string("<no ") + what + ">";
        }
        return text;
    }

    // The text of the outcome `kind`: none where the call says its screen tells it without words,
    // else the table's, which must be there.
    static std::string textFor(const Call& call, Kind kind, const char* when = "") {
        if (call.mayBeSilent(kind))
            return "";
        return required(call.table->row(kind).text, (std::string(rowName(kind)) + when).c_str());
    }

    // The text the screen gives for the outcome of the row.
    static std::string expectedText(const Call& call, Kind told, const FaultRow& fault,
                                    const std::string& doneWords) {
        const OutcomeRow& row = call.table->row(told);
        if (told == Kind::kNotSent && call.serviceAlerts)
            return hotline();
        // An unknown outcome read again: what the read found. The change there, as after done
        // (the table's own words: the reply said nothing), unless the list shows it; not there,
        // the table's words for that; the read failing, the row's own text.
        if (row.then == OutcomeStep::kReadsAgain && told == Kind::kUnknown) {
            if (fault.readWithoutIds && !call.unsettledText.empty())
                return call.unsettledText;
            if (fault.readSettlesNothing())
                return required(row.text, "the unknown row's text, said when the read settles nothing");
            if (fault.acts == 0)
                return required(call.table->notThere,
                                "the not-there text, said when the read lacks the change");
            if (!call.readShowsChangeText.empty())
                return call.readShowsChangeText;
            return call.table->done.then == OutcomeStep::kReadsAgain
                       ? ""
                       : textFor(call, Kind::kDone, ", said when the read again shows the change");
        }
        // What is read again after done shows a text only when that read fails (here it does not).
        if (row.then == OutcomeStep::kReadsAgain && told != Kind::kRefused)
            return "";
        const std::string words = fault.fault == Fault::kRefusedWithWords ? kRefusalWords
                                  : fault.fault == Fault::kNone           ? doneWords
                                                                          : "";
        if (row.replyFirst && !words.empty())
            return words;
        return textFor(call, told);
    }

    // The msg of the reply the stand-in logged last on `path`, as it left.
    std::string loggedWords(const std::string& path) const {
        const auto requests = server.requests(path);
        if (requests.empty())
            return "";
        const auto reply = nlohmann::json::parse(requests.back().replyBody, nullptr, false);
        return reply.is_object() && reply.contains("msg") && reply["msg"].is_string()
                   ? reply["msg"].get<std::string>()
                   : "";
    }

    // Every row of the table for one call.
    void runTable(const Call& call) {
        for (const FaultRow& row : kFaults) {
            // The stay photo's tile has no loading overlay to drag: its upload is not the service layer's.
            if (row.fault == Fault::kDragAfterSending && !call.serviceAlerts)
                continue;
            const bool readsAgain = call.table->unknown.then == OutcomeStep::kReadsAgain;
            if (row.readFails && (!readsAgain || call.readPath.empty()))
                continue;
            if (row.readWithoutIds && (!readsAgain || call.readPath != kGuestListPath))
                continue;
            SCOPED_TRACE(call.name + ": " + row.name);
            const Kind told =
                row.fault == Fault::kYesNamingNothing && call.yesNeedsAName ? Kind::kUnknown : row.told;
            call.open();
            if (::testing::Test::HasFatalFailure())
                return;
            auto screen = call.screen();
            ASSERT_TRUE(screen);
            const int actedBefore = call.acted();
            const std::size_t sentBefore = server.requestCount(call.path);
            const std::size_t readsBefore = call.readPath.empty() ? 0 : server.requestCount(call.readPath);
            arm(row.fault, call.path);
            if (row.readFails)
                server.failWith(call.readPath, 500, booking::FailBody::Json, false, 1);
            if (row.readWithoutIds)
                server.replaceReply(call.readPath,
                                    R"({"isok":1,"msg":"","result":[{"name":"王芳","phone":"10098765401"}]})",
                                    1);
            pressAndWait(call, row.fault, sentBefore);
            if (::testing::Test::HasFatalFailure())
                return;
            server.clearScripts();

            // The service made the change as the fault let it, and the press went out once.
            EXPECT_EQ(call.acted() - actedBefore, row.acts);
            EXPECT_EQ(server.requestCount(call.path) - sentBefore, row.fault == Fault::kNotSent ? 0u : 1u);
            EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());

            // What the screen told: the table's text for the outcome. A drag goes on while the
            // screen reads again what the call changed, and may stop that read too: the row's
            // text then says what is known.
            const std::string words = row.fault == Fault::kNone ? loggedWords(call.path) : "";
            const std::string toldText = call.told ? call.told() : shownAlerts();
            const bool readStopped = row.fault == Fault::kDragAfterSending &&
                                     call.table->row(told).then == OutcomeStep::kReadsAgain &&
                                     toldText == call.table->textOf(told);
            if (!readStopped) {
                EXPECT_EQ(toldText, expectedText(call, told, row, words));
            }

            // What follows, and what a second press sends. An unknown outcome read again goes
            // on as the read found: as after done, or staying (asking first while still unknown).
            OutcomeStep step = call.table->row(told).then;
            const bool judged = step == OutcomeStep::kReadsAgain && told == Kind::kUnknown && !readStopped;
            if (judged) {
                EXPECT_EQ(server.requestCount(call.readPath) - readsBefore, 1u) << "read again once";
                if (row.readSettlesNothing())
                    step = call.asksWhileUnsettled ? OutcomeStep::kAsksFirst : OutcomeStep::kStays;
                else if (row.acts == 0)
                    step = OutcomeStep::kStays;
                else
                    step = call.table->done.then == OutcomeStep::kTellsThenReads ? OutcomeStep::kShowsChange
                                                                                 : call.table->done.then;
                if (step == OutcomeStep::kReadsAgain)
                    step = OutcomeStep::kShowsChange; // the list read shows it
                if ((step == OutcomeStep::kStays || step == OutcomeStep::kAsksFirst) && call.inputKept) {
                    EXPECT_TRUE(call.inputKept()) << "the input is kept for another try";
                }
            }
            const std::size_t sentAfter = server.requestCount(call.path);
            if (step == OutcomeStep::kCountsDown) {
                EXPECT_TRUE(call.countingDown && call.countingDown()) << "the countdown runs";
            }
            switch (step) {
            case OutcomeStep::kStays:
            case OutcomeStep::kMarksPhoto:
            case OutcomeStep::kCountsDown:
            case OutcomeStep::kAsksFirst: {
                if (step == OutcomeStep::kMarksPhoto && told == Kind::kDone)
                    break;
                const bool asks = step == OutcomeStep::kAsksFirst || step == OutcomeStep::kCountsDown;
                const bool screenAsks = step == OutcomeStep::kAsksFirst;
                while (!ui::test::alerts().empty())
                    ASSERT_TRUE(ui::test::pressAlertButtonAtIndex(
                        static_cast<int>(ui::test::alerts().back().buttons.size()) - 1));
                finishSlides();
                EXPECT_EQ(stack->topViewController(), screen) << "the screen stays";
                // On every outcome but done, what was typed (or the picture chosen) is still there.
                if (told != Kind::kDone && call.inputKept) {
                    EXPECT_TRUE(call.inputKept()) << "what was typed is kept after the outcome is told";
                }
                (call.pressAgain ? call.pressAgain : call.press)();
                settleApp();
                finishSlides();
                if (screenAsks) {
                    // The question and its button are the screen's own words, never missing.
                    const std::string question =
                        required(call.table->askAgain, "question before sending again");
                    const std::string again = required(call.table->againButton, "button that sends again");
                    ASSERT_EQ(ui::test::alerts().size(), 1u);
                    EXPECT_EQ(ui::test::alerts()[0].message, question);
                    EXPECT_EQ(ui::test::alerts()[0].buttons, (std::vector<std::string>{"取消", again}));
                    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
                    finishSlides();
                    if (call.inputKept) {
                        EXPECT_TRUE(call.inputKept()) << "what was typed is kept after 取消";
                    }
                }
                EXPECT_EQ(server.requestCount(call.path) - sentAfter, asks ? 0u : 1u) << "the second press";
                break;
            }
            case OutcomeStep::kCloses:
                // (An unknown outcome whose read again found the change made goes on as after done.)
                if (!judged) {
                    EXPECT_EQ(told, Kind::kDone)
                        << "only done closes the screen: elsewhere what was typed would go";
                }
                ASSERT_EQ(ui::test::alerts().size(), 1u);
                ASSERT_TRUE(ui::test::pressAlertButtonAtIndex(0));
                finishSlides();
                EXPECT_NE(stack->topViewController(), screen) << "the alert's button closes the screen";
                break;
            case OutcomeStep::kShowsResult:
                EXPECT_EQ(stack->topViewController()->className(), "OrderViewController");
                // A refusal: its 重新预订 goes back to the form as it was typed.
                if (told != Kind::kDone && call.inputKept) {
                    ASSERT_TRUE(ui::test::tapText("重新预订"));
                    finishSlides();
                    EXPECT_EQ(stack->topViewController(), screen) << "重新预订 goes back to the form";
                    EXPECT_TRUE(call.inputKept()) << "what was typed is kept behind the result screen";
                }
                break;
            case OutcomeStep::kReadsAgain:
                if (told == Kind::kRefused) {
                    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
                }
                settleApp();
                if (!readStopped) {
                    EXPECT_EQ(server.requestCount(call.readPath) - readsBefore, 1u) << "read again once";
                }
                break;
            case OutcomeStep::kTellsThenReads:
                ASSERT_TRUE(ui::test::pressAlertButton("确定"));
                settleApp();
                EXPECT_EQ(server.requestCount(call.readPath) - readsBefore, 1u) << "read again at its button";
                break;
            case OutcomeStep::kShowsChange:
                break;
            }
            leave();
        }
    }

    // Back to the root, every alert gone, nothing held.
    void leave() {
        server.clearScripts();
        settleApp();
        ui::Popup::resetForTesting();
        stack->popToRootViewControllerAnimated(false);
        stack->subNavCount(stack->getIndexCount());
        finishSlides();
        ui::Popup::resetForTesting();
        ASSERT_TRUE(support::spinMainUntil([this] { return standInTookAllSent(); }, 10))
            << "a request the client sent never reached the stand-in";
    }

    // A call of `table` (its path), whose row screens are `shown`.
    Call callOf(std::string name, const ChangeOutcomeTable& table, std::string readPath = {}) {
        Call call;
        call.name = std::move(name);
        call.path = table.path;
        call.table = &table;
        call.readPath = std::move(readPath);
        call.screen = [this] { return shown; };
        return call;
    }
    // The user centre's guest list, showing the member's guests as the stand-in has them.
    std::shared_ptr<MyChangZhuPeopleViewController> pushGuestList() {
        return pushScreen<MyChangZhuPeopleViewController>(MyChangZhuPeopleViewController::kClassName,
                                                          ScreenValues()
                                                              .set("cellArray", memberGuests())
                                                              .set("guestsReadWhole", Value(true))
                                                              .set("gotoInt", Value(0)));
    }

    // ---- state of the stand-in ----
    int count(const std::function<int(booking::ServiceState&)>& read) { return server.withState(read); }
    std::string memberId() const { return MyLirvoObject::sharedMyLirvoObject()->userid(); }
    // A finished stay of the member, not yet reviewed, with no photos.
    std::string addStay() {
        const std::string userid = memberId();
        return server.withState([&](booking::ServiceState& state) {
            booking::Order order;
            order.userid = userid;
            order.hid = "1006";
            order.rid = "100601";
            order.pid = "1006011";
            order.tm1 = "2013-02-04";
            order.tm2 = "2013-02-06";
            order.guest = "王芳";
            order.mobile = "10012345601";
            order.latetime = "18:00";
            order.status = booking::kOrderCheckedOut;
            order.zPrice = "1036";
            order.jiangjin = "20";
            order.formtime = "2013-02-02 09:07:00";
            return state.addOrder(std::move(order)).orderid;
        });
    }
    // A running order of the member that may still be cancelled.
    std::string addRunningOrder() {
        const std::string id = addStay();
        server.withState([&](booking::ServiceState& state) {
            booking::Order* order = state.order(id);
            order->status = booking::kOrderConfirmed;
            order->tm1 = "2013-06-09";
            order->tm2 = "2013-06-12";
            return 0;
        });
        return id;
    }
    // A guest of the member, by a name of its own.
    std::string addGuest(const std::string& name) {
        const std::string userid = memberId();
        return server.withState([&](booking::ServiceState& state) {
            booking::Guest guest{state.newGuestId(), name, "10098765499"};
            state.userById(userid)->guests.push_back(guest);
            return guest.id;
        });
    }
    int guestsNamed(const std::string& name) {
        const std::string userid = memberId();
        return count([&](booking::ServiceState& state) {
            int found = 0;
            for (const auto& guest : state.userById(userid)->guests)
                found += guest.name == name ? 1 : 0;
            return found;
        });
    }
    Value memberGuests() {
        const std::string userid = memberId();
        return server.withState([&](booking::ServiceState& state) {
            Value list = Value::array();
            for (const auto& guest : state.userById(userid)->guests)
                list.append(Value::dictionary(
                    {{"id", Value(guest.id)}, {"name", Value(guest.name)}, {"phone", Value(guest.phone)}}));
            return list;
        });
    }
    // A member of its own for the row (the reset code's and the new password's): signed out.
    std::string addUser() {
        const std::string mobile = "100777" + std::to_string(10000 + ++rowNumber);
        server.withState(
            [&](booking::ServiceState& state) { return state.addUser(mobile, "old12345").userid; });
        return mobile;
    }
    void signOut() { MyLirvoObject::sharedMyLirvoObject()->initializationAll(); }

    // ---- the booking ----
    std::shared_ptr<RoomItem> room() {
        struct Waiter : ServiceFailedDelegate {
            bool done{false};
            void serviceFinished(int) override { done = true; }
            void serviceFailed(int) override { done = true; }
        };
        auto waiter = std::make_shared<Waiter>();
        auto service = std::make_shared<HotelDetailService>();
        service->setDelegate(std::weak_ptr<ServiceDelegate>(waiter));
        service->getHotelRoomDetail(
            Value::dictionary({{"hotelId", "1001"}, {"startTime", "2013-05-01"}, {"endTime", "2013-05-04"}}));
        support::spinMainUntil([&] { return waiter->done; }, 10);
        for (const auto& item : *service->roomsArray())
            if (item->roomId.stringValue() == "100102")
                return item;
        ADD_FAILURE() << "no room 100102";
        return std::make_shared<RoomItem>();
    }
    // The orders booked during the run; each row's are cancelled after it, so the rooms stay free.
    int bookedOrders() {
        return count([](booking::ServiceState& state) {
            int booked = 0;
            for (const booking::Order* order : state.allOrders()) {
                if (!order->seeded) {
                    ++booked;
                    state.order(order->orderid)->status = booking::kOrderCancelled;
                }
            }
            return booked;
        });
    }
    static Value bookingOrder() {
        return Value::dictionary({{"priceCode", "RMB"},
                                  {"hid", "1001"},
                                  {"rid", "100102"},
                                  {"pid", "1001022"},
                                  {"tm1", "2013-05-01"},
                                  {"tm2", "2013-05-04"},
                                  {"rm", "1"},
                                  {"mobile", "000012345678"},
                                  {"guest", "李明"},
                                  {"end", "20:00"},
                                  {"uid", Value(MyLirvoObject::sharedMyLirvoObject()->userid())},
                                  {"garanteePrice", "898"}});
    }
    template <class Form> std::shared_ptr<Form> openCardForm(ScreenValues values) {
        auto form = std::dynamic_pointer_cast<Form>(ScreenFactory::shared().create(Form::kClassName, values));
        EXPECT_NE(form, nullptr);
        stack->addNavCount(2);
        stack->pushViewController(form);
        finishSlides();
        return form;
    }
    template <class Form> void chooseBank(Form& form) {
        ASSERT_TRUE(ui::test::tapRow(form.tableView(), {0, 0}));
        finishSlides();
        auto picker = std::dynamic_pointer_cast<BankViewController>(stack->topViewController());
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, 0}));
        finishSlides();
    }
    static void type(DateStyleViewCell* cell, const std::string& text) {
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(ui::test::tapInto(cell->valueTextField()));
        ui::test::typeText(text);
        ASSERT_TRUE(ui::test::pressReturn(cell->valueTextField()));
    }
    // The booking's result screen tells a refusal in its words; an order tells nothing to check.
    std::string bookingTold() {
        auto result = std::dynamic_pointer_cast<OrderViewController>(stack->topViewController());
        if (!result)
            return shownAlerts();
        const auto orders = result->orderArray();
        if (!orders || orders->empty())
            return "<no order>";
        return core::textOrEmpty(orders->front()->orderError);
    }
    Call bookingOn(const std::string& form) {
        Call call = callOf("booking on the " + form, BookingOutcomes::kTable);
        call.yesNeedsAName = true;
        call.silent = {Kind::kDone}; // the order's result screen tells it
        call.acted = [this] { return bookedOrders(); };
        call.told = [this] { return bookingTold(); };
        call.press = [] { ASSERT_TRUE(ui::test::tapText("提交订单")); };
        // What the user typed into the form (and the bank chosen), as each row's open set it.
        call.inputKept = [this] { return kept && kept(); };
        if (form == "booking form") {
            call.open = [this] {
                // Each row books the stay afresh: the app's record of its earlier bookings goes.
                UncertainBookings::resetForTesting();
                auto item = room();
                int index = 0;
                for (std::size_t i = 0; i < item->roomPlans.size(); ++i)
                    if (item->roomPlans.at(i)["planid"].stringValue() == "1001021")
                        index = static_cast<int>(i);
                auto screen = ScreenFactory::shared().create(OrderFormViewController::kClassName,
                                                             ScreenValues()
                                                                 .setObject("roomTtem", item, "<RoomItem>")
                                                                 .set("indexPlan", Value(index))
                                                                 .set("startTime", "2013-05-01")
                                                                 .set("endTime", "2013-05-04")
                                                                 .set("hotelName", "曦湾度假(北京松涛店)")
                                                                 .set("hotelAddress", "北京市")
                                                                 .set("days", Value(3))
                                                                 .set("hotelId", "1001")
                                                                 .set("hotelPrice", "0"));
                auto order = std::dynamic_pointer_cast<OrderFormViewController>(screen);
                ASSERT_NE(order, nullptr);
                stack->pushViewController(screen);
                finishSlides();
                order->guestField().setText("张三");
                order->mobileField().setText("000012345678");
                shown = screen;
                kept = [order] {
                    return order->guestField().text() == "张三" &&
                           order->mobileField().text() == "000012345678";
                };
            };
        } else if (form == "new-card form") {
            call.open = [this] {
                auto card =
                    openCardForm<AssureForm1ViewController>(ScreenValues().set("orderDic", bookingOrder()));
                chooseBank(*card);
                ASSERT_TRUE(ui::test::tapRow(card->tableView(), {0, 1}));
                ui::test::advance(1);
                ASSERT_NE(card->expiryDateView(), nullptr);
                card->expiryDateView()->picker().setCurrentPrevIndex(1);
                card->expiryDateView()->picker().setCurrentNextIndex(4);
                card->expiryDateView()->doneButtonClicked();
                ui::test::advance(1);
                type(card->cardNumberCell(), "0411111111111116");
                type(card->cardCvv2Cell(), "123");
                type(card->identityCell(), "110101199001011234");
                type(card->nameCell(), "李明");
                shown = card;
                kept = [card, bank = card->bankCell()->valueTextField().text()] {
                    return card->cardNumberCell()->valueTextField().text() == "0411111111111116" &&
                           card->cardCvv2Cell()->valueTextField().text() == "123" &&
                           card->identityCell()->valueTextField().text() == "110101199001011234" &&
                           card->nameCell()->valueTextField().text() == "李明" &&
                           card->bankCell()->valueTextField().text() == bank;
                };
            };
        } else {
            call.open = [this] {
                auto cards = makeItemList<UserCardsItem>();
                auto card = std::make_shared<UserCardsItem>();
                card->bankId = Value("ICBC");
                cards->push_back(card);
                auto saved = openCardForm<AssureForm2ViewController>(
                    ScreenValues()
                        .set("orderDic", bookingOrder())
                        .setObject("userCardsArray", cards, "<cards>"));
                chooseBank(*saved);
                type(saved->cardLastNub(), "2131");
                shown = saved;
                kept = [saved, bank = saved->bankCell()->valueTextField().text()] {
                    return saved->cardLastNub()->valueTextField().text() == "2131" &&
                           saved->bankCell()->valueTextField().text() == bank;
                };
            };
        }
        return call;
    }

    std::string deadHost;
    std::shared_ptr<ui::ViewController> shown; // the row's screen
    std::function<bool()> kept;                // whether the row's form still holds what was typed
    int rowNumber{0};
};

TEST_F(ChangeOutcomeTableTest, BookingOnTheBookingForm) {
    signIn();
    runTable(bookingOn("booking form"));
}

TEST_F(ChangeOutcomeTableTest, BookingOnTheNewCardForm) {
    signIn();
    runTable(bookingOn("new-card form"));
}

TEST_F(ChangeOutcomeTableTest, BookingOnTheSavedCardForm) {
    signIn();
    runTable(bookingOn("saved-card form"));
}

TEST_F(ChangeOutcomeTableTest, CancellingAnOrder) {
    signIn();
    std::string orderId;
    Call call = callOf("cancel", OrderDetailsViewController::kCancelOutcomes, kOrderInfoPath);
    // The stand-in names a cancelled order's state 已取消.
    call.readShowsChangeText = std::string(CancelReadAgain::kStateNowPrefix) + "已取消";
    call.open = [&] {
        orderId = addRunningOrder();
        shown = ScreenFactory::shared().create(
            OrderDetailsViewController::kClassName,
            ScreenValues().set("gotoType", Value(1)).set("orderId", Value(orderId)));
        stack->pushViewController(shown);
        finishSlides();
        ASSERT_TRUE(screenShowsText(OrderDetailsViewController::kCancelTitle));
    };
    call.press = [] { ASSERT_TRUE(ui::test::tapText(OrderDetailsViewController::kCancelTitle)); };
    call.acted = [&] {
        return count([&](booking::ServiceState& state) {
            return state.order(orderId)->status == booking::kOrderCancelled ? 1 : 0;
        });
    };
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, Registering) {
    signOut();
    std::string mobile;
    std::shared_ptr<RegisterViewController> form;
    Call call = callOf("registration", RegisterViewController::kOutcomes);
    call.open = [&] {
        mobile = "100888" + std::to_string(10000 + ++rowNumber);
        form = pushScreen<RegisterViewController>(RegisterViewController::kClassName);
        form->textField0().setText(mobile);
        form->textField1().setText("pass1234");
        form->textField2().setText("pass1234");
        shown = form;
    };
    call.press = [&] { ASSERT_TRUE(tapAction(*form, "register1")); };
    call.inputKept = [&] {
        return form->textField0().text() == mobile && form->textField1().text() == "pass1234" &&
               form->textField2().text() == "pass1234";
    };
    call.acted = [&] {
        return count([&](booking::ServiceState& state) { return state.userByMobile(mobile) ? 1 : 0; });
    };
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, AskingForAResetCode) {
    signOut();
    std::string mobile;
    std::shared_ptr<ChoosePassViewController> form;
    Call call = callOf("reset code", ChoosePassViewController::kCodeOutcomes);
    call.silent = {Kind::kDone}; // the code button's countdown tells it
    call.open = [&] {
        mobile = addUser();
        form = pushScreen<ChoosePassViewController>(ChoosePassViewController::kClassName);
        form->textField0().setText(mobile);
        shown = form;
    };
    call.press = [&] { ASSERT_TRUE(ui::test::tap(form->button0())); };
    call.inputKept = [&] { return form->textField0().text() == mobile; };
    call.acted = [&] {
        return count([&](booking::ServiceState& state) {
            const booking::ResetCode* code = state.resetCode(mobile);
            return code ? code->sent : 0;
        });
    };
    // Counting down from 59 a second at a time: the title names the seconds left.
    call.countingDown = [&] { return form->button0().currentTitle().find("秒后") != std::string::npos; };
    // While it counts, the button takes no touch: the second press sends nothing.
    call.pressAgain = [&] { ui::test::tap(form->button0()); };
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, SettingANewPassword) {
    signOut();
    std::string mobile;
    std::shared_ptr<ChoosePassViewController> form;
    Call call = callOf("new password", ChoosePassViewController::kResetOutcomes);
    call.open = [&] {
        mobile = addUser();
        const std::string code =
            server.withState([&](booking::ServiceState& state) { return state.sendResetCode(mobile); });
        form = pushScreen<ChoosePassViewController>(ChoosePassViewController::kClassName);
        form->textField0().setText(mobile);
        form->textField1().setText("new12345");
        form->textField2().setText("new12345");
        form->textField3().setText(code);
        shown = form;
    };
    call.press = [&] { ASSERT_TRUE(tapAction(*form, "choosePass")); };
    call.inputKept = [&] {
        return form->textField0().text() == mobile && form->textField1().text() == "new12345" &&
               form->textField2().text() == "new12345" && !form->textField3().text().empty();
    };
    call.acted = [&] {
        return count([&](booking::ServiceState& state) {
            return state.userByMobile(mobile)->password == "new12345" ? 1 : 0;
        });
    };
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, SendingFeedback) {
    std::shared_ptr<FeedBackViewController> form;
    Call call = callOf("feedback", FeedBackViewController::kOutcomes);
    call.open = [&] {
        form = pushScreen<FeedBackViewController>(FeedBackViewController::kClassName);
        form->contentText().setText("房间很好，服务周到");
        form->textField1().setText(form->YanZhengMa());
        shown = form;
    };
    call.press = [&] { ASSERT_TRUE(tapAction(*form, "surefeedback")); };
    call.inputKept = [&] {
        return form->contentText().text() == "房间很好，服务周到" &&
               form->textField1().text() == form->YanZhengMa();
    };
    call.acted = [&] {
        return count([](booking::ServiceState& state) { return static_cast<int>(state.feedback.size()); });
    };
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, PublishingAReview) {
    signIn();
    std::string orderId;
    std::shared_ptr<MyCommentFormViewController> form;
    Call call = callOf("review", MyCommentFormViewController::kOutcomes);
    call.open = [&] {
        orderId = addStay();
        form = MyCommentFormViewController::create();
        form->setHotelName("澜庭酒店(北京揽月店)");
        form->setOrderId(orderId);
        form->setTm1("2013-02-04");
        stack->pushViewController(form);
        finishSlides();
        form->controller(*form, [] {
            MyDateComponents chosen;
            chosen.setYear(2013);
            chosen.setMonth(2);
            chosen.setDay(6);
            return chosen;
        }());
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(ui::test::tap(form->faceView(i).faceButton(4)));
        form->commentTextView().setText("房间干净，早餐不错，下次再来");
        shown = form;
    };
    call.press = [] { ASSERT_TRUE(ui::test::tapText("发布")); };
    call.inputKept = [&] {
        bool faces = true;
        for (int i = 0; i < 4; ++i)
            faces = faces && form->faceView(i).value() == 4;
        return faces && form->commentTextView().text() == "房间干净，早餐不错，下次再来" &&
               screenShowsText("离店：2013-02-06");
    };
    call.acted = [&] {
        return count([&](booking::ServiceState& state) { return state.order(orderId)->comment ? 1 : 0; });
    };
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, AddingAGuestInTheUserCentre) {
    signIn();
    std::string name;
    std::shared_ptr<AddPeopleViewController> form;
    Call call = callOf("guest added", AddPeopleViewController::kOutcomes, kGuestListPath);
    call.open = [&] {
        name = "客人" + std::to_string(++rowNumber);
        // As the list opens it: with the guests it shows, read whole.
        auto list = pushGuestList();
        form = pushScreen<AddPeopleViewController>(
            AddPeopleViewController::kClassName,
            ScreenValues().set("listedGuests", list->cellArray()).set("guestsReadWhole", Value(true)));
        form->textField0().setText("10098765498");
        form->textField1().setText(name);
        shown = form;
    };
    call.press = [&] { ASSERT_TRUE(tapAction(*form, "submit")); };
    call.acted = [&] { return guestsNamed(name); };
    call.inputKept = [&] {
        return form->textField1().text() == name && form->textField0().text() == "10098765498";
    };
    call.asksWhileUnsettled = true;
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, ChangingAGuestInTheUserCentre) {
    signIn();
    std::string name;
    std::shared_ptr<ModifPeopleViewController> form;
    Call call = callOf("guest changed", ModifPeopleViewController::kOutcomes, kGuestListPath);
    call.open = [&] {
        const std::string before = "旧名" + std::to_string(++rowNumber);
        name = "新名" + std::to_string(rowNumber);
        const std::string id = addGuest(before);
        auto list = pushGuestList();
        form = pushScreen<ModifPeopleViewController>(
            ModifPeopleViewController::kClassName,
            ScreenValues()
                .set(
                    "beforeDictionary",
                    Value::dictionary({{"id", Value(id)}, {"name", Value(before)}, {"phone", "10098765499"}}))
                .set("guestsReadWhole", Value(true))
                .setObject("delegate", std::weak_ptr<ModifPeopleDelegate>(list), "<list>"));
        form->textField0().setText(name);
        shown = form;
    };
    call.press = [&] { ASSERT_TRUE(tapAction(*form, "submit")); };
    call.acted = [&] { return guestsNamed(name); };
    call.inputKept = [&] { return form->textField0().text() == name; };
    call.asksWhileUnsettled = true;
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, DeletingAGuestInTheUserCentre) {
    signIn();
    std::string name;
    std::shared_ptr<MyChangZhuPeopleViewController> list;
    Call call = callOf("guest deleted", MyChangZhuPeopleViewController::kDeleteOutcomes, kGuestListPath);
    call.open = [&] {
        name = "删除" + std::to_string(++rowNumber);
        // The member's guests are this one alone: the delete button of row 0.
        const std::string userid = memberId();
        server.withState([&](booking::ServiceState& state) {
            state.userById(userid)->guests.clear();
            return 0;
        });
        addGuest(name);
        list = pushGuestList();
        shown = list;
    };
    call.press = [&] {
        auto views =
            ui::test::findViewsWithTag(*list->view(), MyChangZhuPeopleViewController::kDeleteTagBase);
        ASSERT_EQ(views.size(), 1u);
        ASSERT_TRUE(ui::test::tap(*views[0]));
    };
    call.acted = [&] { return 1 - guestsNamed(name); };
    runTable(call);
}

// The booking form's guest picker, for a signed-in member: its add, its new name and its delete.
class GuestPickerOutcomeTest : public ChangeOutcomeTableTest {
protected:
    Call pickerCall(const std::string& what, const ChangeOutcomeTable& table) {
        Call call = callOf("the guest picker's " + what, table, kGuestListPath);
        // As the user centre's forms do: after "may have been", the next press asks first.
        call.asksWhileUnsettled = true;
        call.open = [this] {
            name = "客" + std::to_string(++rowNumber);
            const std::string userid = memberId();
            server.withState([&](booking::ServiceState& state) {
                state.userById(userid)->guests.clear();
                return 0;
            });
            addGuest("旧" + name);
            picker = pushScreen<CustomerViewController>(CustomerViewController::kClassName,
                                                        ScreenValues().set("index", Value(0)));
            ASSERT_EQ(picker->dataArray().size(), 1u);
            shown = picker;
        };
        return call;
    }
    std::string name;
    std::shared_ptr<CustomerViewController> picker;
};

TEST_F(GuestPickerOutcomeTest, AddingAGuest) {
    signIn();
    Call call = pickerCall("add", CustomerViewController::kAddOutcomes);
    call.unsettledText = CustomerViewController::kMaybeAddedUnsettledMessage;
    call.press = [&] {
        picker->customerLabel()->setText(name);
        ASSERT_TRUE(ui::test::tap(*picker->addAccessoryView()));
    };
    call.acted = [&] { return guestsNamed(name); };
    // The add row keeps the name for another try.
    call.inputKept = [&] { return picker->customerLabel() && picker->customerLabel()->text() == name; };
    runTable(call);
}

TEST_F(GuestPickerOutcomeTest, RenamingAGuest) {
    signIn();
    Call call = pickerCall("new name", CustomerViewController::kModifyOutcomes);
    call.unsettledText = CustomerViewController::kMaybeModifiedUnsettledMessage;
    call.silent = {Kind::kDone}; // the row's new name tells it
    call.press = [&] {
        auto cell = picker->cellForRow(1);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::test::tap(cell->editButton()));
        ui::test::finishAnimations();
        cell->valueTextField().setText(name);
        ASSERT_TRUE(ui::test::tap(cell->doneButton()));
    };
    call.acted = [&] { return guestsNamed(name); };
    // A new name not made, or whose outcome is unknown: the row is open again holding the name typed,
    // so one tap on its done button sends it again (or asks first).
    call.inputKept = [&] {
        auto cell = picker->cellForRow(1);
        return cell && cell->valueTextField().isEnabled() && cell->valueTextField().text() == name;
    };
    call.pressAgain = [&] {
        auto cell = picker->cellForRow(1);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::test::tap(cell->doneButton()));
    };
    runTable(call);
}

TEST_F(GuestPickerOutcomeTest, DeletingAGuest) {
    signIn();
    Call call = pickerCall("delete", CustomerViewController::kDeleteOutcomes);
    call.unsettledText = CustomerViewController::kMaybeDeletedUnsettledMessage;
    call.press = [&] {
        auto cell = picker->cellForRow(1);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::test::tap(cell->deleteButton()));
    };
    call.acted = [&] { return 1 - guestsNamed("旧" + name); };
    runTable(call);
}

TEST_F(ChangeOutcomeTableTest, UploadingAStayPhoto) {
    signIn();
    std::string orderId;
    std::shared_ptr<PUFirstViewController> screen;
    std::uint8_t shade = 10;
    ui::ImagePtr chosen;
    Call call = callOf("stay photo", CustomUploadView::kOutcomes);
    call.silent = {Kind::kDone}; // the photo's tile tells it
    call.serviceAlerts = false;
    call.open = [&] {
        orderId = addStay();
        screen = pushUploadScreen("9", orderId);
        takePhoto(*screen, picture(800, 800, ++shade));
        chooseCategory(*screen, 0, "客房全景");
        chosen = screen->allArray()->at(0)->image;
        shown = screen;
    };
    call.press = [&] { ASSERT_TRUE(tapAction(*screen, "submit")); };
    // The picture chosen, in its category, is still on its tile.
    call.inputKept = [&] {
        const auto& photos = *screen->allArray();
        return photos.size() == 1 && photos[0]->image && photos[0]->image == chosen &&
               photos[0]->title == "客房全景" && screen->tileAt(0);
    };
    call.acted = [&] {
        return count([&](booking::ServiceState& state) {
            return static_cast<int>(state.order(orderId)->photos.size());
        });
    };
    // The tile tells its outcome when the photo is tapped; the second press is 重新上传 from its sheet.
    call.told = [&] {
        const int status = screen->allArray()->at(0)->status;
        if (status == 2)
            return std::string();
        if (!ui::test::tap(screen->tileAt(0)->photoButton()))
            return std::string("<photo not tapped>");
        const std::string told = shownAlerts();
        if (ui::test::pressAlertButton("确定"))
            finishSlides();
        return told;
    };
    call.pressAgain = [&] {
        ASSERT_TRUE(screen->isSheetShown("error"));
        ASSERT_TRUE(tapAction(*screen, "restartUpload"));
    };
    runTable(call);
}

} // namespace
} // namespace lirvo::testing
