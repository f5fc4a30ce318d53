/*
 * Runs the member page, whose contents depend on whether somebody is signed in. viewDidLoad builds
 * the views; initialize() then chooses between labels and buttons and fills m_cellArray, from
 * which the table takes its rows. A login notice and a logout both end in LOGINNotification, which
 * repeats that choice and reloads the table. For a signed-in user the first three rows only start
 * a request, and serviceFinished opens the matching screen if the page is still showing when the
 * reply comes. The account itself lives in the shared MyLirvoObject, which is read afresh when a
 * row is tapped.
 */
#include "user/UserInfoViewController.h"
#include "shell/ReadFailure.h"
#include "shell/ReadableAmount.h"

#include "core/NotificationCenter.h"
#include "core/RandomSource.h"
#include "core/Text.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/ControlActions.h"
#include "shell/FisrtMengZhao.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/DataFactory.h"
#include "storage/HotelOrderModel.h"
#include "storage/KeychainUtils.h"
#include "storage/MengZhaoObject.h"
#include "ui/AlertView.h"
#include "ui/Font.h"
#include "ui/SystemLook.h"
#include "user/LoginViewController.h"

namespace lirvo {

namespace {

using core::Value;

// Screens are opened by name through ScreenFactory, so each text has to equal the name its screen
// registers under. kRegisterScreenName, for one, must stay the same as
// RegisterViewController::kClassName.
constexpr const char* kOrderHistoryScreen = "HotelOrderHistoryViewController";
constexpr const char* kFrequentHotelsScreen = "MyChangZhuHotelViewController";
constexpr const char* kFrequentGuestsScreen = "MyChangZhuPeopleViewController";
constexpr const char* kPasswordScreen = "ChoosePassViewController";
constexpr const char* kRegisterScreenName = "RegisterViewController";
constexpr const char* kMyCommentsScreen = "MyCommentListViewController";
constexpr const char* kMyPhotosScreen = "MyPhotoHotelListViewController";

constexpr int kMostLocalOrders = 100;
constexpr int kLogoutItemStyle = 9;

// Posts a notification by its name alone. Despite the function's name, menuItemClicked sends a
// navigation controller's notification through it too.
void postTabBar(const char* name) {
    core::NotificationCenter::defaultCenter().post(name);
}

} // namespace

std::shared_ptr<UserInfoViewController> UserInfoViewController::create() {
    return std::make_shared<UserInfoViewController>();
}

void UserInfoViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

UserInfoViewController::UserInfoViewController() = default;

// Observer, service and table are set up in viewDidLoad, so a screen whose view never loaded has
// none of them, hence the tests. Clearing the delegates matters when somebody else still holds the
// service or the table: neither is left with a reference to this screen.
UserInfoViewController::~UserInfoViewController() {
    if (m_loginObserver)
        core::NotificationCenter::defaultCenter().removeObserver(m_loginObserver);
    if (m_myLirvoService)
        m_myLirvoService->setDelegate({});
    if (m_tableView) {
        m_tableView->setDelegate({});
        m_tableView->setDataSource({});
    }
}

// shared_from_this() needs a shared_ptr that already owns the screen, so this works neither in the
// constructor nor in the destructor. That is why the wiring waits for viewDidLoad.
std::shared_ptr<UserInfoViewController> UserInfoViewController::self() {
    return std::static_pointer_cast<UserInfoViewController>(shared_from_this());
}

// Keeps the first three characters, stars up to four after them and keeps the rest, counting in
// UTF-16 units. "abcdefghijk" becomes "abc****hijk", "abcdefg" becomes "abc****" and "abcde"
// becomes "abc**". A name of three or fewer comes back unmasked, which also keeps length - 3 from
// reaching zero or wrapping.
std::string UserInfoViewController::maskedUserName(const std::string& username) {
    const std::size_t length = core::text::utf16Length(username);
    if (length < 4)
        return username;
    const std::size_t starred = length >= 7 ? 4 : length - 3;
    std::string masked = core::text::utf16Substring(username, 0, 3) + std::string(starred, '*');
    if (length > 7)
        masked += core::text::utf16Substring(username, 7, length - 7);
    return masked;
}

bool UserInfoViewController::signedIn() const {
    return MyLirvoObject::sharedMyLirvoObject()->loginBool();
}

// ===================================================================
// Building the screen

void UserInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<UserInfoViewController> weak = me;
    // The handler is bound to a weak pointer, so the notification centre does not keep the screen
    // alive. The returned observer is kept because the destructor needs it to unregister.
    m_loginObserver = core::NotificationCenter::defaultCenter().addObserver(
        LoginViewController::kLoginNotification, nullptr,
        controlActions::boundTo(weak)(&UserInfoViewController::LOGINNotification));
    view()->setBackgroundColor(ui::Color::whiteColor());

    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftMenu, weak,
        "menuItemClicked:", controlActions::boundTo(weak)(&UserInfoViewController::menuItemClicked));
    m_navigationBar->setTitle(kTitle);
    view()->addSubview(m_navigationBar);

    // The order counts: initialize() sets labels and buttons that createViewBody() makes, and
    // createTableView() sizes the table by the m_cellArray that initialize() fills.
    createViewBody();
    initialize();
    createTableView();

    // Added after everything else, so the hint lies above the bar, the pictures and the table.
    if (!MengZhaoObject::sharedMengZhaoObject()->MengZhao1())
        view()->addSubview(FisrtMengZhao::initWith(kHintNumber));
}

// Makes a picture button, adds it to the view and returns it, so callers must not add it again.
// The handler holds the screen weakly: a touch after the screen is gone does nothing, and during a
// touch the locked pointer keeps the screen alive until the method returns.
std::shared_ptr<ui::Button> UserInfoViewController::makeButton(const ui::Rect& frame,
                                                               const std::string& image,
                                                               const std::string& actionName,
                                                               void (UserInfoViewController::*method)()) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(ui::Image::imageNamed(image), ui::controlState::kNormal);
    std::weak_ptr<UserInfoViewController> weak = self();
    button->addTarget(
        weak, actionName,
        [weak, method](ui::Control&, const ui::Event*) {
            if (auto alive = weak.lock())
                ((*alive).*method)();
        },
        ui::controlEvent::kTouchUpInside);
    view()->addSubview(button);
    return button;
}

// Lays out the part between the bar and the table for a width of 320 points, with every y shifted
// by the status bar inset. Views added later lie above earlier ones, so the picture has to come
// first.
void UserInfoViewController::createViewBody() {
    const double s = ui::SystemLook::statusBarInset();
    m_picture = std::make_shared<ui::ImageView>(ui::Rect{0, 44 + s, 320, 128});
    const std::uint32_t number = core::RandomSource::uniform(4); // a fresh picture each time
    m_picture->setImage(ui::Image::imageNamed("myLirvoPhoto" + std::to_string(number) + ".png"));
    view()->addSubview(m_picture);

    // Covers the lower edge of the picture: both end at 172 before the inset, as 44 + 128 and 139
    // + 33.
    auto band = std::make_shared<ui::ImageView>(ui::Rect{0, 139 + s, 320, 33});
    band->setImage(ui::Image::imageNamed("myLirvoPhoto_320_33.png"));
    view()->addSubview(band);

    auto makeLabel = [&](const ui::Rect& frame, ui::TextAlignment alignment) {
        auto label = std::make_shared<ui::Label>(frame);
        label->setTextColor(ui::Color::whiteColor());
        label->setFont(ui::Font::systemFontOfSize(15));
        label->setTextAlignment(alignment);
        label->setBackgroundColor(ui::Color::clearColor());
        view()->addSubview(label);
        return label;
    };
    // The labels share the band with the login and register buttons below: m_label1 spans x 160 to
    // 300 and m_btn0 182 to 244. They would overlap if shown together, so initialize() always
    // hides one group.
    m_label0 = makeLabel({10, 139 + s, 150, 33}, ui::TextAlignment::Left);
    m_label1 = makeLabel({160, 139 + s, 140, 33}, ui::TextAlignment::Right);

    m_btn0 = makeButton({182, 139 + s, 62, 33}, "myLirvoPhoto_73_33_1.png", "login",
                        &UserInfoViewController::login);
    m_lineView2 = std::make_shared<ui::ImageView>(ui::Rect{244, 139 + s, 2, 33});
    m_lineView2->setImage(ui::Image::imageNamed("myLirvoPhoto_2_33.png"));
    view()->addSubview(m_lineView2);
    m_btn1 = makeButton({246, 139 + s, 71, 33}, "myLirvoPhoto_73_33_0.png", "register1",
                        &UserInfoViewController::register1);

    // These two stay visible whether or not somebody is signed in; their actions test that
    // themselves. They fill y 172 to 221, just above the table, and use the same picture when
    // pressed.
    m_btn00 = makeButton({0, 172 + s, 160, 49}, "r_photo_wall.png", "btn00Action",
                         &UserInfoViewController::btn00Action);
    m_btn00->setImage(ui::Image::imageNamed("r_photo_wall.png"), ui::controlState::kHighlighted);
    m_btn11 = makeButton({160, 172 + s, 160, 49}, "l_photo_wall.png", "btn11Action",
                         &UserInfoViewController::btn11Action);
    m_btn11->setImage(ui::Image::imageNamed("l_photo_wall.png"), ui::controlState::kHighlighted);
}

// The table starts with height 0. sizeTable() gives it the real one and works on m_tableView, so
// it can run only after the table has been made.
void UserInfoViewController::createTableView() {
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, ui::SystemLook::belowStatusBar(221.0), 320, 0});
    m_tableView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_tableView->setScrollEnabled(false);
    if (ui::SystemLook::isSevenOrLater())
        m_tableView->setSeparatorInset({0, 0, 0, 0});
    auto me = self();
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    sizeTable();
    view()->addSubview(m_tableView);
}

// Gives the table the full height of its rows unless 172 + inset + rows is greater than the view's
// height; then the height is derived from the view instead. With an inset of 20 and a view 480
// high, rows of up to 288 points in total keep their full height. Must run again whenever
// m_cellArray changes its length.
void UserInfoViewController::sizeTable() {
    const double s = ui::SystemLook::statusBarInset();
    const double rows = kRowHeight * static_cast<double>(m_cellArray.size());
    const double viewHeight = view()->frame().height();
    double height = rows;
    if (172 + s + rows > viewHeight)
        height = viewHeight - ui::SystemLook::belowStatusBar(242);
    ui::Rect frame = m_tableView->frame();
    m_tableView->setFrame({frame.x(), frame.y(), 320, height});
}

// Brings the tab bar back after a screen pushed from here had it hidden. m_shown lets service
// replies act on the page again.
void UserInfoViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    m_shown = true;
    postTabBar(AppTabBarController::kShowTabBarNotification);
}

// From here on a reply still under way opens no screen and shows no alert of this page.
void UserInfoViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    m_shown = false;
}

// Brings labels, buttons, rows and the right bar item in line with the account. It changes the row
// list but neither resizes nor reloads the table, so callers do that afterwards. Both branches set
// the same views, because the page can switch either way while it exists.
void UserInfoViewController::initialize() {
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    if (!user.loginBool) {
        m_label0->setHidden(true);
        m_label0->setText("");
        m_label1->setHidden(true);
        m_label1->setText("");
        m_btn0->setHidden(false);
        m_lineView2->setHidden(false);
        m_btn1->setHidden(false);
        // The order of the rows is a contract: didSelectRowAtIndexPath and the icon names go by
        // position, not by title. Signed out there are three rows, signed in a fourth for the
        // password.
        m_cellArray = {"酒店订单", "我的常住酒店", "常用入住人"};
        m_navigationBar->removeRightItem();
        return;
    }
    m_label0->setHidden(false);
    m_label0->setText(maskedUserName(user.username));
    m_label1->setHidden(false);
    // A balance the login reply did not give as an amount (missing, negative, a word) shows none.
    const std::string balance = readableAmount::ofText(user.money);
    m_label1->setText(balance.empty() ? std::string("余额") : "余额 ￥" + balance);
    m_btn0->setHidden(true);
    m_lineView2->setHidden(true);
    m_btn1->setHidden(true);
    m_cellArray = {"酒店订单", "常住酒店", "常用入住人", "修改密码"};
    std::weak_ptr<UserInfoViewController> weak = self();
    m_navigationBar->addRightItemWithStyle(
        kLogoutItemStyle, weak, "rightLogout",
        controlActions::boundTo(weak)(&UserInfoViewController::rightLogout));
}

// Handles the login notice and is also called directly by rightLogout. Without a loaded view there
// is nothing to refresh, as the labels and the table do not exist yet. initialize() goes first
// because sizeTable() and the reload both read the new m_cellArray.
void UserInfoViewController::LOGINNotification() {
    if (!isViewLoaded())
        return;
    initialize();
    sizeTable();
    m_tableView->reloadData();
}

// ===================================================================
// Actions

void UserInfoViewController::menuItemClicked() {
    postTabBar(AppNavigationController::kHandlePanFromEndNotification);
}

// Hides the tab bar, then pushes the named screen with its values. viewWillAppear is the
// counterpart that shows the bar again on return.
void UserInfoViewController::open(const std::string& className, const ScreenValues& values) {
    postTabBar(AppTabBarController::kHiddenTabBarNotification);
    stackMoves::push(*this, ScreenFactory::shared().create(className, values));
}

void UserInfoViewController::login() {
    open(LoginViewController::kClassName, ScreenValues().set("goIntoInt", Value(0)));
}

void UserInfoViewController::register1() {
    open(kRegisterScreenName);
}

void UserInfoViewController::showLoginAlert() {
    ui::AlertView::create(std::string(kAlertTitle), kAlertMessage, {}, std::string(kAlertButton))->show();
}

// The comments and the photos, like btn11Action below, belong to an account, so a signed-out user
// gets the login alert instead of the screen.
void UserInfoViewController::btn00Action() {
    if (signedIn())
        open(kMyCommentsScreen);
    else
        showLoginAlert();
}

void UserInfoViewController::btn11Action() {
    if (signedIn())
        open(kMyPhotosScreen);
    else
        showLoginAlert();
}

// Signs out on this phone only: no request is sent. The refresh comes last, since it reads the
// account and must find loginBool already false.
void UserInfoViewController::rightLogout() {
    auto user = MyLirvoObject::sharedMyLirvoObject();
    // Must come before the fields are emptied: the keychain entry is looked up by the user name
    // that setUsername("") clears below.
    KeychainUtils::deleteItemForUsername(user->username(),
                                         std::string(LoginViewController::kLoginServiceName));
    user->setLoginBool(false);
    user->setMoney("");
    user->setNickname("");
    user->setUserid("");
    user->setUsername("");
    user->setKey("");
    LOGINNotification();
}

// ===================================================================
// Table

int UserInfoViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(m_cellArray.size());
}

std::optional<double> UserInfoViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                      const ui::IndexPath& /*indexPath*/) {
    return kRowHeight;
}

// Builds a new cell for each request instead of reusing one, so no subviews pile up in a cell.
std::shared_ptr<ui::TableViewCell>
UserInfoViewController::cellForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "UserInfoCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto row = static_cast<std::size_t>(indexPath.row);
    ui::View& content = cell->contentView();
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{11, 11, 22, 22});
    // The picture is chosen by position: row 0 takes myLirvoPhoto_22_22_0.png. A row moved in
    // m_cellArray needs its picture renumbered.
    icon->setImage(ui::Image::imageNamed("myLirvoPhoto_22_22_" + std::to_string(indexPath.row) + ".png"));
    content.addSubview(icon);
    auto title = std::make_shared<ui::Label>(ui::Rect{44, 0, 200, 44});
    // A row beyond the list gets an empty title rather than an access out of range. The list
    // shrinks from four to three at logout, before the table is reloaded.
    title->setText(row < m_cellArray.size() ? m_cellArray[row] : std::string());
    title->setFont(ui::Font::systemFontOfSize(15));
    title->setTextColor(ui::Color(0.2, 0.2, 0.2, 1));
    title->setBackgroundColor(ui::Color::clearColor());
    content.addSubview(title);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{304, 17, 7, 10});
    arrow->setImage(ui::Image::imageNamed("home_indicator_icon.png"));
    content.addSubview(arrow);
    return cell;
}

// Signed out, row 0 opens the orders stored on the phone and rows 1 and 2 ask for a login. Signed
// in, rows 0 to 2 send a request and leave the opening to serviceFinished, while row 3 opens at
// once.
void UserInfoViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                     const ui::IndexPath& indexPath) {
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    if (!user.loginBool) {
        if (indexPath.row == 0) {
            // The orders kept on this phone, without a request.
            postTabBar(AppTabBarController::kHiddenTabBarNotification);
            std::vector<std::shared_ptr<HotelOrderModel>> orders;
            // The callback fills the local orders by reference and the list is read right after
            // this call, so the code relies on the search calling back before it returns. Models
            // of another type are skipped.
            DataFactory::shardDataFactory()->searchWhere(
                Value(), {}, 0, kMostLocalOrders, DataFactory::kHotelOrder,
                [&orders](const DAOBase::ModelList& models) {
                    for (const auto& model : models)
                        if (auto order = std::dynamic_pointer_cast<HotelOrderModel>(model))
                            orders.push_back(order);
                });
            // The order history gets the local orders under "logoutArray", while serviceFinished
            // passes fetched ones as "interArrayOn" and "interPagesOn". The last argument is a
            // text beside the object: three orders give "<3 local orders>".
            ScreenValues values;
            values.setObject("logoutArray", orders, "<" + std::to_string(orders.size()) + " local orders>");
            stackMoves::push(*this, ScreenFactory::shared().create(kOrderHistoryScreen, values));
        } else if (indexPath.row == 1 || indexPath.row == 2) {
            showLoginAlert();
        }
        return;
    }
    // userid and key come from the snapshot taken above, so both belong to the same reading of the
    // account. The two paged requests ask for page 1 with 10 entries, sent as text.
    switch (indexPath.row) {
    case 0:
        m_myLirvoService->userOrderList(Value::dictionary({{"userid", Value(user.userid)},
                                                           {"key", Value(user.key)},
                                                           {"status", Value("on")},
                                                           {"pagesize", Value("10")},
                                                           {"page", Value("1")}}));
        break;
    case 1:
        m_myLirvoService->myPermanenHotels(Value::dictionary({{"userid", Value(user.userid)},
                                                              {"key", Value(user.key)},
                                                              {"page", Value("1")},
                                                              {"pagesize", Value("10")}}));
        break;
    case 2:
        m_myLirvoService->userGetCommonGuest(
            Value::dictionary({{"userid", Value(user.userid)}, {"key", Value(user.key)}}));
        break;
    case 3:
        open(kPasswordScreen);
        break;
    default:
        break;
    }
}

// ===================================================================
// Service

void UserInfoViewController::serviceStarted(int /*handle*/) {
    loadingAnimation::startLoadingAnimation(*view());
}

// The animation stops for any failure, but the alert needs all the conditions: this service's
// handle, a page that is showing, a list call and an error of the reply domain. Other failures
// pass without an alert from here, which avoids telling the user twice.
void UserInfoViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service speaks for failures of the network; a reply that came
    // without a body (a server error) is told here, as an unreadable one is.
    if (handle == ServiceBase::kMyLirvoServiceHandle && m_shown && m_myLirvoService &&
        isListCall(m_myLirvoService->myLirvoServiceState()) && error &&
        error->domain == ServiceBase::kReplyErrorDomain)
        showLoadFailed();
}

// Names the calls whose failure this page reports. They are the same three that serviceFinished
// turns into screens, so a further list has to be added in both places.
bool UserInfoViewController::isListCall(unsigned state) {
    return state == MyLirvoService::kUserGetCommonGuest || state == MyLirvoService::kMyPermanenHotels ||
           state == MyLirvoService::kUserOrderList;
}

void UserInfoViewController::showLoadFailed() {
    ui::AlertView::create(std::string(kAlertTitle), kLoadFailedMessage, {}, std::string(kAlertButton))
        ->show();
}

// Turns a finished list request into the screen for it. The callback carries only a handle, so the
// service's state tells which call has ended.
void UserInfoViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    // A reply that comes after the user has moved on is dropped, so no screen is pushed over the
    // one now showing. The animation has already been stopped by then.
    if (handle != ServiceBase::kMyLirvoServiceHandle || !m_shown)
        return;
    const MyLirvoService& service = *m_myLirvoService;
    // A list that did not arrive is told (the service's reason, else the
    // screen's text), never a list screen that says "none".
    if (const ReadVerdict& verdict = service.readVerdict();
        isListCall(service.myLirvoServiceState()) && !verdict.isAnswered()) {
        if (verdict.hasReason())
            ReadFailure::tellReason(verdict.reason());
        else
            showLoadFailed();
        return;
    }
    // Reached by list calls only when the verdict is answered. The null tests remain for an
    // answered reply that left no data: then nothing opens. An empty but non-null list does open
    // its screen.
    switch (service.myLirvoServiceState()) {
    case MyLirvoService::kUserGetCommonGuest:
        if (!service.userGetCommonGuestArray().isNull())
            open(kFrequentGuestsScreen, ScreenValues()
                                            .set("cellArray", service.userGetCommonGuestArray())
                                            .set("guestsReadWhole", Value(service.guestsReadWhole()))
                                            .set("gotoInt", Value(0)));
        break;
    case MyLirvoService::kMyPermanenHotels:
        if (!service.myPermanenHotelsArray().isNull())
            open(kFrequentHotelsScreen, ScreenValues().set("allArray", service.myPermanenHotelsArray()));
        break;
    case MyLirvoService::kUserOrderList:
        // The reply is split here: the orders and the page information travel as separate values,
        // so the history screen starts with page 1 already loaded.
        if (!service.userOrderList().isNull())
            open(kOrderHistoryScreen, ScreenValues()
                                          .set("interArrayOn", service.userOrderList()["orders"])
                                          .set("interPagesOn", service.userOrderList()["pages"]));
        break;
    default:
        break;
    }
}

} // namespace lirvo
