#pragma once

#include "core/Value.h"
#include "ui/Control.h"

#include <functional>

#include <memory>
#include <string>

namespace core {
class NotificationObserver;
} // namespace core

namespace ui {
class TapGestureRecognizer;
class TextField;
class Label;
class View;
class ViewController;
} // namespace ui

namespace lirvo {

class MyNavigationBar;
class OrderDetailService;
class UncertainChange;
class ChangeOutcomeDelegate;
struct ChangeOutcome;

// What the two card guarantee forms share, and with the booking form before
// them: the top bar, the bottom bar with the guarantee total and the submit
// button, the hotline's address, the merge of the card keys into
// the order, the result screen, the keyboard and the tap that ends editing.
class GuaranteeFormParts final {
public:
    GuaranteeFormParts() = delete;

    static constexpr double kBarHeight = 50;   // points
    static constexpr double kTotalWidth = 194; // points
    static constexpr const char* kSubmitTitle = "提交订单";
    static constexpr const char* kDoneKeyTitle = "DONE";
    static constexpr int kNumberPadTag = 111;

    // Sets up `bar` with `title`, the back item running `back` and the
    // telephone item running `telephone`, and adds it to `view`.
    static std::shared_ptr<MyNavigationBar>
    addTopBar(ui::View& view, std::shared_ptr<MyNavigationBar> bar, const std::string& title,
              std::weak_ptr<const void> target, ui::Control::Action back, ui::Control::Action telephone);
    // "担保总额 ¥600" for "RMB", else "担保总额 HKD600" (code, then amount).
    static std::string totalText(const core::Value& orderDic);
    // Lays the bar along the bottom of `view`; the submit button runs
    // `submit`. Returns the total's label.
    static std::shared_ptr<ui::Label> addBottomBar(ui::View& view, const core::Value& orderDic,
                                                   std::weak_ptr<const void> target,
                                                   ui::Control::Action submit);
    // "tel:" with a blank and the hotline, escaped as an address must be
    // ("tel:%20…"): what the hotline sheet (shell/HotlineSheet) of these forms opens.
    static std::string hotlineAddress();
    // A new dictionary: the card keys, then every entry of the order (an
    // order entry replaces a card entry of the same key).
    static core::Value merged(const core::Value& cardKeys, const core::Value& orderDic);
    // The order result screen for the service's booking reply (accepted or refused alike).
    static std::shared_ptr<ui::ViewController> resultScreen(const OrderDetailService& service);
    // Sends the booking `order` with `service`, its outcome told to `form`;
    // until bookingEnded tells it, `uncertain` counts it as one that may have
    // been made (the form may be left before then).
    static void sendBooking(OrderDetailService& service, const core::Value& order, UncertainChange& uncertain,
                            std::weak_ptr<ChangeOutcomeDelegate> form);
    // A booking of `service` ended: its outcome told on `form` through the
    // booking's table (BookingOutcomes): the result screen pushed over it, or
    // `uncertain` told, or the form left as it was; nothing for another call.
    static void bookingEnded(ui::ViewController& form, int handle, const ChangeOutcome& outcome,
                             const std::shared_ptr<OrderDetailService>& service, UncertainChange& uncertain);
    // Runs `shown` each time the keyboard has shown (is about to, before
    // system 3.2) while the returned observer lives.
    static std::shared_ptr<core::NotificationObserver> observeKeyboard(std::function<void()> shown);
    // The number pad's done key on `field` when it is a number pad field (a
    // CustomUITextField tagged kNumberPadTag); its touch runs `done`.
    static void putDoneKey(ui::TextField& field, std::weak_ptr<const void> target, ui::Control::Action done);
    // The text field editing in the form's window; null for none.
    static std::shared_ptr<ui::TextField> editedField(ui::ViewController& form);
    // A field's editing ended: a number pad field's extra keys go.
    static void fieldEnded(ui::TextField& field);
    // The tap that ends editing, on the form's view at most once / off it.
    static void attachTap(ui::ViewController& form, const std::shared_ptr<ui::TapGestureRecognizer>& tap);
    static void detachTap(ui::ViewController& form, const std::shared_ptr<ui::TapGestureRecognizer>& tap);
    // The alert of a failed check: "提示", the message, "确定".
    static void alert(const std::string& message);
};

} // namespace lirvo
