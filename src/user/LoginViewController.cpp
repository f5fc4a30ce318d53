/*
 * Shows the login form, checks what was typed, sends it to the service and, once the reply is
 * accepted, keeps the account and moves on. The request's outcome comes back through the service
 * callbacks: serviceFinished hands a good reply to signIn, which ends with an alert, and the tap
 * on that alert does the navigation. Where it leads depends on m_goIntoInt, set by the creator
 * before the view loads: back, on to the order form, or dismissal followed by the creator's block.
 * The booking values are only carried through to the order form.
 */
#include "user/LoginViewController.h"

#include "core/NotificationCenter.h"
#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/AppTabBarController.h"
#include "shell/CustomUITextField.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenValues.h"
#include "shell/ToggleSwitch.h"
#include "storage/KeychainUtils.h"
#include "storage/LocalFileTool.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TextInputTraits.h"

namespace lirvo {

namespace {

using core::Value;

constexpr const char* kOrderFormScreen = "OrderFormViewController";
constexpr const char* kRegisterScreen = "RegisterViewController";
constexpr const char* kResetScreen = "ChoosePassViewController";

// The sum of the three row heights given to buildTable, 44 + 43 + 45; a changed row needs a
// changed total.
constexpr double kLoginTableHeight = 132; // points
constexpr double kLoginFieldX = 80;       // points
constexpr double kLoginFieldWidth = 200;  // points

// The goIntoInt values.
constexpr std::int32_t kGoBack = 0;
// Adds the direct booking button to the page, and a finished login pushes the order form.
constexpr std::int32_t kGoBooking = 1;
// The screen is dismissed instead of popped, and after a login the creator's block runs.
constexpr std::int32_t kGoDismissAndRun = 2;

} // namespace

std::shared_ptr<LoginViewController> LoginViewController::create() {
    return std::make_shared<LoginViewController>();
}

// Entries may come in any order, and a name not listed here is ignored. A value that was not
// passed leaves its member as constructed.
std::shared_ptr<LoginViewController> LoginViewController::createWithValues(const ScreenValues& values) {
    auto screen = create();
    for (const ScreenValues::Entry& entry : values.entries()) {
        const std::string& name = entry.name;
        if (name == "goIntoInt")
            screen->setGoIntoInt(static_cast<std::int32_t>(entry.value.intValue()));
        else if (name == "roomItem")
            screen->setRoomItem(entry.object, entry.description);
        else if (name == "indexPlan")
            screen->setIndexPlan(static_cast<std::int32_t>(entry.value.intValue()));
        else if (name == "hotelName")
            screen->setHotelName(core::textOrEmpty(entry.value));
        else if (name == "hotelAddress")
            screen->setHotelAddress(core::textOrEmpty(entry.value));
        else if (name == "hotelId")
            screen->setHotelId(core::textOrEmpty(entry.value));
        else if (name == "days")
            screen->setDays(static_cast<std::int32_t>(entry.value.intValue()));
        else if (name == "startTime")
            screen->setStartTime(core::textOrEmpty(entry.value));
        else if (name == "endTime")
            screen->setEndTime(core::textOrEmpty(entry.value));
        else if (name == "hotelPrice")
            screen->setHotelPrice(core::textOrEmpty(entry.value));
    }
    // The block is not one of the entries, so it is fetched by name after the loop.
    screen->setBark(values.block("bark"));
    return screen;
}

void LoginViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        return std::static_pointer_cast<ui::ViewController>(createWithValues(values));
    });
}

LoginViewController::LoginViewController() = default;

// The room is held as std::any and not looked into here; it and its description are kept together
// because makeOrderForm passes both on.
void LoginViewController::setRoomItem(std::any roomItem, std::string description) {
    m_roomItem = std::move(roomItem);
    m_roomItemDescription = std::move(description);
}

std::vector<std::shared_ptr<CustomUITextField>> LoginViewController::fields() const {
    return {m_textField0, m_textField1};
}

// ===================================================================
// Building the screen

void LoginViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();

    // The account file exists from the first login screen on, empty at first.
    if (LocalFileTool::loadMutableDictonaryFromFile(kLoginInfoFile, kLoginInfoExtension).isNull())
        LocalFileTool::saveMutableDictonaryToFile(Value::dictionary(), kLoginInfoFile, kLoginInfoExtension);

    // Any other value still builds a page, but with an empty title, and neither back() nor the
    // alert's button then leads anywhere.
    const bool known = m_goIntoInt == kGoBack || m_goIntoInt == kGoBooking || m_goIntoInt == kGoDismissAndRun;
    buildPage(!known ? "" : (m_goIntoInt == kGoBooking ? "登录/预订" : "登录"), known);
    myLirvoService()->setFailureMessage(kLoginFailedMessage);

    // The inset is added again at each step down the page, so the gaps widen along with it.
    // Measured from the table's bottom, the login button starts at 14, the register button at 71
    // and the direct button at 120; with an inset of 20 these become 34, 111 and 180.
    const double offset = ui::SystemLook::statusBarInset();
    auto forgot = ui::Button::buttonWithType(ui::ButtonType::Custom);
    forgot->setFrame({245, offset > 0 ? 32.0 : 12.0, 70, 20});
    forgot->setTitle(std::string("忘记密码"), ui::controlState::kNormal);
    forgot->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    forgot->setTitleColor(ui::Color::colorWithRGB255(31, 208, 3), ui::controlState::kNormal);
    forgot->addTarget(weak_from_this(), "ForgotPassword", actionOf(&LoginViewController::ForgotPassword),
                      ui::controlEvent::kTouchUpInside);
    navigationBar()->addSubview(forgot);

    m_textField0 = makeField({kLoginFieldX, 0, kLoginFieldWidth, 44}, "请输入注册的手机号码");
    m_textField0->setKeyboardType(ui::KeyboardType::NumberPad);
    m_textField0->setTag(kNumberPadTag);
    m_textField1 = makeField({kLoginFieldX, 0, kLoginFieldWidth, 43}, "请输入登录密码");
    m_textField1->setSecureTextEntry(true);
    m_textField1->setReturnKeyType(ui::ReturnKeyType::Done);

    m_switch = ToggleSwitch::create({230, 7, 60, 30});
    m_switch->setThumbBorderColor(ui::Color::grayColor());
    // The action is added after this call, so the first setting does not reach switchChanged;
    // m_autoLogin has to start out true to agree with what the switch shows.
    m_switch->setOn(true);
    m_switch->setTag(kAutoLoginSwitchTag);
    m_switch->addTarget(weak_from_this(), "switchChanged:", actionOf(&LoginViewController::switchChanged),
                        ui::controlEvent::kValueChanged);

    // The two fields and the switch have to exist by now, since the rows take them as their
    // contents, and the buttons below are placed from the finished table's frame.
    buildTable(kLoginTableHeight, {
                                      {44, "cell_top.png", "手机号码", {m_textField0}},
                                      {43, "cell_middle.png", "登录密码", {m_textField1}},
                                      {45, "cell_bottom.png", "自动登录", {m_switch}},
                                  });

    const double loginY = tableView()->frame().maxY() + 14 + offset;
    auto loginButton = makeImageButton({10, loginY, 300, 47}, "login_300_47.png", "login",
                                       actionOf(&LoginViewController::login));
    const double registerY = loginButton->frame().maxY() + 10 + offset;
    auto registerButton = makeImageButton({110, registerY, 99, 24}, "tenFastResgist_99_24.png",
                                          "tenFastResgist", actionOf(&LoginViewController::tenFastResgist));
    // Only the booking flow gets the direct button and its hint, so m_directButton is not set for
    // the other values.
    if (m_goIntoInt != kGoBooking)
        return;
    const double directY = registerButton->frame().maxY() + 25 + offset;
    m_directButton = makeImageButton({10, directY, 300, 47}, "zhiJieYuDing_300_47.png", "directResgist",
                                     actionOf(&LoginViewController::directResgist));
    auto hint = std::make_shared<ui::Label>(ui::Rect{10, m_directButton->frame().maxY() + 7, 300, 20});
    hint->setText(kDirectHint);
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setFont(ui::Font::systemFontOfSize(14));
    hint->setTextColor(ui::Color::grayColor());
    hint->setBackgroundColor(ui::Color::clearColor());
    hint->setAlpha(0.5);
    view()->addSubview(hint);
}

// ===================================================================
// Signing in

void LoginViewController::login() {
    // The checks run in order and the first problem found is the one told, so an empty field is
    // reported before a space in the other. For the number's length only the upper bound is
    // tested: 11 passes, 12 is refused, and a shorter number is left for the service to judge.
    const std::string& mobile = m_textField0->text();
    const std::string& password = m_textField1->text();
    const char* problem = nullptr;
    if (mobile.empty())
        problem = "用户名不能为空";
    else if (password.empty())
        problem = "密码不能为空";
    else if (hasSpace(mobile))
        problem = "用户名有误 不能有空格符号";
    else if (hasSpace(password))
        problem = "密码有误 不能有空格符号";
    else if (lengthOf(mobile) >= 12)
        problem = "您输入的手机号有误！";
    if (problem != nullptr) {
        showAlert(problem, false);
        return;
    }
    // Returns without a result; the outcome arrives in serviceFinished or serviceFailed.
    myLirvoService()->userLogin(
        Value::dictionary({{"mobile", Value(mobile)}, {"password", Value(password)}}));
}

// Both serviceFinished and serviceFailed take this overlay down as their first step; a new way for
// a request to end has to do the same, or the form stays covered.
void LoginViewController::serviceStarted(int /*handle*/) {
    loadingAnimation::startLoadingAnimation3(*view(), kOverlayText);
}

void LoginViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation3(*view());
    AccountFormViewController::serviceFailed(handle, error);
    // The service speaks for failures of the network; a reply that came
    // without a body has nobody else to say that the login failed.
    if (error && error->domain == ServiceBase::kReplyErrorDomain)
        showAlert(kLoginFailedMessage, false);
}

void LoginViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation3(*view());
    const MyLirvoService& service = *myLirvoService();
    // Only the current request, and only a login, may sign the user in; the finish of an earlier
    // handle is dropped here, after the overlay has gone.
    if (handle != service.handle() || service.myLirvoServiceState() != MyLirvoService::kUserLogin)
        return;
    if (service.loginDictionary().isNull()) {
        // A refused login was told by the service; a reply that could not be
        // read is told here.
        if (service.replyUnreadable())
            showAlert(kLoginFailedMessage, false);
        return;
    }
    signIn();
}

// The order matters: the shared user object is filled first, then the account is stored, then the
// login is announced, so whoever hears the notification finds the user already in place.
void LoginViewController::signIn() {
    const Value reply = myLirvoService()->loginDictionary();
    // "isok" 1 without the user's dictionary, or without the user's id or
    // login key in it, signs nobody in: nothing is kept, no login is
    // announced, the screen goes nowhere and the user is told the login failed.
    if (!MyLirvoObject::sharedMyLirvoObject()->fillFromLoginReply(reply)) {
        showAlert(kLoginFailedMessage, false);
        return;
    }
    // The number is taken from the field, not from the reply, so the keychain item and the account
    // file carry it exactly as typed.
    const std::string mobile = m_textField0->text();
    if (m_autoLogin) {
        // The account file names the number only once the keychain holds its
        // password: a failed store leaves the next start signed out.
        if (KeychainUtils::storeUsername(mobile, m_textField1->text(), std::string(kLoginServiceName), true))
            LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"userName", Value(mobile)}}),
                                                      kLoginInfoFile, kLoginInfoExtension);
    } else {
        // With automatic login switched off, a password kept by an earlier login of this number is
        // removed as well, not merely left unrefreshed.
        KeychainUtils::deleteItemForUsername(mobile, std::string(kLoginServiceName));
    }
    core::NotificationCenter::defaultCenter().post(kLoginNotification);
    // Success is the one case that passes true; the problem alerts pass false. The screen stays
    // until this alert is answered, and a reply without a "msg" still gets the alert, with empty
    // text.
    showAlert(core::textOrEmpty(reply["msg"]), true);
}

// The second half of a login: signIn has already stored and announced everything, so what is left
// here is to leave the screen.
void LoginViewController::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex) {
    if (buttonIndex != 0)
        return;
    switch (m_goIntoInt) {
    case kGoBack:
        popSelf();
        break;
    case kGoBooking:
        push(makeOrderForm());
        break;
    case kGoDismissAndRun: {
        // The block may open the next screen: it runs once the login's stack is gone.
        std::function<void()> bark = m_barkCallback;
        // The dismissal may release the last other owner of this screen, so the controller is held
        // until the end of the case. The block was copied to a local before that for the same
        // reason: nothing after the dismissal reads a member.
        auto keepAlive = sharedController();
        dismissViewControllerAnimated(false);
        if (bark)
            bark();
        break;
    }
    default:
        break;
    }
}

// Serves two ways to the order form, the alert after a login and the direct button, and packs the
// same values for both, "type" 1 included. The form is created by its registered name, so this
// code does not depend on its class.
std::shared_ptr<ui::ViewController> LoginViewController::makeOrderForm() const {
    ScreenValues values;
    values.setObject("roomTtem", m_roomItem, m_roomItemDescription);
    values.set("indexPlan", Value(m_indexPlan));
    values.set("hotelName", Value(m_hotelName));
    values.set("hotelAddress", Value(m_hotelAddress));
    values.set("hotelId", Value(m_hotelId));
    values.set("days", Value(m_days));
    values.set("startTime", Value(m_startTime));
    values.set("endTime", Value(m_endTime));
    values.set("hotelPrice", Value(m_hotelPrice));
    values.set("type", Value(1));
    return ScreenFactory::shared().create(kOrderFormScreen, values);
}

// ===================================================================
// The other ways out

void LoginViewController::back() {
    // Leaving this way does not run the block: it belongs to a finished login, and here nobody has
    // signed in.
    if (m_goIntoInt == kGoDismissAndRun)
        dismissViewControllerAnimated(true);
    else if (m_goIntoInt == kGoBack || m_goIntoInt == kGoBooking)
        popSelf();
}

// Goes to the order form without a request to the service and without touching the stored account.
// Its button exists only in the booking flow, where the creator supplies the room and stay.
void LoginViewController::directResgist() {
    push(makeOrderForm());
}

void LoginViewController::tenFastResgist() {
    push(ScreenFactory::shared().create(kRegisterScreen));
    core::NotificationCenter::defaultCenter().post(AppTabBarController::kHiddenTabBarNotification);
}

void LoginViewController::ForgotPassword() {
    push(ScreenFactory::shared().create(kResetScreen));
}

// Only notes the choice. The keychain and the account file change in signIn, so the position that
// counts is the one at the moment the login's reply is handled.
void LoginViewController::switchChanged() {
    m_autoLogin = m_switch->isOn();
}

} // namespace lirvo
