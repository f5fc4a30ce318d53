#pragma once

#include "user/AccountFormViewController.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

namespace lirvo {

class CustomUITextField;
class ScreenValues;
class ToggleSwitch;

// Signs a member in with mobile number and password, fills the shared
// signed-in user, remembers the account for the next start when the
// automatic-login switch is on (the password in the keychain item of
// "loginService", the number in "loginInfo.sav"), posts "LOGIN", and on the
// alert's button goes on by `goIntoInt`: 0 back to where it came from, 1 on
// to the booking form with the booking values, 2 out of its modal stack and
// into the block. It links to registration, password reset and, on the
// booking road, to booking without an account.
//
// The password goes to the service and the keychain only; it is never logged.
class LoginViewController final : public AccountFormViewController {
public:
    static constexpr const char* kClassName = "LoginViewController";
    static constexpr const char* kLoginNotification = "LOGIN";
    static constexpr const char* kLoginServiceName = "loginService";
    static constexpr const char* kLoginInfoFile = "loginInfo";
    static constexpr const char* kLoginInfoExtension = "sav";
    static constexpr const char* kOverlayText = "登录中...";
    // An accepted reply that names no user.
    static constexpr const char* kLoginFailedMessage = "登录失败，请稍后重试";
    static constexpr const char* kDirectHint = "无需要登录，快捷下单";
    static constexpr int kAutoLoginSwitchTag = 1002;

    static std::shared_ptr<LoginViewController> create();
    // Registers the screen with the screen factory: the values "goIntoInt",
    // "roomItem", "indexPlan", "hotelName", "hotelAddress", "hotelId",
    // "days", "startTime", "endTime", "hotelPrice" and the block "bark" go to
    // their setters.
    static void registerScreen();
    static std::shared_ptr<LoginViewController> createWithValues(const ScreenValues& values);

    LoginViewController();

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // ---- set by the creator before the screen shows ----
    std::int32_t goIntoInt() const { return m_goIntoInt; }
    void setGoIntoInt(std::int32_t value) { m_goIntoInt = value; }
    // The room record, handed on to the booking form as it came (any type),
    // with how it prints.
    void setRoomItem(std::any roomItem, std::string description);
    void setIndexPlan(std::int32_t value) { m_indexPlan = value; }
    void setHotelName(std::string value) { m_hotelName = std::move(value); }
    void setHotelAddress(std::string value) { m_hotelAddress = std::move(value); }
    void setHotelId(std::string value) { m_hotelId = std::move(value); }
    void setDays(std::int32_t value) { m_days = value; }
    void setStartTime(std::string value) { m_startTime = std::move(value); }
    void setEndTime(std::string value) { m_endTime = std::move(value); }
    void setHotelPrice(std::string value) { m_hotelPrice = std::move(value); }
    void setBark(std::function<void()> block) { m_barkCallback = std::move(block); }

    // ---- actions ----
    void login();
    void ForgotPassword();
    void tenFastResgist();
    void directResgist();
    void back() override;
    void switchChanged();

    // ---- delegates ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // ---- for tests ----
    bool autoLogin() const { return m_autoLogin; }
    CustomUITextField& textField0() { return *m_textField0; }
    CustomUITextField& textField1() { return *m_textField1; }
    ToggleSwitch& autoLoginSwitch() { return *m_switch; }
    const std::shared_ptr<ui::Button>& directButton() const { return m_directButton; }

private:
    std::vector<std::shared_ptr<CustomUITextField>> fields() const override;
    void signIn();
    // A new booking form with the nine booking values and type 1.
    std::shared_ptr<ui::ViewController> makeOrderForm() const;

    std::int32_t m_goIntoInt{0};
    std::any m_roomItem;
    std::string m_roomItemDescription;
    std::int32_t m_indexPlan{0};
    std::string m_hotelName;
    std::string m_hotelAddress;
    std::string m_hotelId;
    std::int32_t m_days{0};
    std::string m_startTime;
    std::string m_endTime;
    std::string m_hotelPrice;
    std::function<void()> m_barkCallback;

    bool m_autoLogin{true};
    std::shared_ptr<CustomUITextField> m_textField0; // mobile number
    std::shared_ptr<CustomUITextField> m_textField1; // password
    std::shared_ptr<ToggleSwitch> m_switch;
    std::shared_ptr<ui::Button> m_directButton; // on the booking road only
};

} // namespace lirvo
