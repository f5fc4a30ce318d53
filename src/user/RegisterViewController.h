#pragma once

#include "service/Constants.h"
#include "shell/UncertainChange.h"
#include "user/AccountFormViewController.h"

#include <memory>
#include <string>

namespace lirvo {

class CustomUITextField;

// Creates a member account from a mobile number and a password typed twice.
// Registering signs nobody in: the service's confirmation is shown and its
// button returns to where the form came from.
class RegisterViewController final : public AccountFormViewController, public ChangeOutcomeDelegate {
public:
    static constexpr const char* kClassName = "RegisterViewController";
    // A registration whose answer never came after the service had it: the
    // account may exist, and signing in with it tells.
    static constexpr const char* kMayBeRegisteredMessage = "账号可能已注册成功，请用该手机号和密码登录";
    // How a registration's outcome is told. Done: the reply's words (else
    // ours); the alert's button goes back. Refused: the service's alert (its
    // words, else ours). Not sent: the service's alert. Unknown: the account
    // may exist; the next 注册 asks first.
    static constexpr ChangeOutcomeTable kOutcomes{{
        .path = Constants::kUserRegisterPath,
        .done = {.text = "注册成功", .replyFirst = true, .then = OutcomeStep::kCloses},
        .refused = {.text = "注册失败，请稍后重试", .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = kMayBeRegisteredMessage, .then = OutcomeStep::kAsksFirst},
        .askAgain = "账号可能已注册成功，是否再次注册？",
        .againButton = "再次注册",
    }};
    static constexpr const char* kHint =
        "请输入正确的手机号码，以确保预订成功后可接收到客服短信和点评奖金的发放通知！";

    static std::shared_ptr<RegisterViewController> create();
    static void registerScreen();

    RegisterViewController();

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // ---- actions ----
    void register1();

    // ---- delegates ----
    void serviceStarted(int handle) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // ---- for tests ----
    CustomUITextField& textField0() { return *m_textField0; }
    CustomUITextField& textField1() { return *m_textField1; }
    CustomUITextField& textField2() { return *m_textField2; }

private:
    std::vector<std::shared_ptr<CustomUITextField>> fields() const override;

    std::shared_ptr<CustomUITextField> m_textField0; // mobile number
    std::shared_ptr<CustomUITextField> m_textField1; // password
    std::shared_ptr<CustomUITextField> m_textField2; // password again
    UncertainChange m_uncertain{kOutcomes};
};

} // namespace lirvo
