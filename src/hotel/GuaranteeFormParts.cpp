/*
 * Collects the steps that the card guarantee forms share, as static helpers working on the form
 * passed in. One group builds the bars at the top and bottom, another prepares, sends and answers
 * a booking, and a third looks after the keyboard, its done key and the tap recognizer. A booking
 * goes from `merged` order data through `sendBooking` to the service, and its outcome is handed to
 * `bookingEnded`. The `UncertainChange` given to those last two must be the same one, since the
 * first marks it as sent and the second as answered.
 */
#include "hotel/GuaranteeFormParts.h"

#include "core/NotificationCenter.h"
#include "core/ValueText.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/BookingOutcomes.h"
#include "service/Constants.h"
#include "service/MyLirvoObject.h"
#include "service/OrderDetailService.h"
#include "service/ServiceBase.h"
#include "shell/CustomUITextField.h"
#include "shell/MyNavigationBar.h"
#include "shell/PercentEscapes.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/UncertainChange.h"
#include "shell/WindowEditing.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <algorithm>

namespace lirvo {

std::shared_ptr<MyNavigationBar>
GuaranteeFormParts::addTopBar(ui::View& view, std::shared_ptr<MyNavigationBar> bar, const std::string& title,
                              std::weak_ptr<const void> target, ui::Control::Action back,
                              ui::Control::Action telephone) {
    bar->setTitle(title);
    // The target is copied here and moved on the next line, where it is used for the last time;
    // swapping the two calls without swapping the move would leave this one an empty target.
    bar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, target, "navLeftItemClicked:", std::move(back));
    bar->addRightItemWithStyle(6, std::move(target), "navRightItemClicked:", std::move(telephone));
    view.addSubview(bar);
    return bar;
}

// RMB is written with its sign, so 300 gives "担保总额 ¥300". Other codes stand before the amount as
// they are: USD and 300 give "担保总额 USD300". A missing code or amount adds nothing to the text.
std::string GuaranteeFormParts::totalText(const core::Value& orderDic) {
    const std::string code = core::textOrEmpty(orderDic["priceCode"]);
    const std::string amount = core::textOrEmpty(orderDic["garanteePrice"]);
    if (code == "RMB")
        return "担保总额 ¥" + amount;
    return "担保总额 " + code + amount;
}

std::shared_ptr<ui::Label> GuaranteeFormParts::addBottomBar(ui::View& view, const core::Value& orderDic,
                                                            std::weak_ptr<const void> target,
                                                            ui::Control::Action submit) {
    const ui::Rect bounds = view.bounds();
    // Worked out once from the view's present height, so the view needs its final size before this
    // is called.
    const double top = bounds.size.height - kBarHeight;
    auto bar = std::make_shared<ui::ImageView>(ui::Rect{0, top, kTotalWidth, kBarHeight});
    bar->setImage(ui::Image::imageNamed("room_detail_price_0x860.png"));
    auto total = std::make_shared<ui::Label>(ui::Rect{0, 10, kTotalWidth, 30});
    total->setBackgroundColor(ui::Color::clearColor());
    total->setTextColor(ui::Color::whiteColor());
    total->setFont(ui::Font::systemFontOfSize(18));
    total->setTextAlignment(ui::TextAlignment::Center);
    total->setShadowOffset({1, 1});
    total->setShadowColor(ui::Color::colorWithRGB255(183, 52, 0));
    total->setText(totalText(orderDic));
    bar->addSubview(total);
    view.addSubview(bar);

    // Starts where the total's picture ends, so the two form one bar.
    auto button = std::make_shared<ui::Button>(ui::Rect{kTotalWidth, top, 126, kBarHeight});
    button->setBackgroundImage(ui::Image::imageNamed("room_detail_order_389x860.png"),
                               ui::controlState::kNormal);
    button->setTitle(kSubmitTitle, ui::controlState::kNormal);
    button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
    button->titleLabel().setFont(ui::Font::boldSystemFontOfSize(18));
    button->setTitleShadowColor(ui::Color::colorWithRGB255(255, 72, 0), ui::controlState::kNormal);
    button->titleLabel().setShadowOffset({0.5, 0.5});
    button->addTarget(std::move(target), "orderButtonClicked:", std::move(submit),
                      ui::controlEvent::kTouchUpInside);
    view.addSubview(button);
    // Handed back so that the form can change the total's text later; the view hierarchy holds the
    // label as well.
    return total;
}

std::string GuaranteeFormParts::hotlineAddress() {
    // A blank can't stand in a URL, and the prefix contains one, so the whole text is escaped and
    // not just the number.
    return percentEscapes::escapeAscii("tel: " + Constants::bookingHotline());
}

// The order's entries are written second, so where both dictionaries have a key, the order's value
// wins. Neither input is changed.
core::Value GuaranteeFormParts::merged(const core::Value& cardKeys, const core::Value& orderDic) {
    core::Value dic = core::Value::dictionary();
    for (const auto& [key, value] : cardKeys.entries())
        dic.set(key, value);
    for (const auto& [key, value] : orderDic.entries())
        dic.set(key, value);
    return dic;
}

// The screen receives the whole array. The description is a short text about the first order
// alone: its id, or the error if it was refused, or "<no order>" for an empty array.
std::shared_ptr<ui::ViewController> GuaranteeFormParts::resultScreen(const OrderDetailService& service) {
    const auto orders = service.orderArray();
    std::string description = "<no order>";
    if (!orders->empty()) {
        const OrderItem& item = *orders->front();
        description = item.orderError.isNull() ? "<order " + core::textOrEmpty(item.orderId) + ">"
                                               : "<refused: " + item.orderError.stringValue() + ">";
    }
    return ScreenFactory::shared().create("OrderViewController",
                                          ScreenValues().setObject("orderArray", orders, description));
}

void GuaranteeFormParts::sendBooking(OrderDetailService& service, const core::Value& order,
                                     UncertainChange& uncertain, std::weak_ptr<ChangeOutcomeDelegate> form) {
    // Marked before the request goes out, so that an outcome arriving during the call already
    // finds the change noted as sent.
    uncertain.sent();
    service.getOrderDetailList(order, std::move(form));
}

void GuaranteeFormParts::bookingEnded(ui::ViewController& form, int handle, const ChangeOutcome& outcome,
                                      const std::shared_ptr<OrderDetailService>& service,
                                      UncertainChange& uncertain) {
    // Outcomes of other services or of other calls of this service are ignored and leave
    // `uncertain` as it was. The service must also still exist, because the result screen reads
    // its orders.
    if (handle != ServiceBase::kOrderDetailServiceHandle || !service ||
        static_cast<unsigned>(outcome.call) != OrderDetailService::kBookingState)
        return;
    // Comes before the switch, so the answer is noted whichever step follows.
    uncertain.outcomeTold();
    const ChangeOutcomeTable& table = BookingOutcomes::kTable;
    switch (table.row(outcome.kind).then) {
    case OutcomeStep::kShowsResult:
        // The order, or the refusal in the reply's words.
        stackMoves::push(form, resultScreen(*service));
        break;
    case OutcomeStep::kAsksFirst: {
        // The table's words are a member's; signed out, the advice differs.
        std::string text = table.textFor(outcome);
        // Replaces the table's text for an unknown outcome, but not when the table has none; the
        // login state is read now, not when the booking was sent.
        if (!text.empty() && outcome.kind == ChangeOutcome::Kind::kUnknown)
            text = BookingOutcomes::unknownMessage(MyLirvoObject::sharedMyLirvoObject()->loginBool());
        uncertain.happened(text);
        break;
    }
    // The remaining steps show the table's text in an alert, and an empty text shows nothing.
    default:
        if (const std::string text = table.textFor(outcome); !text.empty())
            alert(text);
        break;
    }
}

// From system 3.2 on, the callback waits until the keyboard is on screen; before that it runs as
// the keyboard is about to appear. The null argument ties the observer to no particular sender.
std::shared_ptr<core::NotificationObserver> GuaranteeFormParts::observeKeyboard(std::function<void()> shown) {
    const bool didShow = ui::SystemLook::isAtLeast(3.2);
    return core::NotificationCenter::defaultCenter().addObserver(
        didShow ? ui::Keyboard::kDidShowNotification : ui::Keyboard::kWillShowNotification, nullptr,
        [shown = std::move(shown)](const core::Notification&) { shown(); });
}

// Does nothing unless the field is a `CustomUITextField` tagged as a number pad. Both conditions
// are needed, so a form has to set the tag before calling this.
void GuaranteeFormParts::putDoneKey(ui::TextField& field, std::weak_ptr<const void> target,
                                    ui::Control::Action done) {
    auto* custom = dynamic_cast<CustomUITextField*>(&field);
    if (!custom || field.tag() != kNumberPadTag)
        return;
    custom->updateKeyboardButtonFor(kDoneKeyTitle, std::move(target), "doneButtonPressed:", std::move(done));
}

// Null when the form's view is in no window, when nothing is being edited, or when the first
// responder is not a text field, so callers must check the result.
std::shared_ptr<ui::TextField> GuaranteeFormParts::editedField(ui::ViewController& form) {
    ui::Window* window = form.view()->window();
    if (!window)
        return nullptr;
    return std::dynamic_pointer_cast<ui::TextField>(windowEditing::findFirstResponder(*window));
}

// The counterpart of `putDoneKey`, under the same two conditions. A tag changed between the two
// calls would leave the done key in place.
void GuaranteeFormParts::fieldEnded(ui::TextField& field) {
    if (auto* custom = dynamic_cast<CustomUITextField*>(&field); custom && field.tag() == kNumberPadTag)
        custom->updatedeleteDonn();
}

void GuaranteeFormParts::attachTap(ui::ViewController& form,
                                   const std::shared_ptr<ui::TapGestureRecognizer>& tap) {
    // Looks for the recognizer first, so repeated calls, as when the keyboard is shown again while
    // moving between fields, attach it just once.
    const auto& attached = form.view()->gestureRecognizers();
    if (std::find(attached.begin(), attached.end(), tap) == attached.end())
        form.view()->addGestureRecognizer(tap);
}

void GuaranteeFormParts::detachTap(ui::ViewController& form,
                                   const std::shared_ptr<ui::TapGestureRecognizer>& tap) {
    // Asking for the view could load it merely to take something off it, so an unloaded form is
    // left alone. A null recognizer is accepted here, too.
    if (tap && form.isViewLoaded())
        form.view()->removeGestureRecognizer(tap.get());
}

void GuaranteeFormParts::alert(const std::string& message) {
    // The list of further buttons is empty, which leaves the single confirming button.
    ui::AlertView::create(std::string("提示"), message, {}, std::string("确定"))->show();
}

} // namespace lirvo
