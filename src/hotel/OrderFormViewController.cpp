#include "hotel/OrderFormViewController.h"

#include "contacts/AddressBook.h"
#include "core/RunLoop.h"
#include "core/Text.h"
#include "core/Url.h"
#include "core/ValueText.h"
#include "hotel/ArrivalTimeView.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/GuaranteeFormParts.h"
#include "hotel/HelpPopView.h"
#include "hotel/RoomNumberView.h"
#include "hotel/UncertainBookings.h"
#include "service/Constants.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "shell/AppNavigationController.h"
#include "shell/ControlActions.h"
#include "shell/CustomUITextField.h"
#include "shell/HotlineSheet.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyCalendar.h"
#include "shell/MyNavigationBar.h"
#include "shell/MyPriceView.h"
#include "shell/PercentEscapes.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/WindowEditing.h"
#include "storage/DataFactory.h"
#include "storage/HotelContactModel.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

#include <algorithm>

namespace lirvo {

namespace {

constexpr const char* kRowIdentifier = "SvTableViewCell";
constexpr const char* kArrowImage = "hotel_detail_indicator_608x392.png";
constexpr double kFormRowHeights[] = {44, 43, 43, 45};
constexpr double kHeaderHeight = 68;
constexpr double kFooterHeight = 83;
constexpr double kFormBarHeight = 49;
constexpr double kRoomPanelHeight = 246;
constexpr double kArrivalPanelHeight = 202;
constexpr double kHelpPanelHeight = 198;
constexpr double kRoomPanelRise = 226;
constexpr double kArrivalPanelRise = 182;
constexpr double kHelpPanelRise = 246;
constexpr double kTableRaisedY = -50;

std::shared_ptr<ui::ImageView> arrowView() {
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 6, 9});
    arrow->setImage(ui::Image::imageNamed(kArrowImage));
    return arrow;
}

std::string dayText(const std::shared_ptr<core::DateComponents>& day, bool month) {
    if (!day)
        return "0";
    return core::text::formatD(month ? day->month() : day->day());
}

} // namespace

std::shared_ptr<OrderFormViewController> OrderFormViewController::create() {
    return std::make_shared<OrderFormViewController>();
}

void OrderFormViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto form = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            const std::string& name = entry.name;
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
        form->takeStayRecord();
        return std::static_pointer_cast<ui::ViewController>(form);
    });
}

OrderFormViewController::OrderFormViewController() = default;

OrderFormViewController::~OrderFormViewController() {
    m_keyboardObserver.reset();
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

std::shared_ptr<OrderFormViewController> OrderFormViewController::self() {
    return std::static_pointer_cast<OrderFormViewController>(shared_from_this());
}

void OrderFormViewController::takeStayRecord() {
    m_uncertainBooking = UncertainBookings::recordFor(
        m_hotelId, m_roomTtem ? core::textOrEmpty(m_roomTtem->roomId) : std::string(),
        core::textOrEmpty(plan()["planid"]), m_startTime, m_endTime);
}

bool OrderFormViewController::signedIn() const {
    return MyLirvoObject::sharedMyLirvoObject()->loginBool();
}

core::Value OrderFormViewController::plan() const {
    if (!m_roomTtem || m_indexPlan < 0)
        return {};
    return m_roomTtem->roomPlans.at(static_cast<std::size_t>(m_indexPlan));
}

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
    ui::ViewController::viewDidLoad();
    std::shared_ptr<OrderFormViewController> me = self();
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
    m_orderDetailService = std::make_shared<OrderDetailService>();
    m_orderDetailService->setDelegate(asDelegate);
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(asDelegate);

    // 3. The form table.
    m_tableRestFrame = ui::Rect{10, 44 + top, width - 20, height - 94 - top};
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
    m_indexGarantee = 0;
    const core::Value chosen = plan();
    m_priceCode = core::textOrEmpty(chosen["priceCode"]);
    m_totalPrice = core::textOrEmpty(chosen["totalprice"]);
    // A plan without nightly prices has no first night: it counts as 0.
    m_fristDayPrice = core::textOrEmpty(chosen["date"].at(0)["price"]);
    m_romms = core::textOrEmpty(chosen["cardrule"]["romms"]);
    readArrivalOption();
    m_garanteeBool = BookingGuarantee::isRequired(m_garantee, BookingGuarantee::amountOf(m_romms), m_rooms);
    const auto firstAmount = BookingGuarantee::decidedAmount(m_moneyRule, BookingGuarantee::amountOf(m_romms),
                                                             m_rooms, m_totalPrice, m_fristDayPrice);
    if (firstAmount)
        m_garanteePrice = *firstAmount;

    // 7. The top bar.
    m_navigationBar =
        GuaranteeFormParts::addTopBar(*view(), MyNavigationBar::initWithBgImage("nav_bar_bg"), "订单填写",
                                      weak, action(&OrderFormViewController::navLeftItemClicked),
                                      action(&OrderFormViewController::navRightItemClicked));

    // 8. The help mask and panel.
    m_maskHelpView = std::make_shared<ui::Button>(bounds);
    m_maskHelpView->setBackgroundColor(ui::Color::colorWithRGBA(0, 0, 0, 0.5));
    m_maskHelpView->setAlpha(0);
    m_maskHelpView->addTarget(weak, "closeMaskHelpView:", action(&OrderFormViewController::closeMaskHelpView),
                              ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_maskHelpView);
    m_helpPopView = std::make_shared<HelpPopView>(ui::Rect{0, height, width, kHelpPanelHeight});
    m_helpPopView->closeButton().addTarget(
        weak, "closeMaskHelpView:", action(&OrderFormViewController::closeMaskHelpView),
        ui::controlEvent::kTouchUpInside);
    m_maskHelpView->addSubview(m_helpPopView);

    // 9. The bottom bar.
    const ui::Color shadow = ui::Color::colorWithRGB255(183, 52, 0);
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
    m_guaranteeLabel = std::make_shared<ui::Label>(ui::Rect{35, 12, 54, 27});
    m_guaranteeLabel->setText("需担保");
    m_guaranteeLabel->setFont(ui::Font::systemFontOfSize(18));
    m_guaranteeLabel->setTextColor(ui::Color::whiteColor());
    m_guaranteeLabel->setTextAlignment(ui::TextAlignment::Right);
    m_guaranteeLabel->setBackgroundColor(ui::Color::clearColor());
    m_guaranteeLabel->setShadowColor(shadow);
    m_guaranteeLabel->setShadowOffset({1, 1});
    m_helpButton->addSubview(m_guaranteeLabel);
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
    setUpBottomBar(true, firstAmount.has_value());

    // 10. A member books for the login mobile by default.
    if (signedIn()) {
        m_userPhone = MyLirvoObject::sharedMyLirvoObject()->username();
        m_mobileField->setText(m_userPhone);
    }
}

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

void OrderFormViewController::setUpBottomBar(bool atLoad, bool amountRecomputed) {
    const std::string mark = BookingGuarantee::mark(m_priceCode);
    if (m_garanteeBool) {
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
    m_priceView->setText(atLoad ? m_totalPrice
                                : core::text::formatD(BookingGuarantee::times(
                                      m_rooms, BookingGuarantee::amountOf(m_totalPrice))));
    m_orderButton->setTitle("提交订单", ui::controlState::kNormal);
    const std::int64_t jiangjin = BookingGuarantee::amountOf(core::textOrEmpty(plan()["jiangjin"]));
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

void OrderFormViewController::timeAndNumberReload() {
    const std::int64_t romms = BookingGuarantee::amountOf(m_romms);
    m_garanteeBool = BookingGuarantee::isRequired(m_garantee, romms, m_rooms);
    const auto amount =
        BookingGuarantee::decidedAmount(m_moneyRule, romms, m_rooms, m_totalPrice, m_fristDayPrice);
    if (amount)
        m_garanteePrice = *amount;
    setUpBottomBar(false, amount.has_value());
}

// ===================================================================
// The table

int OrderFormViewController::numberOfRowsInSection(ui::TableView&, int) {
    return 4;
}

std::optional<double> OrderFormViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                       const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row > 3)
        return 0.0;
    return kFormRowHeights[indexPath.row];
}

std::optional<double> OrderFormViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

std::optional<double> OrderFormViewController::heightForFooterInSection(ui::TableView&, int) {
    return kFooterHeight;
}

std::shared_ptr<ui::View> OrderFormViewController::viewForHeaderInSection(ui::TableView& tableView, int) {
    const double width = tableView.frame().size.width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color::clearColor());
    auto name = std::make_shared<ui::Label>(ui::Rect{0, 15, width, 20});
    name->setFont(ui::Font::systemFontOfSize(15));
    name->setTextColor(ui::Color::colorWithWhite(0.2, 1));
    name->setBackgroundColor(ui::Color::clearColor());
    name->setText(m_hotelName);
    header->addSubview(name);
    const auto checkIn = MyCalendar::convertToDateComponents(m_startTime);
    const auto checkOut = MyCalendar::convertToDateComponents(m_endTime);
    auto dates = std::make_shared<ui::Label>(ui::Rect{0, 40, width / 2, 16});
    dates->setFont(ui::Font::systemFontOfSize(13));
    dates->setTextColor(ui::Color::colorWithWhite(0.4, 1));
    dates->setBackgroundColor(ui::Color::clearColor());
    dates->setText(dayText(checkIn, true) + "月" + dayText(checkIn, false) + "日入住 —— " +
                   dayText(checkOut, true) + "月" + dayText(checkOut, false) + "日离店");
    header->addSubview(dates);
    auto nights = std::make_shared<ui::Label>(ui::Rect{200, 40, 100, 16});
    nights->setFont(ui::Font::systemFontOfSize(13));
    nights->setTextColor(ui::Color::colorWithWhite(0.4, 1));
    nights->setTextAlignment(ui::TextAlignment::Right);
    nights->setBackgroundColor(ui::Color::clearColor());
    nights->setText(core::text::format("共%d晚", m_days));
    header->addSubview(nights);
    return header;
}

std::shared_ptr<ui::View> OrderFormViewController::viewForFooterInSection(ui::TableView& tableView, int) {
    const double width = tableView.frame().size.width;
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, kFooterHeight});
    auto message = std::make_shared<ui::ImageView>(ui::Rect{0, 20, width, kFooterHeight});
    message->setImage(ui::Image::imageNamed("order_message.png"));
    footer->addSubview(message);
    return footer;
}

std::shared_ptr<ui::TableViewCell>
OrderFormViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const int row = std::clamp(indexPath.row, 0, 3);
    if (!m_rows[static_cast<std::size_t>(row)])
        m_rows[static_cast<std::size_t>(row)] = makeRow(row);
    return m_rows[static_cast<std::size_t>(row)];
}

// Each row is made once, when first drawn; later choices change its labels.
std::shared_ptr<ui::TableViewCell> OrderFormViewController::makeRow(int row) {
    static const char* backgrounds[] = {"cell_top.png", "cell_middle.png", "cell_middle.png",
                                        "cell_bottom.png"};
    const double width = m_tableView->frame().size.width;
    const double height = kFormRowHeights[row];
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kRowIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, height});
    background->setImage(ui::Image::imageNamed(backgrounds[row]));
    cell->setBackgroundView(background);
    auto title = std::make_shared<ui::Label>(ui::Rect{10, 0, 150, height});
    title->setFont(ui::Font::systemFontOfSize(15));
    title->setTextColor(ui::Color::colorWithWhite(0.2, 1));
    title->setBackgroundColor(ui::Color::clearColor());
    cell->contentView().addSubview(title);
    auto valueLabel = [&] {
        auto label = std::make_shared<ui::Label>(ui::Rect{75, 0, 200, height});
        label->setFont(ui::Font::systemFontOfSize(15));
        label->setTextColor(ui::Color::colorWithWhite(0.4, 1));
        label->setTextAlignment(ui::TextAlignment::Right);
        label->setBackgroundColor(ui::Color::clearColor());
        return label;
    };

    switch (row) {
    case 0: {
        title->setText(m_roomTtem ? core::textOrEmpty(m_roomTtem->roomName) : std::string());
        m_numberLabel = valueLabel();
        const bool ruleHolds = BookingGuarantee::roomRuleHolds(BookingGuarantee::amountOf(m_romms), m_rooms);
        if (!ruleHolds || m_moneyRule == "1" || m_moneyRule == "2")
            m_numberLabel->setText(core::text::format("%d间", m_rooms));
        cell->contentView().addSubview(m_numberLabel);
        cell->setAccessoryView(arrowView());
        break;
    }
    case 1: {
        title->setText("到店时间");
        m_timeLabel = valueLabel();
        readArrivalOption();
        if (m_garantee == "1") {
            if (auto amount =
                    BookingGuarantee::amountForRule(m_moneyRule, m_rooms, m_totalPrice, m_fristDayPrice))
                m_timeLabel->setText(
                    BookingGuarantee::arrivalRowText(m_latestTime, *amount, m_priceCode, true));
        } else {
            m_timeLabel->setText(m_latestTime);
        }
        cell->contentView().addSubview(m_timeLabel);
        cell->setAccessoryView(arrowView());
        break;
    }
    case 2:
        title->setText("入住人");
        cell->contentView().addSubview(m_guestField);
        cell->setAccessoryView(m_guestArrow);
        break;
    default: {
        title->setText("手机号");
        cell->contentView().addSubview(m_mobileField);
        auto address = std::make_shared<ui::Button>(ui::Rect{width - 46.5, 0, 45, 43});
        address->setImage(ui::Image::imageNamed("address_icon.png"), ui::controlState::kNormal);
        std::weak_ptr<OrderFormViewController> weak = self();
        address->addTarget(weak, "addressButtonClicked:",
                           controlActions::boundTo(weak)(&OrderFormViewController::addressButtonClicked),
                           ui::controlEvent::kTouchUpInside);
        cell->contentView().addSubview(address);
        break;
    }
    }
    return cell;
}

void OrderFormViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    switch (indexPath.row) {
    case 0:
        openRoomNumberView();
        break;
    case 1:
        openArrivalTimeView();
        break;
    case 2:
        if (m_haveCustomer)
            openCustomerPicker();
        break;
    default:
        break;
    }
}

// ===================================================================
// The two selection panels

void OrderFormViewController::showPanel(ui::View& panel, double riseFromBottom) {
    const double height = view()->bounds().size.height;
    if (!m_maskView) {
        m_maskView = std::make_shared<ui::Button>(view()->bounds());
        m_maskView->setBackgroundColor(ui::Color::colorWithRGBA(0, 0, 0, 0.5));
        m_maskView->setAlpha(0);
        std::weak_ptr<OrderFormViewController> weak = self();
        m_maskView->addTarget(
            weak, "closeMaskView:", controlActions::boundTo(weak)(&OrderFormViewController::closeMaskView),
            ui::controlEvent::kTouchUpInside);
    }
    view()->addSubview(m_maskView);
    m_maskView->addSubview(panel.sharedView());
    auto mask = m_maskView;
    auto shown = panel.sharedView();
    ui::ViewAnimation::animate(kPanelSeconds, [mask, shown, height, riseFromBottom] {
        mask->setAlpha(1);
        ui::Rect frame = shown->frame();
        frame.origin.y = height - riseFromBottom;
        shown->setFrame(frame);
    });
}

void OrderFormViewController::openRoomNumberView() {
    const ui::Rect bounds = view()->bounds();
    if (!m_roomNumberView) {
        m_roomNumberView =
            RoomNumberView::create({0, bounds.size.height, bounds.size.width, kRoomPanelHeight});
        m_roomNumberView->setDelegate(std::weak_ptr<RoomNumberViewDelegate>(self()));
    }
    m_roomNumberView->setPrice(
        BookingGuarantee::amountOf(m_moneyRule == "2" ? m_totalPrice : m_fristDayPrice));
    m_roomNumberView->setPriceCode(m_priceCode);
    m_roomNumberView->setRooms(m_rooms);
    m_roomNumberView->setRomms(static_cast<int>(BookingGuarantee::amountOf(m_romms)));
    m_roomNumberView->reloadView();
    showPanel(*m_roomNumberView, kRoomPanelRise);
}

void OrderFormViewController::openArrivalTimeView() {
    const ui::Rect bounds = view()->bounds();
    if (!m_arrivalTimeView) {
        m_arrivalTimeView =
            ArrivalTimeView::create({0, bounds.size.height, bounds.size.width, kArrivalPanelHeight});
        m_arrivalTimeView->setDelegate(std::weak_ptr<ArrivalTimeViewDelegate>(self()));
    }
    const core::Value options = plan()["Garantee_Details"];
    m_arrivalTimeView->setGaranteeArray(options.isArray() ? options : core::Value::array());
    m_arrivalTimeView->setRooms(m_rooms);
    m_arrivalTimeView->setIndexGarantee(m_indexGarantee);
    m_arrivalTimeView->setPriceCode(m_priceCode);
    m_arrivalTimeView->setTotlePrice(m_totalPrice);
    m_arrivalTimeView->setFristDayPrice(m_fristDayPrice);
    m_arrivalTimeView->reloadView();
    showPanel(*m_arrivalTimeView, kArrivalPanelRise);
}

void OrderFormViewController::closeMaskView() {
    if (!m_maskView)
        return;
    const double height = view()->bounds().size.height;
    auto mask = m_maskView;
    auto rooms = m_roomNumberView;
    auto arrival = m_arrivalTimeView;
    ui::ViewAnimation::animate(kPanelSeconds, [mask, rooms, arrival, height] {
        mask->setAlpha(0);
        for (ui::View* panel : {static_cast<ui::View*>(rooms.get()), static_cast<ui::View*>(arrival.get())}) {
            if (!panel)
                continue;
            ui::Rect frame = panel->frame();
            frame.origin.y = height;
            panel->setFrame(frame);
        }
    });
}

bool OrderFormViewController::showRoomRuleGuarantee() {
    if (!BookingGuarantee::roomRuleHolds(BookingGuarantee::amountOf(m_romms), m_rooms))
        return false;
    m_garanteePrice = BookingGuarantee::times(
        m_rooms, BookingGuarantee::amountOf(m_moneyRule == "2" ? m_totalPrice : m_fristDayPrice));
    m_numberLabel->setText(BookingGuarantee::roomRowText(m_rooms, m_garanteePrice, m_priceCode));
    return true;
}

void OrderFormViewController::selRoomNumber(int count) {
    m_rooms = count;
    closeMaskView();
    if (!showRoomRuleGuarantee())
        m_numberLabel->setText(core::text::format("%d间", m_rooms));
    if (m_garantee == "1") {
        if (auto amount =
                BookingGuarantee::amountForRule(m_moneyRule, m_rooms, m_totalPrice, m_fristDayPrice))
            m_timeLabel->setText(BookingGuarantee::arrivalRowText(m_latestTime, *amount, m_priceCode, false));
    }
    timeAndNumberReload();
}

void OrderFormViewController::cancelRoomNumberView(RoomNumberView&) {
    closeMaskView();
}

void OrderFormViewController::timeViewBack(int index) {
    m_indexGarantee = index;
    closeMaskView();
    readArrivalOption();
    // The room row's guarantee is computed by the money rule of the arrival now chosen, as the
    // arrival row's and the bar's are: left as it was, it showed another amount than theirs.
    showRoomRuleGuarantee();
    if (m_garantee == "1") {
        if (auto amount =
                BookingGuarantee::amountForRule(m_moneyRule, m_rooms, m_totalPrice, m_fristDayPrice))
            m_timeLabel->setText(BookingGuarantee::arrivalRowText(m_latestTime, *amount, m_priceCode, false));
    } else {
        m_timeLabel->setText(m_latestTime);
    }
    timeAndNumberReload();
}

void OrderFormViewController::cancelArrivalTimeView(ArrivalTimeView&) {
    closeMaskView();
}

// ===================================================================
// The help panel

void OrderFormViewController::loadHelpPopView() {
    if (m_helpButton->isSelected()) {
        closeMaskHelpView();
        return;
    }
    if (m_garanteeBool) {
        m_helpPopView->titleLabel().setText("担保规则");
        m_helpPopView->instructionView().setImage(ui::Image::imageNamed("danbao_text.png"));
    } else {
        m_helpPopView->titleLabel().setText("如何获得返现？");
        m_helpPopView->instructionView().setImage(ui::Image::imageNamed("fanxian_text.png"));
    }
    const double height = view()->bounds().size.height;
    auto mask = m_maskHelpView;
    auto panel = m_helpPopView;
    ui::ViewAnimation::animate(kPanelSeconds, [mask, panel, height] {
        mask->setAlpha(1);
        ui::Rect frame = panel->frame();
        frame.origin.y = height - kHelpPanelRise;
        panel->setFrame(frame);
    });
    m_helpButton->setSelected(true);
}

void OrderFormViewController::closeMaskHelpView() {
    if (!m_maskHelpView)
        return;
    const double height = view()->bounds().size.height;
    auto mask = m_maskHelpView;
    auto panel = m_helpPopView;
    ui::ViewAnimation::animate(kPanelSeconds, [mask, panel, height] {
        mask->setAlpha(0);
        ui::Rect frame = panel->frame();
        frame.origin.y = height;
        panel->setFrame(frame);
    });
    m_helpButton->setSelected(false);
}

// ===================================================================
// Appearing: the frequent guests and the keyboard

void OrderFormViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    tapClicked();
    refreshCustomers();
    std::weak_ptr<OrderFormViewController> weak = self();
    m_keyboardObserver = GuaranteeFormParts::observeKeyboard(
        controlActions::boundTo(weak)(&OrderFormViewController::keyboardwillshow));
}

void OrderFormViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (m_mobileField)
        m_userPhone = m_mobileField->text();
    m_keyboardObserver.reset();
}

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
                                                     if (auto alive = weak.lock())
                                                         alive->decideCustomers(!models.empty());
                                                 });
}

void OrderFormViewController::decideCustomers(bool any) {
    m_guestField->setUserInteractionEnabled(!any);
    m_guestArrow->setHidden(!any);
    m_haveCustomer = any;
}

void OrderFormViewController::openCustomerPicker() {
    auto picker = ScreenFactory::shared().create(
        "CustomerViewController",
        ScreenValues()
            .setObject("delegate", std::weak_ptr<CustomerViewControllerDelegate>(self()),
                       "<OrderFormViewController>")
            .set("index", core::Value(m_index)));
    push(picker);
}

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
// The keyboard

void OrderFormViewController::keyboardwillshow() {
    ui::Window* window = view()->window();
    if (!window)
        return;
    if (windowEditing::findFirstResponder(*window) == m_mobileField)
        putDoneKey();
}

void OrderFormViewController::textFieldDidBeginEditing(ui::TextField& field) {
    if (field.tag() == kMobileFieldTag)
        putDoneKey();
    const double limit = ui::SystemLook::belowStatusBar(480);
    if (view()->bounds().size.height < limit)
        slideTable(true);
    GuaranteeFormParts::attachTap(*this, m_tap);
}

void OrderFormViewController::putDoneKey() {
    std::weak_ptr<OrderFormViewController> weak = self();
    m_mobileField->updateKeyboardButtonFor(
        kDoneKeyTitle, weak,
        "doneButtonPressed:", controlActions::boundTo(weak)(&OrderFormViewController::doneButtonPressed));
}

void OrderFormViewController::textFieldDidEndEditing(ui::TextField& field) {
    if (field.tag() == kMobileFieldTag)
        m_mobileField->updatedeleteDonn();
}

bool OrderFormViewController::textFieldShouldReturn(ui::TextField&) {
    slideTable(false);
    return true;
}

void OrderFormViewController::doneButtonPressed() {
    if (auto window = ui::Application::shared().keyWindow())
        window->endEditing(true);
    slideTable(false);
}

void OrderFormViewController::tapClicked() {
    if (m_guestField)
        m_guestField->resignFirstResponder();
    if (m_mobileField)
        m_mobileField->resignFirstResponder();
    slideTable(false);
}

void OrderFormViewController::slideTable(bool up) {
    if (!m_tableView)
        return;
    if (!up && m_tap)
        view()->removeGestureRecognizer(m_tap.get());
    ui::Rect frame = m_tableRestFrame;
    if (up)
        frame.origin.y = kTableRaisedY;
    if (m_tableView->frame() == frame)
        return;
    auto table = m_tableView;
    ui::ViewAnimation::animate(kPanelSeconds, [table, frame] { table->setFrame(frame); });
}

// ===================================================================
// The order

void OrderFormViewController::orderButtonClicked() {
    closeMaskHelpView();
    const std::string mobile = m_mobileField->text();
    if (!isPhoneNumber(mobile)) {
        ui::AlertView::create(std::string("提示"), "手机号码有误", {}, std::string("取消"), {"确定"})->show();
        return;
    }
    const std::string guest = m_guestField->text();
    if (guest.empty()) {
        ui::AlertView::create(std::nullopt, "请输入入住人姓名", {}, std::string("确定"))->show();
        return;
    }

    const bool member = signedIn();
    if (!member) {
        // The guest is kept on the phone for the next booking; the name is the record's key.
        auto factory = DataFactory::shardDataFactory();
        bool known = false;
        factory->searchWhere(core::Value::dictionary({{"name", core::Value(guest)}}), {}, 0, 100,
                             DataFactory::kHotelContact,
                             [&known](const auto& models) { known = !models.empty(); });
        HotelContactModel contact;
        contact.name = guest;
        contact.phone = mobile;
        if (known) {
            factory->updateToDB(contact, DataFactory::kHotelContact);
            m_userName = guest;
            m_userPhone = mobile;
        } else {
            factory->insertToDB(contact, DataFactory::kHotelContact);
            m_userName = guest;
        }
    }

    const core::Value chosen = plan();
    core::Value order = core::Value::dictionary();
    order.set("priceCode", core::Value(m_priceCode));
    order.set("hid", core::Value(m_hotelId));
    order.set("rid", core::Value(m_roomTtem ? core::textOrEmpty(m_roomTtem->roomId) : std::string()));
    order.set("pid", core::Value(core::textOrEmpty(chosen["planid"])));
    order.set("tm1", core::Value(m_startTime));
    order.set("tm2", core::Value(m_endTime));
    order.set("rm", core::Value(core::text::formatD(m_rooms)));
    order.set("mobile", core::Value(mobile));
    order.set("guest", core::Value(guest));
    order.set("end", core::Value(m_latestTimeVale));
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    if (member)
        order.set("uid", core::Value(user.userid));
    if (m_garanteeBool)
        order.set("garanteePrice", core::Value(core::text::formatD(m_garanteePrice)));
    m_orderDic = order;

    if (!m_garanteeBool) {
        // After a booking that may have gone through, the user first says
        // whether to book again (a card form asks at its own submission).
        if (m_uncertainBooking->allowsSending(std::weak_ptr<ui::AlertViewDelegate>(self())))
            GuaranteeFormParts::sendBooking(*m_orderDetailService, m_orderDic, *m_uncertainBooking, self());
    } else if (!member) {
        pushGuaranteeForm(false);
    } else {
        m_orderDetailService->getUserCards(
            core::Value::dictionary({{"uid", core::Value(user.userid)}, {"key", core::Value(user.key)}}));
    }
}

void OrderFormViewController::pushGuaranteeForm(bool savedCards) {
    ScreenValues values;
    values.set("orderDic", m_orderDic);
    values.setObject(BookingOutcomes::kValueKey, m_uncertainBooking, "<UncertainChange>");
    if (savedCards) {
        const auto cards = m_orderDetailService->userCardsArray();
        values.setObject("userCardsArray", cards, "<" + std::to_string(cards->size()) + " cards>");
    }
    const core::Value rule = plan()["description"]["GaranteeRule"];
    if (!rule.isNull())
        values.set("guaranteeContent", rule);
    auto form = ScreenFactory::shared().create(
        savedCards ? "AssureForm2ViewController" : "AssureForm1ViewController", values);
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController()))
        stack->addNavCount(2);
    push(form);
}

void OrderFormViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

// ===================================================================
// Replies

void OrderFormViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void OrderFormViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle == ServiceBase::kMyLirvoServiceHandle) {
        if (m_myLirvoService &&
            m_myLirvoService->myLirvoServiceState() == MyLirvoService::kUserGetCommonGuest) {
            // Guests that did not arrive are no "no guests", yet the name can still be typed.
            if (const ReadVerdict& verdict = m_myLirvoService->readVerdict(); !verdict.isAnswered()) {
                decideCustomers(false);
                ReadFailure::tell(verdict);
                return;
            }
            decideCustomers(!m_myLirvoService->userGetCommonGuestArray().empty());
        }
        return;
    }
    if (handle != ServiceBase::kOrderDetailServiceHandle || !m_orderDetailService)
        return;
    switch (m_orderDetailService->orderDetailState()) {
    case OrderDetailService::kUserCardsState:
        // Saved cards that did not arrive are no "no saved card": the form stays, and the next
        // 提交订单 asks for them again.
        if (const ReadVerdict& verdict = m_orderDetailService->readVerdict(); !verdict.isAnswered()) {
            ReadFailure::tell(verdict);
            return;
        }
        pushGuaranteeForm(!m_orderDetailService->userCardsArray()->empty());
        break;
    default:
        break;
    }
}

void OrderFormViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    const bool guests = handle == ServiceBase::kMyLirvoServiceHandle && m_myLirvoService &&
                        m_myLirvoService->myLirvoServiceState() == MyLirvoService::kUserGetCommonGuest;
    const bool cards = handle == ServiceBase::kOrderDetailServiceHandle && m_orderDetailService &&
                       m_orderDetailService->orderDetailState() == OrderDetailService::kUserCardsState;
    if (guests)
        decideCustomers(false);
    // The service told a connection that failed and a time-out; the form tells the rest.
    if (guests || cards)
        ReadFailure::tellFailure(error);
}

void OrderFormViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    GuaranteeFormParts::bookingEnded(*this, handle, outcome, m_orderDetailService, *m_uncertainBooking);
}

// ===================================================================
// Leaving and the telephone

void OrderFormViewController::navLeftItemClicked() {
    showLeaveAlert();
}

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
    if (m_uncertainBooking->answered(alert, buttonIndex)) {
        orderButtonClicked();
        return;
    }
    if (alert.tag() != kLeaveAlertTag || buttonIndex != 1)
        return;
    auto* stack = dynamic_cast<AppNavigationController*>(navigationController());
    if (!stack) {
        if (ui::NavigationController* plain = navigationController())
            plain->popViewControllerAnimated(true);
        return;
    }
    if (stack->getIndexCount() == 1) {
        // Reached through the login screen: it goes with the form.
        const int count = static_cast<int>(stack->viewControllers().size());
        if (stack->popOneViewController(count - 2, count - 1))
            return;
    }
    stack->popViewController();
}

void OrderFormViewController::navRightItemClicked() {
    HotlineSheet::show(*this, std::weak_ptr<ui::ActionSheetDelegate>(self()));
}

void OrderFormViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // The booking form dials as the detail and result screens do: no blank after "tel:"
    // (that belongs to the card forms' sheet).
    HotlineSheet::answered(sheet, buttonIndex,
                           percentEscapes::escapeAscii("tel:" + Constants::bookingHotline()));
}

// ===================================================================
// The address book

void OrderFormViewController::addressButtonClicked() {
    if (!contacts::AddressBook::hasAuthorization()) {
        pushAddressBook();
        return;
    }
    switch (contacts::AddressBook::authorizationStatus()) {
    case contacts::AuthorizationStatus::NotDetermined: {
        // The answer comes on the address book's thread; only a weak
        // reference travels there, and the picker opens on the main thread
        // while the form is still in its stack.
        std::weak_ptr<OrderFormViewController> weak = self();
        contacts::AddressBook::requestAccess([weak](bool granted, const std::optional<core::Error>&) {
            if (!granted)
                return;
            core::RunLoop::main().perform([weak] {
                if (auto alive = weak.lock(); alive && alive->navigationController())
                    alive->pushAddressBook();
            });
        });
        break;
    }
    case contacts::AuthorizationStatus::Denied:
    case contacts::AuthorizationStatus::Restricted:
        ui::AlertView::create(std::nullopt, kNoAccessMessage, {}, std::string("OK"))->show();
        break;
    case contacts::AuthorizationStatus::Authorized:
        pushAddressBook();
        break;
    }
}

void OrderFormViewController::pushAddressBook() {
    if (!m_addressBookViewController) {
        m_addressBookViewController = ScreenFactory::shared().create(
            "AddressBookViewController",
            ScreenValues().setObject("delegate", std::weak_ptr<AddressBookViewControllerDelegate>(self()),
                                     "<OrderFormViewController>"));
    }
    push(m_addressBookViewController);
}

void OrderFormViewController::contactsSinglePickerController(ui::ViewController&, const core::Value& person) {
    m_userPhone = core::textOrEmpty(person["tel"]);
    m_mobileField->setText(m_userPhone);
}

} // namespace lirvo
