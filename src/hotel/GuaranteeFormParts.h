#pragma once

#include "core/Value.h"
#include "ui/Control.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class View;
class ViewController;
} // namespace ui

namespace lirvo {

class OrderDetailService;

// What the two card guarantee forms share: the bottom bar with the
// guarantee total and the submit button, the hotline's address, the merge of
// the card keys into the order, the result screen, and moving on the stack.
class GuaranteeFormParts final {
public:
    GuaranteeFormParts() = delete;

    static constexpr double kBarHeight = 50;   // points
    static constexpr double kTotalWidth = 194; // points
    static constexpr const char* kSubmitTitle = "提交订单";

    // "担保总额 ¥600" for "RMB", else "担保总额 HKD600" (code, then amount).
    static std::string totalText(const core::Value& orderDic);
    // Lays the bar along the bottom of `view`; the submit button runs
    // `submit`. Returns the total's label.
    static std::shared_ptr<ui::Label> addBottomBar(ui::View& view, const core::Value& orderDic,
                                                   std::weak_ptr<const void> target,
                                                   ui::Control::Action submit);
    // "tel:" with a blank and the hotline, escaped as an address must be ("tel:%20…").
    static std::string hotlineAddress();
    // A new dictionary: the card keys, then every entry of the order (an
    // order entry replaces a card entry of the same key).
    static core::Value merged(const core::Value& cardKeys, const core::Value& orderDic);
    // The order result screen for the service's booking reply (accepted or refused alike).
    static std::shared_ptr<ui::ViewController> resultScreen(const OrderDetailService& service);
    static void push(ui::ViewController& from, const std::shared_ptr<ui::ViewController>& screen);
    static void pop(ui::ViewController& screen);
    // The alert of a failed check: "提示", the message, "确定".
    static void alert(const std::string& message);
};

} // namespace lirvo
