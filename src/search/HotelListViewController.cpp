/*
 * Builds the hotel list screen, switches between its tabs and takes it down again. `viewDidLoad`
 * makes the services and stacks the views: the map page at the back, over it the list page with
 * the all-hotels and recommended lists, and the title bar on top. `m_listType` 2 is the nearby
 * form, with a plain title, a radius panel and a location search; other types get the two tabs and
 * a search button. The tables receive this screen as delegate and data source later, on appearing
 * or on a tab tap, and the destructor detaches it. The tab handlers swap the visible list and keep
 * `m_searchType` in step.
 */
#include "search/HotelListViewController.h"
#include "search/HotelListViewControllerInternals.h"
#include "ui/SystemLook.h"

#include "core/Log.h"
#include "location/LocationManager.h"
#include "map/MapView.h"
#include "search/LocationPanelView.h"
#include "search/MyListTabView.h"
#include "search/MySearchView.h"
#include "search/MySelectView.h"
#include "search/MyTabBarView.h"
#include "search/PricePanelView.h"
#include "service/HomeService.h"
#include "service/LactionService.h"
#include "storage/SearchWord.h"
#include "storage/SiftObject.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

// The screen itself: making and tearing down, the views it builds, the
// title bar's all and recommended tabs. The other parts lie beside it:
// …HandOver (values in, screens out), …Paging (searches, the table, the
// service answers), …Tabs (sort bar, radius panel, filter and keyword
// results), …Map (the map page, its pins, the location).

namespace lirvo {

using namespace hotellist_internal;

// The screen has to be owned by a shared pointer, because `self` relies on `shared_from_this`.
std::shared_ptr<HotelListViewController> HotelListViewController::create() {
    return std::make_shared<HotelListViewController>();
}

// Nothing is built here: while the constructor runs no shared pointer owns the object yet, so
// `self` could not give the delegates and button targets their pointer. That work waits for
// `viewDidLoad`.
HotelListViewController::HotelListViewController() = default;

// Each member is tested first, since a screen that never loaded its view has none of them. `self`
// cannot be used any more at this point, so the delegates are replaced by empty ones.
HotelListViewController::~HotelListViewController() {
    core::Log::line(kDeallocLine);
    if (m_commendTableview) {
        m_commendTableview->setDelegate({});
        m_commendTableview->setDataSource({});
    }
    if (m_tableview) {
        m_tableview->setDelegate({});
        m_tableview->setDataSource({});
    }
    if (m_homeService)
        m_homeService->setDelegate({});
    if (m_lactionService)
        m_lactionService->setDelegate({});
    // Updates are stopped before the delegate is taken away, so none are left running for a screen
    // that is gone.
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
        m_locationManager->setDelegate({});
    }
    if (m_mapView)
        m_mapView->setDelegate({});
    if (m_activityView)
        m_activityView->stopAnimating();
}

// Shares ownership with the existing pointers and only changes the type, so that the casts to the
// delegate interfaces and the member functions used as button targets fit. Must not be called from
// the constructor or the destructor.
std::shared_ptr<HotelListViewController> HotelListViewController::self() {
    return std::static_pointer_cast<HotelListViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void HotelListViewController::viewDidLoad() {
    // The order below matters: later steps use views made by earlier ones, and a view added later
    // lies over its earlier siblings.
    ui::ViewController::viewDidLoad();
    // `s` moves the list's content down by 10 points on system 7 or later; `t` is the status bar's
    // height and moves the title bar's views. They are separate offsets and are not
    // interchangeable.
    const double s = ui::SystemLook::isSevenOrLater() ? 10 : 0;
    const double t = ui::SystemLook::statusBarInset();
    const double w = view()->frame().width();
    const double h = view()->frame().height();
    auto me = self();

    view()->setBackgroundColor(ui::Color::blackColor());
    m_homeService = std::make_shared<HomeService>();
    // Both services answer to this same screen through `ServiceDelegate`.
    m_homeService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_lactionService = std::make_shared<LactionService>();
    m_lactionService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));

    m_getMoreBool = false;
    m_pressBool = false;
    m_selButton = false;
    m_mapViewBool = false;
    // While this is true, opening the recommended tab asks the service for its hotels.
    m_commendSel = true;
    m_sequence = 0;
    // Pages are counted from 1.
    m_page = 1;
    m_areaBool = false;
    m_hotelBool = false;
    m_addMapView = false;
    m_loactionBool = false;
    // Clears the filters left by an earlier list before this one is built.
    sifiObject();

    // Starts below the 49-point title bar. On a view 568 high the container, and `ch` below, come
    // to 519.
    m_containerView = std::make_shared<ui::View>(ui::Rect{0, 49, w, h - 49});
    m_containerView->setBackgroundColor(ui::Color::blackColor());
    view()->addSubview(m_containerView);
    const double ch = h - 49;

    // The map page, behind the list.
    m_mapViews = std::make_shared<ui::View>(ui::Rect{0, 0, w, ch});
    m_mapViews->setBackgroundColor(ui::Color::whiteColor());
    m_containerView->addSubview(m_mapViews);
    // The map is built even if the traveller never opens it; the list page added later covers it.
    buildMap(t);

    m_listView = std::make_shared<ui::View>(ui::Rect{0, 0, w, ch});
    m_listView->setBackgroundColor(ui::Color::whiteColor());
    m_listView->setUserInteractionEnabled(true);

    m_hotelListView = std::make_shared<ui::View>(ui::Rect{0, s, w, ch - s});
    m_listView->addSubview(m_hotelListView);

    // Starts where the sort bar ends: with `s` at 10 the bar runs from 10 to 47 and the table
    // begins at 47.
    m_tableview = std::make_shared<ui::TableView>(ui::Rect{0, 37 + s, w, ch - 37});
    m_tableview->setBackgroundColor(ui::Color::clearColor());
    // Both tables use this screen as delegate and data source, so the tag is what tells them
    // apart.
    m_tableview->setTag(kAllTableTag);
    m_tableview->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_footerView = std::make_shared<ui::View>(ui::Rect{0, 0, w, 30});
    m_footerView->setBackgroundColor(ui::Color::whiteColor());
    auto loading = std::make_shared<ui::Label>(ui::Rect{0, 2, w, 28});
    loading->setText(kLoadingText);
    loading->setTextAlignment(ui::TextAlignment::Center);
    loading->setFont(ui::Font::fontWithName("Helvetica", 15));
    loading->setTextColor(rgb(103, 103, 103));
    loading->setBackgroundColor(ui::Color::clearColor());
    m_footerView->addSubview(loading);
    m_activityView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    m_activityView->setFrame({50, 5, 20, 20});
    m_footerView->addSubview(m_activityView);
    // The loading footer is in place from the start but hidden, and its spinner is not started
    // here.
    m_footerView->setHidden(true);
    m_tableview->setTableFooterView(m_footerView);
    m_hotelListView->addSubview(m_tableview);

    // The recommended list has two hidden flags, one on this outer view and one on its table.
    // `tabRecommendButton1Clicked` clears only the outer one, so the table appears once its own
    // flag is cleared too.
    m_commendListView = std::make_shared<ui::View>(ui::Rect{0, s, w, ch});
    m_commendListView->setHidden(true);
    m_commendTableview = std::make_shared<ui::TableView>(ui::Rect{0, s, w, ch - s});
    m_commendTableview->setBackgroundColor(ui::Color::clearColor());
    m_commendTableview->setTag(kRecommendTableTag);
    m_commendTableview->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_commendTableview->setHidden(true);
    m_commendListView->addSubview(m_commendTableview);
    m_listView->addSubview(m_commendListView);

    // Sits on the bottom edge of the hotel list and over the table, which was added before it.
    // With `ch` 519 and `s` 10 the list is 509 high, so the panel starts at 474.
    m_locationPanel =
        std::make_shared<LocationPanelView>(ui::Rect{0, m_hotelListView->frame().height() - 35, w, 35});
    m_locationPanel->refreshButton()->addTarget(me, &HotelListViewController::refreshButtonClicked,
                                                "refreshButtonClicked:", ui::controlEvent::kTouchUpInside);
    m_hotelListView->addSubview(m_locationPanel);
    // Only the nearby form has the radius panel; for other types `m_pricePanel` stays null.
    if (m_listType == 2) {
        m_locationPanel->setHidden(false);
        // With `s` at 10 the panel spans -26 to 46. The sort bar is added after it and spans 10 to
        // 47, so it lies over the panel's lower part.
        m_pricePanel = PricePanelView::create({0, s - 36, w, 72});
        m_pricePanel->setHidden(true);
        // The value first: moving the slider tells the delegate, and the list
        // searches with a radius only once the traveller has chosen one.
        m_pricePanel->setValue("5000");
        m_pricePanel->setDelegate(std::static_pointer_cast<PricePanelViewDelegate>(me));
        m_hotelListView->addSubview(m_pricePanel);
    } else {
        // Only a starting state: the end of this method shows the panel again when there is a
        // keyword.
        m_locationPanel->setHidden(true);
    }

    m_tabBarView = std::make_shared<MyTabBarView>(ui::Rect{0, s, 320, 37});
    m_tabBarView->setImage(ui::Image::imageNamed("list_tab_bg_0x214.png"));
    // The first button sorts by distance in the nearby form and stands for the default order
    // elsewhere. Only the default order starts out selected; the nearby form begins with no button
    // marked.
    m_tabBarView->button0()->setTitle(std::string(m_listType == 2 ? "距离" : "默认"),
                                      ui::controlState::kNormal);
    if (m_listType != 2)
        m_tabBarView->button0()->setSelected(true);
    m_tabBarView->button1()->setTitle(std::string("评分"), ui::controlState::kNormal);
    m_tabBarView->button2()->setTitle(std::string("筛选 "), ui::controlState::kNormal);
    m_tabBarView->button3()->setTitle(std::string("价格 "), ui::controlState::kNormal);
    m_tabBarView->button0()->addTarget(me, &HotelListViewController::tabBarViewNormalButtonClicked,
                                       "tabBarViewNormalButtonClicked:", ui::controlEvent::kTouchUpInside);
    m_tabBarView->button1()->addTarget(me, &HotelListViewController::tabBarViewGradeButtonClicked,
                                       "tabBarViewGradeButtonClicked:", ui::controlEvent::kTouchUpInside);
    m_tabBarView->button2()->addTarget(me, &HotelListViewController::tabBarViewSiftButtonClicked,
                                       "tabBarViewSiftButtonClicked:", ui::controlEvent::kTouchUpInside);
    m_tabBarView->button3()->addTarget(me, &HotelListViewController::tabBarViewPriceButtonClicked,
                                       "tabBarViewPriceButtonClicked:", ui::controlEvent::kTouchUpInside);
    m_hotelListView->addSubview(m_tabBarView);

    // Added after the map page and with its own views complete, so it covers the map from the
    // start.
    m_containerView->addSubview(m_listView);

    // Comes after the container because the bar's picture reaches down to 49 + `t`, over the
    // container's top edge at 49.
    buildTopBar(t);

    // Waits until the panel exists, as it is changed in two of these branches. The nearby form
    // looks for the position, a list opened with a keyword names that place, and any other list
    // goes without the panel.
    if (m_listType == 2) {
        startLocation();
    } else if (!m_keyName.empty()) {
        showLocationPanelTitle();
    } else {
        m_locationPanel->setHidden(true);
    }
}

// Builds the title bar for a status bar of height `t`. Everything goes straight into the screen's
// view rather than the container, so it stays in place whichever page shows beneath.
void HotelListViewController::buildTopBar(double t) {
    const double w = view()->frame().width();
    auto me = self();
    // Begins 59 points above the screen and ends at 49 + `t`: with `t` at 20 it is 128 high and
    // its lower edge lies at 69.
    auto top = std::make_shared<ui::ImageView>(ui::Rect{0, -59, w, 108 + t});
    top->setBackgroundColor(ui::Color::whiteColor());
    top->setImage(ui::Image::imageNamed(t > 0 ? "list_top_bg_0x0_7.png" : "list_top_bg_0x0.png"));
    view()->addSubview(top);

    m_backButton = std::make_shared<ui::Button>(ui::Rect{0, 3 + t, 44, 44});
    m_backButton->setImage(ui::Image::imageNamed("nav_back_btn@2x.png"), ui::controlState::kNormal);
    m_backButton->addTarget(me, &HotelListViewController::backButtonClicked,
                            "backButtonClicked:", ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_backButton);

    // The nearby form has neither tabs nor search button, so `m_listTabView` and `m_searchButton`
    // stay null there. The tab handlers use both without testing them; they are reached through
    // the tab buttons, which exist only in the other branch.
    if (m_listType == 2) {
        m_titleLabel = std::make_shared<ui::Label>(ui::Rect{83, 9 + t, 153, 31});
        m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
        m_titleLabel->setFont(ui::Font::systemFontOfSize(18));
        m_titleLabel->setBackgroundColor(ui::Color::clearColor());
        m_titleLabel->setText("身边酒店");
        view()->addSubview(m_titleLabel);
    } else {
        m_listTabView = std::make_shared<MyListTabView>(ui::Rect{83, 9 + t, 153, 31});
        m_listTabView->setImage(ui::Image::imageNamed("nav_tab_0_167x58.png"));
        m_listTabView->tabButton0()->addTarget(me, &HotelListViewController::tabAllButtonClicked,
                                               "tabAllButtonClicked:", ui::controlEvent::kTouchUpInside);
        m_listTabView->tabButton0()->setSelected(true);
        m_listTabView->tabButton1()->addTarget(
            me, &HotelListViewController::tabRecommendButton1Clicked,
            "tabRecommendButton1Clicked:", ui::controlEvent::kTouchUpInside);
        view()->addSubview(m_listTabView);

        m_searchButton = std::make_shared<ui::Button>(ui::Rect{240, 2 + t, 44, 44});
        m_searchButton->setImage(ui::Image::imageNamed("search_btn_501x69.png"), ui::controlState::kNormal);
        m_searchButton->setSelected(false);
        m_searchButton->addTarget(me, &HotelListViewController::searchButtonClicked,
                                  "searchButtonClicked:", ui::controlEvent::kTouchUpInside);
        view()->addSubview(m_searchButton);
    }

    // Has the same frame as the title or the tabs, so it must stay hidden while those are showing.
    m_mapTitleLabel = std::make_shared<ui::Label>(ui::Rect{83, 9 + t, 153, 31});
    m_mapTitleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_mapTitleLabel->setFont(ui::Font::systemFontOfSize(18));
    m_mapTitleLabel->setBackgroundColor(ui::Color::clearColor());
    m_mapTitleLabel->setHidden(true);
    view()->addSubview(m_mapTitleLabel);

    m_mapButton = std::make_shared<ui::Button>(ui::Rect{276, 1 + t, 44, 44});
    m_mapButton->setImage(ui::Image::imageNamed("map_btn_571x69.png"), ui::controlState::kNormal);
    m_mapButton->setSelected(false);
    m_mapButton->addTarget(me, &HotelListViewController::mapButtonClicked,
                           "mapButtonClicked:", ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_mapButton);
    // Shares its frame with the map button and lies over it, so only one of the two should be
    // visible at a time.
    m_catButton = std::make_shared<ui::Button>(ui::Rect{276, 1 + t, 44, 44});
    m_catButton->setImage(ui::Image::imageNamed("hotel_list_category_579x75.png"), ui::controlState::kNormal);
    m_catButton->setHidden(true);
    m_catButton->addTarget(me, &HotelListViewController::catButtonClicked,
                           "catButtonClicked:", ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_catButton);

    // Lies directly under the title bar and ends at 78 + `t`; the choice list below opens 2 points
    // further down, at 80 + `t`. Both come last so that they cover the list when shown.
    m_searchView = MySearchView::create({11, 49 + t, 299, 29});
    m_searchView->setHidden(true);
    m_searchView->listButton()->addTarget(me, &HotelListViewController::searchViewlistButtonClicked,
                                          "searchViewlistButtonClicked:", ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_searchView);
    m_selectView = std::make_shared<MySelectView>(ui::Rect{8, 80 + t, 75, 71});
    m_selectView->setHidden(true);
    m_selectView->button0()->addTarget(me, &HotelListViewController::selectViewLocationButtonClicked,
                                       "selectViewLocationButtonClicked:", ui::controlEvent::kTouchUpInside);
    m_selectView->button1()->addTarget(me, &HotelListViewController::selectViewNameButtonClicked,
                                       "selectViewNameButtonClicked:", ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_selectView);
}

// Needs the panel built and a keyword set. With the keyword 西湖 the panel reads 距"西湖"的酒店. The icon
// and the refresh button are hidden, which leaves the text alone.
void HotelListViewController::showLocationPanelTitle() {
    m_locationPanel->setHidden(false);
    m_locationPanel->titleLabel()->setText("距\"" + m_keyName + "\"的酒店");
    m_locationPanel->iconView()->setHidden(true);
    m_locationPanel->refreshButton()->setHidden(true);
}

void HotelListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Runs at every appearance, so the arrow is back in this state after the traveller returns
    // from another screen.
    m_tabBarView->icon2()->setImage(ui::Image::imageNamed("sift_up_icon_427x240.png"));
    auto me = self();
    // The table gets its data source here and not in `viewDidLoad`, so it asks for no rows before
    // the screen is about to show. Setting it again on a later appearance changes nothing.
    m_tableview->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_tableview->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    if (!m_hotelListArray.empty()) {
        removeNoHotelLabel();
        m_tableview->setHidden(false);
    } else {
        // With no hotels the empty table gives way to the notice. The old notice is taken away
        // first, because this can run several times and notices would otherwise pile up.
        m_tableview->setHidden(true);
        removeNoHotelLabel();
        noHotelView();
    }
}

void HotelListViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Done once the screen is showing, when `viewWillAppear` has already attached the data source
    // and decided whether the table is visible.
    askNextPageIfRowsDoNotFill();
}

// ===================================================================
// The title bar: the all and recommended tabs, the search bar

void HotelListViewController::tabRecommendButton1Clicked() {
    // Hides everything that belongs to the all-hotels list, the open search bar and its choice
    // list included, before the recommended list is shown.
    m_hotelListView->setHidden(true);
    m_searchButton->setHidden(true);
    m_mapButton->setHidden(true);
    m_searchView->setHidden(true);
    m_selectView->setHidden(true);
    m_commendListView->setHidden(false);
    m_listTabView->tabButton1()->setSelected(true);
    m_listTabView->tabButton0()->setSelected(false);
    m_listTabView->setImage(ui::Image::imageNamed("nav_tab_1_167x58.png"));
    // Without this test a second tap on the tab would save 3 over the real type. From type 2, the
    // first tap saves 2 and sets 3, the second leaves the saved 2 alone, and `tabAllButtonClicked`
    // returns to 2.
    if (m_searchType != 3)
        m_searchTypeBeforeCommend = m_searchType;
    m_searchType = 3;
    auto me = self();
    // Attached on the tap, so the recommended table asks for no rows until its tab is opened.
    m_commendTableview->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_commendTableview->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    // The flag is read but not cleared here, so as long as it stays true each further tap sends
    // the search again.
    if (m_commendSel) {
        makeHomeServiceIfNeeded();
        core::Value dic = core::Value::dictionary();
        // The search takes only the city and the dates; the filters and the sort order are not
        // passed on.
        dic.set("cityId", m_cityId);
        dic.set("startTime", m_startTime);
        dic.set("endTime", m_endTime);
        m_homeService->searchCommendHotelList(dic);
    }
}

// Shows the earlier list again without a new search. The search bar and its choice list stay
// closed even if they were open when the recommended tab was tapped.
void HotelListViewController::tabAllButtonClicked() {
    m_hotelListView->setHidden(false);
    m_searchButton->setHidden(false);
    m_mapButton->setHidden(false);
    m_commendListView->setHidden(true);
    m_searchView->setHidden(true);
    m_selectView->setHidden(true);
    m_listTabView->tabButton0()->setSelected(true);
    m_listTabView->tabButton1()->setSelected(false);
    m_listTabView->setImage(ui::Image::imageNamed("nav_tab_0_167x58.png"));
    // The rows may come from a long press's search (type 2): the next page keeps to it.
    m_searchType = m_searchTypeBeforeCommend;
}

// A second tap closes the choice list again.
void HotelListViewController::searchViewlistButtonClicked() {
    m_selectView->setHidden(!m_selectView->isHidden());
}

// The choice is kept here only as the title of the list button; picking an entry starts no search.
void HotelListViewController::selectViewLocationButtonClicked() {
    m_searchView->listButton()->setTitle(std::string("位置"), ui::controlState::kNormal);
    m_selectView->setHidden(true);
}

void HotelListViewController::selectViewNameButtonClicked() {
    m_searchView->listButton()->setTitle(std::string("名称"), ui::controlState::kNormal);
    m_selectView->setHidden(true);
}

// The filters start afresh with each list; the price and star choice of the
// home screen stays.
void HotelListViewController::sifiObject() {
    // Held as values, not references, because `initializationAll` resets the shared object they
    // come from. Reading them after that call would lose the home screen's choice.
    auto sift = SiftObject::sharedSiftObject();
    core::Value arrayStar = sift->arrayStar();
    std::string stringStar = sift->stringStar();
    std::string stringTaype = sift->stringTaype();
    sift->initializationAll();
    // The locals are not needed again, so they are moved back instead of copied.
    sift->setArrayStar(std::move(arrayStar));
    sift->setStringStar(std::move(stringStar));
    sift->setStringTaype(std::move(stringTaype));
}

// The keyword lives in a shared object, so this clears it for every user of that object, not just
// for this screen. `viewDidLoad` does not call it; whoever wants an empty keyword has to.
void HotelListViewController::initSearchWord() {
    SearchWord::sharedSearchWord()->initializationAllSearchWord();
}

} // namespace lirvo
