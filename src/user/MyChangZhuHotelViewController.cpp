/*
 * Shows a list of hotels handed in by the creator and lengthens it page by page as the user
 * scrolls towards its end. scrollViewDidScroll() raises m_responseIndex and asks the service for
 * that page; the reply comes back through serviceStarted() and then serviceFinished() or
 * serviceFailed(), which append the rows or give the page number back. m_getMoreBool closes the
 * scroll trigger while a page is on its way and stays set once the service has no more. Tapping a
 * row opens the hotel's detail screen for a stay from today to tomorrow.
 */
#include "user/MyChangZhuHotelViewController.h"
#include "shell/ReadFailure.h"
#include "shell/ReadableAmount.h"

#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"
#include "core/ValueText.h"
#include "search/HotelListViewCell.h"
#include "search/MyLocationView.h"
#include "service/HotelItem.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/AppNavigationController.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyBackView.h"
#include "shell/MyCalendar.h"
#include "shell/MyNavigationBar.h"
#include "shell/MyPriceView.h"
#include "shell/MyStatusView.h"
#include "shell/ScoreText.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/UrlImageView.h"
#include "ui/SystemLook.h"
#include "user/PagingFooter.h"

namespace lirvo {

namespace {

using core::Value;

constexpr const char* kDetailScreen = "HotelDetailViewController";
constexpr const char* kDayFormat = "yyyy-MM-dd";
constexpr const char* kCellIdentifier = "cellID";

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The data-saving setting as text; "" when it is not set.
std::string liuLiang() {
    const Value& setting = core::UserDefaults::standard().object(HotelListViewCell::kLiuLiangBoolKey);
    return setting.isString() ? setting.asString() : std::string();
}

} // namespace

std::shared_ptr<MyChangZhuHotelViewController> MyChangZhuHotelViewController::create() {
    return std::make_shared<MyChangZhuHotelViewController>();
}

void MyChangZhuHotelViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const ScreenValues::Entry* entry = values.find("allArray"))
            screen->setAllArray(entry->value);
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

MyChangZhuHotelViewController::MyChangZhuHotelViewController()
    : m_myLirvoService(std::make_shared<MyLirvoService>()) {}

// The table and footer exist only after viewDidLoad(), hence the null checks for a screen that was
// created but not shown. The service and table are detached first, so one that outlives the screen
// has no delegate left to call.
MyChangZhuHotelViewController::~MyChangZhuHotelViewController() {
    m_myLirvoService->setDelegate({});
    if (m_tableView) {
        m_tableView->setDelegate({});
        m_tableView->setDataSource({});
    }
    if (m_footer)
        m_footer->spinner()->stopAnimating();
}

std::shared_ptr<MyChangZhuHotelViewController> MyChangZhuHotelViewController::self() {
    return std::static_pointer_cast<MyChangZhuHotelViewController>(shared_from_this());
}

// Takes a copy because serviceFinished() appends to this list, and the creator's array should not
// grow with it. Anything but an array becomes a null value, which serviceFinished() turns into an
// array before the first append.
void MyChangZhuHotelViewController::setAllArray(const Value& hotels) {
    m_allArray = hotels.isArray() ? hotels.mutableCopy() : Value();
}

bool MyChangZhuHotelViewController::footerShown() const {
    return m_footer && m_footer->isShown();
}

// ===================================================================
// Building the screen

void MyChangZhuHotelViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<MyChangZhuHotelViewController> weak = me;
    // Set here and not in the constructor, because self() relies on shared_from_this(), which
    // works only once a shared_ptr owns the screen.
    m_myLirvoService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak, "back",
        controlActions::boundTo(weak)(&MyChangZhuHotelViewController::back));
    view()->addSubview(m_navigationBar);

    const double top = ui::SystemLook::contentTop();
    // The table fills what is left below the top: a view 568 high with a top of 64 gives a table
    // 504 high.
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, top, 320, view()->frame().height() - top});
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    if (ui::SystemLook::isSevenOrLater())
        m_tableView->setSeparatorInset({0, 0, 0, 0});
    m_footer = std::make_unique<PagingFooter>(320);
    m_tableView->setTableFooterView(m_footer->view());
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableView);

    // Added after the table so that it lies over it, and hidden until viewDidAppear() knows
    // whether there are hotels.
    m_backgroundNull =
        std::make_shared<ui::ImageView>(ui::Rect{0, ui::SystemLook::statusBarInset(), 320, 406});
    m_backgroundNull->setImage(ui::Image::imageNamed(kEmptyImage));
    m_backgroundNull->setHidden(true);
    view()->addSubview(m_backgroundNull);
}

void MyChangZhuHotelViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    m_backgroundNull->setHidden(!m_allArray.empty());
    m_tableView->reloadData();
}

void MyChangZhuHotelViewController::back() {
    stackMoves::pop(*this);
}

// ===================================================================
// Rows

void MyChangZhuHotelViewController::fillCell(HotelListViewCell& cell, const Value& hotel) {
    // The picture is loaded only when the setting is exactly "no"; an unset setting reads as ""
    // and loads nothing here.
    if (cell.pictureView() && liuLiang() == "no")
        cell.pictureView()->setImageFromUrl(false, core::textOrEmpty(hotel["pic153"]));
    cell.nameLabel().setText(core::textOrEmpty(hotel["hotelname"]));
    cell.gradeLabel().setText(scoreText::withUnit(hotel["comment_scores"], "分"));
    cell.starLabel().setText(core::textOrEmpty(hotel["xingji"]));
    // The test is for the key, not its content: an "esdname" that is present but empty still wins
    // over "eareaname".
    if (hotel.contains("esdname"))
        cell.areaLabel().setText(core::textOrEmpty(hotel["esdname"]));
    else if (hotel.contains("eareaname"))
        cell.areaLabel().setText(core::textOrEmpty(hotel["eareaname"]));
    // A distance, price or cash back that is no number shows as none, as one below 1 does.
    if (readableAmount::wholeOf(hotel["juli"]).value_or(0) >= 1)
        cell.locationLabel().setText(readableAmount::of(hotel["juli"]) + "m");
    if (readableAmount::wholeOf(hotel["min_jiage"]).value_or(0) >= 1) {
        const std::string cityId = core::textOrEmpty(hotel["ecityid"]);
        // The codes match anywhere in the id, so "320100" shows the price without a mark while
        // "310100" gets "￥".
        cell.priceLabel().setMark(contains(cityId, "3201") || contains(cityId, "3301") ? "" : "￥");
        cell.priceLabel().setText(readableAmount::of(hotel["min_jiage"]));
    }
    const bool cashBack = readableAmount::wholeOf(hotel["fanxian"]).value_or(0) >= 1;
    // Unlike distance and price, this label is written in both cases, with "￥0" standing for no
    // cash back.
    cell.backLabel().setText(cashBack ? "￥" + readableAmount::of(hotel["fanxian"]) : "￥0");
    // The service marks a facility with "1" and its absence with "0" (or no key).
    const bool wifi = hotel["wifi"].intValue() == 1;
    const bool carpark = hotel["carpark"].intValue() == 1;
    // The case with both facilities is tested first; otherwise a hotel with wifi and parking would
    // get style 1, the one for wifi alone.
    cell.statusView().setStyle(wifi && carpark ? 3 : wifi ? 1 : carpark ? 2 : 0);
}

int MyChangZhuHotelViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(m_allArray.size());
}

std::optional<double>
MyChangZhuHotelViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                       const ui::IndexPath& /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
MyChangZhuHotelViewController::cellForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                     const ui::IndexPath& indexPath) {
    // A new cell is made for every row instead of reusing one, which is what lets fillCell() leave
    // labels untouched.
    auto cell = std::make_shared<HotelListViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier,
                                                    liuLiang() == "yes" ? 1 : 0);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The cast turns a negative row into a huge number, so the single comparison below covers both
    // ends. A row outside the list gets an unfilled cell.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < m_allArray.size())
        fillCell(*cell, m_allArray.at(row));
    return cell;
}

void MyChangZhuHotelViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                            const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= m_allArray.size())
        return;
    auto item = HotelItem::fromHotel(m_allArray.at(row), false);
    ScreenValues values;
    values.set("startTime", MyCalendar::getTodayDate(kDayFormat));
    values.set("endTime", MyCalendar::getTomorrowDate(kDayFormat));
    values.setObject("hotelItem", item, "<" + item->hotelName.description() + ">");
    auto detail = ScreenFactory::shared().create(kDetailScreen, values);
    // The info type is added before the push, so the stack already has it when the detail screen
    // arrives. With no navigation controller, or one of another class, the cast gives null and
    // this step is skipped.
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController()))
        stack->addInfoType(1);
    stackMoves::push(*this, detail);
}

// The distance left is content height minus offset minus visible height: 2000 - 1400 - 504 leaves
// 96 points below the screen. Content shorter than the table gives a negative number.
void MyChangZhuHotelViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double left =
        scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.bounds().height();
    if (left >= kMoreDistance || m_getMoreBool)
        return;
    // Set before the request, because scrolling goes on reporting while the page loads and each
    // report would otherwise ask for another page.
    m_getMoreBool = true;
    // Raised before the call, since the number is sent as "page" and also tells serviceStarted()
    // which loading sign to show.
    ++m_responseIndex;
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_myLirvoService->myPermanenHotels(Value::dictionary({{"userid", Value(user.userid)},
                                                          {"key", Value(user.key)},
                                                          {"page", Value(std::to_string(m_responseIndex))},
                                                          {"pagesize", Value(kPageSize)}}));
}

// ===================================================================
// Service

void MyChangZhuHotelViewController::serviceStarted(int /*handle*/) {
    // Below page 2 the loading animation covers the view; from page 2 on, the rows stay visible
    // and the footer shows the progress.
    if (m_responseIndex < 2)
        loadingAnimation::startLoadingAnimation(*view());
    else
        m_footer->show(true);
}

// Picks the sign to remove by the same page number that serviceStarted() used, so it must run
// before pageFailed() lowers it. If page 2 failed and the number dropped to 1 first, the footer
// would stay on.
void MyChangZhuHotelViewController::endLoading() {
    if (m_responseIndex < 2)
        loadingAnimation::stopLoadingAnimation(*view());
    else
        m_footer->show(false);
}

void MyChangZhuHotelViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    endLoading();
    // A failure of some other call ends the loading sign but leaves the paging state alone. The
    // last argument is negated: when screenTells() says the screen need not speak, the failure
    // counts as told.
    if (handle == ServiceBase::kMyLirvoServiceHandle &&
        m_myLirvoService->myLirvoServiceState() == MyLirvoService::kMyPermanenHotels)
        pageFailed(ReadVerdict::unreadable(), !ReadFailure::screenTells(error, true));
}

void MyChangZhuHotelViewController::pageFailed(const ReadVerdict& verdict, bool told) {
    // The page did not arrive: given back, the next scroll asks for it again.
    if (m_responseIndex > 1)
        --m_responseIndex;
    // Opens the scroll trigger again. If page 3 failed, the number is back at 2 and the next
    // request is for page 3 once more; page 1 is the lowest it falls to.
    m_getMoreBool = false;
    if (!told)
        ReadFailure::tell(verdict);
}

void MyChangZhuHotelViewController::serviceFinished(int handle) {
    endLoading();
    if (handle != ServiceBase::kMyLirvoServiceHandle ||
        m_myLirvoService->myLirvoServiceState() != MyLirvoService::kMyPermanenHotels)
        return;
    // Must come before the null check below, or a read that failed could be taken for the end of
    // the list and stop the paging for good.
    if (const ReadVerdict& verdict = m_myLirvoService->readVerdict(); !verdict.isAnswered()) {
        pageFailed(verdict, false);
        return;
    }
    const Value& hotels = m_myLirvoService->myPermanenHotelsArray();
    if (hotels.isNull()) {
        // Leaving the flag set keeps scrollViewDidScroll() from asking again. An empty array is
        // different: it adds no rows but clears the flag, so a later scroll asks for the next
        // page.
        m_getMoreBool = true; // a page past the last
        return;
    }
    m_getMoreBool = false;
    // The list is null when the creator gave no array, and the rows below need an array to be
    // appended to.
    if (!m_allArray.isArray())
        m_allArray = Value::array();
    for (const Value& hotel : hotels.items())
        m_allArray.append(hotel);
    m_tableView->reloadData();
}

} // namespace lirvo
