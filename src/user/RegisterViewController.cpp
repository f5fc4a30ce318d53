/*
 * Collects a mobile number and a password typed twice, checks them locally and sends them to the
 * member service. viewDidLoad builds the form, and register1 validates and sends. The outcome
 * comes back through serviceChangeEnded, which words it by kOutcomes. m_uncertain links the
 * attempts: it is passed along when an outcome is told, asked before the next sending, and handed
 * over again when an alert is answered.
 */
#include "user/RegisterViewController.h"

#include "core/ValueText.h"
#include "service/MyLirvoService.h"
#include "shell/CustomUITextField.h"
#include "shell/LoadingAnimation.h"
#include "shell/ScreenFactory.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TextInputTraits.h"

namespace lirvo {

namespace {

using core::Value;

// The sum of the three row heights given to buildTable: 44 + 43 + 45 = 132. Change a row and this
// must follow.
constexpr double kRegisterTableHeight = 132; // points
constexpr double kRegisterFieldX = 90;       // points
constexpr double kRegisterFieldWidth = 200;  // points

} // namespace

std::shared_ptr<RegisterViewController> RegisterViewController::create() {
    return std::make_shared<RegisterViewController>();
}

void RegisterViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

RegisterViewController::RegisterViewController() = default;

// The fields from top to bottom. They are made in viewDidLoad, so before that all three entries
// are null.
std::vector<std::shared_ptr<CustomUITextField>> RegisterViewController::fields() const {
    return {m_textField0, m_textField1, m_textField2};
}

void RegisterViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    buildPage("注册", true);
    // A refusal without words of its own says ours.
    myLirvoService()->setFailureMessage(kOutcomes.textOf(ChangeOutcome::Kind::kRefused));

    // The fields come before buildTable, which takes them in its rows, and each is as high as its
    // row.
    m_textField0 = makeField({kRegisterFieldX, 0, kRegisterFieldWidth, 44}, "请输入注册的手机号码");
    m_textField0->setKeyboardType(ui::KeyboardType::NumberPad);
    m_textField0->setTag(kNumberPadTag);
    m_textField1 = makeField({kRegisterFieldX, 0, kRegisterFieldWidth, 43}, "请输入登录密码");
    m_textField1->setSecureTextEntry(true);
    m_textField1->setReturnKeyType(ui::ReturnKeyType::Done);
    m_textField2 = makeField({kRegisterFieldX, 0, kRegisterFieldWidth, 45}, "请再次输入密码");
    m_textField2->setSecureTextEntry(true);
    m_textField2->setReturnKeyType(ui::ReturnKeyType::Done);
    buildTable(kRegisterTableHeight, {
                                         {44, "cell_top.png", "手机号码", {m_textField0}},
                                         {43, "cell_middle.png", "登录密码", {m_textField1}},
                                         {45, "cell_bottom.png", "确认密码", {m_textField2}},
                                     });

    const double offset = ui::SystemLook::statusBarInset();
    // Placed from the table's bottom edge, so buildTable must have run. The offset enters here and
    // again for the hint: with 20 and a table ending at y, the button starts at y + 36 and the
    // hint at y + 113.
    auto button =
        makeImageButton({10, tableView()->frame().maxY() + 16 + offset, 300, 47}, "resgist_300_47.png",
                        "register1", actionOf(&RegisterViewController::register1));
    auto hint = std::make_shared<ui::Label>(ui::Rect{10, button->frame().maxY() + 10 + offset, 300, 40});
    hint->setText(kHint);
    hint->setNumberOfLines(0);
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setFont(ui::Font::systemFontOfSize(14));
    hint->setTextColor(ui::Color::grayColor());
    hint->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(hint);
}

// Reads the fields anew on each call, so a repeat started from the alert is validated like a first
// try. A null problem means the input passed. The length test runs only when the shared check
// found nothing, so the first problem found is the one shown.
void RegisterViewController::register1() {
    const std::string& mobile = m_textField0->text();
    const std::string& password = m_textField1->text();
    const std::string& again = m_textField2->text();
    const char* problem = mobileAndPasswordProblem(mobile, password, again);
    if (problem == nullptr && lengthOf(mobile) != 11)
        problem = "您输入的手机号有误！";
    if (problem != nullptr) {
        showAlert(problem, false);
        return;
    }
    // After a registration that may have gone through, the user first says whether to register again.
    if (!m_uncertain.allowsSending(std::dynamic_pointer_cast<ui::AlertViewDelegate>(formSelf())))
        return;
    // Reached only with valid input, so a faulty form never raises the question about registering
    // again.
    myLirvoService()->userRegister(
        Value::dictionary(
            {{"mobile", Value(mobile)}, {"password", Value(password)}, {"repassword", Value(again)}}),
        std::static_pointer_cast<RegisterViewController>(formSelf()));
}

void RegisterViewController::serviceStarted(int /*handle*/) {
    loadingAnimation::startLoadingAnimation(*view());
}

// The animation stops before the outcome is filtered, so it ends even when the handle or the call
// is not the one this form waits for.
void RegisterViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != myLirvoService()->handle() ||
        static_cast<unsigned>(outcome.call) != MyLirvoService::kUserRegister)
        return;
    // An unknown one is not "failed": registering again would answer that the number is taken.
    tellChange(kOutcomes, outcome, m_uncertain);
}

// Passes register1 as the action to repeat, which keeps a second registration behind the same
// checks.
void RegisterViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    answerChangeAlert(alert, buttonIndex, m_uncertain, [this] { register1(); });
}

} // namespace lirvo
