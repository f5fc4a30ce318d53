#pragma once

#include "user/AccountFormViewController.h"

#include <memory>
#include <string>

namespace core {
class Timer;
}

namespace lirvo {

class CustomUITextField;

// Sets a new password for a mobile number with a code sent by text message.
// The code button asks the service for a code and then counts down a minute
// (one step a second on the main run loop) before another may be asked
// for; a number that may ask no more gets "没机会了" and the screen closes
// on the alert. A signed-in user's number is filled in and fixed.
//
// The countdown lives only while the screen does: submitting stops it, and
// so does the screen going away.
class ChoosePassViewController final : public AccountFormViewController {
public:
    static constexpr const char* kClassName = "ChoosePassViewController";
    static constexpr const char* kCodeTitle = "获取验证码";
    static constexpr const char* kRefusedTitle = "没机会了";
    // A code or a reset that did not go through (a reply that is no answer, a failure the service
    // told nothing of), and one the service had whole and did not answer readably: the text may have
    // gone out, the password may be the new one.
    static constexpr const char* kCodeNotSentMessage = "验证码发送失败，请稍后重试";
    static constexpr const char* kCodeMayHaveBeenSentMessage = "验证码可能已发送，请留意短信";
    static constexpr const char* kResetFailedMessage = "密码重置失败，请稍后重试";
    static constexpr const char* kMayHaveResetMessage = "密码可能已重置，请先尝试用新密码登录";
    static constexpr const char* kReadyBackground = "yanZhengMaOrange_83_44.png";
    static constexpr const char* kWaitingBackground = "yanZhengMaGray_83_44.png";
    static constexpr int kCountdownSeconds = 60;
    static constexpr double kTickSeconds = 1.0;

    static std::shared_ptr<ChoosePassViewController> create();
    static void registerScreen();

    ChoosePassViewController();
    ~ChoosePassViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // ---- actions ----
    void yanZhengMa();
    void choosePass();
    // One step of the countdown.
    void timerFire();

    // ---- delegates ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // ---- for tests ----
    int timerInt() const { return m_timerInt; }
    bool isCounting() const;
    CustomUITextField& textField0() { return *m_textField0; }
    CustomUITextField& textField1() { return *m_textField1; }
    CustomUITextField& textField2() { return *m_textField2; }
    CustomUITextField& textField3() { return *m_textField3; }
    ui::Button& button0() { return *m_button0; }

private:
    std::vector<std::shared_ptr<CustomUITextField>> fields() const override;
    void stopTimer();
    // The code button ready for a touch: orange, "获取验证码".
    void restoreButton();
    // The code button waiting: grey, the title, no touches, black title.
    void showWaiting(const std::string& title);

    std::shared_ptr<CustomUITextField> m_textField0; // mobile number
    std::shared_ptr<CustomUITextField> m_textField1; // new password
    std::shared_ptr<CustomUITextField> m_textField2; // new password again
    std::shared_ptr<CustomUITextField> m_textField3; // code
    std::shared_ptr<ui::Button> m_button0;           // the code button
    std::shared_ptr<core::Timer> m_timerFire; // the countdown while it runs; owned by the main run loop too
    int m_timerInt{0};                        // seconds left
};

} // namespace lirvo
