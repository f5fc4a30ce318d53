#pragma once

#include "service/Constants.h"
#include "service/MyCommentItem.h"
#include "service/ServiceDelegate.h"
#include "shell/SingleDateViewControllerDelegate.h"
#include "shell/UncertainChange.h"
#include "ui/AlertView.h"
#include "ui/Geometry.h"
#include "ui/TextViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
class ScrollView;
class TextField;
class TextView;
} // namespace ui

namespace lirvo {

class CommentGradeView;
class FaceGradeView;
class MyCommentService;
class MyLirvoObject;
class MyNavigationBar;
class ScreenValues;

// "点评酒店": the review of one stay. In write mode the member scores four
// sides with faces, gives a verdict, picks the check-out day and writes a
// text, then publishes ("发布"); leaving asks first. In read mode (type 1)
// the stored review of the order is loaded and shown with every control
// inert.
//
// Made with `create`; the caller sets "hotelName", "orderId", "tm1" (the
// check-in, yyyy-MM-dd) and, for a written review, "type" 1, then pushes it.
// The service, the date picker, the alerts and the text view reach it weakly.
class MyCommentFormViewController final : public ui::ViewController,
                                          public ServiceFailedWithErrorDelegate,
                                          public ChangeOutcomeDelegate,
                                          public SingleDateViewControllerDelegate,
                                          public ui::TextViewDelegate,
                                          public ui::AlertViewDelegate {
public:
    static constexpr const char* kClassName = "MyCommentFormViewController";
    static constexpr const char* kTitle = "点评酒店";
    static constexpr const char* kNoDate = "0000-00-00";
    static constexpr const char* kHint = "说点什么吧 点评奖金等着您呢";
    static constexpr int kLeaveAlertTag = 100;
    static constexpr int kPublishedAlertTag = 200;
    // A review that did not go through: refused without words, or failed where the service told
    // nothing. And one the service had whole and did not answer: it may have kept it.
    static constexpr const char* kNotPublishedMessage = "发布失败，请稍后重试";
    static constexpr const char* kMayBePublishedMessage = "点评可能已发布，请在我的点评中查看";
    // The button of the alert that tells a review not published (the field checks keep "OK").
    static constexpr const char* kOutcomeButton = "确定";
    // How a review's outcome is told. Done: "发布成功！" with this text; its
    // button ("知道了") closes the form. Refused: its words (else ours); the
    // form stays for another try. Not sent: the service's alert, else ours.
    // Unknown: it may have been published; the form keeps the review, its
    // next 发布 asks first, and leaving it no longer says it was not
    // published. The list the form goes back to reads again.
    static constexpr ChangeOutcomeTable kOutcomes{{
        .path = Constants::kPostUserCommentPath,
        .done = {.text = "待点评通过审核后，领取返现奖金！", .then = OutcomeStep::kCloses},
        .refused = {.text = kNotPublishedMessage, .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.text = kNotPublishedMessage, .then = OutcomeStep::kStays},
        .unknown = {.text = kMayBePublishedMessage, .then = OutcomeStep::kAsksFirst},
        .askAgain = "点评可能已发布，是否再次发布？",
        .againButton = "再次发布",
    }};
    // The leave alert's words: the review not published, or one that may have been.
    static constexpr const char* kLeaveMessage = "点评未发布，是否确定离开当前页面？";
    static constexpr const char* kLeaveMayBePublishedMessage = "点评可能已发布，是否确定离开当前页面？";
    static constexpr int kShortestText = 8; // UTF-16 units
    static constexpr double kScrollSeconds = 0.2;
    static constexpr double kEditingOffset = 220; // points
    static constexpr double kSwipeDistance = 20;  // points
    static constexpr double kTextHeight = 98;     // points of the text view as built

    static std::shared_ptr<MyCommentFormViewController> create();
    static std::shared_ptr<MyCommentFormViewController> create(const ScreenValues& values);
    static void registerScreen();

    MyCommentFormViewController() = default;
    ~MyCommentFormViewController() override;

    std::string className() const override { return kClassName; }

    // ---- set by the opener ----
    const std::string& hotelName() const { return m_hotelName; }
    void setHotelName(std::string value) { m_hotelName = std::move(value); }
    const std::string& orderId() const { return m_orderId; }
    void setOrderId(std::string value) { m_orderId = std::move(value); }
    const std::string& tm1() const { return m_tm1; }
    void setTm1(std::string value) { m_tm1 = std::move(value); }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    bool isReadMode() const { return m_type == 1; }

    const std::string& checkInDateString() const { return m_checkInDateString; }
    const std::string& checkOutDateString() const { return m_checkOutDateString; }
    const std::optional<MyCommentItem>& myCommentByOrderIdItem() const { return m_myCommentByOrderIdItem; }

    void viewDidLoad() override;

    // ---- actions ----
    void back();
    void submitCommont();
    void checkoutButton();
    void reloadView();
    void handelPan2(ui::GestureRecognizer& recognizer);

    // ---- delegates ----
    void controller(ui::ViewController& picker, const MyDateComponents& dateComponents) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    bool textViewShouldEndEditing(ui::TextView& textView) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                 const std::string& text) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;

    // ---- views, for tests and the launcher ----
    ui::ScrollView& formScrollView() { return *m_formScrollView; }
    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Label& checkinDateLabel() { return *m_checkinDateLabel; }
    ui::Label& checkoutDateLabel() { return *m_checkoutDateLabel; }
    ui::TextField& textField() { return *m_textField; }
    ui::TextView& commentTextView() { return *m_commentTextView; }
    FaceGradeView& faceView(int index);
    CommentGradeView& commontView() { return *m_commontView; }
    ui::ImageView& bg3() { return *m_bg3; }
    const std::shared_ptr<MyCommentService>& myCommentService() const { return m_myCommentService; }

private:
    std::shared_ptr<MyCommentFormViewController> self();
    void ensureService();
    void pop();
    void showCheck(const std::string& message);

    std::string m_hotelName;
    std::string m_orderId;
    std::string m_tm1;
    int m_type{0};
    std::string m_checkInDateString;
    std::string m_checkOutDateString{kNoDate};
    std::optional<MyCommentItem> m_myCommentByOrderIdItem;

    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::ScrollView> m_formScrollView;
    std::shared_ptr<ui::ImageView> m_bg1;
    std::shared_ptr<ui::ImageView> m_bg2;
    std::shared_ptr<ui::ImageView> m_bg3;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_checkinDateLabel;
    std::shared_ptr<ui::Label> m_checkoutDateLabel;
    std::shared_ptr<ui::TextField> m_textField;
    std::shared_ptr<ui::TextView> m_commentTextView;
    std::shared_ptr<FaceGradeView> m_faceViews[4];
    std::shared_ptr<CommentGradeView> m_commontView;
    ui::Point m_startTouch;
    std::shared_ptr<MyCommentService> m_myCommentService;
    std::shared_ptr<MyLirvoObject> m_SO;
    UncertainChange m_uncertain{kOutcomes}; // a review that may have been published
};

} // namespace lirvo
