#pragma once

#include "service/ItemList.h"
#include "service/OrderItem.h"
#include "service/ServiceDelegate.h"
#include "ui/ActionSheet.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class View;
}

namespace lirvo {

class AppNavigationController;
class MyLirvoService;
class MyNavigationBar;
class OrderDetailService;

// The screen every booking submission ends on: whether the order was taken
// (its id, state, hotel, room, amount and cash-back) or refused (the
// service's reason). A taken order is stored in the local order table, once
// per display; "订单详情" fetches the order and opens its detail, "继续预订"
// returns to the third screen of the stack, and "重新预订" unwinds the
// booking road by the refusal's kind and the stack's booking counter.
//
// Unwinding: "screen n" keeps the first n screens of the stack and shows the
// n-th. When n is not below the stack's depth (a booking begun from a
// shorter road), the screen goes one screen back instead. The back button
// lands exactly on its target: after the cut it sends no further pop.
//
// Made with `create`, then `setOrderArray` (the order service's list, read
// once when the view loads). Main thread only; the services reach it weakly.
class OrderViewController final : public ui::ViewController,
                                  public ServiceFailedWithErrorDelegate,
                                  public ui::ActionSheetDelegate {
public:
    static constexpr const char* kClassName = "OrderViewController";
    static constexpr const char* kTitle = "订单结果";
    static constexpr const char* kFailureTitle = "您的订单提交失败...";
    static constexpr const char* kSuccessTitle = "您的订单已提交!";
    static constexpr const char* kSuccessNote = "我们会在30分钟内将相关信息通过短信与您联系确认。";
    static constexpr const char* kDetailTitle = "订单详情";
    static constexpr const char* kContinueTitle = "继续预订";
    static constexpr const char* kRetryTitle = "重新预订";
    static constexpr int kDetailTag = 1;
    static constexpr int kContinueTag = 2;
    static constexpr int kRetryTag = 3;

    static std::shared_ptr<OrderViewController> create();
    // Registers the screen with the screen factory: "orderArray" (a
    // SharedItemList<OrderItem> object).
    static void registerScreen();

    OrderViewController();
    ~OrderViewController() override;

    std::string className() const override { return kClassName; }

    const SharedItemList<OrderItem>& orderArray() const { return m_orderArray; }
    void setOrderArray(SharedItemList<OrderItem> orders) { m_orderArray = std::move(orders); }

    void viewDidLoad() override;

    // ---- actions ----
    void selOrderViewButton(int tag);
    void navLeftItemClicked();
    void navRightItemClicked();

    // ---- delegates ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    // ---- state, for tests and the launcher ----
    const core::Value& orderId() const { return m_orderId; }
    const core::Value& orderErrorType() const { return m_orderErrorType; }
    const std::shared_ptr<ui::View>& orderView() const { return m_orderView; }
    const std::shared_ptr<ui::View>& orderErrorView() const { return m_orderErrorView; }
    const std::shared_ptr<MyLirvoService>& myLirvoService() const { return m_myLirvoService; }

    // Where "重新预订" leads for a refusal kind, the entry marker and the
    // booking counter: the screen kept (0: one screen back) and what the
    // counter is lowered by first.
    struct Unwind {
        int screen{0};
        int lowerCountBy{0};
    };
    static Unwind retryTarget(int errorType, int infoType, int indexCount);

private:
    std::shared_ptr<OrderViewController> self();
    AppNavigationController* stack() const;
    void buildFailureView(const OrderItem& item, double top);
    void buildSuccessView(const OrderItem& item, double top);
    void storeOrder(const OrderItem& item);
    // Keeps the first `screen` screens and shows the last of them; one
    // screen back when the stack is not deeper than that. False when it
    // went one screen back.
    bool goToScreen(int screen);
    void goBack();
    void refreshFromFirstItem();

    SharedItemList<OrderItem> m_orderArray;
    core::Value m_orderId;
    core::Value m_orderErrorType;
    std::shared_ptr<ui::View> m_orderView;
    std::shared_ptr<ui::View> m_orderErrorView;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<OrderDetailService> m_orderDetailService;
    std::shared_ptr<MyLirvoService> m_myLirvoService;
};

} // namespace lirvo
