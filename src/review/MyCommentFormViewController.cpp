/*
 * Builds the hotel review form and runs its two modes: writing and publishing a review, or loading
 * a stored one and showing it. viewDidLoad lays out three panels and, in read mode, sends the
 * request whose answer passes through serviceFinished to reloadView. In write mode submitCommont
 * checks the fields and sends them, and serviceChangeEnded decides from kOutcomes whether the form
 * closes, stays or asks first next time. m_uncertain links a possibly published review to the next
 * publish and to the leave alert. The hotel name, check-in day, order and type must be set before
 * viewDidLoad reads them.
 */
#include "review/MyCommentFormViewController.h"

#include "core/Text.h"
#include "review/CommentGradeView.h"
#include "review/FaceGradeView.h"
#include "service/MyCommentService.h"
#include "service/MyLirvoObject.h"
#include "service/ServiceBase.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MeasuredText.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/StretchedImage.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/SystemLook.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewAnimation.h"

#include <cstdio>

namespace lirvo {

namespace {

// The box in which reloadView measures a stored text; its width is half a point under the text
// view's 272.5.
constexpr double kReadTextWidth = 272;      // points
constexpr double kReadTextMaxHeight = 2000; // points

// Ties a face row's caption to the request key its score is sent under and to the message shown
// while it has no score. The array index is also the index into m_faceViews.
struct FaceRow {
    const char* label;
    const char* key;
    const char* missing;
};

// faceView0 .. faceView3, in the order they stand on the form.
constexpr FaceRow kFaceRows[] = {
    {"设施装潢", "facilities", "请选择设施装潢"},
    {"卫生情况", "health", "请选择卫生情况"},
    {"性  价  比", "price", "请选择性价比"},
    {"交通位置", "location", "请选择交通位置"},
};

ui::Color grey(double white) {
    return ui::Color::colorWithWhite(white, 1);
}

std::shared_ptr<ui::Label> formLabel(const ui::Rect& frame, double size) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFontOfSize(size));
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

std::shared_ptr<ui::ImageView> panel(const ui::Rect& frame, const char* image) {
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(ui::Image::imageNamed(image));
    return view;
}

// A field as the form shows it: nothing when the order had none.
std::string text(const std::optional<std::string>& value) {
    return value.value_or(std::string());
}

// A missing score becomes 0, the same value submitCommont takes as "no face chosen".
int intOf(const std::optional<std::string>& value) {
    return value ? core::Value(*value).intValue() : 0;
}

} // namespace

std::shared_ptr<MyCommentFormViewController> MyCommentFormViewController::create() {
    return std::make_shared<MyCommentFormViewController>();
}

// Entries are matched by name and unknown names are skipped. A form opened without "type" keeps
// type 0, which is write mode.
std::shared_ptr<MyCommentFormViewController> MyCommentFormViewController::create(const ScreenValues& values) {
    auto screen = create();
    for (const ScreenValues::Entry& entry : values.entries()) {
        if (entry.name == "hotelName")
            screen->setHotelName(entry.value.stringValue());
        else if (entry.name == "orderId")
            screen->setOrderId(entry.value.stringValue());
        else if (entry.name == "tm1")
            screen->setTm1(entry.value.stringValue());
        else if (entry.name == "type")
            screen->setType(entry.value.intValue());
    }
    return screen;
}

void MyCommentFormViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        return std::static_pointer_cast<ui::ViewController>(create(values));
    });
}

// Both pointers may still be null: the text view is made in viewDidLoad and the service in
// ensureService, so a form that was created and dropped has neither.
MyCommentFormViewController::~MyCommentFormViewController() {
    if (m_myCommentService)
        m_myCommentService->setDelegate({});
    if (m_commentTextView)
        m_commentTextView->setTextViewDelegate({});
}

// Needs the form to be owned by a shared_ptr, as create arranges. It can't be used in the
// constructor or the destructor, where shared_from_this has no owner to share.
std::shared_ptr<MyCommentFormViewController> MyCommentFormViewController::self() {
    return std::static_pointer_cast<MyCommentFormViewController>(shared_from_this());
}

// The index must be 0 to 3 and is not checked; the views exist once viewDidLoad has run.
FaceGradeView& MyCommentFormViewController::faceView(int index) {
    return *m_faceViews[index];
}

// The mode is read here to decide on the swipe, the publish button, the date button and the
// request, so changing the type afterwards would leave the form half in each mode.
void MyCommentFormViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    // The views belong to the form, so the actions get a weak pointer; a strong one held by a
    // button would form a cycle and keep the form alive.
    std::weak_ptr<MyCommentFormViewController> weak = me;
    const ui::Rect bounds = view()->bounds();
    view()->setBackgroundColor(ui::Color::colorWithWhite(244.0 / 255, 1));
    if (!isReadMode()) {
        auto pan = std::make_shared<ui::PanGestureRecognizer>();
        pan->addTarget(
            weak, "handelPan2:", controlActions::boundTo(weak)(&MyCommentFormViewController::handelPan2));
        view()->addGestureRecognizer(pan);
    }

    auto action = controlActions::boundTo(weak);
    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak, "back",
                                          action(&MyCommentFormViewController::back));
    if (!isReadMode())
        m_navigationBar->addRightItemWithTitle("发布", weak, "submitCommont",
                                               action(&MyCommentFormViewController::submitCommont));
    view()->addSubview(m_navigationBar);

    // The scroll view fills what the bar leaves. With an inset of 20 and a height of 480 it starts
    // at 65 and is 415 high.
    const double top = ui::SystemLook::statusBarInset();
    m_formScrollView =
        std::make_shared<ui::ScrollView>(ui::Rect{0, 45 + top, bounds.width(), bounds.height() - 45 - top});
    m_formScrollView->setBackgroundColor(ui::Color::clearColor());
    m_formScrollView->setShowsHorizontalScrollIndicator(false);
    m_formScrollView->setShowsVerticalScrollIndicator(false);
    // The last panel ends at 251 + 150 = 401, so 14 points stay free below it. reloadView adds to
    // this height for a long text.
    m_formScrollView->setContentSize({bounds.width(), 415});
    view()->addSubview(m_formScrollView);

    m_bg1 = panel({15, 10.5, 290.5, 95}, "comment_form_bg_1.png");
    m_titleLabel = formLabel({9, 10, 273, 14}, 14);
    m_titleLabel->setText(m_hotelName);
    m_bg1->addSubview(m_titleLabel);
    m_checkinDateLabel = formLabel({9, 45, 273, 13}, 13);
    m_checkinDateLabel->setTextColor(grey(0.6));
    m_checkinDateLabel->setText("入住：" + m_tm1);
    m_bg1->addSubview(m_checkinDateLabel);
    m_checkoutDateLabel = formLabel({9, 67, 273, 13}, 13);
    m_checkoutDateLabel->setTextColor(grey(0.6));
    m_checkoutDateLabel->setText("离店：请选择离店时间");
    m_bg1->addSubview(m_checkoutDateLabel);
    if (!isReadMode()) {
        auto date = ui::Button::buttonWithType(ui::ButtonType::Custom);
        date->setFrame({149, 62.5, 22, 20});
        date->setImage(ui::Image::imageNamed("comment_checkout_btn.png"), ui::controlState::kNormal);
        date->addTarget(weak, "checkoutButton:", action(&MyCommentFormViewController::checkoutButton),
                        ui::controlEvent::kTouchUpInside);
        m_bg1->addSubview(date);
    }
    m_formScrollView->addSubview(m_bg1);

    m_bg2 = panel({15, 110.5, 290.5, 134}, "comment_form_bg_3.png");
    // Tops of the four rows, 29 points apart; index i picks the caption, the position and the face
    // view together.
    const double rows[] = {6, 35, 64, 93};
    for (int i = 0; i < 4; ++i) {
        auto label = formLabel({14, rows[i], 63.5, 30.5}, 14);
        label->setText(kFaceRows[i].label);
        m_bg2->addSubview(label);
        m_faceViews[i] = FaceGradeView::create({77.5, rows[i], 201.5, 30.5});
        m_bg2->addSubview(m_faceViews[i]);
    }
    m_formScrollView->addSubview(m_bg2);

    m_bg3 = panel({15, 251, 290.5, 150}, "comment_form_bg_2.png");
    m_commontView = CommentGradeView::create({0, 0, m_bg3->frame().width(), 33.5});
    m_bg3->addSubview(m_commontView);
    // Serves as the hint behind the text view, which is added after it with a clear background so
    // that the words show through. It takes no input itself.
    m_textField = std::make_shared<ui::TextField>(ui::Rect{14, 47, 280.5, 20});
    m_textField->setFont(ui::Font::systemFontOfSize(12));
    m_textField->setTextColor(grey(0.6));
    m_textField->setText(kHint);
    m_textField->setUserInteractionEnabled(false);
    m_bg3->addSubview(m_textField);
    m_commentTextView = std::make_shared<ui::TextView>(ui::Rect{10, 41, 272.5, kTextHeight});
    m_commentTextView->setBackgroundColor(ui::Color::clearColor());
    m_commentTextView->setTextViewDelegate(std::static_pointer_cast<ui::TextViewDelegate>(me));
    m_commentTextView->setReturnKeyType(ui::ReturnKeyType::Done);
    m_bg3->addSubview(m_commentTextView);
    m_formScrollView->addSubview(m_bg3);

    // submitCommont compares with this marker to see whether a check-out day was picked.
    m_checkOutDateString = kNoDate;
    // Must be set before the request below and before submitCommont, as both read the user id and
    // key from it.
    m_SO = MyLirvoObject::sharedMyLirvoObject();

    // The panels are switched off one by one and the scroll view around them is left alone, so a
    // long stored review can still be scrolled.
    for (const auto& part : {m_bg1, m_bg2, m_bg3})
        part->setUserInteractionEnabled(!isReadMode());
    // Comes last because the answer is written into the labels, faces and text view built above.
    if (isReadMode()) {
        ensureService();
        m_myCommentService->getMyCommentByOrderId(core::Value::dictionary({
            {"userid", core::Value(m_SO->userid())},
            {"key", core::Value(m_SO->key())},
            {"orderid", core::Value(m_orderId)},
        }));
    }
}

// One service is kept for the life of the form, because serviceFinished and serviceFailed later
// ask it for its state. The delegate is set again on each call.
void MyCommentFormViewController::ensureService() {
    if (!m_myCommentService)
        m_myCommentService = std::make_shared<MyCommentService>();
    m_myCommentService->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
}

void MyCommentFormViewController::pop() {
    stackMoves::pop(*this);
}

// ===================================================================
// Leaving

void MyCommentFormViewController::back() {
    if (isReadMode()) {
        // Read mode has no input to lose, so it leaves without asking.
        pop();
        return;
    }
    // "Not published" is untrue once the review may have been.
    auto alert = ui::AlertView::create(
        std::string("温馨提示"), m_uncertain.mayHaveHappened() ? kLeaveMayBePublishedMessage : kLeaveMessage,
        std::static_pointer_cast<ui::AlertViewDelegate>(self()), std::string("取消"), {"确定"});
    alert->setTag(kLeaveAlertTag);
    alert->show();
}

void MyCommentFormViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // The question about publishing again is answered through this same delegate, so m_uncertain
    // looks at each answer first. When it says yes, submitCommont runs from the start, field
    // checks included.
    if (m_uncertain.answered(alert, buttonIndex)) {
        submitCommont();
        return;
    }
    // The leave alert has two buttons, and index 1 is the one that confirms. The published alert
    // has a single button, so its tag is enough.
    if ((alert.tag() == kLeaveAlertTag && buttonIndex == 1) || alert.tag() == kPublishedAlertTag)
        pop();
}

void MyCommentFormViewController::handelPan2(ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (pan == nullptr)
        return;
    const ui::Point translation = pan->translationInView(view().get());
    if (pan->state() == ui::GestureRecognizerState::Began) {
        // Distances count from the translation at the start of the gesture. With a start of 3, an
        // x of 23 does nothing and 24 calls back().
        m_startTouch = translation;
    } else if (pan->state() == ui::GestureRecognizerState::Changed) {
        if (translation.x - m_startTouch.x > kSwipeDistance)
            back();
    }
}

// ===================================================================
// The text

bool MyCommentFormViewController::textViewShouldBeginEditing(ui::TextView&) {
    return true;
}

bool MyCommentFormViewController::textViewShouldEndEditing(ui::TextView&) {
    return true;
}

void MyCommentFormViewController::textViewDidBeginEditing(ui::TextView&) {
    m_textField->setText("");
    std::weak_ptr<ui::ScrollView> scroll = m_formScrollView;
    // The text panel starts at 251, so an offset of 220 brings it to 31 points below the top of
    // the scroll view. The weak pointer covers a form that is gone by the time the block runs.
    ui::ViewAnimation::animate(kScrollSeconds, [scroll] {
        if (auto form = scroll.lock())
            form->setContentOffset({0, kEditingOffset});
    });
}

void MyCommentFormViewController::textViewDidChange(ui::TextView& textView) {
    // Runs on each change, so the hint returns as soon as the last character is deleted, while
    // editing is still going on.
    m_textField->setText(textView.text().empty() ? kHint : "");
}

void MyCommentFormViewController::textViewDidEndEditing(ui::TextView& textView) {
    if (textView.text().empty())
        m_textField->setText(kHint);
    std::weak_ptr<ui::ScrollView> scroll = m_formScrollView;
    ui::ViewAnimation::animate(kScrollSeconds, [scroll] {
        if (auto form = scroll.lock())
            form->setContentOffset({0, 0});
    });
}

// The return key ("Done") closes the keyboard and types nothing.
bool MyCommentFormViewController::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange,
                                                          const std::string& text) {
    // Matches a lone line break. A pasted text that holds a break among other characters is
    // accepted as it is.
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

// ===================================================================
// The check-out day

void MyCommentFormViewController::checkoutButton() {
    m_checkInDateString = m_tm1;
    // The default value is the check-in day, a space and the check-out day; the latter is still
    // 0000-00-00 when no day has been picked. The chosen day comes back through controller().
    auto picker = ScreenFactory::shared().create(
        "SingleDateViewController",
        ScreenValues()
            .set("defaultValue", core::Value(m_checkInDateString + " " + m_checkOutDateString))
            .setObject("delegate",
                       std::weak_ptr<SingleDateViewControllerDelegate>(
                           std::static_pointer_cast<SingleDateViewControllerDelegate>(self())),
                       "<delegate>"));
    stackMoves::push(*this, picker);
}

// Month and day are padded to two digits, so 3 and 7 become 03 and 07. The same string is shown in
// the label and sent as "tm2", and it replaces the marker that makes submitCommont stop.
void MyCommentFormViewController::controller(ui::ViewController&, const MyDateComponents& day) {
    char out[32];
    std::snprintf(out, sizeof out, "%d-%02d-%02d", static_cast<int>(day.year()),
                  static_cast<int>(day.month()), static_cast<int>(day.day()));
    m_checkOutDateString = out;
    m_checkoutDateLabel->setText("离店：" + m_checkOutDateString);
}

// ===================================================================
// Publishing

void MyCommentFormViewController::showCheck(const std::string& message) {
    // No delegate is passed, so closing this alert does not reach alertViewClickedButtonAtIndex.
    ui::AlertView::create(std::string("提示"), message, {}, std::string("OK"))->show();
}

// Checks run in a fixed order: check-out day, the four faces, then the text. The first that fails
// shows its message and returns, so the user sees one at a time and nothing is sent until they
// pass. Needs viewDidLoad to have run, for m_SO and the views.
void MyCommentFormViewController::submitCommont() {
    ensureService();
    core::Value dic = core::Value::dictionary({
        {"userid", core::Value(m_SO->userid())},
        {"key", core::Value(m_SO->key())},
        {"orderid", core::Value(m_orderId)},
        {"tm1", core::Value(m_tm1)},
    });
    if (m_checkOutDateString == kNoDate) {
        showCheck("请选择离店日期");
        return;
    }
    dic.set("tm2", core::Value(m_checkOutDateString));
    dic.set("haoping", core::Value(std::to_string(m_commontView->value())));
    // Goes down the form from the top, so the message names the highest row without a score.
    for (int i = 0; i < 4; ++i) {
        if (m_faceViews[i]->value() == 0) {
            showCheck(kFaceRows[i].missing);
            return;
        }
    }
    // Sets price, facilities, location and health in this order, which differs from the form's.
    // Key and score are taken with the same i, so they can't be mixed up.
    for (int i : {2, 0, 3, 1})
        dic.set(kFaceRows[i].key, core::Value(std::to_string(m_faceViews[i]->value())));
    const std::string& content = m_commentTextView->text();
    if (content.empty()) {
        showCheck("请填写点评内容");
        return;
    }
    // Counted in UTF-16 units, not bytes: a Chinese character is usually one unit but three bytes
    // in UTF-8, so a byte count would let three characters pass as 9. Seven such characters are
    // refused and eight go through.
    if (core::text::utf16Length(content) < static_cast<std::size_t>(kShortestText)) {
        showCheck("点评内容不能少于8个字");
        return;
    }
    dic.set("content", core::Value(content));
    // After a review that may have been published, the user first says whether to publish it again.
    if (!m_uncertain.allowsSending(std::static_pointer_cast<ui::AlertViewDelegate>(self())))
        return;
    // How this ends is handled in serviceChangeEnded; serviceFinished goes on past its state test
    // for a read.
    m_myCommentService->submitMyComment(dic, self());
}

// Each of the three callbacks that end a call stops this animation as its first step, before any
// test that may return early.
void MyCommentFormViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void MyCommentFormViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The stored review that did not arrive is a failure, not an empty review (the service told a
    // dropped connection itself).
    if (handle == ServiceBase::kMyCommentServiceHandle && m_myCommentService &&
        m_myCommentService->myCommentServiceState() == MyCommentService::kCommentOfOrder)
        ReadFailure::tellFailure(error);
}

void MyCommentFormViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    // Outcomes of other services or other calls end here; what follows speaks of publishing.
    if (handle != ServiceBase::kMyCommentServiceHandle ||
        static_cast<unsigned>(outcome.call) != MyCommentService::kSubmitComment)
        return;
    const std::string text = kOutcomes.textFor(outcome);
    // One that may have been published: the form keeps the review, and its next 发布 asks first.
    if (kOutcomes.row(outcome.kind).then == OutcomeStep::kAsksFirst) {
        m_uncertain.happened(text);
        return;
    }
    // Refused and not sent both have kStays in the table. The fields are left untouched, so the
    // user can press publish again without retyping.
    if (kOutcomes.row(outcome.kind).then != OutcomeStep::kCloses) {
        // Silence would have the user publish the same review again, or think it went out. The
        // outcome is no field check: its button reads 确定, as the app's other outcome alerts do.
        if (!text.empty())
            ui::AlertView::create(std::string("提示"), text, {}, std::string(kOutcomeButton))->show();
        return;
    }
    // Published: the alert leaves the form.
    auto alert =
        ui::AlertView::create(std::string("发布成功！"), text,
                              std::static_pointer_cast<ui::AlertViewDelegate>(self()), std::string("知道了"));
    alert->setTag(kPublishedAlertTag);
    alert->show();
}

void MyCommentFormViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyCommentServiceHandle || !m_myCommentService)
        return;
    if (m_myCommentService->myCommentServiceState() != MyCommentService::kCommentOfOrder)
        return;
    // Tested before the array, because an empty array alone can't tell a failed read from an order
    // without a review.
    if (const ReadVerdict& verdict = m_myCommentService->readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    // With no stored review the form keeps what viewDidLoad put there. When there are several, the
    // first is shown.
    if (!m_myCommentService->myCommentArray().empty()) {
        m_myCommentByOrderIdItem = m_myCommentService->myCommentArray().front();
        reloadView();
    }
}

// ===================================================================
// The stored review

void MyCommentFormViewController::reloadView() {
    // Does nothing until a review has been stored. After that it writes straight into the views,
    // so viewDidLoad must have run.
    if (!m_myCommentByOrderIdItem)
        return;
    const MyCommentItem& item = *m_myCommentByOrderIdItem;
    m_titleLabel->setText(text(item.hotelName));
    m_checkinDateLabel->setText("入住：" + text(item.tm1));
    m_checkoutDateLabel->setText("离店：" + text(item.tm2));
    // The indexes follow kFaceRows: facilities, health, price, location.
    m_faceViews[0]->setValue(intOf(item.facilities));
    m_faceViews[1]->setValue(intOf(item.health));
    m_faceViews[2]->setValue(intOf(item.price));
    m_faceViews[3]->setValue(intOf(item.location));
    m_commontView->setValue(intOf(item.haoping));
    // Cleared even when the stored text is empty, so a review without words does not show the
    // prompt to write one.
    m_textField->setText("");
    const std::string content = item.content.value_or("");
    m_commentTextView->setText(content);
    // Replaces the fixed background with a stretched one before the panel may grow below.
    m_bg3->setImage(stretchedImage("comment_form_bg_2.png", 0, 75));
    const double h = measuredText::heightOfText(content, ui::Font::systemFontOfSize(12), kReadTextWidth,
                                                kReadTextMaxHeight);
    // Up to 98 points the built layout is kept. A text 140 high makes the panel 140 + 60 = 200 and
    // the content 415 + 42 = 457; the panel then ends at 251 + 200 = 451, still inside the
    // scrollable area.
    if (h > kTextHeight) {
        ui::Rect panelFrame = m_bg3->frame();
        panelFrame.size.height = h + 60;
        m_bg3->setFrame(panelFrame);
        ui::Rect textFrame = m_commentTextView->frame();
        textFrame.size.height = h;
        m_commentTextView->setFrame(textFrame);
        ui::Size size = m_formScrollView->contentSize();
        size.height += h - kTextHeight;
        m_formScrollView->setContentSize(size);
    }
}

} // namespace lirvo
