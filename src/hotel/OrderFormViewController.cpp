/*
 * Puts the hotel booking screen together from the stay and rate plan it is opened with, and keeps
 * its bottom bar in step with the price. The chosen plan supplies prices and arrival options;
 * readArrivalOption copies the current option into members, BookingGuarantee turns these and the
 * room count into a yes or no and an amount, and setUpBottomBar shows the result. Stay values must
 * therefore be set before the view loads, and the option read before the guarantee is decided.
 * Each appearance looks up the frequent guests again, which decides whether the guest name is
 * typed or picked. Going back always passes through an alert, whose answer is handled in
 * alertViewClickedButtonAtIndex.
 */
#include "hotel/OrderFormViewController.h"
#include "hotel/OrderFormViewControllerInternals.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/GuaranteeFormParts.h"
#include "hotel/HelpPopView.h"
#include "hotel/UncertainBookings.h"
#include "service/Constants.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "shell/AppNavigationController.h"
#include "shell/ControlActions.h"
#include "shell/CustomUITextField.h"
#include "shell/HotlineSheet.h"
#include "shell/MyNavigationBar.h"
#include "shell/MyPriceView.h"
#include "shell/PercentEscapes.h"
#include "shell/ScreenFactory.h"
#include "storage/DataFactory.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"

// The booking form: its making, its screen and bottom bar, its appearing (the frequent guests),
// and leaving it. Its rows, panels, keyboard, order and address book are in the files beside it.

namespace lirvo {

using namespace orderform_internal;

namespace {

// The bar takes the lowest 49 points of the view; the table's height in viewDidLoad allows for it,
// so the two must be changed together.
constexpr double kFormBarHeight = 49;
constexpr double kHelpPanelHeight = 198;

} // namespace

std::shared_ptr<OrderFormViewController> OrderFormViewController::create() {
    return std::make_shared<OrderFormViewController>();
}

// Lets other screens open the form by name, without knowing its class. Entries are matched one by
// one in whatever order they were given, and a name not listed here is skipped, so a mistyped key
// leaves that member at its default without any error.
void OrderFormViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto form = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            const std::string& name = entry.name;
            // The room may come as a shared pointer, in which case the form and the caller share
            // one object, or as a plain RoomItem, which is copied. An object of another type
            // leaves the room unset.
            if (name == "roomTtem") {
                if (auto* room = std::any_cast<std::shared_ptr<RoomItem>>(&entry.object))
                    form->setRoomTtem(*room);
                else if (auto* plain = std::any_cast<RoomItem>(&entry.object))
                    form->setRoomTtem(std::make_shared<RoomItem>(*plain));
            } else if (name == "indexPlan") {
                form->setIndexPlan(entry.value.intValue());
            } else if (name == "startTime") {
                form->setStartTime(core::textOrEmpty(entry.value));
            } else if (name == "endTime") {
                form->setEndTime(core::textOrEmpty(entry.value));
            } else if (name == "days") {
                form->setDays(entry.value.intValue());
            } else if (name == "hotelId") {
                form->setHotelId(core::textOrEmpty(entry.value));
            } else if (name == "hotelName") {
                form->setHotelName(core::textOrEmpty(entry.value));
            } else if (name == "hotelAddress") {
                form->setHotelAddress(core::textOrEmpty(entry.value));
            } else if (name == "hotelPrice") {
                form->setHotelPrice(core::textOrEmpty(entry.value));
            } else if (name == "type") {
                form->setType(entry.value.intValue());
            }
        }
        // Has to follow the loop: the record is looked up by hotel, room, plan and dates together,
        // and the entries may arrive in any order.
        form->takeStayRecord();
        return std::static_pointer_cast<ui::ViewController>(form);
    });
}

OrderFormViewController::OrderFormViewController() = default;

// The table is told to drop the form as its data source and delegate, so a table still held
// elsewhere has no tie to it.
OrderFormViewController::~OrderFormViewController() {
    m_keyboardObserver.reset();
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

// Relies on shared ownership, which create() provides. It cannot be used in the constructor or the
// destructor, where shared_from_this has no living owner to return.
std::shared_ptr<OrderFormViewController> OrderFormViewController::self() {
    return std::static_pointer_cast<OrderFormViewController>(shared_from_this());
}

// Finds the record that tells whether a booking for this same stay may already have gone through.
// The leaving alert and the alert handler use it without a null check, so this must run before the
// form is shown. Without a room, the room id and the plan id go in as empty text.
void OrderFormViewController::takeStayRecord() {
    m_uncertainBooking = UncertainBookings::recordFor(
        m_hotelId, m_roomTtem ? core::textOrEmpty(m_roomTtem->roomId) : std::string(),
        core::textOrEmpty(plan()["planid"]), m_startTime, m_endTime);
}

// Asked afresh on each call and not kept, so a login made while the form is open counts from the
// next check on.
bool OrderFormViewController::signedIn() const {
    return MyLirvoObject::sharedMyLirvoObject()->loginBool();
}

// The rate plan the user chose, or an empty value when there is no room or the index is negative.
// The negative test has to come before the cast, since -1 as a size_t would become a huge index.
core::Value OrderFormViewController::plan() const {
    if (!m_roomTtem || m_indexPlan < 0)
        return {};
    return m_roomTtem->roomPlans.at(static_cast<std::size_t>(m_indexPlan));
}

// Judges by the leading characters and the length: 11 characters starting with 13, 15 or 18, or 11
// to 12 starting with 0. An 11-character text starting with 17 is refused. The length is compared
// before text[1] is read, so a lone "1" never reaches past its end.
bool OrderFormViewController::isPhoneNumber(const std::string& text) {
    if (text.empty())
        return false;
    const std::size_t length = core::text::utf16Length(text);
    if (text[0] == '1')
        return length == 11 && (text[1] == '3' || text[1] == '5' || text[1] == '8');
    if (text[0] == '0')
        return length == 11 || length == 12;
    return false;
}

// ===================================================================
// Building the screen

void OrderFormViewController::viewDidLoad() {
    // The order of the steps matters. The fields exist before the login mobile is written into one
    // of them, and the plan's values and the bar's controls are both ready before setUpBottomBar
    // uses them.
    ui::ViewController::viewDidLoad();
    std::shared_ptr<OrderFormViewController> me = self();
    // Controls and gestures get the form weakly. The form owns them, so a strong reference in an
    // action would make a cycle and the form would never be freed.
    std::weak_ptr<OrderFormViewController> weak = me;
    auto action = controlActions::boundTo(weak);
    const ui::Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    const double top = ui::SystemLook::statusBarInset();

    // 1. Background and gestures.
    view()->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_pan = std::make_shared<ui::PanGestureRecognizer>();
    m_pan->addTarget(weak, "handelPan2:", [weak](ui::GestureRecognizer& recognizer) {
        if (auto alive = weak.lock())
            alive->handelPan2(static_cast<ui::PanGestureRecognizer&>(recognizer));
    });
    view()->addGestureRecognizer(m_pan);
    // Attached only while a field is edited.
    m_tap = std::make_shared<ui::TapGestureRecognizer>();
    m_tap->addTarget(weak,
                     "tapClicked:", controlActions::boundTo(weak)(&OrderFormViewController::tapClicked));

    // 2. Services.
    std::weak_ptr<ServiceDelegate> asDelegate = std::static_pointer_cast<ServiceDelegate>(me);
    // Both services report to the form through the same delegate methods. The second one is
    // replaced by a new object each time refreshCustomers runs for a member.
    m_orderDetailService = std::make_shared<OrderDetailService>();
    m_orderDetailService->setDelegate(asDelegate);
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(asDelegate);

    // 3. The form table.
    m_tableRestFrame = ui::Rect{10, 44 + top, width - 20, height - 94 - top};
    // The frame runs from under the top bar to one point above the bottom bar. With a height of
    // 480 and no status bar inset, it starts at 44, is 386 high and ends at 430, while the bar
    // starts at 431.
    m_tableView = std::make_shared<ui::TableView>(m_tableRestFrame);
    m_tableView->setBackgroundColor(ui::Color::clearColor());
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->setBounces(false);
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableView);

    // 4. The guest field.
    m_guestField = std::make_shared<ui::TextField>(ui::Rect{80, 7, 190, 30});
    m_guestField->setFont(ui::Font::systemFontOfSize(15));
    m_guestField->setPlaceholder("姓名");
    m_guestField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    m_guestField->setText(m_userName);
    m_guestField->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));
    m_guestArrow = arrowView();
    // Stays hidden until decideCustomers learns that there are frequent guests to pick from.
    m_guestArrow->setHidden(true);

    // 5. The mobile field.
    m_mobileField = std::make_shared<CustomUITextField>(ui::Rect{80, 7, 160, 30});
    m_mobileField->setKeyboardType(ui::KeyboardType::NumberPad);
    m_mobileField->setFont(ui::Font::systemFontOfSize(15));
    m_mobileField->setPlaceholder("用于接收短信");
    m_mobileField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    m_mobileField->setText(m_userPhone);
    m_mobileField->initLogInBackground();
    m_mobileField->setTag(kMobileFieldTag);
    m_mobileField->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));

    // 6. The plan's values and the first decision.
    m_rooms = 1;
    // Starts with the first arrival option. It has to be set before readArrivalOption, which uses
    // it as the index.
    m_indexGarantee = 0;
    const core::Value chosen = plan();
    m_priceCode = core::textOrEmpty(chosen["priceCode"]);
    m_totalPrice = core::textOrEmpty(chosen["totalprice"]);
    // A plan without nightly prices has no first night: it counts as 0.
    m_fristDayPrice = core::textOrEmpty(chosen["date"].at(0)["price"]);
    m_romms = core::textOrEmpty(chosen["cardrule"]["romms"]);
    // Fills m_garantee and m_moneyRule, which the next two decisions take as input; called later,
    // they would be decided on empty text.
    readArrivalOption();
    m_garanteeBool = BookingGuarantee::isRequired(m_garantee, BookingGuarantee::amountOf(m_romms), m_rooms);
    const auto firstAmount = BookingGuarantee::decidedAmount(m_moneyRule, BookingGuarantee::amountOf(m_romms),
                                                             m_rooms, m_totalPrice, m_fristDayPrice);
    // No amount means the money rule computed nothing; m_garanteePrice then keeps its value, and
    // setUpBottomBar is told so below.
    if (firstAmount)
        m_garanteePrice = *firstAmount;

    // 7. The top bar.
    m_navigationBar =
        GuaranteeFormParts::addTopBar(*view(), MyNavigationBar::initWithBgImage("nav_bar_bg"), "订单填写",
                                      weak, action(&OrderFormViewController::navLeftItemClicked),
                                      action(&OrderFormViewController::navRightItemClicked));

    // 8. The help mask and panel.
    m_maskHelpView = std::make_shared<ui::Button>(bounds);
    // The mask covers the whole view but starts fully transparent. The help panel is its subview,
    // so both appear and vanish with the mask's alpha.
    m_maskHelpView->setBackgroundColor(ui::Color::colorWithRGBA(0, 0, 0, 0.5));
    m_maskHelpView->setAlpha(0);
    m_maskHelpView->addTarget(weak, "closeMaskHelpView:", action(&OrderFormViewController::closeMaskHelpView),
                              ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_maskHelpView);
    // Placed with its top at the view's bottom edge, so it starts just out of sight.
    m_helpPopView = std::make_shared<HelpPopView>(ui::Rect{0, height, width, kHelpPanelHeight});
    m_helpPopView->closeButton().addTarget(
        weak, "closeMaskHelpView:", action(&OrderFormViewController::closeMaskHelpView),
        ui::controlEvent::kTouchUpInside);
    m_maskHelpView->addSubview(m_helpPopView);

    // 9. The bottom bar.
    const ui::Color shadow = ui::Color::colorWithRGB255(183, 52, 0);
    // This button is the left part of the bar and also the container of the price, guarantee and
    // cash-back labels, so their frames are relative to it. Its 216 points and the order button's
    // 104 make a bar 320 wide.
    m_helpButton = std::make_shared<ui::Button>(ui::Rect{0, height - kFormBarHeight, 216, kFormBarHeight});
    m_helpButton->addTarget(weak, "loadHelpPopView:", action(&OrderFormViewController::loadHelpPopView),
                            ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_helpButton);
    m_priceView = std::make_shared<MyPriceView>(ui::Rect{20, 12, 100, 27});
    m_priceView->setTextColor(ui::Color::whiteColor());
    m_priceView->setMarkFont(ui::Font::systemFontOfSize(17));
    m_priceView->setPriceFont(ui::Font::systemFontOfSize(27));
    for (ui::Label* label : {&m_priceView->markLabel(), &m_priceView->priceLabel()}) {
        label->setShadowColor(shadow);
        label->setShadowOffset({1, 1});
    }
    m_helpButton->addSubview(m_priceView);
    // Ends at 35 + 54 = 89, five points before the price, which setUpBottomBar moves to 94 when a
    // guarantee is needed.
    m_guaranteeLabel = std::make_shared<ui::Label>(ui::Rect{35, 12, 54, 27});
    m_guaranteeLabel->setText("需担保");
    m_guaranteeLabel->setFont(ui::Font::systemFontOfSize(18));
    m_guaranteeLabel->setTextColor(ui::Color::whiteColor());
    m_guaranteeLabel->setTextAlignment(ui::TextAlignment::Right);
    m_guaranteeLabel->setBackgroundColor(ui::Color::clearColor());
    m_guaranteeLabel->setShadowColor(shadow);
    m_guaranteeLabel->setShadowOffset({1, 1});
    m_helpButton->addSubview(m_guaranteeLabel);
    // Starts at 125, just past the price view in its place without a guarantee, which ends at 20 +
    // 100 = 120.
    m_cashBackLabel = std::make_shared<ui::Label>(ui::Rect{125, 19, 80, 18});
    m_cashBackLabel->setTextColor(ui::Color::whiteColor());
    m_cashBackLabel->setBackgroundColor(ui::Color::clearColor());
    m_cashBackLabel->setShadowColor(shadow);
    m_cashBackLabel->setShadowOffset({1, 1});
    m_helpButton->addSubview(m_cashBackLabel);
    m_orderButton = std::make_shared<ui::Button>(ui::Rect{216, height - kFormBarHeight, 104, kFormBarHeight});
    m_orderButton->setBackgroundImage(ui::Image::imageNamed("order_submit_btn.png"),
                                      ui::controlState::kNormal);
    m_orderButton->titleLabel().setFont(ui::Font::boldSystemFontOfSize(18));
    m_orderButton->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
    m_orderButton->setTitleShadowColor(ui::Color::colorWithRGB255(255, 72, 0), ui::controlState::kNormal);
    m_orderButton->titleLabel().setShadowOffset({0.5, 0.5});
    m_orderButton->addTarget(weak,
                             "orderButtonClicked:", action(&OrderFormViewController::orderButtonClicked),
                             ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_orderButton);
    // Needs the price view, both labels and both buttons, so it comes after all of them are made.
    setUpBottomBar(true, firstAmount.has_value());

    // 10. A member books for the login mobile by default.
    if (signedIn()) {
        // Replaces the number written into the field in step 5. For a visitor who is not signed
        // in, that earlier number stays.
        m_userPhone = MyLirvoObject::sharedMyLirvoObject()->username();
        m_mobileField->setText(m_userPhone);
    }
}

// Copies the option at m_indexGarantee into members. An index outside the list leaves the option
// empty, so all four texts are cleared instead of keeping those of the option before. It does not
// refresh the bar; timeAndNumberReload does that.
void OrderFormViewController::readArrivalOption() {
    const core::Value options = plan()["Garantee_Details"];
    core::Value option;
    if (m_indexGarantee >= 0 && static_cast<std::size_t>(m_indexGarantee) < options.size())
        option = options.at(static_cast<std::size_t>(m_indexGarantee));
    m_garantee = core::textOrEmpty(option["garantee"]);
    m_latestTime = core::textOrEmpty(option["key"]);
    m_latestTimeVale = core::textOrEmpty(option["value"]);
    m_moneyRule = core::textOrEmpty(option["money_rule"]);
}

// Switches the bar between two looks. With a guarantee it shows the guarantee amount and hides the
// cash-back; otherwise it shows the price of the stay and, if the plan has one, the cash-back.
// Both branches set each label's visibility and the button's enabled state, so nothing is left
// over when the user's choice moves the form from one look to the other.
void OrderFormViewController::setUpBottomBar(bool atLoad, bool amountRecomputed) {
    const std::string mark = BookingGuarantee::mark(m_priceCode);
    if (m_garanteeBool) {
        // The button must be enabled again here, because the look without guarantee or cash-back
        // disables it.
        m_helpButton->setEnabled(true);
        m_helpButton->setBackgroundImage(ui::Image::imageNamed("danbao_info_btn.png"),
                                         ui::controlState::kNormal);
        m_orderButton->setTitle("担保", ui::controlState::kNormal);
        m_guaranteeLabel->setHidden(false);
        m_priceView->setFrame({94, 12, 100, 27});
        m_priceView->setMark(mark);
        // An option whose money rule computes nothing leaves the amount shown as it was.
        if (amountRecomputed)
            m_priceView->setText(core::text::formatD(m_garanteePrice));
        m_cashBackLabel->setHidden(true);
        return;
    }
    m_guaranteeLabel->setHidden(true);
    m_priceView->setFrame({20, 12, 100, 27});
    m_priceView->setMark(mark);
    // At load there is one room, so the plan's own price text is shown untouched. Later the price
    // is multiplied by the rooms: a total of 300 with 2 rooms shows 600. m_totalPrice itself stays
    // the price for one room.
    m_priceView->setText(atLoad ? m_totalPrice
                                : core::text::formatD(BookingGuarantee::times(
                                      m_rooms, BookingGuarantee::amountOf(m_totalPrice))));
    m_orderButton->setTitle("提交订单", ui::controlState::kNormal);
    const std::int64_t jiangjin = BookingGuarantee::amountOf(core::textOrEmpty(plan()["jiangjin"]));
    // The cash-back is per room and per day: 20 for 2 rooms over 3 days makes 2 x 20 x 3 = 120.
    // Below 1 there is nothing to explain, so the label is hidden and the button disabled.
    if (jiangjin >= 1) {
        m_cashBackLabel->setHidden(false);
        m_cashBackLabel->setText(BookingGuarantee::cashBackText(
            BookingGuarantee::times(BookingGuarantee::times(m_rooms, jiangjin), m_days)));
        m_helpButton->setEnabled(true);
        m_helpButton->setBackgroundImage(ui::Image::imageNamed("fanxian_info_btn.png"),
                                         ui::controlState::kNormal);
    } else {
        m_cashBackLabel->setHidden(true);
        m_helpButton->setEnabled(false);
        m_helpButton->setBackgroundImage(ui::Image::imageNamed("order_default_btn.png"),
                                         ui::controlState::kNormal);
    }
}

// Decides the guarantee anew from the current members and redraws the bar. It does not read the
// arrival option itself, so after a change of m_indexGarantee readArrivalOption has to be called
// first, or the old option's rule is applied.
void OrderFormViewController::timeAndNumberReload() {
    const std::int64_t romms = BookingGuarantee::amountOf(m_romms);
    m_garanteeBool = BookingGuarantee::isRequired(m_garantee, romms, m_rooms);
    const auto amount =
        BookingGuarantee::decidedAmount(m_moneyRule, romms, m_rooms, m_totalPrice, m_fristDayPrice);
    // When the rule gives no amount, the last one is kept and the bar leaves the price text alone,
    // so member and label do not drift apart.
    if (amount)
        m_garanteePrice = *amount;
    setUpBottomBar(false, amount.has_value());
}

// ===================================================================
// Appearing: the frequent guests and the keyboard

void OrderFormViewController::viewWillAppear(bool animated) {
    // Runs on every appearance, not just the first, so the guests are looked up again when the
    // user returns from a screen opened on top of the form.
    ui::ViewController::viewWillAppear(animated);
    tapClicked();
    refreshCustomers();
    std::weak_ptr<OrderFormViewController> weak = self();
    // Held only while the form is on screen; viewWillDisappear drops it, so keyboards raised by
    // other screens do not move this one.
    m_keyboardObserver = GuaranteeFormParts::observeKeyboard(
        controlActions::boundTo(weak)(&OrderFormViewController::keyboardwillshow));
}

void OrderFormViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Text typed into the field lives only there until now; it is copied so that m_userPhone
    // matches what the user last saw.
    if (m_mobileField)
        m_userPhone = m_mobileField->text();
    m_keyboardObserver.reset();
}

// Finds out whether there are frequent guests to choose from. A member's are asked from the
// service, whose answer comes back through the service delegate; anyone else's are searched in the
// phone's own store, and the callback goes straight to decideCustomers. Either way the guest field
// keeps its former state until the answer arrives.
void OrderFormViewController::refreshCustomers() {
    if (signedIn()) {
        const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
        m_myLirvoService = std::make_shared<MyLirvoService>();
        m_myLirvoService->setDelegate(
            std::weak_ptr<ServiceDelegate>(std::static_pointer_cast<ServiceDelegate>(self())));
        m_myLirvoService->userGetCommonGuest(
            core::Value::dictionary({{"userid", core::Value(user.userid)}, {"key", core::Value(user.key)}}));
        return;
    }
    std::weak_ptr<OrderFormViewController> weak = self();
    DataFactory::shardDataFactory()->searchWhere(core::Value(), {}, 0, 100, DataFactory::kHotelContact,
                                                 [weak](const auto& models) {
                                                     // The search may answer after the form is gone; the
                                                     // lock then fails and the result is dropped.
                                                     if (auto alive = weak.lock())
                                                         alive->decideCustomers(!models.empty());
                                                 });
}

// With frequent guests on hand the name field no longer takes touches and the arrow shows that a
// guest is picked; with none, the name is typed. Both directions are set, because the answer can
// change between appearances.
void OrderFormViewController::decideCustomers(bool any) {
    m_guestField->setUserInteractionEnabled(!any);
    m_guestArrow->setHidden(!any);
    m_haveCustomer = any;
}

// Hands the picker the index of the last choice and the form as a weak delegate; the choice comes
// back through customerPicker.
void OrderFormViewController::openCustomerPicker() {
    auto picker = ScreenFactory::shared().create(
        "CustomerViewController",
        ScreenValues()
            .setObject("delegate", std::weak_ptr<CustomerViewControllerDelegate>(self()),
                       "<OrderFormViewController>")
            .set("index", core::Value(m_index)));
    push(picker);
}

// Takes over only what is usable: an empty name, or a telephone isPhoneNumber refuses, leaves the
// old text in place. Member and field are set together so they agree. The index is kept in any
// case, as openCustomerPicker passes it on next time.
void OrderFormViewController::customerPicker(ui::ViewController&, const std::string& name,
                                             const std::string& phone, int index) {
    if (!name.empty()) {
        m_userName = name;
        m_guestField->setText(name);
    }
    if (!phone.empty() && isPhoneNumber(phone)) {
        m_userPhone = phone;
        m_mobileField->setText(phone);
    }
    m_index = index;
}

// ===================================================================
// Leaving and the telephone

void OrderFormViewController::navLeftItemClicked() {
    showLeaveAlert();
}

// Both the back button and the pan end here, and nothing is left until the alert is answered. The
// tag is what lets the handler tell this alert from others that report to the same delegate.
void OrderFormViewController::showLeaveAlert() {
    // "Not submitted" is untrue once a booking may have gone through.
    auto alert = ui::AlertView::create(
        std::string("温馨提示"),
        m_uncertainBooking->mayHaveHappened() ? BookingOutcomes::leaveMessage(signedIn())
                                              : "您的订单尚未提交,是否确定离开当前页?",
        std::weak_ptr<ui::AlertViewDelegate>(self()), std::string("取消"), {"离开"});
    alert->setTag(kLeaveAlertTag);
    alert->show();
}

// A pan to the right asks to leave, as the back button does. The distance is measured from where
// the pan began and must exceed kLeavePanDistance; a pan to the left gives a negative distance and
// does nothing. The flag is cleared only when a new pan begins.
void OrderFormViewController::handelPan2(ui::PanGestureRecognizer& recognizer) {
    const double x = recognizer.translationInView(view().get()).x;
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        m_panStartX = x;
        m_panAlerted = false;
        break;
    case ui::GestureRecognizerState::Changed:
        // One alert per pan, however far the finger goes on.
        if (!m_panAlerted && x - m_panStartX > kLeavePanDistance) {
            m_panAlerted = true;
            showLeaveAlert();
        }
        break;
    default:
        break;
    }
}

void OrderFormViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // The uncertain booking's own alert is checked first. When its answer means going on, the
    // order button's action is run again, and the leaving code below is not reached.
    if (m_uncertainBooking->answered(alert, buttonIndex)) {
        orderButtonClicked();
        return;
    }
    // Index 1 is the leave button; cancelling the alert, or an alert with another tag, keeps the
    // form open.
    if (alert.tag() != kLeaveAlertTag || buttonIndex != 1)
        return;
    auto* stack = dynamic_cast<AppNavigationController*>(navigationController());
    if (!stack) {
        // Under a plain navigation controller the form is just popped; with no controller at all
        // nothing happens.
        if (ui::NavigationController* plain = navigationController())
            plain->popViewControllerAnimated(true);
        return;
    }
    if (stack->getIndexCount() == 1) {
        // Reached through the login screen: it goes with the form.
        const int count = static_cast<int>(stack->viewControllers().size());
        // The form is the last screen and the login screen the one before it: in a stack of 4 the
        // call gets 2 and 3. If it reports false, the ordinary pop below still takes the user off
        // the form.
        if (stack->popOneViewController(count - 2, count - 1))
            return;
    }
    stack->popViewController();
}

// Only shows the sheet; the call is made from actionSheetDidDismissWithButtonIndex, once the user
// has chosen.
void OrderFormViewController::navRightItemClicked() {
    HotlineSheet::show(*this, std::weak_ptr<ui::ActionSheetDelegate>(self()));
}

void OrderFormViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // The booking form dials as the detail and result screens do: no blank after "tel:"
    // (that belongs to the card forms' sheet).
    HotlineSheet::answered(sheet, buttonIndex,
                           percentEscapes::escapeAscii("tel:" + Constants::bookingHotline()));
}

} // namespace lirvo
