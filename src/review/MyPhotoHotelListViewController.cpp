/*
 * Lists the hotels for which the signed-in member has photos, page by page, and opens the photo
 * wall of the one tapped. The first page is asked for once, when the view loads; scrolling near
 * the end asks for the later ones. Answers pass through serviceFinished, which appends the hotels
 * to the row array and redraws, while an unreadable answer or a failure goes to pageFailed. m_page
 * names the page last asked for, and m_getMoreBool blocks paging while a scroll request is out or
 * once the last page is in.
 */
#include "review/MyPhotoHotelListViewController.h"

#include "core/ValueText.h"
#include "review/MyBadgeView.h"
#include "review/PhotoListCell.h"
#include "service/MyLirvoObject.h"
#include "service/MyPhotoService.h"
#include "service/ServiceBase.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/UrlImageView.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"

namespace lirvo {

// The object has to be owned by a shared_ptr, because viewDidLoad and reloadView call
// shared_from_this.
std::shared_ptr<MyPhotoHotelListViewController> MyPhotoHotelListViewController::create() {
    return std::make_shared<MyPhotoHotelListViewController>();
}

void MyPhotoHotelListViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

// Detaches the screen from the table and the service, which are shared and could live on. The
// checks cover a screen whose view was never loaded or that never sent a request.
MyPhotoHotelListViewController::~MyPhotoHotelListViewController() {
    if (m_listTableView) {
        m_listTableView->setDelegate({});
        m_listTableView->setDataSource({});
    }
    if (m_myPhotoService)
        m_myPhotoService->setDelegate({});
}

void MyPhotoHotelListViewController::viewDidLoad() {
    buildPage("酒店相册", true);
    view()->setBackgroundColor(ui::Color::colorWithWhite(244.0 / 255, 1));
    const double top = ui::SystemLook::statusBarInset();
    const ui::Rect bounds = view()->bounds();
    auto me = std::static_pointer_cast<MyPhotoHotelListViewController>(shared_from_this());

    m_listTableView =
        std::make_shared<ui::TableView>(ui::Rect{0, 44 + top, bounds.width(), bounds.height() - 44 - top});
    m_listTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_listTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_listTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // Until the first page arrives the empty picture stands in for the table; serviceFinished then
    // shows one of the two.
    m_listTableView->setHidden(true);
    view()->addSubview(m_listTableView);

    m_backgroundNullView = std::make_shared<ui::ImageView>(ui::Rect{0, 45 + top, bounds.width(), 416});
    m_backgroundNullView->setImage(ui::Image::imageNamed("photo_list_null.png"));
    view()->addSubview(m_backgroundNullView);
    // Table and picture were added after the bar that buildPage made, so the bar is raised above
    // them again.
    view()->bringSubviewToFront(navigationBar().get());

    m_page = 1;
    m_getMoreBool = false;
    m_SO = MyLirvoObject::sharedMyLirvoObject();
    // The request carries the user's id and key, so nothing is asked without a login, and the
    // empty picture stays.
    if (m_SO && m_SO->loginBool())
        reloadView();
    m_myPhotoHotelArray.clear();
}

void MyPhotoHotelListViewController::navLeftItemClicked() {
    back();
}

// Asks for page m_page, which the caller has set. The service is made on first use and kept for
// later pages, and m_SO must be filled by then, as it is read without a check.
void MyPhotoHotelListViewController::reloadView() {
    if (!m_myPhotoService)
        m_myPhotoService = std::make_shared<MyPhotoService>();
    m_myPhotoService->setDelegate(std::static_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<MyPhotoHotelListViewController>(shared_from_this())));
    m_myPhotoService->getMyPhotoHotelList(core::Value::dictionary({
        {"userid", core::Value(m_SO->userid())},
        {"page", core::Value(std::to_string(m_page))},
        {"pagesize", core::Value(kPageSize)},
        {"key", core::Value(m_SO->key())},
    }));
}

void MyPhotoHotelListViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void MyPhotoHotelListViewController::serviceFinished(int handle) {
    // Comes before the checks, so the animation also ends for an answer that is not used here.
    loadingAnimation::stopLoadingAnimation(*view());
    // Only the hotel list is taken in: the handle tells which service answered, the state which of
    // its requests.
    if (handle != ServiceBase::kMyPhotoServiceHandle || !m_myPhotoService ||
        m_myPhotoService->myPhotoServiceState() != MyPhotoService::kHotelListState)
        return;
    if (const ReadVerdict& verdict = m_myPhotoService->readVerdict(); !verdict.isAnswered()) {
        pageFailed(verdict, false);
        return;
    }
    // An entry can hold another type or a null pointer; such entries are passed over. Hotels are
    // copied into the screen's own array, so the rows do not depend on what the service does with
    // its list later.
    for (const auto& entry : *m_myPhotoService->myPhotoHotelArray()) {
        if (const auto* hotel = std::get_if<std::shared_ptr<MyPhotoHotelItem>>(&entry); hotel && *hotel)
            m_myPhotoHotelArray.push_back(**hotel);
    }
    const bool empty = m_myPhotoHotelArray.empty();
    m_listTableView->setHidden(empty);
    m_backgroundNullView->setHidden(!empty);
    m_listTableView->reloadData();
    // Page 2 of 5 leaves the gate open for the next scroll; page 5 of 5 closes it. The total is
    // read from the same answer as the rows.
    m_getMoreBool = m_page >= m_myPhotoService->totalPage().intValue();
}

// A request that failed gives no verdict of its own, so an unreadable one is passed on. The error
// decides whether the user still has to be told.
void MyPhotoHotelListViewController::serviceFailed(int, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself.
    pageFailed(ReadVerdict::unreadable(), !ReadFailure::screenTells(error, true));
}

// The page that failed is asked for again by the next scroll near the end:
// the counter steps back before the flag clears. No empty picture says "none".
void MyPhotoHotelListViewController::pageFailed(const ReadVerdict& verdict, bool told) {
    // When page 3 fails the counter returns to 2, so the next request asks for 3 again and no
    // hotels are left out. It does not go below 0.
    if (m_page > 0)
        --m_page;
    m_getMoreBool = false;
    if (m_myPhotoHotelArray.empty())
        m_backgroundNullView->setHidden(true);
    if (!told)
        ReadFailure::tell(verdict);
}

int MyPhotoHotelListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_myPhotoHotelArray.size());
}

std::optional<double> MyPhotoHotelListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
MyPhotoHotelListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PhotoListCell>(
        tableView.dequeueReusableCellWithIdentifier(PhotoListCell::kReuseIdentifier));
    if (!cell)
        cell =
            std::make_shared<PhotoListCell>(ui::TableViewCellStyle::Default, PhotoListCell::kReuseIdentifier);
    // The table still needs a cell back for a row outside the array, so this check comes after the
    // cell is made.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_myPhotoHotelArray.size())
        return cell;
    const MyPhotoHotelItem& item = m_myPhotoHotelArray[static_cast<std::size_t>(indexPath.row)];
    cell->photoView().setImageFromUrl(false, core::textOrEmpty(item.picture));
    const int count = item.nums.intValue();
    const double width = MyBadgeView::textWidth(count);
    ui::Rect frame = cell->badgeView().frame();
    // A count with wider text moves the badge left by half of the extra width: 10 points more than
    // kNarrowText shift it by 5. The position is worked out from kBadgeX and not from the current
    // frame, so a reused cell does not drift further with each use.
    frame.origin.x = width > MyBadgeView::kNarrowText
                         ? PhotoListCell::kBadgeX - (width - MyBadgeView::kNarrowText) / 2
                         : PhotoListCell::kBadgeX;
    cell->badgeView().setFrame(frame);
    cell->badgeView().setValue(count);
    // A name or time the reply left out (null) shows as nothing, never as "(null)".
    cell->titleLabel().setText(core::textOrEmpty(item.hotelName));
    cell->dateLabel().setText(core::textOrEmpty(item.uptime));
    return cell;
}

void MyPhotoHotelListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_myPhotoHotelArray.size())
        return;
    const MyPhotoHotelItem& item = m_myPhotoHotelArray[static_cast<std::size_t>(indexPath.row)];
    // The wall screen gets the hotel's id and name under these two keys, with the values as the
    // record holds them.
    push(ScreenFactory::shared().create(
        kWallScreen, ScreenValues().set("hotelId", item.hid).set("hotelName", item.hotelName)));
}

void MyPhotoHotelListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double remaining =
        scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.frame().height();
    // With content of 2000, an offset of 1500 and a height of 460, 40 points remain below the
    // visible part. The flag goes up before the request, so the scroll callbacks that follow do
    // not raise the page again; serviceFinished or pageFailed sets it anew.
    if (remaining < kPagingDistance && !m_getMoreBool) {
        m_getMoreBool = true;
        ++m_page;
        reloadView();
    }
}

} // namespace lirvo
