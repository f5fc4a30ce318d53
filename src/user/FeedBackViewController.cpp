/*
 * Shows a feedback form and sends it to the service: a text box, an optional phone number, and a
 * four-digit code that the screen draws itself and the user must type back. viewDidLoad sets up
 * the service and builds the views, and viewWillAppear then empties the inputs and starts
 * listening for the keyboard. Submitting runs through surefeedback, which checks the input and may
 * ask the user first. The outcome comes back in serviceChangeEnded, where the alert's tag carries
 * the decision to stay or close over to alertViewClickedButtonAtIndex. The scroll view's height is
 * shared state: it shrinks for the keyboard and has to be restored whenever typing ends.
 */
#include "user/FeedBackViewController.h"

#include "core/NotificationCenter.h"
#include "core/RandomSource.h"
#include "core/Text.h"
#include "core/ValueText.h"
#include "foundation/http/HTTPRequestError.h"
#include "service/OtherService.h"
#include "service/SystemObject.h"
#include "shell/CustomUITextField.h"
#include "shell/LoadingAnimation.h"
#include "shell/ScreenFactory.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <cmath>
#include <cstdio>

namespace lirvo {

namespace {

constexpr double kFeedBackSystemWithDidShow = 3.2; // from this version the keyboard says when it has shown

// Used by both the version label and the submitted report, so the two show the same text; an app
// version of "1.2" becomes "v1.2".
std::string softVersion() {
    return "v" + SystemObject().getAppVersion();
}

} // namespace

// The screen has to be owned by a shared_ptr, because viewDidLoad, the alerts and the submission
// call shared_from_this, which throws without such an owner.
std::shared_ptr<FeedBackViewController> FeedBackViewController::create() {
    return std::make_shared<FeedBackViewController>();
}

// The screen takes no parameters, so the values handed to the factory are ignored.
void FeedBackViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

// The service exists only once viewDidLoad has run, hence the null check. The delegate is cleared
// before the request, so that nothing done while clearing can call back into a screen being
// destroyed.
FeedBackViewController::~FeedBackViewController() {
    if (m_otherService) {
        m_otherService->setDelegate({});
        m_otherService->clearRequest();
    }
}

// Weighs UTF-8 text for the counter: a three- or four-byte character counts 1, a one- or two-byte
// one counts a half. "ab中" gives 0.5 + 0.5 + 1 = 2. The text is taken to be valid UTF-8, since the
// lead byte alone decides how far to step.
int FeedBackViewController::calculateTextNumber(const std::string& text) {
    double weight = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A character beyond the basic plane is two UTF-16 units, each counting half.
        weight += bytes == 3 ? 1.0 : bytes == 4 ? 1.0 : 0.5;
        i += bytes;
    }
    // Rounds up, so a single Latin letter already counts as 1, and "a中" (1.5) shows as 2.
    return static_cast<int>(std::ceil(weight));
}

// Builds the code digit by digit as text, so leading zeros are kept and must be typed: "0427" is
// not matched by "427".
void FeedBackViewController::refreshYanZhengMa() {
    m_YanZhengMa.clear();
    for (int i = 0; i < 4; ++i)
        m_YanZhengMa += static_cast<char>('0' + core::RandomSource::uniform(10));
}

// ===================================================================
// Building the screen

void FeedBackViewController::viewDidLoad() {
    m_otherService = std::make_shared<OtherService>();
    // The cast goes through ui::Responder and then dynamically across to the delegate interface,
    // which is a separate base of this class. The same pattern recurs below wherever this screen
    // is handed out as a delegate.
    m_otherService->setDelegate(std::dynamic_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<ui::Responder>(shared_from_this())));
    buildPage("意见反馈", true);
    // Has to come before the code is put on its button, because the button is created in there.
    createSubViews();
    refreshYanZhengMa();
    m_YanZhengMaButton->setTitle(m_YanZhengMa, ui::controlState::kNormal);
}

void FeedBackViewController::createSubViews() {
    const double height = view()->frame().size.height;
    const double top = contentTop();
    // Kept as the resting height, which restoreScrollView returns to after the keyboard has
    // shortened the view.
    m_scrollHeight = height - top;
    m_scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, top, 320, m_scrollHeight});
    m_scrollView->setBackgroundColor(ui::Color::clearColor());
    m_scrollView->setContentSize({320, 325});
    view()->addSubview(m_scrollView);

    auto self = std::static_pointer_cast<ui::Responder>(shared_from_this());
    m_contentText = std::make_shared<ui::TextView>(ui::Rect{10, 10, 300, 180});
    m_contentText->setBackgroundColor(ui::Color::whiteColor());
    m_contentText->setFont(ui::Font::systemFontOfSize(15));
    m_contentText->setReturnKeyType(ui::ReturnKeyType::Done);
    m_contentText->setTextViewDelegate(std::dynamic_pointer_cast<ui::TextViewDelegate>(self));
    m_scrollView->addSubview(m_contentText);

    m_namberTitle = std::make_shared<ui::Label>(ui::Rect{200, 195, 100, 20});
    m_namberTitle->setTextAlignment(ui::TextAlignment::Right);
    m_namberTitle->setTextColor(ui::Color::grayColor());
    m_namberTitle->setFont(ui::Font::systemFontOfSize(14));
    m_namberTitle->setText("0/200");
    m_scrollView->addSubview(m_namberTitle);

    // Both fields get the number pad and kNumberPadTag; the editing callbacks look for that tag to
    // decide whether a DONE button belongs on the keyboard.
    auto makeField = [&](const char* placeholder) {
        auto field = std::make_shared<CustomUITextField>(ui::Rect{5, 0, 280, 44});
        field->initLogInBackground();
        field->setPlaceholder(placeholder);
        field->setKeyboardType(ui::KeyboardType::NumberPad);
        field->setTag(kNumberPadTag);
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        field->setFont(ui::Font::systemFontOfSize(15));
        field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(self));
        return field;
    };
    m_textField0 = makeField("可以联系到您的手机号码（可选）");
    m_textField1 = makeField("请输入验证码");
    m_YanZhengMaButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_YanZhengMaButton->setFrame({220, 1, 78, 42});
    m_YanZhengMaButton->setBackgroundColor(ui::Color::grayColor());
    m_YanZhengMaButton->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
    // The button only displays the code: it has no target and takes no touches.
    m_YanZhengMaButton->setUserInteractionEnabled(false);

    // The height of 88 is exactly the two rows, 43 + 45, so the table needs no scrolling of its
    // own. Changing a row height means changing this frame and the cell backgrounds too.
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{10, 220, 300, 88});
    m_tableView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_tableView->setScrollEnabled(false);
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
    m_scrollView->addSubview(m_tableView);
    // The fields and the code button must exist by now, since cellForRowAtIndexPath puts them into
    // the cells.
    m_tableView->reloadData();

    auto submit = ui::Button::buttonWithType(ui::ButtonType::Custom);
    submit->setFrame({34, height - 70, 252, 41});
    submit->setTitle(std::string("提  交"), ui::controlState::kNormal);
    submit->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
    submit->setBackgroundImage(ui::Image::imageNamed("pop_window_cell_selected.png"),
                               ui::controlState::kNormal);
    submit->setBackgroundImage(ui::Image::imageNamed("pop_window_cell_selected.png"),
                               ui::controlState::kHighlighted);
    submit->addTarget(weak_from_this(), "surefeedback", actionOf(&FeedBackViewController::surefeedback),
                      ui::controlEvent::kTouchUpInside);
    // Added to the screen's view rather than the scroll view, so it stays in place while the form
    // scrolls or shrinks.
    view()->addSubview(submit);

    ui::Device& device = ui::Device::currentDevice();
    auto version = std::make_shared<ui::Label>(ui::Rect{0, height - 100, 320, 20});
    version->setText("版本信息：" + device.model() + ",ios" + device.systemVersion() + "," + softVersion());
    version->setTextAlignment(ui::TextAlignment::Center);
    version->setTextColor(ui::Color::grayColor());
    version->setFont(ui::Font::systemFontOfSize(14));
    view()->addSubview(version);
}

int FeedBackViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return 2;
}

std::optional<double> FeedBackViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                      const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? 43.0 : 45.0;
}

std::shared_ptr<ui::TableViewCell>
FeedBackViewController::cellForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
    // A new cell is made on each call, while the fields and the code button are single objects
    // owned by the screen. They are moved from the old cell to the new one, so typed text survives
    // a table reload.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                    "row" + std::to_string(indexPath.row));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const bool first = indexPath.row == 0;
    auto background =
        std::make_shared<ui::ImageView>(ui::Image::imageNamed(first ? "cell_top.png" : "cell_bottom.png"));
    background->setFrame({0, 0, 300, first ? 43.0 : 45.0});
    cell->setBackgroundView(background);
    if (first) {
        m_textField0->removeFromSuperview();
        cell->contentView().addSubview(m_textField0);
    } else {
        m_textField1->removeFromSuperview();
        cell->contentView().addSubview(m_textField1);
        m_YanZhengMaButton->removeFromSuperview();
        cell->contentView().addSubview(m_YanZhengMaButton);
    }
    return cell;
}

// ===================================================================
// Keyboard and typing

void FeedBackViewController::viewWillAppear(bool animated) {
    MenuPageViewController::viewWillAppear(animated);
    // From system 3.2 on, the form reacts once the keyboard has shown; on older systems, when it
    // is about to. Both lead to the same handler.
    const char* name = ui::SystemLook::isAtLeast(kFeedBackSystemWithDidShow)
                           ? ui::Keyboard::kDidShowNotification
                           : ui::Keyboard::kWillShowNotification;
    // The observer holds the screen weakly, so the notification center does not keep it alive and
    // a late notification finds nothing to call.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    m_keyboardObserver = core::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [weak](const core::Notification&) {
            if (auto screen = std::dynamic_pointer_cast<FeedBackViewController>(weak.lock()))
                screen->keyboardWillShow(ui::Keyboard::kHeight);
        });
    // Runs at each appearance, not just the first, so text typed before leaving for another screen
    // is gone on return.
    m_textField0->setText("");
    m_textField1->setText("");
    m_contentText->setText("");
}

void FeedBackViewController::viewWillDisappear(bool animated) {
    MenuPageViewController::viewWillDisappear(animated);
    m_keyboardObserver.reset();
}

// Also runs when the feedback text itself is being edited. Then neither number field is first
// responder, so there is no scrolling and no DONE button, and only the form's height changes.
void FeedBackViewController::keyboardWillShow(double keyboardHeight) {
    for (const auto& field : {m_textField0, m_textField1}) {
        if (!field->isFirstResponder())
            continue;
        m_scrollView->setContentOffset({0, kFormScrollOffset}, true);
        field->updateKeyboardButtonFor(std::string("DONE"), weak_from_this(), "doneButtonPressed:",
                                       actionOf(&FeedBackViewController::doneButtonPressed));
    }
    // The form ends above the keyboard.
    ui::Rect frame = m_scrollView->frame();
    // With a view 480 high, a keyboard of 216 and the form starting at 44, 220 remain. The lower
    // bound of 0 prevents a negative height when the keyboard leaves no room.
    frame.size.height = std::max(0.0, view()->frame().size.height - keyboardHeight - frame.origin.y);
    m_scrollView->setFrame(frame);
}

// Resets the height only; the scroll offset set for a number field is left as it is.
void FeedBackViewController::restoreScrollView() {
    ui::Rect frame = m_scrollView->frame();
    frame.size.height = m_scrollHeight;
    m_scrollView->setFrame(frame);
}

// Covers the two number fields only; callers that must also end editing of the feedback text do so
// themselves.
void FeedBackViewController::resignAll() {
    m_textField0->resignFirstResponder();
    m_textField1->resignFirstResponder();
}

void FeedBackViewController::doneButtonPressed() {
    restoreScrollView();
    resignAll();
}

// Sets the DONE button as soon as a field gains focus, without depending on a keyboard
// notification, for instance when focus moves from one number field to the other.
void FeedBackViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    if (auto* field = dynamic_cast<CustomUITextField*>(&textField); field && field->tag() == kNumberPadTag)
        field->updateKeyboardButtonFor(std::string("DONE"), weak_from_this(), "doneButtonPressed:",
                                       actionOf(&FeedBackViewController::doneButtonPressed));
}

void FeedBackViewController::textFieldDidEndEditing(ui::TextField& textField) {
    if (auto* field = dynamic_cast<CustomUITextField*>(&textField); field && field->tag() == kNumberPadTag)
        field->updatedeleteDonn();
}

bool FeedBackViewController::textFieldShouldReturn(ui::TextField& /*textField*/) {
    restoreScrollView();
    resignAll();
    m_contentText->resignFirstResponder();
    return true;
}

bool FeedBackViewController::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                                     const std::string& replacement) {
    // Any replacement containing a line break is refused whole and closes the keyboard, so a
    // pasted text of several lines is not inserted either.
    if (replacement.find('\n') != std::string::npos) {
        // The return key ends the typing.
        restoreScrollView();
        textView.resignFirstResponder();
        return false;
    }
    // Looks only at where the edit starts, not at the resulting length; the length of the whole
    // text is checked in surefeedback.
    return range.location < kMaxLength;
}

// The counter is for display and uses the weighted count, whereas surefeedback measures the limit
// with utf16Length. 200 Latin letters therefore show as 100/200.
void FeedBackViewController::textViewDidChange(ui::TextView& textView) {
    m_namberTitle->setText(std::to_string(calculateTextNumber(textView.text())) + "/200");
}

// ===================================================================
// Sending

void FeedBackViewController::showAlert(const std::string& message, int tag) {
    auto alert = ui::AlertView::create(std::string("提示"), message,
                                       std::dynamic_pointer_cast<ui::AlertViewDelegate>(
                                           std::static_pointer_cast<ui::Responder>(shared_from_this())),
                                       std::string("确定"));
    alert->setTag(tag);
    alert->show();
}

// The checks run in a fixed order, and the first that fails shows its alert and ends the attempt.
// A wrong code leaves the drawn code unchanged, so the user can correct the entry.
void FeedBackViewController::surefeedback() {
    const std::string& text = m_contentText->text();
    if (text.empty()) {
        showAlert("请输入反馈内容！", kCheckAlertTag);
        return;
    }
    if (m_textField1->text() != m_YanZhengMa) {
        showAlert("验证码输入有误！", kCheckAlertTag);
        return;
    }
    if (core::text::utf16Length(text) > static_cast<std::size_t>(kMaxLength)) {
        showAlert("输入的文字不能超过200！", kCheckAlertTag);
        return;
    }
    // After a feedback that may have arrived, the user first says whether to send it again.
    if (!m_uncertain.allowsSending(std::dynamic_pointer_cast<ui::AlertViewDelegate>(
            std::static_pointer_cast<ui::Responder>(shared_from_this()))))
        return;
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    // Holds text such as "320*480". Two ints of at most 11 characters each, the star and the
    // terminator need 24 bytes, so 32 are enough.
    char resolution[32];
    std::snprintf(resolution, sizeof resolution, "%d*%d", static_cast<int>(screen.size.width),
                  static_cast<int>(screen.size.height));
    ui::Device& device = ui::Device::currentDevice();
    m_otherService->feedBack(core::Value::dictionary({
                                 {"content", core::Value(text)},
                                 {"soft_version", core::Value(softVersion())},
                                 {"app_name", core::Value("Lirvo网")},
                                 {"tem_resol", core::Value(std::string(resolution))},
                                 {"tem_no", core::Value(device.model())},
                                 {"tem_title", core::Value("苹果")},
                                 {"mobile", core::Value(m_textField0->text())},
                                 {"os_version", core::Value("IOS" + device.systemVersion())},
                             }),
                             std::static_pointer_cast<FeedBackViewController>(shared_from_this()));
}

void FeedBackViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // The question about sending again is handled before the tags are looked at. A go-ahead runs
    // surefeedback from the top, so text edited in the meantime is checked again.
    if (m_uncertain.answered(alert, buttonIndex)) {
        surefeedback();
        return;
    }
    if (alert.tag() == kReplyAlertTag)
        popSelf();
}

void FeedBackViewController::serviceStarted(int /*handle*/) {
    loadingAnimation::startLoadingAnimation(*view());
}

void FeedBackViewController::serviceFinished(int /*handle*/) {
    loadingAnimation::stopLoadingAnimation(*view());
}

// Only ends the loading animation; what the user is told about a failed submission is decided in
// serviceChangeEnded.
void FeedBackViewController::serviceFailed(int /*handle*/, const std::optional<core::Error>& /*error*/) {
    loadingAnimation::stopLoadingAnimation(*view());
}

void FeedBackViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    // Ignores outcomes of another request or another kind of call. The animation is stopped before
    // this test, so it ends even for those.
    if (handle != m_otherService->handle() ||
        static_cast<unsigned>(outcome.call) != OtherService::kFeedBackState)
        return;
    const std::string text = kOutcomes.textFor(outcome);
    // A screen that closes does so with its alert's button (the reply's answer); one that stays
    // keeps the text, and says why rather than nothing. A feedback that may have arrived keeps it
    // too, and its next 提交 asks before sending it again.
    switch (kOutcomes.row(outcome.kind).then) {
    case OutcomeStep::kCloses:
        showAlert(text, kReplyAlertTag);
        break;
    case OutcomeStep::kAsksFirst:
        // Records that the feedback may have arrived; allowsSending consults the same object at
        // the next submission.
        m_uncertain.happened(text);
        break;
    default:
        // The remaining outcomes keep the screen open, and one without a text of its own shows no
        // alert.
        if (!text.empty())
            showAlert(text, kCheckAlertTag);
        break;
    }
}

} // namespace lirvo
