#include "hotel/GuaranteeFormParts.h"

#include "core/Log.h"
#include "core/Url.h"
#include "hotel/BookingGuarantee.h"
#include "service/Constants.h"
#include "service/OrderDetailService.h"
#include "shell/AppNavigationController.h"
#include "shell/ScreenFactory.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace lirvo {

std::string GuaranteeFormParts::totalText(const core::Value& orderDic) {
    const std::string code = BookingGuarantee::textOf(orderDic["priceCode"]);
    const std::string amount = BookingGuarantee::textOf(orderDic["garanteePrice"]);
    if (code == "RMB")
        return "担保总额 ¥" + amount;
    return "担保总额 " + code + amount;
}

std::shared_ptr<ui::Label> GuaranteeFormParts::addBottomBar(ui::View& view, const core::Value& orderDic,
                                                            std::weak_ptr<const void> target,
                                                            ui::Control::Action submit) {
    const ui::Rect bounds = view.bounds();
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
    return total;
}

std::string GuaranteeFormParts::hotlineAddress() {
    return core::Url::percentEscape("tel: " + Constants::bookingHotline(), "!#$&'()*+,-./:;=?@[]_~");
}

core::Value GuaranteeFormParts::merged(const core::Value& cardKeys, const core::Value& orderDic) {
    core::Value dic = core::Value::dictionary();
    for (const auto& [key, value] : cardKeys.entries())
        dic.set(key, value);
    for (const auto& [key, value] : orderDic.entries())
        dic.set(key, value);
    return dic;
}

std::shared_ptr<ui::ViewController> GuaranteeFormParts::resultScreen(const OrderDetailService& service) {
    const auto orders = service.orderArray();
    std::string description = "<no order>";
    if (!orders->empty()) {
        const OrderItem& item = *orders->front();
        description = item.orderError.isNull() ? "<order " + BookingGuarantee::textOf(item.orderId) + ">"
                                               : "<refused: " + item.orderError.stringValue() + ">";
    }
    return ScreenFactory::shared().create("OrderViewController",
                                          ScreenValues().setObject("orderArray", orders, description));
}

void GuaranteeFormParts::push(ui::ViewController& from, const std::shared_ptr<ui::ViewController>& screen) {
    if (auto* stack = dynamic_cast<AppNavigationController*>(from.navigationController())) {
        stack->pushViewController(screen);
        return;
    }
    if (ui::NavigationController* stack = from.navigationController()) {
        stack->pushViewController(screen, true);
        return;
    }
    core::Log::line("a guarantee form is in no stack: " + screen->className() + " is not shown");
}

void GuaranteeFormParts::pop(ui::ViewController& screen) {
    if (auto* stack = dynamic_cast<AppNavigationController*>(screen.navigationController()))
        stack->popViewController();
    else if (ui::NavigationController* plain = screen.navigationController())
        plain->popViewControllerAnimated(true);
}

void GuaranteeFormParts::alert(const std::string& message) {
    ui::AlertView::create(std::string("提示"), message, {}, std::string("确定"))->show();
}

} // namespace lirvo
