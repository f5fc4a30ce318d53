/*
 * Shows how a hotel booking ended and carries out what the user taps next. The first item of the
 * order list decides everything: viewDidLoad builds a failure view when it carries an error text,
 * otherwise a success view after the order has been stored. The buttons in both views share
 * selOrderViewButton and are told apart by tag. The detail button starts a request whose reply
 * comes back through serviceFinished, while the others cut the navigation stack through goToScreen
 * or goBack. The id and error kind are copied into members at load, because taps come long after
 * the item was read.
 */
#include "hotel/OrderViewController.h"
#include "shell/ReadableAmount.h"

#include "core/Log.h"
#include "core/ValueText.h"
#include "service/Constants.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "service/ServiceBase.h"
#include "shell/AppNavigationController.h"
#include "shell/ControlActions.h"
#include "shell/HotlineSheet.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/PercentEscapes.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/DataFactory.h"
#include "storage/HotelOrderModel.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/Window.h"

#include <any>

namespace lirvo {

namespace {

ui::Color orderOrange() {
    return ui::Color::colorWithRGB255(245, 106, 12);
}

// Adds the label to its parent at once, so the order of calls is also the drawing order: whatever
// must lie behind a text has to be added before it. The label is returned for callers that still
// need to set wrapping.
std::shared_ptr<ui::Label> orderLabel(ui::View& parent, const ui::Rect& frame, double size, ui::Color colour,
                                      const std::string& value) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(ui::Font::fontWithName("Helvetica", size));
    made->setTextColor(colour);
    made->setBackgroundColor(ui::Color::clearColor());
    made->setText(value);
    parent.addSubview(made);
    return made;
}

} // namespace

std::shared_ptr<OrderViewController> OrderViewController::create() {
    return std::make_shared<OrderViewController>();
}

void OrderViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const ScreenValues::Entry* entry = values.find("orderArray")) {
            // The pointer form of any_cast gives null for another type instead of throwing. A
            // missing or mistyped entry therefore leaves the list null, and the screen opens with
            // its navigation bar alone.
            if (const auto* orders = std::any_cast<SharedItemList<OrderItem>>(&entry->object))
                screen->setOrderArray(*orders);
        }
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

OrderViewController::OrderViewController() = default;

// A reply that comes after the screen left finds no delegate.
OrderViewController::~OrderViewController() {
    // Both services are made in viewDidLoad, so they are still null when the view was never
    // loaded.
    if (m_orderDetailService)
        m_orderDetailService->setDelegate({});
    if (m_myLirvoService)
        m_myLirvoService->setDelegate({});
}

std::shared_ptr<OrderViewController> OrderViewController::self() {
    // Works only while a shared_ptr owns the screen, which create provides. It cannot be used in
    // the constructor, so delegates and button targets are wired in viewDidLoad.
    return std::static_pointer_cast<OrderViewController>(shared_from_this());
}

AppNavigationController* OrderViewController::stack() const {
    // Null when the screen stands in no navigation controller or in one of another class, so
    // callers test the result before using it.
    return dynamic_cast<AppNavigationController*>(navigationController());
}

// ===================================================================
// Building the screen

void OrderViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const double y0 = ui::SystemLook::statusBarInset();
    view()->setBackgroundColor(ui::Color::whiteColor());
    std::shared_ptr<OrderViewController> me = self();
    std::weak_ptr<OrderViewController> weak = me;
    // The services come before any button exists, since selOrderViewButton uses m_myLirvoService
    // without a null test.
    m_orderDetailService = std::make_shared<OrderDetailService>();
    m_orderDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        2, weak,
        "navLeftItemClicked:", controlActions::boundTo(weak)(&OrderViewController::navLeftItemClicked));
    m_navigationBar->addRightItemWithStyle(
        6, weak,
        "navRightItemClicked:", controlActions::boundTo(weak)(&OrderViewController::navRightItemClicked));
    view()->addSubview(m_navigationBar);

    // Without a first item there is no outcome to show. The bar is already in place by now, so the
    // user can still leave: navLeftItemClicked makes the same test and goes one screen back.
    if (!m_orderArray || m_orderArray->empty() || !m_orderArray->front())
        return;
    const OrderItem& item = *m_orderArray->front();
    m_orderId = item.orderId;
    m_orderErrorType = item.orderErrorType;
    // An error text alone marks a refusal, whatever the id or state say. With a status bar inset
    // of 20, either view starts at 64 and takes the rest of the height.
    if (!core::textOrEmpty(item.orderError).empty())
        buildFailureView(item, 44 + y0);
    else
        buildSuccessView(item, 44 + y0);
}

void OrderViewController::buildFailureView(const OrderItem& item, double top) {
    const double w = view()->frame().width();
    m_orderErrorView = std::make_shared<ui::View>(ui::Rect{0, top, w, view()->frame().height() - top});
    m_orderErrorView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{34, 125, 50, 50});
    icon->setImage(ui::Image::imageNamed("orderErrorType.png"));
    m_orderErrorView->addSubview(icon);
    orderLabel(*m_orderErrorView, {104, 125, 150, 20}, 16, ui::Color::colorWithWhite(0.2, 1), kFailureTitle);
    auto reason = orderLabel(*m_orderErrorView, {104, 155, 170, 40}, 12, ui::Color::colorWithWhite(0.4, 1),
                             core::textOrEmpty(item.orderError));
    // The reason is the service's own text of unknown length, so it may wrap within its 170 by 40
    // points.
    reason->setNumberOfLines(0);
    reason->setLineBreakMode(ui::LineBreakMode::WordWrap);

    auto retry = ui::Button::buttonWithType(ui::ButtonType::Custom);
    retry->setFrame({10, 280, w - 20, 49});
    retry->setBackgroundImage(ui::Image::imageNamed("order_back.png"), ui::controlState::kNormal);
    retry->setBackgroundImage(ui::Image::imageNamed("order_back.png"), ui::controlState::kHighlighted);
    retry->setTitle(std::string(kRetryTitle), ui::controlState::kNormal);
    retry->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
    retry->setTag(kRetryTag);
    // The screen owns the view that owns this button. A strong pointer in the handler would close
    // a cycle, and the destructor that clears the delegates would not run.
    std::weak_ptr<OrderViewController> weak = self();
    retry->addTarget(
        weak, "selOrderViewButton:",
        [weak](ui::Control& control, const ui::Event*) {
            if (auto alive = weak.lock())
                alive->selOrderViewButton(control.tag());
        },
        ui::controlEvent::kTouchUpInside);
    m_orderErrorView->addSubview(retry);
    view()->addSubview(m_orderErrorView);
}

// Copies the fields as plain text, with absent ones stored as empty strings. It runs each time the
// success view is built, and a refused order does not reach it.
void OrderViewController::storeOrder(const OrderItem& item) {
    HotelOrderModel model;
    model.orderId = core::textOrEmpty(item.orderId);
    model.orderstatus = core::textOrEmpty(item.orderstatus);
    model.hotelName = core::textOrEmpty(item.hotelName);
    model.z_price = core::textOrEmpty(item.z_price);
    model.jiangJin = core::textOrEmpty(item.jiangJin);
    model.startTime = core::textOrEmpty(item.startTime);
    model.endTime = core::textOrEmpty(item.endTime);
    // A failed insert is only logged: the booking itself was accepted, so the success view is
    // built all the same.
    if (!DataFactory::shardDataFactory()->insertToDB(model, DataFactory::kHotelOrder))
        core::Log::line("the order " + model.orderId + " could not be kept in the local order table");
}

void OrderViewController::buildSuccessView(const OrderItem& item, double top) {
    storeOrder(item);
    const double w = view()->frame().width();
    const double h = view()->frame().height() - top;
    m_orderView = std::make_shared<ui::View>(ui::Rect{0, top, w, h});
    m_orderView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    ui::View& box = *m_orderView;
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{34, 36, 50, 50});
    icon->setImage(ui::Image::imageNamed("orderType.png"));
    box.addSubview(icon);
    orderLabel(box, {104, 35, 150, 20}, 16, ui::Color::colorWithWhite(0.2, 1), kSuccessTitle);
    auto note = orderLabel(box, {104, 65, 170, 40}, 12, ui::Color::colorWithWhite(0.4, 1), kSuccessNote);
    note->setNumberOfLines(0);
    note->setLineBreakMode(ui::LineBreakMode::WordWrap);
    // Added before the order's labels so that they draw over it. The card covers y 120 to 273 and
    // its last row of text ends at 254, so moving a row means checking it against these edges.
    auto card = std::make_shared<ui::ImageView>(ui::Rect{12, 120, 294, 153});
    card->setImage(ui::Image::imageNamed("orderViewBg.png"));
    box.addSubview(card);
    const ui::Color grey = ui::Color::colorWithWhite(0.4, 1);
    orderLabel(box, {25, 135, 50, 20}, 15, orderOrange(), "订单ID:");
    orderLabel(box, {86, 135, 90, 20}, 15, orderOrange(), core::textOrEmpty(item.orderId));
    orderLabel(box, {248, 135, 50, 20}, 15, grey, core::textOrEmpty(item.orderstatus));
    orderLabel(box, {25, 173, 200, 20}, 15, ui::Color::blackColor(), core::textOrEmpty(item.hotelName));
    orderLabel(box, {25, 195, 200, 20}, 13, grey, core::textOrEmpty(item.xinghao));
    orderLabel(box, {25, 234, 70, 20}, 15, ui::Color::colorWithRGB255(26, 26, 26), "订单金额:");
    // An amount or cash back that is negative or no number shows as none.
    orderLabel(box, {113, 234, 60, 20}, 15, orderOrange(), readableAmount::of(item.z_price));
    // An unreadable cash back counts as 0 through value_or and so fails the test. Below 1 no label
    // is added at all, rather than one showing zero.
    if (readableAmount::wholeOf(item.jiangJin).value_or(0) >= 1)
        orderLabel(box, {253, 234, 40, 20}, 15, orderOrange(), "¥" + readableAmount::of(item.jiangJin));

    std::weak_ptr<OrderViewController> weak = self();
    // This helper captures by reference because it is called only inside this method. The tap
    // handler within it outlives the method and so captures its weak pointer by value. Each button
    // takes half the width at the bottom edge: with a width of 320 they cover 0 to 160 and 160 to
    // 320.
    auto button = [&](const char* title, const char* background, int tag, double x) {
        auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
        made->setFrame({x, h - 49, w / 2, 49});
        made->setBackgroundImage(ui::Image::imageNamed(background), ui::controlState::kNormal);
        made->setTitle(std::string(title), ui::controlState::kNormal);
        made->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
        made->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
        made->setTag(tag);
        made->addTarget(
            weak, "selOrderViewButton:",
            [weak](ui::Control& control, const ui::Event*) {
                if (auto alive = weak.lock())
                    alive->selOrderViewButton(control.tag());
            },
            ui::controlEvent::kTouchUpInside);
        box.addSubview(made);
    };
    button(kDetailTitle, "orderDetailBg.png", kDetailTag, 0);
    button(kContinueTitle, "orderDetailBg2.png", kContinueTag, w / 2);
    view()->addSubview(m_orderView);
}

// ===================================================================
// Buttons and unwinding

OrderViewController::Unwind OrderViewController::retryTarget(int t, int infoType, int c) {
    // A pure lookup that moves nothing, so it can be checked without a stack. For kind 2, an
    // infoType of 1 keeps one screen and any other value keeps two.
    if (t == 2)
        return {infoType == 1 ? 1 : 2, 0};
    // These kinds depend on the counter alone. With t 13 and c 3 the answer is {5, 2}: the counter
    // drops to 1 and five screens stay. In the listed cases the counter ends at 1 when five
    // screens are kept and at 0 when four are. Other counts, such as 4 or 5, go one screen back.
    if ((t >= 12 && t <= 15) || t == 25 || (t >= 35 && t <= 37)) {
        switch (c) {
        case 1:
            return {5, 0};
        case 2:
            return {4, 2};
        case 3:
            return {5, 2};
        case 6:
            return {4, 6};
        case 7:
            return {5, 6};
        default:
            return {0, 0};
        }
    }
    if (t == 29)
        return {2, 0};
    // An infoType of 1 keeps one screen fewer, the same choice of 2 or 3 that navLeftItemClicked
    // makes after a refusal.
    if (t == 32 || t == 33 || t == 38 || t == 39)
        return {infoType == 1 ? 2 : 3, 0};
    // Any kind not listed, 0 included, leads one screen back.
    return {0, 0};
}

bool OrderViewController::goToScreen(int screen) {
    AppNavigationController* nav = stack();
    if (!nav)
        return false;
    // The depth includes this screen, whose zero-based position is depth - 1. With depth 5 and
    // screen 3 the cut is called with 3 and 4, and the first three screens stay. With depth 3 and
    // screen 3 the target would be this screen, so the branch below pops once.
    const int depth = static_cast<int>(nav->viewControllers().size());
    if (screen < 1 || screen >= depth) {
        // The road to here was shorter than the table assumes: the target
        // would be this screen itself.
        nav->popViewController();
        return false;
    }
    return nav->popOneViewController(screen, depth - 1);
}

void OrderViewController::goBack() {
    stackMoves::popTop(*this);
}

void OrderViewController::selOrderViewButton(int tag) {
    switch (tag) {
    case kDetailTag:
        // Only sends the request. This screen stays on top until serviceFinished has a readable
        // order to push.
        m_myLirvoService->getOrderinfoById(core::Value::dictionary({{"orderid", m_orderId}}));
        break;
    case kContinueTag:
        goToScreen(3);
        break;
    case kRetryTag: {
        AppNavigationController* nav = stack();
        // The target is worked out before the counter is lowered. With a counter of 2 the table
        // gives screen 4, but read after lowering it would see 0 and give one screen back. Without
        // a stack both inputs are 0.
        const Unwind target = retryTarget(static_cast<int>(m_orderErrorType.intValue()),
                                          nav ? nav->getInfoType() : 0, nav ? nav->getIndexCount() : 0);
        // Done before the cut, so the counter already has its new value when the earlier screen
        // comes back.
        if (target.lowerCountBy != 0 && nav)
            nav->subNavCount(target.lowerCountBy);
        if (target.screen == 0)
            goBack();
        else
            goToScreen(target.screen);
        break;
    }
    default:
        break;
    }
}

void OrderViewController::refreshFromFirstItem() {
    // The caller must have checked that the list and its first item exist; nothing is tested here.
    const OrderItem& item = *m_orderArray->front();
    m_orderId = item.orderId;
    m_orderErrorType = item.orderErrorType;
}

void OrderViewController::navLeftItemClicked() {
    if (!m_orderArray || m_orderArray->empty() || !m_orderArray->front()) {
        goBack();
        return;
    }
    // setOrderArray may have replaced the list since the view was loaded, so the outcome is judged
    // from the current first item. The view already built is left as it is.
    refreshFromFirstItem();
    const bool failed = !core::textOrEmpty(m_orderArray->front()->orderError).empty();
    AppNavigationController* nav = stack();
    // A taken order returns to the first screen, while a refused one goes back only to screen 2 or
    // 3, from where the booking can be tried again.
    int target = 1;
    if (failed)
        target = nav && nav->getInfoType() == 1 ? 2 : 3;
    // The cut already slides the target in: a further pop would take one
    // screen more than the button promises.
    goToScreen(target);
}

void OrderViewController::navRightItemClicked() {
    // The user's choice comes back through actionSheetDidDismissWithButtonIndex, which passes it
    // on to HotlineSheet together with the number to dial.
    HotlineSheet::show(*this, std::static_pointer_cast<ui::ActionSheetDelegate>(self()));
}

void OrderViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    HotlineSheet::answered(sheet, buttonIndex,
                           percentEscapes::escapeAscii("tel:" + Constants::bookingHotline()));
}

// ===================================================================
// Replies

void OrderViewController::serviceStarted(int) {
    // Each start has to be matched by a stop, so both reply methods stop the animation before any
    // test that could return early.
    loadingAnimation::startLoadingAnimation(*view());
}

void OrderViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    // Both services report to this screen, and one service can run several kinds of request.
    // Handle and state together single out the order lookup; any other reply just ends the
    // animation.
    if (handle != ServiceBase::kMyLirvoServiceHandle || !m_myLirvoService ||
        m_myLirvoService->myLirvoServiceState() != MyLirvoService::kGetOrderinfoById)
        return;
    // An order that could not be read is told: a tap that did nothing would look dead.
    if (const ReadVerdict& verdict = m_myLirvoService->readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    const core::Value& order = m_myLirvoService->getOrderinfoById();
    if (order.isNull() || !order.isDictionary())
        return;
    // The detail screen is made by its registered name, so this code needs none of its headers. It
    // receives a mutable copy rather than the value held by the service.
    auto detail = ScreenFactory::shared().create("OrderDetailsViewController",
                                                 ScreenValues().set("detailDic", order.mutableCopy()));
    stackMoves::push(*this, detail);
}

void OrderViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // Only a failed order lookup is reported to the user, since that is the request a tap here
    // started. Other failures end the animation silently.
    if (handle == ServiceBase::kMyLirvoServiceHandle && m_myLirvoService &&
        m_myLirvoService->myLirvoServiceState() == MyLirvoService::kGetOrderinfoById)
        ReadFailure::tellFailure(error);
}

} // namespace lirvo
