#pragma once

#include "service/Constants.h"
#include "shell/UncertainChange.h"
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
class ChoosePassViewController final : public AccountFormViewController, public ChangeOutcomeDelegate {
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
    // How a code request's outcome is told. Done: the countdown. Refused: the
    // service's alert (its words, else ours); a reply whose "isok" is neither 0
    // nor 1 means the number may ask no more: "没机会了", its words, and the
    // alert's button closes the screen. Not sent: the service's alert, else
    // ours. Unknown: the text may have gone out, so the countdown runs all the same.
    static constexpr ChangeOutcomeTable kCodeOutcomes{{
        .path = Constants::kSendResetPasswordCodePath,
        .done = {.then = OutcomeStep::kCountsDown},
        .refused = {.text = kCodeNotSentMessage, .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.text = kCodeNotSentMessage, .then = OutcomeStep::kStays},
        .unknown = {.text = kCodeMayHaveBeenSentMessage, .then = OutcomeStep::kCountsDown},
    }};
    // How a new password's outcome is told. Done: the reply's words (else
    // ours); the alert's button closes the screen. Refused: the service's
    // alert (its words, else ours). Not sent: the service's alert, else ours.
    // Unknown: the password may be the new one; the next 提交 asks first.
    static constexpr ChangeOutcomeTable kResetOutcomes{{
        .path = Constants::kUserResetPasswordPath,
        .done = {.text = "密码重置成功", .replyFirst = true, .then = OutcomeStep::kCloses},
        .refused = {.text = kResetFailedMessage, .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.text = kResetFailedMessage, .then = OutcomeStep::kStays},
        .unknown = {.text = kMayHaveResetMessage, .then = OutcomeStep::kAsksFirst},
        .askAgain = "密码可能已重置，是否再次提交？",
        .againButton = "再次提交",
    }};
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
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;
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
    // The countdown from 60, its first step at once.
    void startCountdown();
    void codeEnded(const ChangeOutcome& outcome);
    void resetEnded(const ChangeOutcome& outcome);

    std::shared_ptr<CustomUITextField> m_textField0; // mobile number
    std::shared_ptr<CustomUITextField> m_textField1; // new password
    std::shared_ptr<CustomUITextField> m_textField2; // new password again
    std::shared_ptr<CustomUITextField> m_textField3; // code
    std::shared_ptr<ui::Button> m_button0;           // the code button
    std::shared_ptr<core::Timer> m_timerFire; // the countdown while it runs; owned by the main run loop too
    int m_timerInt{0};                        // seconds left
    UncertainChange m_uncertainReset{kResetOutcomes};
};

} // namespace lirvo
