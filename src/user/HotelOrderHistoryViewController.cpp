/*
 * Lists hotel orders in one of two modes, chosen by the login state at each call: a member sees
 * two paged tabs from the service, anyone else the orders stored on the phone. Scrolling, a tab
 * change or a list too short to scroll leads to askPage, and the answer returns through the
 * service callbacks, which update the tab that was asked for, not the one shown. A later page's
 * number is raised before its request and lowered again if it fails or is given up. Selecting a
 * row fetches its detail, then pushes the detail screen, which reports order states back.
 */
#include "user/HotelOrderHistoryViewController.h"

#include "core/NotificationCenter.h"
#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/AppTabBarController.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ReadableAmount.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/DataFactory.h"
#include "storage/HotelOrderModel.h"
#include "ui/Font.h"
#include "ui/SystemLook.h"
#include "user/HotelOrderCell.h"
#include "user/LoginViewController.h"
#include "user/PagingFooter.h"

#include <functional>

namespace lirvo {

namespace {

using core::Value;

constexpr const char* kOrderDetailScreen = "OrderDetailsViewController";
// The detail screen's value for the callback it tells the order states it reads.
constexpr const char* kOrderStateReadKey = "orderStateRead";
// Indexed by tab, so the order must match m_tabs and the two buttons: 0 is "on", 1 is "off".
constexpr const char* kStatusOf[2] = {"on", "off"};

} // namespace

std::shared_ptr<HotelOrderHistoryViewController> HotelOrderHistoryViewController::create() {
    return std::make_shared<HotelOrderHistoryViewController>();
}

std::shared_ptr<HotelOrderHistoryViewController>
HotelOrderHistoryViewController::createWithValues(const ScreenValues& values) {
    auto screen = create();
    // Entries with other names are passed over, and any of the four may be absent.
    for (const ScreenValues::Entry& entry : values.entries()) {
        if (entry.name == "interArrayOn") {
            screen->setInterArrayOn(entry.value);
        } else if (entry.name == "interPagesOn") {
            // A count that cannot be read leaves pages unset, and then no page is taken for the
            // last one.
            screen->m_tabs[0].pages = readableAmount::wholeOf(entry.value);
        } else if (entry.name == "interArrayOff") {
            screen->setInterArrayOff(entry.value);
        } else if (entry.name == "logoutArray") {
            // The pointer form of any_cast gives null for another type instead of throwing, so the
            // sender must store exactly this vector type to be heard.
            if (const auto* orders =
                    std::any_cast<std::vector<std::shared_ptr<HotelOrderModel>>>(&entry.object))
                screen->setLogoutArray(*orders);
        }
    }
    return screen;
}

void HotelOrderHistoryViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        return std::static_pointer_cast<ui::ViewController>(createWithValues(values));
    });
}

HotelOrderHistoryViewController::HotelOrderHistoryViewController()
    : m_myLirvoService(std::make_shared<MyLirvoService>()) {}

// The service exists from the constructor on, but the table and the footer only once the view has
// loaded, hence their null checks.
HotelOrderHistoryViewController::~HotelOrderHistoryViewController() {
    m_myLirvoService->setDelegate({});
    if (m_tableView) {
        m_tableView->setDelegate({});
        m_tableView->setDataSource({});
    }
    if (m_footer)
        m_footer->spinner()->stopAnimating();
}

std::shared_ptr<HotelOrderHistoryViewController> HotelOrderHistoryViewController::self() {
    return std::static_pointer_cast<HotelOrderHistoryViewController>(shared_from_this());
}

void HotelOrderHistoryViewController::setInterArrayOn(const Value& orders) {
    // Works on a copy because pages are appended and rows replaced later, which must not reach the
    // caller's array. Anything but an array becomes an empty one, so size and append stay usable.
    m_tabs[0].orders = orders.isArray() ? orders.mutableCopy() : Value::array();
}

void HotelOrderHistoryViewController::setInterArrayOff(const Value& orders) {
    m_tabs[1].orders = orders.isArray() ? orders.mutableCopy() : Value::array();
}

void HotelOrderHistoryViewController::setLogoutArray(std::vector<std::shared_ptr<HotelOrderModel>> orders) {
    m_logoutArray = std::move(orders);
}

bool HotelOrderHistoryViewController::signedIn() const {
    return MyLirvoObject::sharedMyLirvoObject()->loginBool();
}

bool HotelOrderHistoryViewController::footerShown() const {
    return m_footer && m_footer->isShown();
}

// ===================================================================
// Building the screen

std::shared_ptr<ui::Button> HotelOrderHistoryViewController::makeTabButton(double x, const char* title,
                                                                           int tag, const char* normal,
                                                                           const char* selected) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({x, ui::SystemLook::belowStatusBar(6.0), 77, 31});
    button->setTitle(std::string(title), ui::controlState::kNormal);
    button->setTag(tag);
    button->setBackgroundImage(ui::Image::imageNamed(normal), ui::controlState::kNormal);
    button->setBackgroundImage(ui::Image::imageNamed(selected), ui::controlState::kSelected);
    button->titleLabel().setFont(ui::Font::fontWithName("Helvetica", 14));
    button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
    button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kSelected);
    button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
    // The screen holds the button, so the closure keeps only a weak pointer; a strong one would
    // form a cycle. The tag is captured by value and names the tab without asking the sender.
    std::weak_ptr<HotelOrderHistoryViewController> weak = self();
    button->addTarget(
        weak, "segmentedSEL:",
        [weak, tag](ui::Control&, const ui::Event*) {
            if (auto alive = weak.lock())
                alive->segmentedSEL(tag);
        },
        ui::controlEvent::kTouchUpInside);
    m_navigationBar->addSubview(button);
    return button;
}

void HotelOrderHistoryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<HotelOrderHistoryViewController> weak = me;
    // Set here and not in the constructor, because shared_from_this needs an object that a
    // shared_ptr already owns.
    m_myLirvoService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak, "back",
        controlActions::boundTo(weak)(&HotelOrderHistoryViewController::back));
    m_segmentBut1 = makeTabButton(83, "进行中", kFirstTabTag, "left_N_154_62.png", "left_G_154_62.png");
    // The highlighted button must agree with m_operationLevel; segmentedSEL moves both together
    // later.
    m_segmentBut1->setSelected(true);
    m_segmentBut2 =
        makeTabButton(160, "已结束", kFirstTabTag + 1, "right_N_154_62.png", "right_G_154_62.png");
    view()->addSubview(m_navigationBar);

    // The table goes in before the empty picture and the banner, so that these two lie above it.
    createTableView();

    const double s = ui::SystemLook::statusBarInset();
    m_backgroundNull = std::make_shared<ui::ImageView>(ui::Rect{0, s, 320, 406});
    m_backgroundNull->setImage(ui::Image::imageNamed(kEmptyImage));
    m_backgroundNull->setHidden(true);
    view()->addSubview(m_backgroundNull);

    m_banner = std::make_shared<ui::ImageView>(ui::Rect{0, 44 + s, 320, 34});
    m_banner->setImage(ui::Image::imageNamed(kBannerImage));
    view()->addSubview(m_banner);
}

void HotelOrderHistoryViewController::createTableView() {
    const double top = ui::SystemLook::contentTop();
    const double height = view()->frame().height() - top;
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, top, 320, height});
    m_tableView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    if (ui::SystemLook::isSevenOrLater())
        m_tableView->setSeparatorInset({0, 0, 0, 0});
    m_footer = std::make_unique<PagingFooter>(320);
    m_tableView->setTableFooterView(m_footer->view());
    auto me = self();
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableView);
}

void HotelOrderHistoryViewController::readLocalOrders() {
    // Emptied first because the callback appends. viewWillAppear uses the list right after this
    // call and the closure holds a bare this, so the search has to call back before it returns.
    m_logoutArray.clear();
    DataFactory::shardDataFactory()->searchWhere(
        Value(), "rowid desc", 0, kMostLocalOrders, DataFactory::kHotelOrder,
        [this](const DAOBase::ModelList& models) {
            for (const auto& model : models)
                if (auto order = std::dynamic_pointer_cast<HotelOrderModel>(model))
                    m_logoutArray.push_back(order);
        });
}

void HotelOrderHistoryViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    const double viewHeight = view()->frame().height();
    const bool member = signedIn();
    // Must be read before the next line overwrites the flag. On the first appearance the flag is
    // unset and counts as false, so a member who opens the screen is not taken for one coming back
    // from the login.
    const bool backFromLogin = member && m_shownSignedOut.value_or(false);
    m_shownSignedOut = !member;
    // The login state can change between two appearances, so each branch sets again everything the
    // other one changes: table frame, banner, right item and tab buttons.
    if (member) {
        const double top = ui::SystemLook::contentTop();
        m_tableView->setFrame({0, top, 320, viewHeight - top});
        m_banner->setHidden(true);
        m_navigationBar->removeRightItem();
        m_segmentBut1->setHidden(false);
        m_segmentBut2->setHidden(false);
        Tab& tab = m_tabs[m_operationLevel];
        m_backgroundNull->setHidden(!tab.orders.empty());
        // Back from the login with nothing listed: the tab starts over at its first page.
        if (backFromLogin && tab.orders.empty()) {
            tab.page = 1;
            tab.getMore = false;
            askPage(m_operationLevel);
        }
    } else {
        // Starts the table under the banner: with a status bar inset of 20 the banner spans 64 to
        // 98, and the table takes the rest from 98 down.
        const double top = m_banner->frame().maxY();
        m_tableView->setFrame({0, top, 320, viewHeight - top});
        std::weak_ptr<HotelOrderHistoryViewController> weak = self();
        m_navigationBar->addRightItemWithTitle(
            kLoginTitle, weak, "login",
            controlActions::boundTo(weak)(&HotelOrderHistoryViewController::login));
        m_segmentBut1->setHidden(true);
        m_segmentBut2->setHidden(true);
        m_banner->setHidden(false);
        // Read at every signed-out appearance, so orders stored or updated in the meantime show.
        // It has to come before the empty check and the reload below, which both use the list.
        readLocalOrders();
        m_backgroundNull->setHidden(!m_logoutArray.empty());
    }
    m_tableView->reloadData();
}

void HotelOrderHistoryViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Done once the screen is up, for rows already there from before, such as those handed over at
    // creation.
    askNextPageIfRowsDoNotFill();
}

// A list that does not fill the table cannot be scrolled to its end, so the scroll handler alone
// might not ask for more. This asks for the next page instead.
void HotelOrderHistoryViewController::askNextPageIfRowsDoNotFill() {
    Tab& tab = m_tabs[m_operationLevel];
    // With pages at 2, page 1 still asks and page 2 is the last. An unknown count never stops the
    // asking here.
    const bool lastPage = tab.pages && tab.page >= *tab.pages;
    // Each condition alone stops the request: signed out, a page already asked for, the last page
    // reached, no rows yet, or content higher than the table. Three rows take 375 points, so by
    // rows alone a table 504 points high would ask.
    if (!signedIn() || tab.getMore || lastPage || tab.orders.empty() || m_pageInFlight ||
        m_tableView->contentSize().height > m_tableView->bounds().height())
        return;
    // Both changes come before askPage, which reads the page number from the tab; getMore blocks
    // further requests until orders arrive.
    ++tab.page;
    tab.getMore = true;
    askPage(m_operationLevel);
}

// ===================================================================
// Actions

void HotelOrderHistoryViewController::back() {
    stackMoves::pop(*this);
}

void HotelOrderHistoryViewController::login() {
    core::NotificationCenter::defaultCenter().post(AppTabBarController::kHiddenTabBarNotification);
    stackMoves::push(*this, ScreenFactory::shared().create(LoginViewController::kClassName,
                                                           ScreenValues().set("goIntoInt", Value(0))));
}

void HotelOrderHistoryViewController::askPage(int tab) {
    // Must run before m_requestTab changes, since it corrects the tab of the earlier request. If
    // page 2 of the first tab is running when the second tab asks, the first tab goes back to page
    // 1 and can ask for page 2 again later.
    takeBackRunningPage();
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_requestTab = tab;
    m_myLirvoService->userOrderList(Value::dictionary({{"userid", Value(user.userid)},
                                                       {"key", Value(user.key)},
                                                       {"status", Value(kStatusOf[tab])},
                                                       {"pagesize", Value(kPageSize)},
                                                       {"page", Value(std::to_string(m_tabs[tab].page))}}));
    // Only a later page counts as in flight, because only its number was raised and may have to be
    // lowered again. A first page leaves nothing to take back.
    m_pageInFlight = m_tabs[tab].page >= 2;
}

void HotelOrderHistoryViewController::takeBackRunningPage() {
    if (!m_pageInFlight)
        return;
    m_pageInFlight = false;
    Tab& tab = requestTab();
    // Page 3 given up becomes 2 again, and with getMore cleared the next scroll near the end asks
    // for page 3 once more. Without this step those orders would be skipped.
    tab.page -= 1;
    tab.getMore = false;
    m_footer->show(false);
}

void HotelOrderHistoryViewController::segmentedSEL(int tag) {
    const int tab = tag - kFirstTabTag;
    // A tap on the tab already shown does nothing, so it neither scrolls to the top nor sends a
    // request.
    if (tab == m_operationLevel || tab < 0 || tab > 1)
        return;
    m_operationLevel = tab;
    m_segmentBut1->setSelected(tab == 0);
    m_segmentBut2->setSelected(tab == 1);
    // The other tab shows from its top: the offset scrolled in this one could
    // lie past the other's rows and show none. Going there is no scroll that
    // asks for a page.
    m_turningTab = true;
    // The rows are changed before the offset, so the top position is worked out for the new tab.
    // The flag spans both calls, as either may report a scroll.
    m_tableView->reloadData();
    m_tableView->setContentOffset(m_tableView->minimumContentOffset(), false);
    m_turningTab = false;
    // A tab without rows asks again at every visit, while one with rows shows them without a
    // request. Until the reply comes the empty picture stays as it was; showEmptyPicture settles
    // it then.
    if (m_tabs[tab].orders.empty()) {
        askPage(tab);
    } else {
        m_backgroundNull->setHidden(true);
        m_tableView->reloadData();
    }
}

void HotelOrderHistoryViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (m_turningTab)
        return;
    // The points still hidden below the visible part: content of 1250, an offset of 700 and a
    // table of 504 leave 46. The value turns negative when the list is pulled past its end.
    const double left =
        scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.bounds().height();
    if (left >= kMoreDistance)
        return;
    Tab& tab = m_tabs[m_operationLevel];
    // A single drag reports many scroll positions; after the first one near the end, this flag
    // keeps the others from asking again.
    if (tab.getMore)
        return;
    // The page count is not checked here. A page past the last brings no orders, which leaves
    // getMore set and so ends the paging.
    ++tab.page;
    tab.getMore = true;
    if (signedIn())
        askPage(m_operationLevel);
}

// ===================================================================
// Table

int HotelOrderHistoryViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    // The table's row methods all choose their list by the current login state, so the table needs
    // a reload whenever that changes.
    if (signedIn())
        return static_cast<int>(m_tabs[m_operationLevel].orders.size());
    return static_cast<int>(m_logoutArray.size());
}

std::optional<double>
HotelOrderHistoryViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                         const ui::IndexPath& /*indexPath*/) {
    return HotelOrderCell::kHeight;
}

std::shared_ptr<ui::TableViewCell>
HotelOrderHistoryViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                       const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<HotelOrderCell>(
        tableView.dequeueReusableCellWithIdentifier(HotelOrderCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<HotelOrderCell>();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (signedIn()) {
        const Value& orders = m_tabs[m_operationLevel].orders;
        // If the list has become shorter than the table believes, the row still gets a cell, just
        // not a newly filled one, and nothing is read past the end.
        if (row < orders.size())
            cell->fill(orders.at(row));
    } else if (row < m_logoutArray.size()) {
        cell->fill(*m_logoutArray[row]);
    }
    return cell;
}

void HotelOrderHistoryViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                              const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    std::string orderId;
    if (signedIn()) {
        const Value& orders = m_tabs[m_operationLevel].orders;
        if (row >= orders.size())
            return;
        // The service's record spells the key "orderid", while the stored order has an orderId
        // member; both feed the same request below.
        orderId = core::textOrEmpty(orders.at(row)["orderid"]);
    } else {
        if (row >= m_logoutArray.size())
            return;
        orderId = m_logoutArray[row]->orderId;
    }
    m_selectIndex = indexPath.row;
    // The detail request uses the same service object, whose one state tells the callbacks what
    // they are answering. A page still running is therefore given up first, so that it can be
    // asked for again later.
    takeBackRunningPage();
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_myLirvoService->getOrderinfoById(Value::dictionary(
        {{"userid", Value(user.userid)}, {"key", Value(user.key)}, {"orderid", Value(orderId)}}));
}

// ===================================================================
// Service

void HotelOrderHistoryViewController::showEmptyPicture() {
    // Judges the tab on screen, not the one that was asked for, so a late reply for the other tab
    // cannot cover visible rows.
    m_backgroundNull->setHidden(!m_tabs[m_operationLevel].orders.empty());
}

void HotelOrderHistoryViewController::serviceStarted(int handle) {
    if (handle != ServiceBase::kMyLirvoServiceHandle)
        return;
    // Both kinds of request report through the same callbacks, and only this state tells them
    // apart. A later page shows the footer, a detail request the overlay; a first page shows
    // neither.
    const unsigned state = m_myLirvoService->myLirvoServiceState();
    if (state == MyLirvoService::kUserOrderList && requestTab().page >= 2)
        m_footer->show(true);
    else if (state == MyLirvoService::kGetOrderinfoById)
        loadingAnimation::startLoadingAnimation(*view());
}

void HotelOrderHistoryViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    if (handle != ServiceBase::kMyLirvoServiceHandle)
        return;
    const unsigned state = m_myLirvoService->myLirvoServiceState();
    if (state == MyLirvoService::kUserOrderList) {
        // The service itself tells a connection that failed and a time-out.
        pageFailed(ReadVerdict::unreadable(), !ReadFailure::screenTells(error, true));
    } else if (state == MyLirvoService::kGetOrderinfoById) {
        // The overlay is taken off before the message, so a failed detail leaves the list usable.
        loadingAnimation::stopLoadingAnimation(*view());
        ReadFailure::tellFailure(error);
    }
}

void HotelOrderHistoryViewController::pageFailed(const ReadVerdict& verdict, bool told) {
    m_pageInFlight = false;
    Tab& tab = requestTab();
    // Undoes what was done before the request: a failed page 3 leaves the tab at 2, matching the
    // rows it holds. A failed first page stays at 1 and is simply asked for again.
    if (tab.page >= 2) {
        m_footer->show(false);
        tab.page -= 1;
    }
    // Without this the tab would refuse every later scroll request after one failure.
    tab.getMore = false;
    if (!told)
        ReadFailure::tellOrOfferReload(verdict, std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                       kReloadAlertTag);
}

void HotelOrderHistoryViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Only the reload button of this screen's own alert goes on, and only while the user is still
    // signed in, since pages exist just for members.
    if (alert.tag() != kReloadAlertTag || buttonIndex == alert.cancelButtonIndex() || !signedIn())
        return;
    // The page that failed, again: the first page of its tab, or the one after the rows shown.
    Tab& tab = requestTab();
    // pageFailed has already lowered the number, so with rows shown it is raised again: 3 failed,
    // became 2 and is asked for as 3. An empty tab repeats its current page.
    if (!tab.orders.empty()) {
        ++tab.page;
        tab.getMore = true;
    }
    // Repeats the request for the tab that failed, even if the user has turned to the other one
    // meanwhile.
    askPage(m_requestTab);
}

void HotelOrderHistoryViewController::serviceFinished(int handle) {
    if (handle != ServiceBase::kMyLirvoServiceHandle)
        return;
    const MyLirvoService& service = *m_myLirvoService;
    const unsigned state = service.myLirvoServiceState();
    if (state == MyLirvoService::kUserOrderList) {
        // A page that did not arrive is no empty page: the tab says so and keeps what it shows.
        const ReadVerdict& verdict = service.readVerdict();
        if (!verdict.isAnswered()) {
            // Leaves before anything below touches the rows or the empty picture.
            pageFailed(verdict, false);
            return;
        }
        // Cleared before askNextPageIfRowsDoNotFill runs at the end of this branch, because that
        // method does nothing while a page is in flight.
        m_pageInFlight = false;
        Tab& tab = requestTab();
        if (tab.page >= 2)
            m_footer->show(false);
        const Value& reply = service.userOrderList();
        if (!reply.isNull())
            tab.pages = readableAmount::wholeOf(reply["pages"]);
        if (!reply.isNull()) {
            // A page without orders leaves the flag as it was: set after a
            // scroll, which ends paging for the tab.
            for (const Value& order : reply["orders"].items()) {
                // New orders go after those already listed, and getMore is cleared only when at
                // least one arrives.
                tab.orders.append(order);
                tab.getMore = false;
            }
        }
        showEmptyPicture();
        m_tableView->reloadData();
        // Every arriving page can trigger the next one here, so short pages load in a chain. The
        // chain ends when the rows fill the table, the last page is reached or a page brings no
        // orders.
        askNextPageIfRowsDoNotFill();
        return;
    }
    if (state != MyLirvoService::kGetOrderinfoById)
        return;
    loadingAnimation::stopLoadingAnimation(*view());
    // An order that could not be read opens nothing and is told.
    if (const ReadVerdict& verdict = service.readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    const Value detail = service.getOrderinfoById();
    // An answer without a record opens no screen and shows no message.
    if (detail.isNull())
        return;
    // The detail tells each state it learns (a cancel answered, the order read
    // again): the row shows it when the user comes back.
    const std::function<void(const Value&)> stateRead =
        controlActions::boundTo(std::weak_ptr<HotelOrderHistoryViewController>(self()))(
            &HotelOrderHistoryViewController::showOrderState);
    // The callback is bound to a weak pointer, so the detail screen can hold it without keeping
    // this list alive.
    stackMoves::push(*this, ScreenFactory::shared().create(
                                kOrderDetailScreen,
                                ScreenValues()
                                    .set("detailDic", detail)
                                    .setObject(kOrderStateReadKey, stateRead, "<the list's order state>")));
    if (signedIn())
        return;
    // The order kept on the phone shows its current status next time.
    const std::string orderId = core::textOrEmpty(detail["orderId"]);
    // Filled by the search callback through a reference and read right below, so this too relies
    // on the search calling back before it returns. At most one stored order is fetched.
    std::vector<std::shared_ptr<HotelOrderModel>> stored;
    DataFactory::shardDataFactory()->searchWhere(
        Value::dictionary({{"orderId", Value(orderId)}}), {}, 0, 1, DataFactory::kHotelOrder,
        [&stored](const DAOBase::ModelList& models) {
            for (const auto& model : models)
                if (auto order = std::dynamic_pointer_cast<HotelOrderModel>(model))
                    stored.push_back(order);
        });
    // An order that is not in the phone's storage is not added to it.
    if (stored.empty())
        return;
    // Writes to the model just fetched, not to m_logoutArray. The list picks the new status up
    // when viewWillAppear reads the storage again.
    stored.front()->orderstatus = core::textOrEmpty(detail["orderstatus"]);
    DataFactory::shardDataFactory()->updateToDB(*stored.front(), DataFactory::kHotelOrder);
}

void HotelOrderHistoryViewController::showOrderState(const Value& record) {
    // The service's order record names the order "orderid", and also "orderId" in places.
    std::string orderId = core::textOrEmpty(record["orderid"]);
    if (orderId.empty())
        orderId = core::textOrEmpty(record["orderId"]);
    const Value state = record["orderstatus"];
    // An empty id would match every row that has no id of its own, and an empty state would wipe
    // the status shown, so either one ends the update.
    if (orderId.empty() || core::textOrEmpty(state).empty())
        return;
    // Goes through both tabs and does not stop at the first match, so an order listed more than
    // once is updated everywhere. It keeps its tab even if its new state would belong in the
    // other.
    for (Tab& tab : m_tabs) {
        for (std::size_t row = 0; row < tab.orders.size(); ++row) {
            if (core::textOrEmpty(tab.orders.at(row)["orderid"]) != orderId)
                continue;
            // The page's record may be shared with whoever read it: the row gets its own.
            Value order = tab.orders.at(row).mutableCopy();
            order.set("orderstatus", state);
            // The "status" value is replaced only when the record brings one; otherwise the row
            // keeps its own.
            if (!record["status"].isNull())
                order.set("status", record["status"]);
            tab.orders.setAt(row, order);
        }
    }
    // Changes the listed models in memory only; nothing is written to storage here.
    for (const auto& stored : m_logoutArray)
        if (stored && stored->orderId == orderId)
            stored->orderstatus = core::textOrEmpty(state);
    // The table exists only after the view has loaded; without it the updated lists are simply
    // shown at the first load.
    if (m_tableView)
        m_tableView->reloadData();
}

} // namespace lirvo
