/*
 * Covers the review form in its two modes: type 0 writes a review for an order, type 1 shows a
 * stored one and takes no input. A write case runs open(), chooseCheckout(), setFaces() and
 * write(), then publishes and reads both the alert and the request the server logged. Scripts for
 * the stored review go before open(); those for publishing may wait until just before the submit.
 * An alert is pressed away before the next step, or it could be taken for that step's answer.
 */
#include "ReviewTestSupport.h"
#include "src/shell/ReadFaults.h"

#include "booking/ServiceState.h"
#include "review/CommentGradeView.h"
#include "review/FaceGradeView.h"
#include "review/MyCommentFormViewController.h"
#include "service/Constants.h"
#include "shell/MyDateComponents.h"
#include "shell/ReadFailure.h"
#include "shell/SingleDateViewControllerDelegate.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"

#include <any>
#include <functional>
#include <vector>

namespace lirvo::testing {
namespace {

constexpr const char* kPostPath = "/v20/postUserComment.php";
constexpr const char* kOrderPath = "/v20/getCommentByOrderid.php";
// The stay that the write cases review. Read mode uses 13030100005 instead, which has a review
// stored.
constexpr const char* kWaitingOrder = "13030100002";

// The MD5 of `text` as python computes it.
std::string pythonMd5(const std::string& text) {
    // Passed as hex digits so that quotes, dollar signs and other bytes the shell would read reach
    // Python untouched; "5" is 0x35 and becomes "35".
    std::string hex;
    // unsigned matters: a UTF-8 byte above 0x7F in a signed char would be negative, and c >> 4
    // would index outside kHex.
    for (unsigned char c : text) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[c >> 4];
        hex += kHex[c & 0x0F];
    }
    std::string out = support::runCommand(
        "python3 -c \"import hashlib,sys; print(hashlib.md5(bytes.fromhex(sys.argv[1])).hexdigest())\" " +
        hex);
    // print() ends with a line break, which has to go before the digest is compared.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class MyCommentFormViewControllerTest : public ReviewScreenTest {
protected:
    void open(int type = 0, const std::string& orderId = kWaitingOrder, bool settle = true) {
        signIn();
        // Cleared between the sign-in and the push, so that what the server logs from here belongs
        // to the form.
        server.clearRequests();
        form = MyCommentFormViewController::create();
        form->setHotelName("澜庭酒店(北京揽月店)");
        form->setOrderId(orderId);
        form->setTm1("2013-02-04");
        form->setType(type);
        push(form, settle);
    }

    // The date through the picker: the form pushes it with its values, the picker answers.
    void chooseCheckout(int year, int month, int day) {
        form->checkoutButton();
        settleApp();
        auto picker = topPlaceholder();
        ASSERT_TRUE(picker);
        ASSERT_EQ(picker->className(), "SingleDateViewController");
        const ScreenValues::Entry* entry = picker->values().find("delegate");
        ASSERT_TRUE(entry);
        // any_cast does not convert, so the form has to store exactly a weak_ptr to the delegate
        // interface; a weak_ptr to the form's own class would come back as null.
        const auto* delegate = std::any_cast<std::weak_ptr<SingleDateViewControllerDelegate>>(&entry->object);
        ASSERT_TRUE(delegate && delegate->lock());
        MyDateComponents chosen;
        chosen.setYear(year);
        chosen.setMonth(month);
        chosen.setDay(day);
        // Answers in the picker's place. The pop that follows is made by the helper, so the form
        // is on top again for the next tap.
        delegate->lock()->controller(*picker, chosen);
        stack->popViewControllerAnimated(false);
        settleApp();
    }

    // The arguments follow the rows from 0 to 3: facilities, health, price, location. A 0 leaves
    // its row as it was, which lets a case fill the form in several calls.
    void setFaces(int facilities, int health, int price, int location) {
        const int values[] = {facilities, health, price, location};
        for (int i = 0; i < 4; ++i) {
            if (values[i] > 0) {
                ASSERT_TRUE(ui::test::tap(form->faceView(i).faceButton(values[i])));
            }
        }
    }

    void write(const std::string& text) {
        ASSERT_TRUE(ui::test::tapInto(form->commentTextView()));
        ui::test::typeText(form->commentTextView(), text);
        ui::test::pressReturn(form->commentTextView());
        settleApp();
    }

    // Publishes; the message of the alert that answered, or "sent".
    std::string publish() {
        // The request count tells a review that went out from one stopped by a check. A sent one
        // leaves its alert open for the caller; a check's alert is pressed away here so that the
        // next call sees its own.
        const std::size_t before = server.requestCount(kPostPath);
        form->submitCommont();
        settleApp();
        auto shown = ui::test::alerts();
        if (server.requestCount(kPostPath) > before)
            return shown.empty() ? "sent" : "sent, then " + shown.back().title;
        if (shown.empty())
            return "nothing";
        const auto alert = shown.back();
        EXPECT_EQ(alert.title, "提示");
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK"}));
        ui::test::pressAlertButton("OK");
        return alert.message;
    }

    std::shared_ptr<MyCommentFormViewController> form;
};

TEST_F(MyCommentFormViewControllerTest, TheChecksRunInOrderAndStopAtTheFirst) {
    open();
    EXPECT_TRUE(screenShows("点评酒店"));
    EXPECT_EQ(form->checkinDateLabel().text(), "入住：2013-02-04");
    EXPECT_EQ(form->checkoutDateLabel().text(), "离店：请选择离店时间");
    // Refusals come one at a time: date, facilities, health, price, text, then length. The case
    // fills in what was asked for and publishes again to reach the next.
    EXPECT_EQ(publish(), "请选择离店日期");

    chooseCheckout(2013, 2, 6);
    EXPECT_EQ(form->checkOutDateString(), "2013-02-06");
    EXPECT_EQ(form->checkoutDateLabel().text(), "离店：2013-02-06");
    EXPECT_EQ(publish(), "请选择设施装潢");
    setFaces(4, 0, 0, 0);
    EXPECT_EQ(publish(), "请选择卫生情况");
    // Only the price row missing.
    setFaces(0, 5, 0, 3);
    EXPECT_EQ(publish(), "请选择性价比");
    setFaces(0, 0, 2, 0);
    EXPECT_EQ(publish(), "请填写点评内容");

    // Lengths count UTF-16 units: seven are refused (an emoji counts two), eight pass.
    write("一二三四五六七");
    EXPECT_EQ(publish(), "点评内容不能少于8个字");
    // Five characters and an emoji make 5 + 2 = 7 units, still refused; six and the emoji make 8
    // and pass.
    form->commentTextView().setText("好好好好好\U0001F600");
    EXPECT_EQ(publish(), "点评内容不能少于8个字");
    EXPECT_EQ(server.requestCount(kPostPath), 0u);
    form->commentTextView().setText("好好好好好好\U0001F600");
    EXPECT_EQ(publish(), "sent, then 发布成功！");
    // Everything entered stayed through the refusals.
    EXPECT_EQ(form->faceView(0).value(), 4);
    EXPECT_EQ(form->faceView(2).value(), 2);
}

TEST_F(MyCommentFormViewControllerTest, APublishedReviewIsSentInOrderAndLeaves) {
    open();
    chooseCheckout(2013, 2, 6);
    // Four different faces, so two fields sent under each other's name would show below.
    setFaces(5, 4, 3, 2);
    write("房间干净，早餐不错，下次再来");
    EXPECT_EQ(publish(), "sent, then 发布成功！");

    auto sent = server.requests(kPostPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].paramNames(),
              (std::vector<std::string>{"userid", "key", "code", "orderid", "tm1", "tm2", "haoping", "os",
                                        "comefrom", "price", "facilities", "location", "health", "content"}));
    auto fields = paramsOf(sent[0]);
    // 5001 is the signed-in member's id; code is the MD5 of that id followed by the salt constant,
    // computed by Python to be independent of the app.
    EXPECT_EQ(fields["code"], pythonMd5("5001" + std::string(Constants::kDefaultRequestCodeSalt)));
    EXPECT_EQ(fields["orderid"], kWaitingOrder);
    EXPECT_EQ(fields["tm1"], "2013-02-04");
    EXPECT_EQ(fields["tm2"], "2013-02-06");
    EXPECT_EQ(fields["haoping"], "1") << "the grade untouched";
    EXPECT_EQ(fields["facilities"], "5");
    EXPECT_EQ(fields["health"], "4");
    EXPECT_EQ(fields["price"], "3");
    EXPECT_EQ(fields["location"], "2");
    EXPECT_EQ(fields["content"], "房间干净，早餐不错，下次再来");

    auto alert = ui::test::alerts().back();
    EXPECT_EQ(alert.message, "待点评通过审核后，领取返现奖金！");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"知道了"}));
    ASSERT_TRUE(ui::test::pressAlertButton("知道了"));
    ui::test::advance(1);
    settleApp();
    EXPECT_EQ(stack->topViewController()->className(), "UserCenterViewController");
    EXPECT_TRUE(server.withState(
        [](booking::ServiceState& state) { return state.order(kWaitingOrder)->comment.has_value(); }));
}

TEST_F(MyCommentFormViewControllerTest, AGradeAndARefusedReplyAreSentAndKept) {
    open();
    chooseCheckout(2013, 2, 6);
    setFaces(1, 1, 1, 1);
    ASSERT_TRUE(ui::test::tap(form->commontView().button2()));
    // haoping has three values here: 1 when untouched, -1 for button2 and 0 for button1. The arrow
    // moves to 167 and 101 for the last two, and the last tap wins, so 0 is sent.
    EXPECT_EQ(form->commontView().value(), -1);
    EXPECT_EQ(form->commontView().arrowsView().frame().origin.x, 167);
    ASSERT_TRUE(ui::test::tap(form->commontView().button1()));
    EXPECT_EQ(form->commontView().arrowsView().frame().origin.x, 101);
    write("一般般吧，还算可以住");
    server.replaceReply(kPostPath, R"({"isok":0,"msg":"该订单已点评"})", 1);
    EXPECT_EQ(publish(), "sent, then 提示");
    EXPECT_EQ(paramsOf(server.requests(kPostPath).back())["haoping"], "0");
    // Not accepted: said in the service's words, the form stays for another try.
    EXPECT_EQ(ui::test::alerts().back().message, "该订单已点评");
    EXPECT_EQ(ui::test::alerts().back().buttons, (std::vector<std::string>{"确定"}))
        << "an outcome, no field check";
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    EXPECT_EQ(stack->topViewController(), form);
    EXPECT_EQ(form->commentTextView().text(), "一般般吧，还算可以住");
}

// A review the service refused without words says so and keeps the form as it was, in the form's
// words. Silence would have the user publish it again.
TEST_F(MyCommentFormViewControllerTest, AReviewThatDidNotGoThroughSaysSo) {
    // A msg of two spaces counts as no words, so both rows must show the form's own text.
    const struct {
        const char* what;
        std::function<void(booking::BookingServer&)> script;
        const char* message;
    } cases[] = {
        {"refused without words",
         [](booking::BookingServer& s) { s.replaceReply(kPostPath, R"({"isok":0})", 1); },
         MyCommentFormViewController::kNotPublishedMessage},
        {"refused with blank words",
         [](booking::BookingServer& s) { s.replaceReply(kPostPath, R"({"isok":0,"msg":"  "})", 1); },
         MyCommentFormViewController::kNotPublishedMessage},
    };
    open();
    chooseCheckout(2013, 2, 6);
    setFaces(5, 4, 3, 2);
    write("房间干净，早餐不错，下次再来");
    // One form serves both passes: after a clear refusal it keeps its contents and publishes again
    // without asking first, unlike a review whose answer was lost.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(server);
        EXPECT_EQ(publish(), "sent, then 提示");
        ASSERT_FALSE(ui::test::alerts().empty());
        EXPECT_EQ(ui::test::alerts().back().message, c.message);
        EXPECT_EQ(ui::test::alerts().back().buttons, (std::vector<std::string>{"确定"}));
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        settleApp();
        EXPECT_TRUE(ui::test::alerts().empty());
        EXPECT_EQ(stack->topViewController(), form);
        EXPECT_EQ(form->commentTextView().text(), "房间干净，早餐不错，下次再来");
        EXPECT_EQ(form->faceView(0).value(), 5);
    }
}

// A review the service had whole and whose answer never came back readable
// (lost after the service kept it, a reply without a body, a server error's
// page, a reply cut part-way after it kept it): sent once, the form says it
// may have been published and keeps the review; its next 发布 asks first
// (取消 sends nothing), and leaving no longer says it was not published.
TEST_F(MyCommentFormViewControllerTest, AReviewWhoseAnswerIsLostSaysItMayBePublishedKeepsItAndAsksFirst) {
    struct Case {
        const char* what;
        std::function<void()> script;
        bool kept; // the service kept the review
    };
    // `kept` differs because the form cannot know: the service has stored the review in two rows
    // and not in the other three, yet the form must say the same in all five.
    const std::vector<Case> cases = {
        {"a 200 without a body", [&] { server.replaceReply(kPostPath, "", 1); }, false},
        {"a 500 without a body", [&] { server.failWithStatus(kPostPath, 500, 1); }, false},
        {"answer lost", [&] { server.loseReply(kPostPath, 1); }, true},
        {"a server error's page",
         [&] {
             server.replaceReply(
                 kPostPath, booking::ScriptedReply{500, "<html>Server Error</html>", "text/html", {}}, 1);
         },
         false},
        {"a reply cut after the service kept it", [&] { server.cutReply(kPostPath, true, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.withState([](booking::ServiceState& state) { // each row reviews the stay afresh
            state.order(kWaitingOrder)->comment.reset();
            return 0;
        });
        open();
        chooseCheckout(2013, 2, 6);
        setFaces(5, 4, 3, 2);
        write("房间干净，早餐不错，下次再来");
        c.script();
        form->submitCommont();
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        settleApp();
        // Sent once even though the answer is missing: a retry by the app could publish the review
        // twice.
        EXPECT_EQ(server.requests(kPostPath).size(), 1u);
        const auto shown = ui::test::alerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, MyCommentFormViewController::kMayBePublishedMessage);
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        ui::test::advance(1);
        settleApp();
        EXPECT_EQ(stack->topViewController(), form);
        EXPECT_EQ(form->commentTextView().text(), "房间干净，早餐不错，下次再来");
        EXPECT_EQ(form->checkOutDateString(), "2013-02-06");
        EXPECT_EQ(form->faceView(0).value(), 5);
        EXPECT_EQ(server.withState([](booking::ServiceState& state) {
            return state.order(kWaitingOrder)->comment.has_value();
        }),
                  c.kept);

        form->submitCommont();
        settleApp();
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        // The form remembers the uncertain outcome, so a second submit puts a question before the
        // request; 取消 has to leave the count at 1.
        EXPECT_EQ(ui::test::alerts()[0].message, MyCommentFormViewController::kOutcomes.askAgain);
        EXPECT_EQ(ui::test::alerts()[0].buttons, (std::vector<std::string>{"取消", "再次发布"}));
        ASSERT_TRUE(ui::test::pressAlertButton("取消"));
        settleApp();
        EXPECT_EQ(server.requests(kPostPath).size(), 1u);

        form->back();
        ui::test::settle();
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        // The same memory changes the leaving text, since "not published" may no longer be true.
        EXPECT_EQ(ui::test::alerts()[0].message, MyCommentFormViewController::kLeaveMayBePublishedMessage);
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        ui::test::advance(1);
        settleApp();
        EXPECT_NE(stack->topViewController(), form);
        // Pops down to the root so that the next row starts from there with a form of its own.
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(MyCommentFormViewControllerTest, TheTextHintAndTheReturnKey) {
    open();
    // The hint is the text of a separate field, blanked when editing starts and restored when the
    // text is empty again.
    EXPECT_EQ(form->textField().text(), "说点什么吧 点评奖金等着您呢");
    ASSERT_TRUE(ui::test::tapInto(form->commentTextView()));
    EXPECT_EQ(form->textField().text(), "");
    // Editing scrolls the form to 220, and ending it returns to 0.
    EXPECT_EQ(form->formScrollView().contentOffset().y, 220);
    ui::test::typeText(form->commentTextView(), "好");
    ui::test::pressDelete(form->commentTextView());
    EXPECT_EQ(form->textField().text(), "说点什么吧 点评奖金等着您呢") << "empty again";
    // A line break ends the editing and is not typed.
    EXPECT_EQ(ui::test::typeText(form->commentTextView(), "好的\n不"), 2u);
    // typeText() reported 2 characters taken, 好 and 的. The break ended the editing, so 不 was never
    // typed.
    EXPECT_EQ(form->commentTextView().text(), "好的");
    EXPECT_FALSE(form->commentTextView().isEditing());
    EXPECT_EQ(form->formScrollView().contentOffset().y, 0);
    EXPECT_EQ(form->textField().text(), "");
}

TEST_F(MyCommentFormViewControllerTest, FacesPaintByTheirScore) {
    open();
    FaceGradeView& row = form->faceView(0);
    // `first` is the image of the faces up to the value: 1 and 2 share one, 3 has its own, 4 and 5
    // share another. For 3, faces 1 to 3 show face_btn_2.png and faces 4 and 5 show
    // face_btn_4.png.
    const struct {
        int value;
        const char* first;
    } cases[] = {{1, "face_btn_1.png"},
                 {2, "face_btn_1.png"},
                 {3, "face_btn_2.png"},
                 {4, "face_btn_3.png"},
                 {5, "face_btn_3.png"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ui::test::tap(row.faceButton(c.value)));
        EXPECT_EQ(row.value(), c.value);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(row.faceButton(i).imageForState(ui::controlState::kNormal)->name(),
                      i <= c.value ? c.first : "face_btn_4.png")
                << "value " << c.value << " face " << i;
    }
    // Other values are kept and paint nothing.
    row.setValue(9);
    EXPECT_EQ(row.value(), 9);
    // Still the image from value 5, the last one tapped, as 9 repainted nothing.
    EXPECT_EQ(row.faceButton(5).imageForState(ui::controlState::kNormal)->name(), "face_btn_3.png");
}

TEST_F(MyCommentFormViewControllerTest, LeavingAsksFirstInWriteMode) {
    open();
    form->back();
    ui::test::settle();
    auto alert = ui::test::alerts().back();
    EXPECT_EQ(alert.title, "温馨提示");
    EXPECT_EQ(alert.message, "点评未发布，是否确定离开当前页面？");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    // Time is moved on so that a pop started by mistake would be finished and seen.
    ui::test::advance(1);
    EXPECT_EQ(stack->topViewController(), form);

    // A swipe to the right asks too.
    ASSERT_TRUE(ui::test::panAt({100, 300}, {40, 0}, 2));
    ui::test::settle();
    ASSERT_FALSE(ui::test::alerts().empty());
    // Confirming is what leaves; neither back() nor the swipe does so by itself.
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    ui::test::advance(1);
    settleApp();
    EXPECT_EQ(stack->topViewController()->className(), "UserCenterViewController");
}

TEST_F(MyCommentFormViewControllerTest, ReadModeShowsTheStoredReview) {
    // Set before open(), because the form is laid out from the stored review while opening
    // settles.
    measureEveryTextAs(130);
    open(1, "13030100005");
    auto sent = server.requests(kOrderPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].paramNames(), (std::vector<std::string>{"userid", "key", "code", "orderid", "os"}));
    EXPECT_EQ(paramsOf(sent[0])["orderid"], "13030100005");

    ASSERT_TRUE(form->myCommentByOrderIdItem());
    const MyCommentItem& item = *form->myCommentByOrderIdItem();
    EXPECT_EQ(form->titleLabel().text(), item.hotelName.value_or("-"));
    EXPECT_EQ(form->checkinDateLabel().text(), "入住：2013-01-13");
    EXPECT_EQ(form->checkoutDateLabel().text(), "离店：2013-01-15");
    EXPECT_EQ(form->faceView(0).value(), 4); // facilities
    EXPECT_EQ(form->faceView(1).value(), 5); // health
    EXPECT_EQ(form->faceView(2).value(), 3); // price
    EXPECT_EQ(form->faceView(3).value(), 4); // location
    // Value 0 puts the arrow at 101, as tapping button1 does in write mode.
    EXPECT_EQ(form->commontView().value(), 0);
    EXPECT_EQ(form->commontView().arrowsView().frame().origin.x, 101);
    EXPECT_EQ(form->commentTextView().text(), "隔音一般，晚上能听到走廊的声音。");
    EXPECT_EQ(form->textField().text(), "");
    // A text of 130 points: the panel and the content grow.
    EXPECT_EQ(form->bg3().frame().height(), 190);
    // The text view takes the measured 130 as it is, the panel comes to 130 + 60 = 190, and the
    // content to 415 + 32 = 447.
    EXPECT_EQ(form->commentTextView().frame().height(), 130);
    EXPECT_EQ(form->formScrollView().contentSize().height, 415 + 32);

    // Inert: no publish button, panels take no touches; back leaves at once.
    EXPECT_FALSE(screenShows("发布"));
    EXPECT_FALSE(form->bg3().isUserInteractionEnabled());
    // No question this time: read mode holds nothing unpublished that leaving could lose.
    form->back();
    ui::test::advance(1);
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(stack->topViewController()->className(), "UserCenterViewController");
}

// A stored review that cannot be read is told as a failure, never as an empty review: the
// service's reason with 确定 alone, the hotline text for a dropped connection, else the failure
// text; the form shows nothing of a review and stays inert.
TEST_F(MyCommentFormViewControllerTest, AStoredReviewThatCannotBeReadIsToldAsAFailure) {
    // A fresh form for each fault, with the script set first, as read mode asks for the review on
    // opening.
    for (const ReadFault& fault : readFaults()) {
        SCOPED_TRACE(fault.what);
        scriptFault(server, kOrderPath, fault);
        open(1, "13030100005");
        expectToldOnce(fault, ReadFailure::kLoadFailedMessage);
        EXPECT_FALSE(form->myCommentByOrderIdItem());
        EXPECT_EQ(form->commentTextView().text(), "");
        EXPECT_FALSE(screenShows("发布"));
        // Presses the first button, whichever kind of alert the fault raised, so nothing is left
        // open for the next pass.
        for (const ui::test::AlertInfo& alert : ui::test::alerts())
            ui::test::pressAlertButton(alert.buttons.front());
        settleApp();
        server.clearScript(kOrderPath);
        stack->popViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(MyCommentFormViewControllerTest, LeavingWhileTheStoredReviewIsHeldHearsNothing) {
    hold(kOrderPath);
    // Not settled, since the reply is held and the form is to be left while its request is out.
    open(1, "13030100005", false);
    ASSERT_TRUE(server.waitForRequests(kOrderPath, 1, 5));
    std::weak_ptr<MyCommentFormViewController> gone = form;
    // Test and stack each hold a reference; with both gone, the request still out must not keep
    // the form alive.
    form.reset();
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kOrderPath);
    settleApp();
    // The late reply reaches no form, so it must not raise an alert over the screen behind.
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
