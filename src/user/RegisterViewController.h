#pragma once

#include "user/AccountFormViewController.h"

#include <memory>
#include <string>

namespace lirvo {

class CustomUITextField;

// Creates a member account from a mobile number and a password typed twice.
// Registering signs nobody in: the service's confirmation is shown and its
// button returns to where the form came from.
class RegisterViewController final : public AccountFormViewController {
public:
    static constexpr const char* kClassName = "RegisterViewController";
    // A registration whose answer never came after the service had it: the
    // account may exist, and signing in with it tells.
    static constexpr const char* kMayBeRegisteredMessage = "账号可能已注册成功，请用该手机号和密码登录";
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
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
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
};

} // namespace lirvo
