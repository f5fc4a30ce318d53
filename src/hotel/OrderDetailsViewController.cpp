/*
 * Shows one hotel order as a six-row table with a cancel button and one of two button bars, and
 * runs the actions started from them. The record comes from the opener or, when `m_gotoType` is 1,
 * from the service; `m_detailDic` then feeds the rows, the share text, the map and the pass
 * request. Service replies return through the service callbacks, which pick the bar, show a record
 * or settle a cancel. A cancel with an unclear outcome is followed by a second read, judged
 * against a copy taken beforehand. A downloaded pass is checked against the order before it is
 * stored and offered.
 */
#include "hotel/OrderDetailsViewController.h"
#include "shell/ReadFailure.h"
#include "shell/ReadableAmount.h"
#include "shell/ReadableDate.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PercentEscape.h"
#include "core/Settings.h"
#include "core/ValueText.h"
#include "hotel/MapViewController.h"
#include "location/LocationManager.h"
#include "map/MapsApp.h"
#include "net/HttpMessage.h"
#include "passes/Pass.h"
#include "passes/PassLibrary.h"
#include "service/Constants.h"
#include "service/HotelItem.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "service/ReplyFacts.h"
#include "service/ReplyFields.h"
#include "service/ServiceBase.h"
#include "shell/AppDelegate.h"
#include "shell/AppNavigationController.h"
#include "shell/CancelReadAgain.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyCalendar.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "social/ShareView.h"
#include "storage/DataFactory.h"
#include "storage/HotelOrderModel.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableViewCell.h"
#include "ui/ViewAnimation.h"

#include <algorithm>
#include <any>
#include <cstdio>
#include <utility>

namespace lirvo {

namespace {

ui::Color orange() {
    return ui::Color::colorWithRGB255(245, 106, 12);
}

ui::Color grey() {
    return ui::Color::colorWithWhite(0.4, 1);
}

// Adds the label to `parent` before returning it, so callers may drop the result; it is returned
// for further settings, such as the right alignment of the state text.
std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Rect& frame, double size, ui::Color colour,
                                 const std::string& value) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(ui::Font::systemFontOfSize(size));
    made->setTextColor(colour);
    made->setBackgroundColor(ui::Color::clearColor());
    made->setText(value);
    parent.addSubview(made);
    return made;
}

// One point high and as wide as the table. Callers give the y within the row, usually its last
// point: 49 in the 50-point row, 56 in the 57-point row.
void divider(ui::View& parent, double y) {
    auto line = std::make_shared<ui::ImageView>(ui::Rect{0, y, 300, 1});
    line->setImage(ui::Image::imageNamed("MyDingDanLine_599_1.png"));
    parent.addSubview(line);
}

// Marks a row that opens another screen. `y` roughly centres the 10-point image: a 46-point row
// gives (46 - 10) / 2 = 18.
void arrow(ui::View& parent, double y) {
    auto image = std::make_shared<ui::ImageView>(ui::Rect{280, y, 7, 10});
    image->setImage(ui::Image::imageNamed("home_indicator_icon.png"));
    parent.addSubview(image);
}

// A form field's value: UTF-8, everything but the unreserved characters
// percent-encoded, so "&", "=", "%" and "+" arrive as they were typed.
std::string formEncoded(const std::string& raw) {
    static constexpr core::PercentEscape::Kept kUnreserved =
        core::PercentEscape::Kept::lettersAndDigits().plus("-._~");
    return core::PercentEscape::escapeBytes(raw, kUnreserved);
}

bool endsWith(const std::string& name, const std::string& suffix) {
    // The length test has to come first: with a name shorter than the suffix the unsigned
    // subtraction would wrap round and `compare` would throw. For "a.txt" and ".txt" the
    // comparison starts at 5 - 4 = 1.
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::shared_ptr<OrderDetailsViewController> OrderDetailsViewController::create() {
    return std::make_shared<OrderDetailsViewController>();
}

void OrderDetailsViewController::registerScreen() {
    // The factory builds the screen from loosely typed named values, so each one is checked before
    // use and an absent one leaves the member at its default.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        // Anything but a dictionary is dropped here, so a record handed over by the opener is a
        // dictionary from the start.
        const core::Value record = values.value("detailDic");
        if (record.isDictionary())
            screen->setDetailDic(record);
        if (!values.value("gotoType").isNull())
            screen->setGotoType(static_cast<int>(values.value("gotoType").intValue()));
        if (!values.value("orderId").isNull())
            screen->setOrderId(values.value("orderId"));
        // The callback travels as an object rather than a plain value, so it is looked for among
        // the raw entries by name.
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name != kOrderStateReadKey)
                continue;
            // The pointer form of `any_cast` gives null on a type mismatch instead of throwing; an
            // entry holding some other type is therefore ignored. The type stored must be exactly
            // `OrderStateRead`.
            if (auto* told = std::any_cast<OrderStateRead>(&entry.object))
                screen->setOrderStateRead(*told);
        }
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

OrderDetailsViewController::OrderDetailsViewController() = default;

// Nothing that outlives the screen may call back into it; a pass still
// downloading is dropped, so nothing is written or shown for a screen that left.
OrderDetailsViewController::~OrderDetailsViewController() {
    cancelDownload();
    if (m_orderDetailService)
        m_orderDetailService->setDelegate({});
    if (m_myLirvoService)
        m_myLirvoService->setDelegate({});
    // Updates are stopped before the delegate is cleared, so the location hardware is not left
    // running for a screen that is gone.
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
        m_locationManager->setDelegate({});
    }
    if (m_tableView) {
        m_tableView->setDelegate({});
        m_tableView->setDataSource({});
    }
    // The share panel belongs to the app delegate and can outlive this screen, so it must not keep
    // it as its delegate.
    if (m_shareView)
        m_shareView->setDelegate({});
}

// Needs a `shared_ptr` that already owns the object, which `create` provides. It cannot be used in
// the constructor or the destructor, where `shared_from_this` has no owner to share.
std::shared_ptr<OrderDetailsViewController> OrderDetailsViewController::self() {
    return std::static_pointer_cast<OrderDetailsViewController>(shared_from_this());
}

// Gives an empty string while there is no record, so rows, titles and comparisons can be built
// without testing for one first.
std::string OrderDetailsViewController::field(const char* key) const {
    return m_detailDic.isDictionary() ? core::textOrEmpty(m_detailDic[key]) : std::string();
}

// One fixed name for every order: storing a new pass replaces the one stored before, and
// `storedPassNames` finds it in the same directory.
std::string OrderDetailsViewController::passFilePath() {
    return core::FileSystem::libraryDirectory() + "/" + kPassFileName;
}

// ===================================================================
// Building the screen

void OrderDetailsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Height taken by the status bar; the positions of the cancel button and the table are shifted
    // down by it.
    const double y0 = ui::SystemLook::statusBarInset();
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    std::shared_ptr<OrderDetailsViewController> me = self();
    // Controls get a weak handle. The screen owns its bars and buttons, so a strong one in their
    // actions would form a cycle and the destructor would not run.
    std::weak_ptr<OrderDetailsViewController> weak = me;
    m_orderDetailService = std::make_shared<OrderDetailService>();
    m_orderDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    // Set once here, so a refused call made through this service carries the same wording as the
    // refused row of the cancel outcomes.
    m_myLirvoService->setFailureMessage(kCancelOutcomes.textOf(ChangeOutcome::Kind::kRefused));

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(2, weak, "back",
                                          controlActions::boundTo(weak)(&OrderDetailsViewController::back));
    m_cancelButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_cancelButton->setFrame({245, 12 + y0, 70, 20});
    m_cancelButton->setTitle(std::string(kCancelTitle), ui::controlState::kNormal);
    m_cancelButton->setTitleColor(ui::Color::colorWithRGB255(31, 208, 3), ui::controlState::kNormal);
    m_cancelButton->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    // The cancel button has its own action, `rightAction`, and does not go through the tag switch
    // of `buttonAction`.
    m_cancelButton->setTag(kCancelButtonTag);
    m_cancelButton->addTarget(weak, "rightAction",
                              controlActions::boundTo(weak)(&OrderDetailsViewController::rightAction),
                              ui::controlEvent::kTouchUpInside);
    m_navigationBar->addSubview(m_cancelButton);
    view()->addSubview(m_navigationBar);

    // Both bars must exist before a pass state reply can arrive, because `chooseBar` uses them
    // without a null test.
    createTabBar();
    // Cleared before the look at stored passes: `loactionPassbook` writes the flag only when it
    // finds this order's pass and otherwise leaves it alone.
    m_PKBool = false;
    loactionPassbook();

    // Opened by order id alone: the record is fetched, and the table waits until `showRecord` has
    // something to fill it with. Otherwise the record handed over is shown at once, and without
    // one no table is made.
    if (m_gotoType == 1) {
        const auto user = MyLirvoObject::sharedMyLirvoObject();
        m_myLirvoService->getOrderinfoById(core::Value::dictionary({{"userid", core::Value(user->userid())},
                                                                    {"key", core::Value(user->key())},
                                                                    {"orderid", m_orderId}}));
    } else if (m_detailDic.isDictionary()) {
        createTableView();
    }
}

void OrderDetailsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // A screen opened with its record asks again at each appearance. One that fetches the record
    // waits for it, since the request needs the record's "id"; `serviceFinished` sends it then.
    if (m_gotoType == 0)
        requestPassState();
    removeCancelButtonUnlessCancellable();
}

// With no record the status counts as 0, so the same rule decides before and after the record
// arrives.
bool OrderDetailsViewController::isCancellable() const {
    return CancelReadAgain::cancellable(m_detailDic.isDictionary() ? m_detailDic["status"].intValue() : 0);
}

// The record's own id wins; the id the screen was opened with stands in while the record is absent
// or has none. With `m_orderId` "12" and a record whose "orderid" is "15", the result is "15".
std::string OrderDetailsViewController::orderOnShow() const {
    const std::string id = field("orderid");
    return id.empty() ? core::textOrEmpty(m_orderId) : id;
}

// Only takes the button away. The member keeps the button alive, so `showRecord` can put the same
// one back, action and all.
void OrderDetailsViewController::removeCancelButtonUnlessCancellable() {
    if (isCancellable())
        return;
    if (m_cancelButton)
        m_cancelButton->removeFromSuperview();
}

// The answer comes back through `serviceFinished` under the order detail handle and leads to
// `chooseBar`. Until then both bars stay hidden.
void OrderDetailsViewController::requestPassState() {
    if (!m_orderDetailService) {
        m_orderDetailService = std::make_shared<OrderDetailService>();
        m_orderDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
    }
    m_orderDetailService->getHotelOrderPassBookStatus(m_detailDic.isDictionary() ? m_detailDic["id"]
                                                                                 : core::Value());
}

void OrderDetailsViewController::createTableView() {
    const double y0 = ui::SystemLook::statusBarInset();
    // The white backing is 327 points high against the table's 344: the difference is the last
    // row's 17 points, where the edge image is drawn over the screen's own background.
    m_tableBacking = std::make_shared<ui::View>(ui::Rect{10, 49 + y0, 300, 327});
    m_tableBacking->setBackgroundColor(ui::Color::whiteColor());
    // Inserted at the bottom, with the table just above it. The bars are already in the view by
    // now, and a plain add would lay the table over them.
    view()->insertSubviewAtIndex(m_tableBacking, 0);
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{10, 49 + y0, 300, 344});
    m_tableView->setBackgroundColor(ui::Color::clearColor());
    // The rows fill the table's height exactly, so there is nothing to scroll to.
    m_tableView->setScrollEnabled(false);
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    std::shared_ptr<OrderDetailsViewController> me = self();
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    view()->insertSubviewAtIndex(m_tableView, 1);
}

// Builds both bars along the bottom edge at the same place. They differ in button count and in the
// tag of the first button; `chooseBar` shows one at most.
void OrderDetailsViewController::createTabBar() {
    const double w = view()->frame().width();
    const double h = view()->frame().height();
    std::weak_ptr<OrderDetailsViewController> weak = self();
    // `imageFormat` must hold a single %d, filled with the button's index: the third button of the
    // first bar loads "detail_tab_160_94_2.png".
    auto bar = [&](int count, double width, int firstTag, const char* imageFormat) {
        auto made = std::make_shared<ui::View>(ui::Rect{0, h - kBarHeight, w, kBarHeight});
        made->setBackgroundColor(ui::Color::clearColor());
        // Hidden until the pass state is known, so no bar flashes up and is then swapped.
        made->setHidden(true);
        for (int i = 0; i < count; ++i) {
            auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            button->setFrame({width * i, 0, width, kBarHeight});
            // `snprintf` cuts a longer name instead of overrunning the buffer; both formats used
            // here stay well under 63 characters.
            char name[64];
            std::snprintf(name, sizeof name, imageFormat, i);
            button->setImage(ui::Image::imageNamed(name), ui::controlState::kNormal);
            // Tags run upwards from `firstTag` from left to right. The tag constants, the order of
            // the images and the cases in `buttonAction` must agree, or a button does another
            // one's work.
            button->setTag(firstTag + i);
            // The action locks the weak handle at each tap and does nothing once the screen has
            // gone.
            button->addTarget(
                weak, "buttonAction:",
                [weak](ui::Control& control, const ui::Event*) {
                    if (auto alive = weak.lock())
                        alive->buttonAction(control.tag());
                },
                ui::controlEvent::kTouchUpInside);
            made->addSubview(button);
        }
        view()->addSubview(made);
        return made;
    };
    // Four buttons of 80 points make 320; three of 107 make 321. The first bar begins with the
    // pass button, while the second has none and begins with directions.
    m_view1 = bar(4, 80, kPassTag, "detail_tab_160_94_%d.png");
    m_view2 = bar(3, 107, kDirectionsTag2, "detail_tab_214_94_%d.png");
}

// Picks the bar from three things: the system version, the order's status and the pass state, the
// last read together with `m_PKBool`. For example, status 2 with pass state 1 gives the first bar
// when `m_PKBool` is false and the second when it is true.
void OrderDetailsViewController::chooseBar() {
    std::shared_ptr<ui::View> shown;
    // Passes came with iOS 6, so older systems get the bar without a pass button.
    if (!ui::SystemLook::isAtLeast(6.0)) {
        shown = m_view2;
    } else {
        const auto status = m_detailDic.isDictionary() ? m_detailDic["status"].intValue() : 0;
        if (status >= 1 && status <= 3) {
            // Read from the service, which holds the last reply; this is why `chooseBar` runs only
            // after a pass state reply. Any value but 0 or 1 leaves `shown` null.
            const auto pass = m_orderDetailService->orderStatus_PK().intValue();
            if (pass == 0)
                shown = m_view1;
            else if (pass == 1)
                shown = m_PKBool ? m_view2 : m_view1;
        } else {
            shown = m_view2;
        }
    }
    // With `shown` null both comparisons are true and both bars are hidden.
    m_view1->setHidden(shown != m_view1);
    m_view2->setHidden(shown != m_view2);
}

// ===================================================================
// Table

int OrderDetailsViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Must match the height list and the row cases of `cellForRowAtIndexPath`; a new row needs a
    // change in all three, and in the table's frame.
    return 6;
}

std::optional<double> OrderDetailsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath& indexPath) {
    // The heights add up to 50 + 57 + 46 + 44 + 130 + 17 = 344, the height given to the table in
    // `createTableView`. Changing one without the other cuts off rows, because the table does not
    // scroll.
    static constexpr double heights[] = {50, 57, 46, 44, 130, 17};
    // The range test keeps an unexpected row from reading past the array; such a row gets 44.
    return indexPath.row >= 0 && indexPath.row < 6 ? heights[indexPath.row] : 44;
}

std::shared_ptr<ui::TableViewCell>
OrderDetailsViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Each row is built afresh: six rows, none reused for another.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    // Removes only the highlight: taps on the hotel and address rows still reach
    // `didSelectRowAtIndexPath`.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = cell->contentView();
    const ui::Color black = ui::Color::blackColor();
    switch (indexPath.row) {
    case 0: {
        // The customer's order number, "orderid". The pass and the pass state go by the record's
        // "id" instead, and the two are not interchangeable.
        label(content, {10, 10, 150, 30}, 15, orange(), "订单ID：" + field("orderid"));
        auto state = label(content, {210, 10, 80, 30}, 15, grey(), field("orderstatus"));
        state->setTextAlignment(ui::TextAlignment::Right);
        divider(content, 49);
        break;
    }
    case 1: {
        // A room count that is negative or no number shows as none.
        const std::string rooms = m_detailDic.isDictionary() ? readableAmount::of(m_detailDic["rooms"]) : "";
        label(content, {10, 0, 150, 30}, 15, black, field("hotelname"));
        label(content, {10, 30, 150, 25}, 13, grey(),
              field("xinghao") + "  " + (rooms.empty() ? "" : rooms + "间"));
        arrow(content, 23);
        divider(content, 56);
        break;
    }
    case 2:
        label(content, {10, 0, 222, 45}, 15, black, field("address"));
        arrow(content, 18);
        divider(content, 45);
        break;
    case 3:
        // The caption is always drawn, but the amount and its currency sign appear only when the
        // record gives a readable amount, so no bare sign is left standing.
        label(content, {10, 0, 90, 44}, 15, black, "订单金额：");
        if (const std::string amount =
                m_detailDic.isDictionary() ? readableAmount::of(m_detailDic["z_price"]) : "";
            !amount.empty())
            label(content, {80, 0, 120, 44}, 15, orange(), "￥" + amount);
        // A value that is no whole number counts as 0, and the block is drawn from 1 upwards; an
        // amount of 0 shows neither caption nor figure.
        if (m_detailDic.isDictionary() && readableAmount::wholeOf(m_detailDic["fanxian"]).value_or(0) >= 1) {
            label(content, {219, -3, 30, 50}, 15, black, "返：");
            label(content, {243, 0, 50, 44}, 15, orange(), "￥" + readableAmount::of(m_detailDic["fanxian"]));
        }
        divider(content, 43);
        break;
    case 4: {
        // Keeps its caption when the value is empty, unlike `datePair` below, which drops both.
        auto pair = [&](const char* caption, double x, double y, double captionWidth, const char* key,
                        double valueX, double valueWidth) {
            label(content, {x, y, captionWidth, 27}, 12, grey(), caption);
            label(content, {valueX, y, valueWidth, 27}, 12, black, field(key));
        };
        // A date the record cannot give goes with its caption: no "入住日期：7".
        auto datePair = [&](const char* caption, double x, double y, const char* key, double valueX) {
            // The day is worked out before anything is drawn, because an empty result has to
            // suppress the caption too.
            const std::string day = m_detailDic.isDictionary() ? readableDate::of(m_detailDic[key]) : "";
            if (day.empty())
                return;
            label(content, {x, y, 60, 27}, 12, grey(), caption);
            label(content, {valueX, y, 80, 27}, 12, black, day);
        };
        datePair("预订日期：", 10, 13, "uptime", 70);
        datePair("入住日期：", 10, 40, "rzTm1", 70);
        datePair("离店日期：", 155, 40, "rzTm2", 215);
        pair("入住姓名：", 10, 67, 60, "rzname", 70, 90);
        pair("手机号码：", 155, 67, 60, "rzmobile", 215, 80);
        pair("到店时间：", 10, 94, 72, "arrivelatetime", 70, 72);
        // Drawn for the value 1 alone; any other value, or no record, leaves the space beside the
        // arrival time empty.
        if (m_detailDic.isDictionary() && m_detailDic["iscard"].intValue() == 1)
            label(content, {155, 94, 110, 27}, 12, grey(), "已信用卡担保");
        break;
    }
    default: {
        // Clear, so that the screen's background shows through the gaps of the edge image and the
        // table seems to end in a cut edge.
        cell->setBackgroundColor(ui::Color::clearColor());
        auto edge = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 300, 17});
        edge->setImage(ui::Image::imageNamed("JuChi600_34.png"));
        content.addSubview(edge);
        break;
    }
    }
    return cell;
}

void OrderDetailsViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The two rows that carry an arrow react: row 1 opens the hotel and row 2 the map. Taps on the
    // others are ignored.
    if (indexPath.row == 1)
        openHotel();
    else if (indexPath.row == 2)
        openMap();
}

// ===================================================================
// Opening other screens

void OrderDetailsViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

std::shared_ptr<HotelItem> OrderDetailsViewController::hotelItemOf(const core::Value& record) {
    // An item is returned in every case, merely unfilled when there is no dictionary; `openHotel`
    // relies on this and uses the result without a null test.
    auto item = std::make_shared<HotelItem>();
    if (!record.isDictionary())
        return item;
    HotelItem& hotel = *item;
    hotel.hotelId = record["id"];
    hotel.hotelName = record["hotelname"];
    hotel.hotelPicture = record["picture"];
    hotel.hotelMinPicture = record["pic153"];
    hotel.hotelEsdName = record["esdname"];
    hotel.hotelEareaName = record["eareaname"];
    hotel.hotelXingji = record["xingji"];
    hotel.hotelPrice = record["min_jiage"];
    hotel.hotelLng = record["lng"];
    hotel.hotelLat = record["lat"];
    // Crossed, as every other place that fills these two does.
    hotel.hotelBdLng = record["baidu_lat"];
    hotel.hotelBdLat = record["baidu_lng"];
    hotel.hotelScores = record["comment_scores"];
    hotel.hotelEcityId = record["ecityid"];
    hotel.hotelCityName = record["cityname"];
    hotel.hotelJuLi = record["juli"];
    hotel.hotelWifi = record["wifi"];
    hotel.hotelCarpark = record["carpark"];
    hotel.hotelFanXian = record["fanxian"];
    hotel.hotelShortName = record["shortname"];
    hotel.hotelAddress = record["address"];
    hotel.hotelcommentTotle = record["comment_count"];
    hotel.arrivelatetime = record["arrivelatetime"];
    hotel.iscard = record["iscard"];
    hotel.orderid = record["orderid"];
    hotel.orderstatus = record["orderstatus"];
    hotel.rooms = record["rooms"];
    hotel.rzTm1 = record["rzTm1"];
    hotel.rzTm2 = record["rzTm2"];
    hotel.rzmobile = record["rzmobile"];
    hotel.rzname = record["rzname"];
    hotel.status = record["status"];
    hotel.uptime = record["uptime"];
    hotel.xinghao = record["xinghao"];
    hotel.z_price = record["z_price"];
    hotel.zhuangxiu = record["zhuangxiu"];
    return item;
}

// Opens the hotel for a new stay: the dates passed on run from today to tomorrow, not over the
// nights of the order on show.
void OrderDetailsViewController::openHotel() {
    std::shared_ptr<HotelItem> hotel = hotelItemOf(m_detailDic);
    auto screen = ScreenFactory::shared().create(
        "HotelDetailViewController",
        ScreenValues()
            .set("startTime", core::Value(MyCalendar::getTodayDate("yyyy-MM-dd")))
            .set("endTime", core::Value(MyCalendar::getTomorrowDate("yyyy-MM-dd")))
            .setObject("hotelItem", hotel, "<HotelItem " + core::textOrEmpty(hotel->hotelId) + ">"));
    // The cast gives null when there is no navigation controller or it is of another class, and
    // the step is then passed over. It is done ahead of the push, so the stack has the information
    // when the new screen arrives.
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController()))
        stack->addInfoType(1);
    push(screen);
}

void OrderDetailsViewController::openMap() {
    // An empty dictionary stands in for a missing record, so the lookups of "lat" and "lng" below
    // work on a dictionary in either case.
    const core::Value record = m_detailDic.isDictionary() ? m_detailDic : core::Value::dictionary({});
    push(ScreenFactory::shared().create(
        "MapViewController",
        ScreenValues()
            .set("hotelName", core::Value(field("hotelname")))
            .set("hotelAddress", core::Value(field("address")))
            .set("map_coor",
                 core::Value::dictionary({{"latitude", core::Value(record["lat"].doubleValue())},
                                          {"longitude", core::Value(record["lng"].doubleValue())}}))));
}

void OrderDetailsViewController::back() {
    // Stopped before the screen is popped, so a download ending during the move cannot raise an
    // alert or the add screen over the one below.
    cancelDownload();
    stackMoves::popTop(*this);
}

// The bars have separate tags for the same action, so each shared action is reached by two cases.
// The pass has one tag, as only the first bar offers it.
void OrderDetailsViewController::buttonAction(int tag) {
    switch (tag) {
    case kPassTag:
        addPassBook();
        break;
    case kDirectionsTag:
    case kDirectionsTag2:
        startLocation();
        break;
    case kShareTag:
    case kShareTag2:
        shareOrder();
        break;
    case kHotelTag:
    case kHotelTag2:
        openHotel();
        break;
    default:
        break;
    }
}

// ===================================================================
// Replies

void OrderDetailsViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void OrderDetailsViewController::serviceFinished(int handle) {
    // Comes ahead of all the early returns, so the animation ends whichever service replied.
    loadingAnimation::stopLoadingAnimation(*view());
    // The detail service is used here for the pass state alone; its other states change nothing on
    // the screen.
    if (handle == ServiceBase::kOrderDetailServiceHandle) {
        if (m_orderDetailService &&
            m_orderDetailService->orderDetailState() == OrderDetailService::kPassBookState)
            chooseBar();
        return;
    }
    if (handle != ServiceBase::kMyLirvoServiceHandle || !m_myLirvoService)
        return;
    switch (m_myLirvoService->myLirvoServiceState()) {
    case MyLirvoService::kGetOrderinfoById: {
        const core::Value& record = m_myLirvoService->getOrderinfoById();
        // Reads and clears the flag in one step. Were it left set, the next ordinary read would be
        // judged as the follow-up of a cancel.
        const bool readAgain = std::exchange(m_readingAgain, false);
        if (!record.isDictionary()) {
            // The cancel before it may have gone through: the order on show may be cancelled.
            if (readAgain)
                judgeCancelReadAgain(core::Value());
            // An order that could not be read is told, never an empty screen.
            else if (!m_myLirvoService->readVerdict().isAnswered())
                ReadFailure::tell(m_myLirvoService->readVerdict());
            return;
        }
        // A read that follows a cancel is judged first, and the verdict decides whether the record
        // is shown at all.
        if (readAgain) {
            judgeCancelReadAgain(record);
            break;
        }
        // Must precede the pass request, which takes its "id" from the record stored here.
        showRecord(record);
        if (m_gotoType == 1)
            requestPassState();
        break;
    }
    default:
        break;
    }
}

void OrderDetailsViewController::showRecord(const core::Value& record) {
    // Worked out before the record is replaced: afterwards `m_detailDic` would describe the new
    // record, not whether an earlier one was already on show.
    const bool shown = m_detailDic.isDictionary() && m_tableView;
    // A copy, so that later changes to this screen's record do not reach the service's reply.
    m_detailDic = record.mutableCopy();
    // The appearance before the record took the button away: an order that
    // may still be cancelled gets it back; one that may not loses it.
    if (isCancellable() && m_cancelButton && !m_cancelButton->superview() && m_navigationBar)
        m_navigationBar->addSubview(m_cancelButton);
    removeCancelButtonUnlessCancellable();
    // A table on show is refilled in place; a second `createTableView` would stack another table
    // and backing on the screen.
    if (shown)
        m_tableView->reloadData();
    else
        createTableView();
    // Told last, when the record and the screen already agree.
    tellOrderStateRead();
}

// Settles a cancel whose outcome was unclear. `read` is the order as read afterwards, or an empty
// value when that read failed too; the verdict says what to show, store and tell.
void OrderDetailsViewController::judgeCancelReadAgain(const core::Value& read) {
    const CancelReadAgain::Verdict verdict =
        CancelReadAgain::judge(kCancelOutcomes, m_recordBeforeCancel, read);
    // Goes ahead of the button step: `showRecord` may put the cancel button back, and the
    // verdict's removal has to have the last word.
    if (verdict.showsRead)
        showRecord(read);
    if (verdict.buttonGoes && m_cancelButton)
        m_cancelButton->removeFromSuperview();
    // An empty state means there is nothing to store, and the order kept on the phone stays as it
    // is.
    if (!verdict.stateKept.empty())
        keepStateOnPhone(core::Value(verdict.stateKept));
    alert("提示", verdict.text, "确定");
}

void OrderDetailsViewController::serviceFailed(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    // A failed pass state request ends the animation and goes no further, leaving the bars as they
    // were.
    if (handle != ServiceBase::kMyLirvoServiceHandle || !m_myLirvoService)
        return;
    // The cancel before it may have gone through: the order on show may be cancelled.
    if (m_myLirvoService->myLirvoServiceState() == MyLirvoService::kGetOrderinfoById &&
        std::exchange(m_readingAgain, false))
        judgeCancelReadAgain(core::Value());
}

void OrderDetailsViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    // Runs for every ended change, even those the test below turns away, since the animation was
    // started without regard to the call.
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyLirvoServiceHandle || !m_myLirvoService ||
        static_cast<unsigned>(outcome.call) != MyLirvoService::kCancelOrder)
        return;
    // The outcome table decides the next step, so a kind of outcome is given other treatment by
    // changing its row there, not by adding cases here.
    switch (kCancelOutcomes.row(outcome.kind).then) {
    case OutcomeStep::kShowsChange:
        cancelDone(outcome);
        break;
    case OutcomeStep::kReadsAgain:
        // The service may have cancelled the order all the same: the state the
        // screen shows (and its cancel button) would offer a cancel of a
        // cancelled order, so the order is read again.
        readOrderAgain();
        break;
    default:
        // Covers the outcomes that change nothing on the screen. An empty text means there is
        // nothing to tell, and no blank alert is raised.
        if (const std::string text = kCancelOutcomes.textFor(outcome); !text.empty())
            alert("提示", text, "确定");
        break;
    }
}

void OrderDetailsViewController::readOrderAgain() {
    // `rightAction` fills this copy before each cancel; without it there is no order to read and
    // nothing to judge the answer against.
    if (!m_recordBeforeCancel.isDictionary())
        return;
    const auto user = MyLirvoObject::sharedMyLirvoObject();
    // Set before the call goes out, so that whichever callback ends the read finds it.
    // `serviceFinished` and `serviceFailed` both clear it.
    m_readingAgain = true;
    // The id comes from the copy made before the cancel, so the order read is the one whose cancel
    // was sent.
    m_myLirvoService->getOrderinfoById(core::Value::dictionary(
        {{"userid", core::Value(user->userid())},
         {"key", core::Value(user->key())},
         {"orderid", core::Value(core::textOrEmpty(m_recordBeforeCancel["orderid"]))}}));
}

void OrderDetailsViewController::tellOrderStateRead() {
    // The listener is optional. It receives the whole record, so callers update `m_detailDic`
    // first.
    if (m_orderStateRead && m_detailDic.isDictionary())
        m_orderStateRead(m_detailDic);
}

// ===================================================================
// Cancel

void OrderDetailsViewController::rightAction() {
    // The order as it was before the cancel: what a read after an unknown outcome is judged against.
    const std::string id = orderOnShow();
    // An empty dictionary replaces a missing record, because the id is written into it next and
    // `readOrderAgain` insists on a dictionary.
    m_recordBeforeCancel =
        m_detailDic.isDictionary() ? m_detailDic.mutableCopy() : core::Value::dictionary({});
    // Written even if the record lacks one: `orderOnShow` may have taken the id from `m_orderId`,
    // and the second read needs it here.
    m_recordBeforeCancel.set("orderid", core::Value(id));
    // The answer arrives in `serviceChangeEnded`, which either finishes the cancel, reads the
    // order again or tells the refusal.
    m_myLirvoService->CancelOrder(core::Value::dictionary({{"orderid", core::Value(id)}}), self());
}

// The order is cancelled by now, so the button goes whether or not the reply names a new state.
// The state row and the listener follow only if it does.
void OrderDetailsViewController::cancelDone(const ChangeOutcome& outcome) {
    const core::Value& reply = outcome.reply;
    alert("提示", kCancelOutcomes.textFor(outcome), "确定");
    if (m_cancelButton)
        m_cancelButton->removeFromSuperview();
    const core::Value state = reply["result"]["orderstatus"];
    // The state row shows what the service now says ("已取消"), not the
    // state the order had before it was cancelled. The record is copied, so
    // the screen that handed it over keeps its own.
    if (state.isString() && !state.asString().empty() && m_detailDic.isDictionary()) {
        // Changed in a copy and then put in place, so anyone sharing the old record does not see
        // the change.
        core::Value record = m_detailDic.mutableCopy();
        record.set("orderstatus", state);
        m_detailDic = std::move(record);
        if (m_tableView)
            m_tableView->reloadData();
        tellOrderStateRead();
    }
    // Called with whatever the reply gave; a missing state is sorted out there and leaves the
    // stored order alone.
    keepStateOnPhone(state);
}

void OrderDetailsViewController::keepStateOnPhone(const core::Value& state) {
    // Looks the order up by its number among those kept on the phone and rewrites the state of the
    // first match. An order not kept there is not added.
    DataFactory::shardDataFactory()->searchWhere(
        core::Value::dictionary({{"orderid", m_detailDic["orderid"]}}), {}, 0, 100, DataFactory::kHotelOrder,
        [&state](const DAOBase::ModelList& models) {
            // A reply without the new state leaves the kept one as it was.
            if (models.empty() || core::textOrEmpty(state).empty())
                return;
            // The search hands back general models, so the cast confirms that this is a hotel
            // order before its state is written.
            auto* order = dynamic_cast<HotelOrderModel*>(models.front().get());
            if (!order)
                return;
            order->orderstatus = core::textOrEmpty(state);
            DataFactory::shardDataFactory()->updateToDB(*order, DataFactory::kHotelOrder);
        });
}

void OrderDetailsViewController::alert(const std::string& title, const std::string& message,
                                       const std::string& button) {
    ui::AlertView::create(title, message, {}, button)->show();
}

// ===================================================================
// Directions

void OrderDetailsViewController::startLocation() {
    // Made at the first request and kept, so later taps reuse the same manager with its settings
    // and just start it again.
    if (!m_locationManager) {
        m_locationManager = location::LocationManager::create();
        m_locationManager->setDelegate(std::static_pointer_cast<location::LocationManagerDelegate>(self()));
        m_locationManager->setDesiredAccuracy(10);
        m_locationManager->setDistanceFilter(1000);
    }
    m_locationManager->startUpdatingLocation();
}

void OrderDetailsViewController::locationManagerDidUpdateToLocation(
    location::LocationManager& manager, const location::Location& newLocation,
    const std::optional<location::Location>&) {
    // One position is enough. Left running, each later update would call `goToHotel` and open the
    // route again.
    manager.stopUpdatingLocation();
    m_mapUser = newLocation.coordinate();
    goToHotel();
}

void OrderDetailsViewController::locationManagerDidFailWithError(location::LocationManager& manager,
                                                                 const core::Error&) {
    // No route is opened after a failure; the next tap on directions starts a new attempt through
    // `startLocation`.
    manager.stopUpdatingLocation();
}

// Latitude precedes longitude, with six decimals each. From 39.9, 116.4 to 31.2, 121.5 the path is
// "/maps?saddr=39.900000,116.400000&daddr=31.200000,121.500000&dirfl=d".
std::string OrderDetailsViewController::webDirectionsAddress(const location::Coordinate& from,
                                                             const location::Coordinate& to) {
    // Real coordinates need about 70 characters, well within the buffer; anything longer would be
    // cut, not written past its end.
    char path[160];
    std::snprintf(path, sizeof path, "/maps?saddr=%f,%f&daddr=%f,%f&dirfl=d", from.latitude, from.longitude,
                  to.latitude, to.longitude);
    // The host can be replaced by a setting; the default applies when none is stored.
    return core::Settings::string(MapViewController::kWebMapsHostKey,
                                  MapViewController::kDefaultWebMapsHost) +
           path;
}

void OrderDetailsViewController::goToHotel() {
    // A missing record gives 0 for both, keeping the code below free of a second test.
    m_mapCoor = {m_detailDic.isDictionary() ? m_detailDic["lat"].doubleValue() : 0,
                 m_detailDic.isDictionary() ? m_detailDic["lng"].doubleValue() : 0};
    // From 6.0 on, the maps application finds the user's position itself, so `m_mapUser` matters
    // only to the web address built for older systems.
    if (ui::SystemLook::isAtLeast(6.0)) {
        map::MapsLaunchOptions options;
        options.directionsMode = map::MapsLaunchOptions::kDirectionsModeDriving;
        options.showsTraffic = true;
        map::MapsApp::shared().openMapsWithItems(
            {map::MapItem::mapItemForCurrentLocation(),
             map::MapItem::forPlacemark({m_mapCoor.latitude, m_mapCoor.longitude}, field("hotelname"))},
            options);
        return;
    }
    ui::Application::shared().openURL(webDirectionsAddress(m_mapUser, m_mapCoor));
}

// ===================================================================
// Share

std::string OrderDetailsViewController::shareTitle(const core::Value& record) {
    return "Lirvo网】" + (record.isDictionary() ? core::textOrEmpty(record["hotelname"]) : std::string()) +
           "订单";
}

std::string OrderDetailsViewController::shareContent(const core::Value& record) {
    // Works like `field`, but on the record passed in, so the text depends on nothing but its
    // argument and the hotline.
    auto f = [&](const char* key) {
        return record.isDictionary() ? core::textOrEmpty(record[key]) : std::string();
    };
    // A field the record lacks leaves a gap in the sentence, not an error. The arrival time is
    // taken as a bare hour and completed with ":00": "18" reads as "18:00".
    return "【Lirvo网】您于" + f("uptime") + "预订的" + f("hotelname") + f("xinghao") + "。地址：" +
           f("address") + "。最晚入住时间：" + f("rzTm1") + " " + f("arrivelatetime") +
           ":00。如有疑问请致电客服热线" + Constants::bookingHotline() + "。";
}

void OrderDetailsViewController::shareOrder() {
    // The panel is the app's single one, borrowed here; without an app delegate or a panel the tap
    // does nothing.
    auto app = AppDelegate::shared();
    if (!app || !app->shareView())
        return;
    const double h = view()->frame().height();
    // The mask is built on first use and kept. It starts fully transparent so that the animation
    // below can fade it in.
    if (!m_maskView) {
        m_maskView = ui::Button::buttonWithType(ui::ButtonType::Custom);
        m_maskView->setFrame(view()->bounds());
        m_maskView->setBackgroundColor(ui::Color::colorWithRGBA(0, 0, 0, 0.5));
        m_maskView->setAlpha(0);
        std::weak_ptr<OrderDetailsViewController> weak = self();
        m_maskView->addTarget(
            weak, "closeMaskView:", controlActions::boundTo(weak)(&OrderDetailsViewController::closeMaskView),
            ui::controlEvent::kTouchUpInside);
        view()->addSubview(m_maskView);
    }
    m_shareView = app->shareView();
    // Set at every opening, not just the first, because the panel is not this screen's own and the
    // record may have changed since.
    m_shareView->setDelegate(std::static_pointer_cast<ShareViewDelegate>(self()));
    m_shareView->setRootViewController(std::static_pointer_cast<ui::ViewController>(self()));
    m_shareView->setTitle(shareTitle(m_detailDic));
    m_shareView->setContent(shareContent(m_detailDic));
    m_shareView->setLink("");
    m_shareView->setImage(nullptr);
    m_maskView->addSubview(m_shareView);
    // The animation holds its own references to both views, so it does not depend on the members
    // or on the screen itself.
    auto mask = m_maskView;
    auto panel = m_shareView;
    ui::ViewAnimation::animate(kSlideSeconds, [mask, panel, h] {
        mask->setAlpha(1);
        ui::Rect frame = panel->frame();
        // Slides the panel up to h - 226: on a view 480 points high its top stops at 254. x and
        // size are kept.
        panel->setFrame({frame.x(), h - 246 + 20, frame.width(), frame.height()});
    });
}

void OrderDetailsViewController::closeMaskView() {
    // Nothing has been shared yet, so there is nothing to close.
    if (!m_maskView)
        return;
    const double h = view()->frame().height();
    auto mask = m_maskView;
    auto panel = m_shareView;
    // The reverse of the opening: the mask fades out and the panel's top moves to h, just below
    // the visible area. Both are kept for the next opening.
    ui::ViewAnimation::animate(kSlideSeconds, [mask, panel, h] {
        mask->setAlpha(0);
        if (panel) {
            ui::Rect frame = panel->frame();
            panel->setFrame({frame.x(), h, frame.width(), frame.height()});
        }
    });
}

void OrderDetailsViewController::closePicker(ShareView&) {
    // The panel's own close and a tap on the mask end in the same way.
    closeMaskView();
}

// ===================================================================
// Pass

std::vector<std::string> OrderDetailsViewController::storedPassNames() const {
    std::vector<std::string> names;
    // A directory that cannot be listed gives an empty list, which the callers treat like having
    // no pass stored.
    if (auto entries = core::FileSystem::contentsOfDirectory(core::FileSystem::libraryDirectory())) {
        for (const std::string& name : *entries)
            if (endsWith(name, kPassExtension))
                names.push_back(name);
    }
    // Directory listings come in no promised order; sorting makes the result the same from one
    // call to the next.
    std::sort(names.begin(), names.end());
    return names;
}

void OrderDetailsViewController::loactionPassbook() {
    m_passes = storedPassNames();
    // With none or several there is no single pass to match with the order, and `m_PKBool` keeps
    // its value.
    if (m_passes.size() != 1)
        return;
    auto bytes = core::FileSystem::readFile(core::FileSystem::libraryDirectory() + "/" + m_passes.front());
    if (!bytes)
        return;
    std::shared_ptr<passes::Pass> pass = passes::Pass::initWithData(*bytes);
    // The flag becomes true when the stored file is this order's pass and the library does not
    // hold it yet. `addPassBook` can then offer the file without a download.
    if (pass && pass->serialNumber() == field("id"))
        m_PKBool = !passes::PassLibrary::shared().containsPass(*pass);
}

std::string OrderDetailsViewController::passBody(const core::Value& record) {
    // Form names on the left, record keys on the right. "orderid" is filled from the record's
    // "id", the same key that the serial number of the returned pass is compared with.
    static constexpr std::pair<const char*, const char*> fields[] = {
        {"orderid", "id"},           {"guest", "rzname"}, {"mobile", "rzmobile"}, {"price", "z_price"},
        {"room", "xinghao"},         {"indate", "rzTm1"}, {"outdate", "rzTm2"},   {"hotelname", "hotelname"},
        {"hoteladdress", "address"}, {"latitude", "lat"}, {"longitude", "lng"}};
    std::string body;
    for (const auto& [name, key] : fields) {
        // The separator goes before every pair but the first. A guest named "A&B" is sent as
        // guest=A%26B, so the separator stays unambiguous.
        if (!body.empty())
            body += '&';
        const core::Value value = record.isDictionary() ? record[key] : core::Value();
        body += std::string(name) + "=" + formEncoded(value.description());
    }
    return body;
}

void OrderDetailsViewController::addPassBook() {
    // This order's pass is already stored, so it is opened from the phone and no request is sent.
    if (m_PKBool) {
        addPassBookView(false);
        return;
    }
    // An earlier download is stopped first; two running at once would mix their bytes in the one
    // buffer.
    cancelDownload();
    net::URLRequest request;
    request.url = Constants::apiHost() + kPassPath;
    request.method = "POST";
    request.headerFields = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    request.body = core::bytesFromString(passBody(m_detailDic));
    // Emptied along with the status before the new connection exists, so nothing from an earlier
    // attempt can be taken for this one's answer.
    m_connectionData.clear();
    m_responseStatus = 0;
    m_connection = net::URLConnection::create(std::move(request),
                                              std::static_pointer_cast<net::URLConnectionDelegate>(self()));
}

void OrderDetailsViewController::cancelDownload() {
    // May be called at any time and repeatedly: with no download under way it does nothing.
    if (m_connection) {
        m_connection->cancel();
        m_connection.reset();
    }
}

void OrderDetailsViewController::connectionDidReceiveResponse(net::URLConnection&,
                                                              const net::HttpMessage& response) {
    // A response starts the body afresh, so bytes that belonged to an earlier response of the same
    // connection are dropped.
    m_connectionData.clear();
    m_responseStatus = response.statusCode();
}

void OrderDetailsViewController::connectionDidReceiveData(net::URLConnection&, const core::Bytes& data) {
    // The body arrives in pieces, which are joined in the order received; it is parsed only once
    // the loading has finished.
    m_connectionData.insert(m_connectionData.end(), data.begin(), data.end());
}

void OrderDetailsViewController::connectionDidFinishLoading(net::URLConnection&) {
    // Let go first, so that a later `cancelDownload` finds nothing to cancel. The bytes stay in
    // `m_connectionData` for the step that follows.
    m_connection.reset();
    addPassBookView(true);
}

void OrderDetailsViewController::connectionDidFailWithError(net::URLConnection&, const core::Error& error) {
    // The failure goes to the log and not to an alert; with the connection gone, another tap on
    // the pass button starts again.
    m_connection.reset();
    core::Log::line("the pass download failed: " + error.message);
}

// Both ways to a pass meet here. After a download the bytes are checked and stored first; a pass
// already on the phone skips that part. Either way the pass is then opened from its file.
void OrderDetailsViewController::addPassBookView(bool downloaded) {
    if (downloaded) {
        // Only this order's pass replaces the stored one: an error page or a
        // cut-off download would leave nothing to open and lose a good pass.
        core::Error error;
        std::shared_ptr<passes::Pass> pass;
        // Any status but 200 is an error however the body looks; `error` then carries the status
        // for the alert below.
        if (m_responseStatus == 200)
            pass = passes::Pass::initWithData(m_connectionData, &error);
        else
            error = core::Error{passes::Pass::kErrorDomain, passes::Pass::kInvalidDataCode,
                                "The pass could not be downloaded (status " +
                                    std::to_string(m_responseStatus) + ")",
                                core::Value()};
        // A pass of another order is no pass of this stay: it neither replaces the stored one
        // nor is offered.
        if (pass && pass->serialNumber() != field("id")) {
            pass.reset();
            error = core::Error{passes::Pass::kErrorDomain, passes::Pass::kInvalidDataCode,
                                "The pass downloaded is not this order's", core::Value()};
        }
        // All the checks above end here: whichever failed has set `error`, and the file on the
        // phone has not been touched.
        if (!pass) {
            alert("Passes error", error.message, "确定");
            return;
        }
        // Written under the fixed name, replacing the pass stored before. If the write fails, the
        // add screen is not offered.
        if (!core::FileSystem::writeAtomically(passFilePath(), m_connectionData, &error)) {
            alert("Passes error", error.message, "确定");
            return;
        }
    }
    // Tested after the download is stored, so the file stays on the phone even when the library
    // cannot take it now.
    if (!passes::PassLibrary::isPassLibraryAvailable()) {
        alert("Error", "PassKit not available", "Pitty");
        return;
    }
    // Listed again, because the write above may have added the first pass since the screen was
    // loaded.
    m_passes = storedPassNames();
    if (m_passes.size() == 1)
        openPassWithName(m_passes.front());
}

void OrderDetailsViewController::openPassWithName(const std::string& name) {
    core::Error error;
    std::shared_ptr<passes::Pass> pass;
    // Reading and parsing report into the same `error`, so the alert below names whichever step
    // failed.
    if (auto bytes = core::FileSystem::readFile(core::FileSystem::libraryDirectory() + "/" + name, &error))
        pass = passes::Pass::initWithData(*bytes, &error);
    if (!pass) {
        alert("Passes error", error.message, "确定");
        return;
    }
    auto screen = passes::AddPassesViewController::initWithPass(pass);
    // The screen must be the delegate, as it is the one that dismisses the add screen when the
    // user is done.
    screen->setDelegate(std::static_pointer_cast<passes::AddPassesViewControllerDelegate>(self()));
    presentViewController(screen, true);
}

// The add screen was presented from the outermost container: it leaves by itself.
void OrderDetailsViewController::addPassesViewControllerDidFinish(
    passes::AddPassesViewController& controller) {
    controller.dismissViewControllerAnimated(true);
}

} // namespace lirvo
