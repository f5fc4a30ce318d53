/*
 * Lists the hotels saved in the local database and lets the user open or delete them.
 * viewDidLoad() builds the bar and the empty-list picture once; viewWillAppear() relies on both,
 * reads the records again and makes a new table each time the screen is shown. m_sqliteArray is
 * the shared state: row count, cells, taps and deletions go by it, and the table's height and the
 * picture follow its size, so they are updated after each read.
 */
#include "search/MyStoreViewController.h"

#include "core/NotificationCenter.h"
#include "search/HotelListViewCell.h"
#include "service/HotelItem.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/ControlActions.h"
#include "shell/MyCalendar.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/DataFactory.h"
#include "storage/HotelDetailModel.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"

namespace lirvo {

namespace {

constexpr const char* kDayFormat = "yyyy-MM-dd";

} // namespace

// self() calls shared_from_this(), so the controller must be owned by a shared_ptr, as it is from
// here on.
std::shared_ptr<MyStoreViewController> MyStoreViewController::create() {
    return std::make_shared<MyStoreViewController>();
}

void MyStoreViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

MyStoreViewController::MyStoreViewController() = default;

// Detaches the table in case something else still holds it, so that it cannot call back into a
// destroyed controller. The table is null if the screen never appeared.
MyStoreViewController::~MyStoreViewController() {
    if (m_tableView) {
        m_tableView->setDelegate({});
        m_tableView->setDataSource({});
    }
}

// Not for use in the constructor or destructor, where no shared_ptr owns the object.
std::shared_ptr<MyStoreViewController> MyStoreViewController::self() {
    return std::static_pointer_cast<MyStoreViewController>(shared_from_this());
}

// Copies a stored record field by field into the form that the list cell and the detail screen
// take. A field left out here would keep the item's default in both places. Each call makes a new
// item, so assigning to its fields does not alter the record in m_sqliteArray.
std::shared_ptr<HotelItem> MyStoreViewController::hotelItemOf(const HotelDetailModel& record) {
    auto item = std::make_shared<HotelItem>();
    item->hotelId = core::Value(record.hotelId);
    item->hotelName = core::Value(record.hotelName);
    item->hotelMinPicture = core::Value(record.hotelMinPicture);
    item->hotelPicture = core::Value(record.hotelPicture);
    item->hotelEsdName = core::Value(record.hotelEsdName);
    item->hotelEareaName = core::Value(record.hotelEareaName);
    item->hotelPrice = core::Value(record.hotelPrice);
    item->hotelLng = core::Value(record.hotelLng);
    item->hotelLat = core::Value(record.hotelLat);
    item->hotelBdLng = core::Value(record.hotelBdLng);
    item->hotelBdLat = core::Value(record.hotelBdLat);
    item->hotelScores = core::Value(record.hotelScores);
    item->hotelEcityId = core::Value(record.hotelEcityId);
    item->hotelCityName = core::Value(record.hotelCityName);
    item->hotelJuLi = core::Value(record.hotelJuLi);
    item->hotelFanXian = core::Value(record.hotelFanXian);
    item->hotelWifi = core::Value(record.hotelWifi);
    item->hotelCarpark = core::Value(record.hotelCarpark);
    item->hotelXingji = core::Value(record.hotelXingji);
    item->hotelShortName = core::Value(record.hotelShortName);
    item->hotelcommentTotle = core::Value(record.hotelcommentTotle);
    item->hotelAddress = core::Value(record.hotelAddress);
    item->hotelZx = core::Value(record.hotelZx);
    return item;
}

void MyStoreViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    const ui::Rect frame = view()->frame();
    auto container = std::make_shared<ui::View>(ui::Rect{0, 0, frame.width(), frame.height()});
    container->setBackgroundColor(ui::Color::clearColor());
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(me, &MyStoreViewController::handelPan4, "handelPan4:");
    container->addGestureRecognizer(pan);

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle("收  藏");
    // This controller holds the bar, so the bar's button gets a weak pointer; a strong one could
    // form a cycle that keeps the controller alive.
    std::weak_ptr<MyStoreViewController> weak = me;
    m_navigationBar->addLeftItemWithStyle(
        1, weak, "menuItemClicked:", controlActions::boundTo(weak)(&MyStoreViewController::menuItemClicked));
    putEditImage();
    container->addSubview(m_navigationBar);

    m_backgroundNull = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 406});
    m_backgroundNull->setImage(ui::Image::imageNamed(kEmptyImage));
    // Hidden until viewWillAppear() has read the records and knows whether the list is empty.
    m_backgroundNull->setHidden(true);
    container->addSubview(m_backgroundNull);

    view()->addSubview(container);
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
}

void MyStoreViewController::putEditImage() {
    std::weak_ptr<MyStoreViewController> weak = self();
    m_navigationBar->addRightItemWithImage(ui::Image::imageNamed(kEditImage), weak, "bianJi",
                                           controlActions::boundTo(weak)(&MyStoreViewController::bianJi));
}

// Refills m_sqliteArray with the highest rowid first, asking for at most kMostShown records.
// Callers use the list straight after this returns, so they rely on the callback having run by
// then. A model of another type is dropped, and if no models come the list stays empty.
void MyStoreViewController::readFavourites() {
    m_sqliteArray.clear();
    DataFactory::shardDataFactory()->searchWhere(
        core::Value(), "rowid desc", 0, kMostShown, DataFactory::kHotelDetail,
        [this](const DAOBase::ModelList& models) {
            for (const auto& model : models)
                if (auto record = std::dynamic_pointer_cast<HotelDetailModel>(model))
                    m_sqliteArray.push_back(record);
        });
}

void MyStoreViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController()))
        stack->setAppNavType(AppNavigationController::kTypeForwardedPan);
    core::NotificationCenter::defaultCenter().post(AppTabBarController::kShowTabBarNotification);
    // The read comes before the picture and the table's height, which are both derived from the
    // list. The edit image is put back because the table made below is a new one and does not
    // carry on an earlier editing mode.
    readFavourites();
    putEditImage();
    m_backgroundNull->setHidden(!m_sqliteArray.empty());
    createTableView();
    sizeTable();
    auto me = self();
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
}

// Replaces the table instead of reloading it. The new one has a height of 0 until sizeTable()
// runs.
void MyStoreViewController::createTableView() {
    if (m_tableView) {
        m_tableView->removeFromSuperview();
        m_tableView.reset();
    }
    const double top = ui::SystemLook::contentTop();
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, top, 320, 0});
    m_tableView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(m_tableView);
}

// Just tall enough for a few rows; down to the tab bar for many.
void MyStoreViewController::sizeTable() {
    const double h = view()->frame().height();
    const double s = ui::SystemLook::statusBarInset();
    const double top = ui::SystemLook::contentTop();
    const double rows = kRowHeight * static_cast<double>(m_sqliteArray.size());
    // With a view 568 high and an inset of 20, rows totalling less than 439 points set the height
    // themselves; from 439 up the table takes 568 - 89 - 20 = 459. An empty list gives a height of
    // 0, which leaves the empty-list picture uncovered.
    const double height = h - 109 - s > rows ? rows : h - 89 - s;
    m_tableView->setFrame({0, top, 320, height});
}

void MyStoreViewController::menuItemClicked() {
    core::NotificationCenter::defaultCenter().post(AppNavigationController::kHandlePanFromEndNotification);
}

void MyStoreViewController::handelPan4(ui::PanGestureRecognizer& recognizer) {
    AppNavigationController::postAppNav3(recognizer);
}

// Serves both the edit image and the done title. The mode is flipped first and the button then
// chosen by the mode now in force, so setEditing() has to come before the test. With an empty list
// a tap does nothing.
void MyStoreViewController::bianJi() {
    if (m_sqliteArray.empty() || !m_tableView)
        return;
    m_tableView->setEditing(!m_tableView->isEditing(), true);
    m_navigationBar->removeRightItem();
    if (m_tableView->isEditing()) {
        std::weak_ptr<MyStoreViewController> weak = self();
        m_navigationBar->addRightItemWithTitle(kDoneTitle, weak, "bianJi",
                                               controlActions::boundTo(weak)(&MyStoreViewController::bianJi));
    } else {
        putEditImage();
    }
}

int MyStoreViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(m_sqliteArray.size());
}

// sizeTable() multiplies the same constant, so another height here would no longer match the
// table's frame.
std::optional<double> MyStoreViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                     const ui::IndexPath& /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
MyStoreViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A negative row turns into a huge unsigned number, so the single test below catches both
    // ends.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= m_sqliteArray.size())
        return std::make_shared<ui::TableViewCell>();
    auto cell = HotelListViewCell::rowFor(tableView, *hotelItemOf(*m_sqliteArray[row]),
                                          HotelListViewCell::List::Favourites);
    auto line = std::make_shared<ui::ImageView>(ui::Rect{0, 73, cell->frame().width(), 1});
    line->setImage(ui::Image::imageNamed("lineGrayp_320_1.png"));
    cell->contentView().addSubview(line);
    return cell;
}

bool MyStoreViewController::canEditRowAtIndexPath(ui::TableView& /*tableView*/,
                                                  const ui::IndexPath& /*indexPath*/) {
    return true;
}

void MyStoreViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                               const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (style == ui::TableViewCellEditingStyle::Delete && row < m_sqliteArray.size()) {
        // The record leaves the database while the list still holds it to be passed on. It leaves
        // the list before the table removes the row, because the table's row count comes from the
        // list and must already be one lower.
        DataFactory::shardDataFactory()->deleteToDB(*m_sqliteArray[row], DataFactory::kHotelDetail);
        m_sqliteArray.erase(m_sqliteArray.begin() + static_cast<std::ptrdiff_t>(row));
        tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
    }
    readFavourites();
    if (m_sqliteArray.empty()) {
        m_backgroundNull->setHidden(false);
        // bianJi() returns at once for an empty list, so it could not bring the edit image back
        // itself.
        putEditImage();
    } else {
        m_backgroundNull->setHidden(true);
    }
    sizeTable();
}

// Opens the detail screen with a new item and a stay from today to tomorrow. The tab bar hidden
// here is asked for again by viewWillAppear() when the user comes back.
void MyStoreViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                    const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= m_sqliteArray.size())
        return;
    auto item = hotelItemOf(*m_sqliteArray[row]);
    const std::string today = MyCalendar::getTodayDate(kDayFormat);
    const std::string tomorrow = MyCalendar::getTomorrowDate(kDayFormat);
    core::NotificationCenter::defaultCenter().post(AppTabBarController::kHiddenTabBarNotification);
    ScreenValues values;
    values.set("startTime", today).set("endTime", tomorrow);
    values.setObject("hotelItem", item, "<" + item->hotelName.description() + ">");
    auto detail = ScreenFactory::shared().create("HotelDetailViewController", values);
    // Under any other kind of navigation controller the two settings are skipped, but the push is
    // still made.
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController())) {
        stack->setAppNavType(AppNavigationController::kTypeOwnPan);
        stack->addInfoType(1);
    }
    stackMoves::push(*this, detail);
}

} // namespace lirvo
