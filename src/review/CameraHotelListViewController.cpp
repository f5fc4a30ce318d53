/*
 * Shows a paged list of the user's hotels and opens the upload screen with the one tapped. Each
 * appearance empties m_interArrayOn and asks for page 1; the service answers through
 * serviceStarted, serviceFinished and serviceFailed, and good answers append their hotels to the
 * rows. scrollViewDidScroll asks for the next page under two conditions kept in shared state:
 * m_getMoreBool is false, and m_responseIndex equals the number of full pages held. viewDidLoad
 * has to run first, since the callbacks use the table, footer and empty picture it builds without
 * checking for null.
 */
#include "review/CameraHotelListViewController.h"

#include "core/NotificationCenter.h"
#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/AppTabBarController.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace lirvo {

// The screen must be owned by a shared_ptr: viewDidLoad calls shared_from_this, which throws on an
// object that has no such owner.
std::shared_ptr<CameraHotelListViewController> CameraHotelListViewController::create() {
    return std::make_shared<CameraHotelListViewController>();
}

void CameraHotelListViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

CameraHotelListViewController::CameraHotelListViewController()
    : m_myLirvoService(std::make_shared<MyLirvoService>()) {}

// Wires the service here and not in the constructor, where shared_from_this is not usable yet.
// Subviews are added from back to front.
void CameraHotelListViewController::viewDidLoad() {
    // Goes through ui::Responder and then casts sideways: ServiceDelegate is another base of this
    // object, so the second cast has to be a dynamic one. The table's data source and delegate
    // below are reached the same way.
    m_myLirvoService->setDelegate(std::dynamic_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<ui::Responder>(shared_from_this())));
    // A refusal without a reason says what the screen would: never an empty alert.
    m_myLirvoService->setFailureMessage(ReadFailure::kLoadFailedMessage);
    buildPage("选择酒店", true);
    view()->setBackgroundColor(ui::Color::whiteColor());
    // The handler is empty, so a pan recognised here changes nothing on this screen.
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(weak_from_this(), "handelPan2:", [](ui::GestureRecognizer&) {});
    view()->addGestureRecognizer(pan);

    const bool seven = ui::SystemLook::isSevenOrLater();
    m_tableView = std::make_shared<ui::TableView>(
        ui::Rect{0, ui::SystemLook::contentTop(), 320, view()->frame().size.height - 44});
    m_tableView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    if (seven)
        m_tableView->setSeparatorInset({0, 0, 0, 0});
    m_footer = std::make_shared<ui::View>();
    m_footer->setFrame({0, 0, 320, 30});
    m_footer->setBackgroundColor(ui::Color::whiteColor());
    auto loading = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 30});
    loading->setText("正在加载...");
    loading->setFont(ui::Font::fontWithName("Helvetica", 20));
    loading->setTextColor(ui::Color::colorWithRGB255(103, 103, 103));
    loading->setTextAlignment(ui::TextAlignment::Center);
    loading->setBackgroundColor(ui::Color::clearColor());
    m_footer->addSubview(loading);
    m_activityView = std::make_shared<ui::ActivityIndicatorView>(ui::Rect{50, 0, 20, 30});
    m_activityView->setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle::Gray);
    m_footer->addSubview(m_activityView);
    // Hidden until serviceStarted reports a further page; showFooter keeps the label and the
    // spinner in step.
    m_footer->setHidden(true);
    m_tableView->setTableFooterView(m_footer);
    auto self = std::static_pointer_cast<ui::Responder>(shared_from_this());
    m_tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(m_tableView);

    // Lies above the table, so it has to stay hidden while there are rows. It starts hidden so
    // that "no hotels" is not claimed before an answer has come.
    m_backgroundNull = std::make_shared<ui::ImageView>(ui::Image::imageNamed("photo_list_null.png"));
    m_backgroundNull->setFrame({0, ui::SystemLook::statusBarInset(), 320, 406});
    m_backgroundNull->setHidden(true);
    view()->addSubview(m_backgroundNull);
    // The table and the picture were added later and would otherwise cover the bar.
    view()->bringSubviewToFront(navigationBar().get());
}

// Starts afresh on each appearance, also on coming back from the upload screen. The rows are
// emptied before page 1 is asked because serviceStarted reads their number to decide on the
// footer. m_getMoreBool is true meanwhile, which keeps scrolling from asking for a page.
void CameraHotelListViewController::viewDidAppear(bool animated) {
    MenuPageViewController::viewDidAppear(animated);
    m_getMoreBool = true;
    m_interArrayOn = core::Value::array();
    m_responseIndex = 1;
    askPage(1);
    m_tableView->reloadData();
}

// Pages count from 1. The page size sent here has to agree with kPageSize, by which the paging
// arithmetic divides the number of rows.
void CameraHotelListViewController::askPage(int page) {
    auto user = MyLirvoObject::sharedMyLirvoObject();
    m_myLirvoService->userUpableHotelList(
        core::Value::dictionary({{"userid", core::Value(user->userid())},
                                 {"key", core::Value(user->key())},
                                 {"pagesize", core::Value("10")},
                                 {"page", core::Value(std::to_string(page))}}));
}

// Keeps paging shut for another kBusySeconds after an answer, then clears m_getMoreBool. A timer
// still pending is called off first, so the wait counts from the latest answer. The weak reference
// lets the screen go while the timer runs.
void CameraHotelListViewController::simulateBusy() {
    if (m_busyTimer)
        m_busyTimer->invalidate();
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    m_busyTimer = core::Timer::scheduledSingleShot(kBusySeconds, [weak](core::Timer&) {
        if (auto alive = std::dynamic_pointer_cast<CameraHotelListViewController>(weak.lock()))
            alive->m_getMoreBool = false;
    });
}

// Makes m_responseIndex equal to the count of full pages, the condition scrollViewDidScroll tests.
// With a page size of 10 and 20 rows, a failed page 3 sets it back from 3 to 2, and the next
// scroll asks for page 3 again. With no rows it becomes 0, so page 1 is asked again.
void CameraHotelListViewController::givePageBack() {
    // The last page asked is the one after those that came back full, as the next scroll asks it.
    m_responseIndex = static_cast<int>(m_interArrayOn.size()) / kPageSize;
}

void CameraHotelListViewController::showFooter(bool shown) {
    m_footer->setHidden(!shown);
    if (shown)
        m_activityView->startAnimating();
    else
        m_activityView->stopAnimating();
}

// Called after a readable answer and not after a failure, so a failed load does not pass for an
// empty list.
void CameraHotelListViewController::updateEmptyPicture() {
    m_backgroundNull->setHidden(m_interArrayOn.size() != 0);
}

void CameraHotelListViewController::back() {
    if (m_busyTimer)
        m_busyTimer->invalidate();
    core::NotificationCenter::defaultCenter().post(AppTabBarController::kShowTabBarNotification);
    dismissViewControllerAnimated(true);
}

// ===================================================================
// Answers

void CameraHotelListViewController::serviceStarted(int handle) {
    if (handle != ServiceBase::kMyLirvoServiceHandle)
        return;
    // The first page loads without the footer, as there are no rows yet for it to follow.
    if (m_interArrayOn.size() != 0)
        showFooter(true);
}

void CameraHotelListViewController::serviceFinished(int handle) {
    if (handle != ServiceBase::kMyLirvoServiceHandle)
        return;
    // Comes before the checks below, so the footer also goes away on the paths that return early.
    showFooter(false);
    if (m_myLirvoService->myLirvoServiceState() != MyLirvoService::kUserUpableHotelList)
        return;
    // Hotels that did not arrive are no empty list. The service tells a
    // refusal itself (its reason, else this screen's failure text).
    if (const ReadVerdict& verdict = m_myLirvoService->readVerdict(); !verdict.isAnswered()) {
        // After a refusal m_responseIndex stays at the page asked for. With 10 rows and page 2
        // refused it is 2 against 1 full page, so scrolling asks no more even once m_getMoreBool
        // is false.
        simulateBusy();
        // A page that did not arrive is asked again by the next scroll past the end; a refusal
        // asks no further page.
        if (verdict.kind() == ReadVerdict::Kind::Unreadable) {
            givePageBack();
            ReadFailure::tellLoadFailed();
        }
        return;
    }
    const core::Value& reply = m_myLirvoService->userUpableHotelList();
    if (!reply.isDictionary())
        return;
    simulateBusy();
    const core::Value hotels = reply["result"]["hotels"];
    // An answer without a hotel array adds no rows; the empty picture then appears if none were
    // held before.
    if (hotels.isArray()) {
        for (std::size_t i = 0; i < hotels.size(); ++i)
            m_interArrayOn.append(hotels.at(i));
    }
    updateEmptyPicture();
    m_tableView->reloadData();
}

// Rows already loaded stay, and the page that failed can be asked for again once the busy time is
// over.
void CameraHotelListViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    if (handle != ServiceBase::kMyLirvoServiceHandle)
        return;
    simulateBusy();
    givePageBack();
    m_tableView->reloadData();
    showFooter(false);
    // A failure is no empty list: the service tells a connection that failed
    // and a time-out, the screen anything else.
    ReadFailure::tellFailure(error);
}

// ===================================================================
// The table

int CameraHotelListViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(m_interArrayOn.size());
}

std::optional<double>
CameraHotelListViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                       const ui::IndexPath& /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
CameraHotelListViewController::cellForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                     const ui::IndexPath& indexPath) {
    // A new cell is built for each call and none is reused, so no subviews of an earlier row need
    // removing.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Identifier");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Guards against a row index that the array, emptied on each appearance, no longer has; such a
    // row gets a blank cell.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_interArrayOn.size())
        return cell;
    const core::Value stay = m_interArrayOn.at(static_cast<std::size_t>(indexPath.row));
    // Added first so that it lies beneath the arrow and the labels; it takes no touches itself.
    auto background = std::make_shared<ui::View>();
    background->setFrame({0, 0, 320, kRowHeight});
    background->setBackgroundColor(ui::Color::whiteColor());
    background->setUserInteractionEnabled(false);
    cell->contentView().addSubview(background);
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::imageNamed("home_indicator_icon.png"));
    arrow->setFrame({304, 27, 7, 10});
    cell->contentView().addSubview(arrow);
    auto name = std::make_shared<ui::Label>(ui::Rect{10, 10, 200, 19});
    name->setFont(ui::Font::systemFontOfSize(15));
    name->setTextColor(ui::Color::blackColor());
    name->setText(core::textOrEmpty(stay["hotelname"]));
    cell->contentView().addSubview(name);
    auto room = std::make_shared<ui::Label>(ui::Rect{10, 40, 200, 16});
    room->setFont(ui::Font::systemFontOfSize(13));
    room->setTextColor(ui::Color::blackColor());
    room->setText(core::textOrEmpty(stay["xinghao"]));
    cell->contentView().addSubview(room);
    return cell;
}

// Hands the row's whole hotel value to the upload screen as "beforeDic".
void CameraHotelListViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                            const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_interArrayOn.size())
        return;
    push(ScreenFactory::shared().create(
        kUploadScreen,
        ScreenValues().set("beforeDic", m_interArrayOn.at(static_cast<std::size_t>(indexPath.row)))));
}

// Asks for the next page near the end of the content, provided the last page came back full. At 10
// a page, 10 rows with m_responseIndex 1 lead to page 2; if that brings 4, 14 / 10 is 1 against an
// index of 2, and paging ends.
void CameraHotelListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Height still below the visible part: content 900, offset 450 and frame 400 leave 50. Content
    // shorter than the frame gives a negative value, which also counts as near the end.
    const double left =
        scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.frame().size.height;
    const int full = static_cast<int>(m_interArrayOn.size()) / kPageSize;
    if (left < kNextPageDistance && !m_getMoreBool && m_responseIndex == full) {
        // Both are set before the request, so the further scroll events of the same movement do
        // not ask for the page again.
        m_responseIndex = full + 1;
        m_getMoreBool = true;
        askPage(m_responseIndex);
    }
}

} // namespace lirvo
