#pragma once

#include "service/Constants.h"
#include "service/ServiceDelegate.h"
#include "shell/UncertainChange.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextView.h"
#include "user/MenuPageViewController.h"

#include <memory>
#include <string>

namespace core {
class NotificationObserver;
}

namespace ui {
class Button;
class Label;
class ScrollView;
class TableView;
} // namespace ui

namespace lirvo {

class CustomUITextField;
class OtherService;

// "意见反馈": anybody's opinion of at most 200 characters with an optional
// mobile number, sent after the four-digit code shown beside the code field
// is typed back. The code is drawn once per screen from the platform's
// random source. The counter shows the text's weight: a character of three
// UTF-8 bytes (Chinese and the like) counts 1, any other one half, rounded
// up. The service's reply reaches the screen weakly.
class FeedBackViewController final : public MenuPageViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::TextFieldDelegate,
                                     public ui::TextViewDelegate,
                                     public ui::AlertViewDelegate,
                                     public ServiceFailedWithErrorDelegate,
                                     public ChangeOutcomeDelegate {
public:
    static constexpr const char* kClassName = "FeedBackViewController";
    static constexpr int kMaxLength = 200; // characters (UTF-16 units)
    static constexpr int kNumberPadTag = 111;
    static constexpr int kReplyAlertTag = 1000;
    static constexpr int kCheckAlertTag = 1001;
    // A feedback that did not go through: refused without words, or failed where the service told
    // nothing. And one the service had whole and did not answer: it may have kept it.
    static constexpr const char* kNotSentMessage = "提交失败，请稍后重试";
    static constexpr const char* kMayHaveArrivedMessage = "反馈可能已提交，感谢您的反馈";
    // How a feedback's outcome is told. Done: the reply's words (else ours);
    // the alert's button closes the screen. Refused: its words (else ours); the
    // screen keeps the text. Not sent: the service's alert, else ours. Unknown:
    // it may have arrived; the screen keeps the text, and the next 提交 asks first.
    static constexpr ChangeOutcomeTable kOutcomes{{
        .path = Constants::kFeedBackPath,
        .done = {.text = "感谢您的反馈", .replyFirst = true, .then = OutcomeStep::kCloses},
        .refused = {.text = kNotSentMessage, .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.text = kNotSentMessage, .then = OutcomeStep::kStays},
        .unknown = {.text = kMayHaveArrivedMessage, .then = OutcomeStep::kAsksFirst},
        .askAgain = "反馈可能已提交，是否再次提交？",
        .againButton = "再次提交",
    }};
    static constexpr double kFormScrollOffset = 130; // points

    static std::shared_ptr<FeedBackViewController> create();
    static void registerScreen();

    FeedBackViewController() = default;
    ~FeedBackViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The four-digit code of this screen.
    const std::string& YanZhengMa() const { return m_YanZhengMa; }
    // The counted weight of a text, rounded up.
    static int calculateTextNumber(const std::string& text);

    // ---- actions ----
    void surefeedback();
    void doneButtonPressed();

    // ---- parts, for tests and the launcher ----
    ui::TextView& contentText() { return *m_contentText; }
    CustomUITextField& textField0() { return *m_textField0; }
    CustomUITextField& textField1() { return *m_textField1; }
    ui::Label& namberTitle() { return *m_namberTitle; }
    ui::Button& YanZhengMaButton() { return *m_YanZhengMaButton; }
    ui::ScrollView& scrollView() { return *m_scrollView; }
    const std::shared_ptr<OtherService>& otherService() const { return m_otherService; }

    // ---- delegates ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                 const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;

private:
    void refreshYanZhengMa();
    void createSubViews();
    void keyboardWillShow(double keyboardHeight);
    void restoreScrollView();
    void resignAll();
    void showAlert(const std::string& message, int tag);

    std::string m_YanZhengMa;
    std::shared_ptr<OtherService> m_otherService; // owned; its delegate is this screen (weak)
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::TextView> m_contentText;
    std::shared_ptr<ui::Label> m_namberTitle;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<CustomUITextField> m_textField0; // mobile
    std::shared_ptr<CustomUITextField> m_textField1; // code
    std::shared_ptr<ui::Button> m_YanZhengMaButton;
    double m_scrollHeight{0};                                       // points, the scroll view's full height
    std::shared_ptr<core::NotificationObserver> m_keyboardObserver; // while in view
    UncertainChange m_uncertain{kOutcomes};                         // a feedback that may have arrived
};

} // namespace lirvo
