#include "search/HotelListViewController.h"

#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "location/LocationManager.h"
#include "map/MapGeometry.h"
#include "map/MapView.h"
#include "map/PinAnnotationView.h"
#include "map/PointAnnotation.h"
#include "search/HotelListViewCell.h"
#include "search/LocationPanelView.h"
#include "search/MapZoom.h"
#include "search/MyListTabView.h"
#include "search/MyMKAnnotation.h"
#include "search/MyMKAnnotationView.h"
#include "search/MySearchView.h"
#include "search/MySelectView.h"
#include "search/MyTabBarView.h"
#include "search/PricePanelView.h"
#include "search/SiftSummary.h"
#include "search/SiftViewController.h"
#include "service/Constants.h"
#include "service/HomeService.h"
#include "service/LactionService.h"
#include "service/LirvoVersionManager.h"
#include "shell/LoadingAnimation.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/CityObject.h"
#include "storage/SearchWord.h"
#include "storage/SiftObject.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/ViewAnimation.h"

#include <any>
#include <cstdio>

namespace lirvo {

namespace {

std::string formatDegrees(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string number(std::int32_t value) {
    return std::to_string(value);
}

ui::Color rgb(int red, int green, int blue) {
    return ui::Color::colorWithRGB255(red, green, blue);
}

} // namespace

std::shared_ptr<HotelListViewController> HotelListViewController::create() {
    return std::make_shared<HotelListViewController>();
}

void HotelListViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        screen->applyValues(values);
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

void HotelListViewController::applyValues(const ScreenValues& values) {
    for (const ScreenValues::Entry& entry : values.entries()) {
        const std::string& name = entry.name;
        const core::Value& value = entry.value;
        if (name == "hotelListArray") {
            if (const auto* list = std::any_cast<SharedItemList<HotelItem>>(&entry.object); list && *list)
                setHotelListArray(**list);
        } else if (name == "userLocation") {
            if (const auto* position = std::any_cast<location::Location>(&entry.object))
                setUserLocation(*position);
        } else if (name == "listType") {
            setListType(value.intValue());
        } else if (name == "searchType") {
            setSearchType(value.intValue());
        } else if (name == "cityId") {
            setCityId(value.stringValue());
        } else if (name == "cityName") {
            setCityName(value.stringValue());
        } else if (name == "startTime") {
            setStartTime(value.stringValue());
        } else if (name == "endTime") {
            setEndTime(value.stringValue());
        } else if (name == "priceStartType") {
            setPriceStartType(value.intValue());
        } else if (name == "minPrice") {
            setMinPrice(value.stringValue());
        } else if (name == "maxPrice") {
            setMaxPrice(value.stringValue());
        } else if (name == "startStr") {
            setStartStr(value.stringValue());
        } else if (name == "areaHotelType") {
            setAreaHotelType(value.intValue());
        } else if (name == "areaHotelKeyType") {
            setAreaHotelKeyType(value.intValue());
        } else if (name == "areaType") {
            setAreaType(value.intValue());
        } else if (name == "areaId") {
            setAreaId(value.stringValue());
        } else if (name == "areaKey") {
            setAreaKey(value.stringValue());
        } else if (name == "areaName") {
            setAreaName(value.stringValue());
        } else if (name == "hotelType") {
            setHotelType(value.intValue());
        } else if (name == "hotelId") {
            setHotelId(value.stringValue());
        } else if (name == "hotelKey") {
            setHotelKey(value.stringValue());
        } else if (name == "hotelName") {
            setHotelName(value.stringValue());
        } else if (name == "totalHotels") {
            setTotalHotels(value.intValue());
        } else if (name == "page") {
            setPage(value.intValue());
        } else if (name == "totalPage") {
            setTotalPage(value.intValue());
        } else if (name == "keyName") {
            setKeyName(value.stringValue());
        } else if (name == "loactionName") {
            setLoactionName(value.stringValue());
        }
    }
}

HotelListViewController::HotelListViewController() = default;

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
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
        m_locationManager->setDelegate({});
    }
    if (m_mapView)
        m_mapView->setDelegate({});
    if (m_activityView)
        m_activityView->stopAnimating();
}

std::shared_ptr<HotelListViewController> HotelListViewController::self() {
    return std::static_pointer_cast<HotelListViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void HotelListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const double systemVersion = ui::Device::currentDevice().systemVersionNumber();
    const double s = systemVersion >= 7.0 ? 10 : 0;
    const double t = systemVersion >= 7.0 ? 20 : 0;
    const double w = view()->frame().width();
    const double h = view()->frame().height();
    auto me = self();

    view()->setBackgroundColor(ui::Color::blackColor());
    m_homeService = std::make_shared<HomeService>();
    m_homeService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_lactionService = std::make_shared<LactionService>();
    m_lactionService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));

    m_getMoreBool = false;
    m_pressBool = false;
    m_selButton = false;
    m_mapViewBool = false;
    m_commendSel = true;
    m_sequence = 0;
    m_page = 1;
    m_areaBool = false;
    m_hotelBool = false;
    m_addMapView = false;
    m_loactionBool = false;
    sifiObject();

    m_containerView = std::make_shared<ui::View>(ui::Rect{0, 49, w, h - 49});
    m_containerView->setBackgroundColor(ui::Color::blackColor());
    view()->addSubview(m_containerView);
    const double ch = h - 49;

    // The map page, behind the list.
    m_mapViews = std::make_shared<ui::View>(ui::Rect{0, 0, w, ch});
    m_mapViews->setBackgroundColor(ui::Color::whiteColor());
    m_containerView->addSubview(m_mapViews);
    buildMap(t);

    m_listView = std::make_shared<ui::View>(ui::Rect{0, 0, w, ch});
    m_listView->setBackgroundColor(ui::Color::whiteColor());
    m_listView->setUserInteractionEnabled(true);

    m_hotelListView = std::make_shared<ui::View>(ui::Rect{0, s, w, ch - s});
    m_listView->addSubview(m_hotelListView);

    m_tableview = std::make_shared<ui::TableView>(ui::Rect{0, 37 + s, w, ch - 37});
    m_tableview->setBackgroundColor(ui::Color::clearColor());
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
    m_footerView->setHidden(true);
    m_tableview->setTableFooterView(m_footerView);
    m_hotelListView->addSubview(m_tableview);

    m_commendListView = std::make_shared<ui::View>(ui::Rect{0, s, w, ch});
    m_commendListView->setHidden(true);
    m_commendTableview = std::make_shared<ui::TableView>(ui::Rect{0, s, w, ch - s});
    m_commendTableview->setBackgroundColor(ui::Color::clearColor());
    m_commendTableview->setTag(kRecommendTableTag);
    m_commendTableview->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_commendTableview->setHidden(true);
    m_commendListView->addSubview(m_commendTableview);
    m_listView->addSubview(m_commendListView);

    m_locationPanel =
        std::make_shared<LocationPanelView>(ui::Rect{0, m_hotelListView->frame().height() - 35, w, 35});
    m_locationPanel->refreshButton()->addTarget(me, &HotelListViewController::refreshButtonClicked,
                                                "refreshButtonClicked:", ui::controlEvent::kTouchUpInside);
    m_hotelListView->addSubview(m_locationPanel);
    if (m_listType == 2) {
        m_locationPanel->setHidden(false);
        m_pricePanel = PricePanelView::create({0, s - 36, w, 72});
        m_pricePanel->setHidden(true);
        // The value first: moving the slider tells the delegate, and the list
        // searches with a radius only once the traveller has chosen one.
        m_pricePanel->setValue("5000");
        m_pricePanel->setDelegate(std::static_pointer_cast<PricePanelViewDelegate>(me));
        m_hotelListView->addSubview(m_pricePanel);
    } else {
        m_locationPanel->setHidden(true);
    }

    m_tabBarView = std::make_shared<MyTabBarView>(ui::Rect{0, s, 320, 37});
    m_tabBarView->setImage(ui::Image::imageNamed("list_tab_bg_0x214.png"));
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

    m_containerView->addSubview(m_listView);

    buildTopBar(t);

    if (m_listType == 2) {
        startLocation();
    } else if (!m_keyName.empty()) {
        showLocationPanelTitle();
    } else {
        m_locationPanel->setHidden(true);
    }
}

void HotelListViewController::buildTopBar(double t) {
    const double w = view()->frame().width();
    auto me = self();
    auto top = std::make_shared<ui::ImageView>(ui::Rect{0, -59, w, 108 + t});
    top->setBackgroundColor(ui::Color::whiteColor());
    top->setImage(ui::Image::imageNamed(t > 0 ? "list_top_bg_0x0_7.png" : "list_top_bg_0x0.png"));
    view()->addSubview(top);

    m_backButton = std::make_shared<ui::Button>(ui::Rect{0, 3 + t, 44, 44});
    m_backButton->setImage(ui::Image::imageNamed("nav_back_btn@2x.png"), ui::controlState::kNormal);
    m_backButton->addTarget(me, &HotelListViewController::backButtonClicked,
                            "backButtonClicked:", ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_backButton);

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
    m_catButton = std::make_shared<ui::Button>(ui::Rect{276, 1 + t, 44, 44});
    m_catButton->setImage(ui::Image::imageNamed("hotel_list_category_579x75.png"), ui::controlState::kNormal);
    m_catButton->setHidden(true);
    m_catButton->addTarget(me, &HotelListViewController::catButtonClicked,
                           "catButtonClicked:", ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_catButton);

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

void HotelListViewController::showLocationPanelTitle() {
    m_locationPanel->setHidden(false);
    m_locationPanel->titleLabel()->setText("距\"" + m_keyName + "\"的酒店");
    m_locationPanel->iconView()->setHidden(true);
    m_locationPanel->refreshButton()->setHidden(true);
}

void HotelListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    m_tabBarView->icon2()->setImage(ui::Image::imageNamed("sift_up_icon_427x240.png"));
    auto me = self();
    m_tableview->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_tableview->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    if (!m_hotelListArray.empty()) {
        removeNoHotelLabel();
        m_tableview->setHidden(false);
    } else {
        m_tableview->setHidden(true);
        removeNoHotelLabel();
        noHotelView();
    }
}

// ===================================================================
// Actions

void HotelListViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

void HotelListViewController::backButtonClicked() {
    stackMoves::popTop(*this);
}

void HotelListViewController::searchButtonClicked() {
    ScreenValues values;
    values.setObject("delegate", std::weak_ptr<SearchWordDelegate>(self()), "<HotelListViewController>");
    values.set("inChannel", core::Value(m_searchType - 1));
    push(ScreenFactory::shared().create("SearchWordViewController", values));
}

void HotelListViewController::tabRecommendButton1Clicked() {
    m_hotelListView->setHidden(true);
    m_searchButton->setHidden(true);
    m_mapButton->setHidden(true);
    m_searchView->setHidden(true);
    m_selectView->setHidden(true);
    m_commendListView->setHidden(false);
    m_listTabView->tabButton1()->setSelected(true);
    m_listTabView->tabButton0()->setSelected(false);
    m_listTabView->setImage(ui::Image::imageNamed("nav_tab_1_167x58.png"));
    if (m_searchType != 3)
        m_searchTypeBeforeCommend = m_searchType;
    m_searchType = 3;
    auto me = self();
    m_commendTableview->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_commendTableview->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    if (m_commendSel) {
        makeHomeServiceIfNeeded();
        core::Value dic = core::Value::dictionary();
        dic.set("cityId", m_cityId);
        dic.set("startTime", m_startTime);
        dic.set("endTime", m_endTime);
        m_homeService->searchCommendHotelList(dic);
    }
}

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

void HotelListViewController::flipPages() {
    ui::ViewAnimation::beginAnimations("");
    ui::ViewAnimation::setAnimationDuration(kFlipSeconds);
    ui::ViewAnimation::setAnimationTransition(ui::AnimationTransition::FlipFromLeft, *m_containerView, true);
    ui::ViewAnimation::setAnimationCurve(ui::AnimationCurve::EaseInOut);
    const auto& pages = m_containerView->subviews();
    std::size_t map = pages.size();
    std::size_t list = pages.size();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == m_mapViews)
            map = i;
        else if (pages[i] == m_listView)
            list = i;
    }
    if (map < pages.size() && list < pages.size())
        m_containerView->exchangeSubviewAtIndex(map, list);
    ui::ViewAnimation::commitAnimations();
}

void HotelListViewController::mapButtonClicked() {
    if (!m_addMapView) {
        m_mapViews->addSubview(m_mapView);
        m_mapView->setDelegate(std::static_pointer_cast<map::MapViewDelegate>(self()));
        m_addMapView = true;
        m_mapView->setShowsUserLocation(true);
        m_mapView->userLocation()->setTitle(std::string(kUserLocationTitle));
    }
    m_selButton = !m_selButton;
    m_mapViewBool = m_selButton;
    getMoreMap(1);
    m_backButton->setHidden(true);
    if (m_listTabView)
        m_listTabView->setHidden(true);
    if (m_titleLabel)
        m_titleLabel->setHidden(true);
    if (m_searchButton)
        m_searchButton->setHidden(true);
    m_mapButton->setHidden(true);
    m_mapTitleLabel->setHidden(false);
    m_mapTitleLabel->setText("全部（" + number(m_totalHotels) + "）");
    m_catButton->setHidden(false);
    m_mapMoreButton->setHidden(m_page >= m_totalPage);
    flipPages();
}

void HotelListViewController::catButtonClicked() {
    m_selButton = false;
    m_mapViewBool = false;
    m_backButton->setHidden(false);
    if (m_listTabView)
        m_listTabView->setHidden(false);
    if (m_titleLabel)
        m_titleLabel->setHidden(false);
    if (m_searchButton)
        m_searchButton->setHidden(false);
    m_mapButton->setHidden(false);
    m_mapTitleLabel->setHidden(true);
    m_catButton->setHidden(true);
    flipPages();
}

void HotelListViewController::searchViewlistButtonClicked() {
    m_selectView->setHidden(!m_selectView->isHidden());
}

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
    auto sift = SiftObject::sharedSiftObject();
    core::Value arrayStar = sift->arrayStar();
    std::string stringStar = sift->stringStar();
    std::string stringTaype = sift->stringTaype();
    sift->initializationAll();
    sift->setArrayStar(std::move(arrayStar));
    sift->setStringStar(std::move(stringStar));
    sift->setStringTaype(std::move(stringTaype));
}

void HotelListViewController::initSearchWord() {
    SearchWord::sharedSearchWord()->initializationAllSearchWord();
}

void HotelListViewController::myLoaction(const core::Value& dic) {
    core::Value position = core::Value::dictionary();
    position.set("lat", dic["lat"]);
    position.set("lng", dic["lng"]);
    LirvoVersionManager::shared(std::static_pointer_cast<LirvoVersionManagerDelegate>(self()))
        ->getMyLoaction(position);
}

void HotelListViewController::getMyLoactionFinish(const core::Value& result) {
    auto city = CityObject::sharedCityObject();
    city->setLactionDic(result);
    city->setCityId(result["ecityid"].isNull() ? std::string() : result["ecityid"].stringValue());
    const std::string name = result["name"].isNull() ? std::string() : result["name"].stringValue();
    city->setName(name);
    if (!name.empty()) {
        m_locationPanel->setHidden(false);
        m_locationPanel->titleLabel()->setText(name);
    }
}

// ===================================================================
// Searches

void HotelListViewController::makeHomeServiceIfNeeded() {
    if (!m_homeService)
        m_homeService = std::make_shared<HomeService>();
    m_homeService->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
    // Every call of the screen comes this way first; a new one cancels the page in flight.
    takeBackRunningPage();
}

void HotelListViewController::takeBackRunningPage() {
    if (!m_pageInFlight)
        return;
    m_pageInFlight = false;
    m_page -= 1;
    m_getMoreBool = false;
    setFooterShown(false);
    m_activityView->stopAnimating();
}

core::Value HotelListViewController::searchDictionary() const {
    const bool cityForm = m_listType == 1 && m_searchType == 1;
    core::Value dic = core::Value::dictionary();
    if (cityForm)
        dic.set("cityId", m_cityId);
    dic.set("startTime", m_startTime);
    dic.set("endTime", m_endTime);
    dic.set("page", number(m_page));
    if (m_sequence >= 1)
        dic.set("sequence", number(m_sequence));
    if (m_priceStartType == 2 && !m_startStr.empty()) {
        dic.set("rank", m_startStr);
    } else if (m_priceStartType == 1 && !m_minPrice.empty()) {
        dic.set("minprice", m_minPrice);
        dic.set("maxprice", m_maxPrice);
    }
    if (!m_roomType.empty() && std::atoi(m_roomType.c_str()) >= 1)
        dic.set("roomType", m_roomType);
    if (cityForm) {
        if (m_areaType == 2 && !m_areaId.empty()) {
            dic.set("areaId", m_areaId);
            dic.set("areaKey", m_areaKey);
        } else if (m_areaType == 1 && !m_areaName.empty()) {
            dic.set("key", m_areaName);
        }
    }
    if (m_hotelType == 2 && !m_hotelId.empty()) {
        dic.set("hotelid", m_hotelId);
        dic.set("hotelKey", m_hotelKey);
    } else if (m_hotelType == 1 && !m_hotelName.empty()) {
        dic.set("hotelname", m_hotelName);
    }
    if (!m_hotelServices.empty())
        dic.set("services", m_hotelServices);
    if (!cityForm) {
        double lat = 0;
        double lng = 0;
        if (m_pressBool) {
            lat = m_locationCenter.latitude;
            lng = m_locationCenter.longitude;
        } else if (m_userLocation) {
            lat = m_userLocation->coordinate().latitude;
            lng = m_userLocation->coordinate().longitude;
        }
        dic.set("lat", formatDegrees(lat));
        dic.set("lng", formatDegrees(lng));
        if (m_banjing)
            dic.set("juli", *m_banjing);
    }
    return dic;
}

void HotelListViewController::sendSearch() {
    makeHomeServiceIfNeeded();
    // The recommended tab shows: no hotel search.
    if (m_listType == 1 && m_searchType == 3)
        return;
    m_seachHotelDic = searchDictionary();
    m_homeService->searchHotelList(m_seachHotelDic);
}

void HotelListViewController::getMoreHotel() {
    makeHomeServiceIfNeeded();
    if (m_totalPage <= m_page || m_searchType == 3)
        return;
    m_page += 1;
    sendSearch();
    m_pageInFlight = true;
}

void HotelListViewController::reloadData() {
    makeHomeServiceIfNeeded();
    if (m_seachHotelDic.isNull())
        return;
    // The answer is read as the page the dictionary asks for.
    const std::int32_t asked = m_seachHotelDic["page"].intValue();
    if (asked >= 1)
        m_page = asked;
    m_homeService->searchHotelList(m_seachHotelDic);
    m_pageInFlight = m_page >= 2;
}

// ===================================================================
// Sorting, radius, filters and keywords

void HotelListViewController::resetTabIcons() {
    m_tabBarView->icon2()->setImage(ui::Image::imageNamed("sift_up_icon_427x240.png"));
    m_tabBarView->button3()->setTag(MyTabBarView::kPriceButtonTag);
    m_tabBarView->icon3()->setImage(ui::Image::imageNamed("price_icon_587x241.png"));
}

void HotelListViewController::openPricePanel() {
    if (!m_pricePanel)
        return;
    const double s = ui::Device::currentDevice().systemVersionNumber() >= 7.0 ? 10 : 0;
    m_pricePanel->setHidden(false);
    std::shared_ptr<PricePanelView> panel = m_pricePanel;
    ui::ViewAnimation::animate(kPanelSeconds, [panel, s] {
        ui::Rect frame = panel->frame();
        frame.origin.y = s + 36;
        panel->setFrame(frame);
    });
}

void HotelListViewController::closePricePanel() {
    if (!m_pricePanel)
        return;
    const double s = ui::Device::currentDevice().systemVersionNumber() >= 7.0 ? 10 : 0;
    std::shared_ptr<PricePanelView> panel = m_pricePanel;
    ui::ViewAnimation::animate(
        kPanelSeconds,
        [panel, s] {
            ui::Rect frame = panel->frame();
            frame.origin.y = s - 36;
            panel->setFrame(frame);
        },
        [panel, s](bool) {
            // Closed, it lies behind the sort bar: out of sight for good.
            if (panel->frame().y() == s - 36)
                panel->setHidden(true);
        });
    m_tabBarView->button0()->setSelected(false);
}

void HotelListViewController::tabBarViewNormalButtonClicked() {
    m_tabBarView->button1()->setSelected(false);
    m_tabBarView->button2()->setSelected(false);
    m_tabBarView->button3()->setSelected(false);
    resetTabIcons();
    m_sequence = 0;
    if (m_listType == 2) {
        // The distance tab opens the radius panel, and closes it again.
        if (!m_tabBarView->button0()->isSelected()) {
            m_tabBarView->button0()->setSelected(true);
            openPricePanel();
        } else {
            closePricePanel();
        }
        return;
    }
    m_tabBarView->button0()->setSelected(true);
    makeHomeServiceIfNeeded();
    m_page = 1;
    sendSearch();
}

void HotelListViewController::tabBarViewGradeButtonClicked() {
    m_tabBarView->button0()->setSelected(false);
    m_tabBarView->button1()->setSelected(true);
    m_tabBarView->button2()->setSelected(false);
    m_tabBarView->button3()->setSelected(false);
    resetTabIcons();
    m_sequence = 3;
    m_page = 1;
    makeHomeServiceIfNeeded();
    if (m_listType == 2)
        closePricePanel();
    sendSearch();
}

void HotelListViewController::tabBarViewPriceButtonClicked() {
    m_tabBarView->button0()->setSelected(false);
    m_tabBarView->button1()->setSelected(false);
    m_tabBarView->button2()->setSelected(false);
    m_tabBarView->button3()->setSelected(true);
    m_tabBarView->icon2()->setImage(ui::Image::imageNamed("sift_up_icon_427x240.png"));
    if (m_tabBarView->button3()->tag() != kPriceUpTag) {
        m_tabBarView->button3()->setTag(kPriceUpTag);
        m_tabBarView->icon3()->setImage(ui::Image::imageNamed("price_up_icon_587x241.png"));
        m_sequence = 1;
    } else {
        m_tabBarView->button3()->setTag(kPriceDownTag);
        m_tabBarView->icon3()->setImage(ui::Image::imageNamed("price_down_icon_587x241.png"));
        m_sequence = 2;
    }
    m_page = 1;
    makeHomeServiceIfNeeded();
    if (m_listType == 2)
        closePricePanel();
    sendSearch();
}

void HotelListViewController::tabBarViewSiftButtonClicked() {
    m_tabBarView->icon2()->setImage(ui::Image::imageNamed("sift_down_icon_427x240.png"));
    m_tabBarView->button3()->setTag(MyTabBarView::kPriceButtonTag);
    m_tabBarView->icon3()->setImage(ui::Image::imageNamed("price_icon_587x241.png"));
    if (m_searchType == 2) {
        m_tabBarView->button0()->setSelected(false);
        closePricePanel();
    }
    pushSift();
}

void HotelListViewController::pushSift() {
    std::int32_t layout = 3;
    if (m_listType != 2) {
        if (m_areaHotelType == 1)
            layout = 3;
        else if (m_areaHotelType == 2)
            layout = 2;
        else
            layout = m_searchType != 2 ? 1 : 3;
    }
    ScreenValues values;
    values.setObject("delegate", std::weak_ptr<SiftViewControllerDelegate>(self()),
                     "<HotelListViewController>");
    values.set("categoryLayout", core::Value(layout));
    push(ScreenFactory::shared().create(SiftViewController::kClassName, values));
}

void HotelListViewController::selsectSure(const core::Value& d) {
    if (m_selButton && !m_hotelListArray.empty())
        centreMapOnFirstHotel();
    makeHomeServiceIfNeeded();
    const std::int32_t layout = d["categoryLayout"].intValue();

    // Price or stars.
    const core::Value& price = d["0"];
    m_priceStartType = price["String"].intValue();
    if (!price.empty()) {
        const core::Value& values = price["MutableArray"];
        if (m_priceStartType == 1) {
            const std::int32_t lower = values.at(0).intValue();
            if (lower >= 0 && lower <= 5000) {
                m_minPrice = siftSummary::textOf(values.at(0));
                m_maxPrice = siftSummary::textOf(values.at(1));
                m_priceStartType = 1;
            }
        } else if (m_priceStartType == 2 && !values.empty()) {
            std::vector<std::string> ranks;
            for (const core::Value& rank : values.itemsView())
                ranks.push_back(siftSummary::textOf(rank));
            m_startStr = siftSummary::joined(ranks, ",");
            m_priceStartType = 2;
        }
    }

    // Brands.
    const core::Value& brands = d["1"];
    if (!brands.empty()) {
        m_hotelBool = true;
        m_areaHotelStr.clear();
        for (const core::Value& group : brands["MutableArray"].itemsView()) {
            for (const core::Value& brand : group["body"].itemsView()) {
                if (!m_areaHotelStr.empty())
                    m_areaHotelStr += ",";
                m_areaHotelStr += siftSummary::textOf(brand["id"]);
            }
            m_hotelId = m_areaHotelStr;
        }
        m_hotelKey = "lsid";
        m_hotelType = 2;
    } else if (layout == 1) {
        if (m_hotelBool) {
            m_hotelId.clear();
            m_hotelKey.clear();
            m_hotelName.clear();
            m_hotelBool = false;
        }
    } else if (layout == 2) {
        m_hotelBool = false;
    } else if (layout == 3) {
        m_hotelId.clear();
        m_hotelKey.clear();
        m_hotelName.clear();
        m_hotelBool = false;
    }

    // Landmark or district.
    const core::Value& area = d["2"];
    if (!area.empty()) {
        const core::Value& chosen = area["MutableDictionary"];
        m_areaId = chosen["id"].description();
        const std::string kind = siftSummary::textOf(chosen["key"]);
        if (kind == "shangyequ")
            m_areaKey = "esdid";
        else if (kind == "xingzhengqu")
            m_areaKey = "eareaid";
        else if (kind == "jingdianzhoubian" || kind == "huochejichang")
            m_areaKey = "mapbarid";
        m_areaType = 2;
        m_areaBool = true;
    } else if (layout == 1) {
        if (m_areaBool) {
            m_areaId.clear();
            m_areaKey.clear();
            m_areaName.clear();
            m_areaBool = false;
        }
    } else if (layout == 2) {
        if (m_hotelBool) {
            m_hotelId.clear();
            m_hotelKey.clear();
            m_hotelName.clear();
        }
        m_areaBool = false;
        m_areaId.clear();
        m_areaKey.clear();
        m_areaName.clear();
    } else if (layout == 3) {
        m_areaBool = false;
    }

    // Facilities.
    const core::Value& services = d["3"];
    if (!services.empty()) {
        std::vector<std::string> codes;
        for (const core::Value& code : services.itemsView())
            codes.push_back(siftSummary::textOf(code));
        m_hotelServices = siftSummary::joined(codes, ",");
    } else {
        m_hotelServices.clear();
    }

    // Full hotels: the switch's "Number" as text, 1 leaves them out, 0 shows
    // them again (and sends nothing); no switch at all clears it.
    const core::Value& full = d["4"];
    m_roomType = full.empty() ? std::string() : std::to_string(full["Number"].intValue());

    m_page = 1;
    if (m_listType == 2)
        closePricePanel();
    sendSearch();
}

void HotelListViewController::SearchClick(const core::Value& d, std::int32_t kind) {
    makeHomeServiceIfNeeded();
    m_searchType = 1;
    const std::string id = siftSummary::textOf(d["id"]);
    const std::string name = siftSummary::textOf(d["name"]);
    if (kind == 1) {
        m_areaHotelType = 2;
        if (!id.empty()) {
            m_hotelId = id;
            m_hotelKey = d.contains("key") ? d["key"].description() : std::string("hotelid");
            m_hotelName.clear();
            m_hotelType = 2;
        } else if (!name.empty()) {
            m_hotelType = 1;
            m_hotelName = name;
            m_hotelId.clear();
            m_hotelKey.clear();
        }
        m_hotelBool = true;
        m_areaName.clear();
        m_areaId.clear();
        m_areaKey.clear();
    } else if (kind == 0) {
        m_areaHotelType = 1;
        if (!d.empty()) {
            if (!id.empty()) {
                m_areaId = id;
                // A place whose keyword category had no key is named as the
                // home screen's first search names it: an empty key would
                // become a parameter without a name.
                const std::string key = siftSummary::textOf(d["key"]);
                m_areaKey = key.empty() ? std::string("mapbarid") : key;
                m_areaName.clear();
                m_areaType = 2;
            } else if (!name.empty()) {
                m_areaType = 1;
                m_areaName = name;
                m_areaKey.clear();
                m_areaId.clear();
            }
            m_areaBool = true;
            m_hotelName.clear();
            m_hotelId.clear();
            m_hotelKey.clear();
        }
    }
    m_page = 1;
    if (m_listType == 1)
        sendSearch();
}

void HotelListViewController::priceSelectResult(const std::string& value) {
    m_tabBarView->button0()->setSelected(false);
    closePricePanel();
    m_banjing = value;
    m_page = 1;
    makeHomeServiceIfNeeded();
    // Around the same centre as every location search of this list.
    sendSearch();
}

// ===================================================================
// Empty views

void HotelListViewController::removeNoHotelLabel() {
    if (m_noHotelLabel) {
        m_noHotelLabel->removeFromSuperview();
        m_noHotelLabel.reset();
    }
}

void HotelListViewController::noHotelView() {
    m_noHotelLabel = std::make_shared<ui::Label>(ui::Rect{0, 184, 320, 20});
    m_noHotelLabel->setFont(ui::Font::fontWithName("Helvetica", 16));
    m_noHotelLabel->setBackgroundColor(ui::Color::clearColor());
    m_noHotelLabel->setTextColor(rgb(81, 81, 81));
    m_noHotelLabel->setTextAlignment(ui::TextAlignment::Center);
    m_noHotelLabel->setText(kNoHotelText);
    m_hotelListView->addSubview(m_noHotelLabel);
}

void HotelListViewController::noNetWork() {
    m_tableview->setHidden(true);
    m_noNetView = std::make_shared<ui::View>(ui::Rect{18, 100, 283, 180});
    m_noNetView->setBackgroundColor(ui::Color::clearColor());
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 283, 180});
    picture->setImage(ui::Image::imageNamed("noNetWork.png"));
    m_noNetView->addSubview(picture);
    auto reload = std::make_shared<ui::Button>(ui::Rect{90, 135, 115, 32});
    reload->setBackgroundImage(ui::Image::imageNamed("reload_noNet.png"), ui::controlState::kNormal);
    reload->setBackgroundImage(ui::Image::imageNamed("reload_noNet.png"), ui::controlState::kHighlighted);
    reload->addTarget(self(), &HotelListViewController::reloadData, "reloadData",
                      ui::controlEvent::kTouchUpInside);
    m_noNetView->addSubview(reload);
    m_hotelListView->addSubview(m_noNetView);
}

// ===================================================================
// Table

int HotelListViewController::numberOfRowsInSection(ui::TableView& tableView, int /*section*/) {
    if (tableView.tag() == kAllTableTag)
        return static_cast<int>(m_hotelListArray.size()) + 1;
    if (tableView.tag() == kRecommendTableTag)
        return static_cast<int>(m_commendHotelsArray.size());
    return 0;
}

std::optional<double> HotelListViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                       const ui::IndexPath& /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
HotelListViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (tableView.tag() == kRecommendTableTag && row < m_commendHotelsArray.size())
        return HotelListViewCell::rowFor(tableView, *m_commendHotelsArray[row],
                                         HotelListViewCell::List::Recommended);
    if (row < m_hotelListArray.size())
        return HotelListViewCell::rowFor(tableView, *m_hotelListArray[row],
                                         HotelListViewCell::List::AllHotels);

    // The closing row, made anew each time.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "moreCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto more = std::make_shared<ui::Button>(ui::Rect{0, 0, 320, 38});
    more->setBackgroundColor(ui::Color::clearColor());
    more->setTitle(std::string(kNoMoreText), ui::controlState::kNormal);
    more->setTitle(std::string(kNoMoreText), ui::controlState::kHighlighted);
    more->setTitleColor(rgb(127, 127, 127), ui::controlState::kNormal);
    more->setTitleColor(rgb(127, 127, 127), ui::controlState::kHighlighted);
    more->setBackgroundImage(ui::Image::imageNamed("cellmore_bg.png"), ui::controlState::kNormal);
    more->setBackgroundImage(ui::Image::imageNamed("cellmore_bg.png"), ui::controlState::kHighlighted);
    more->setHidden(!m_footerView->isHidden());
    cell->contentView().addSubview(more);
    m_moreButton = more;
    return cell;
}

void HotelListViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    const ItemList<HotelItem>& items =
        tableView.tag() == kRecommendTableTag ? m_commendHotelsArray : m_hotelListArray;
    if (row >= items.size())
        return; // the closing row
    ScreenValues values;
    values.set("startTime", m_startTime).set("endTime", m_endTime);
    values.setObject("hotelItem", items[row], "<" + items[row]->hotelName.description() + ">");
    push(ScreenFactory::shared().create("HotelDetailViewController", values));
}

void HotelListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (scrollView.tag() != kAllTableTag)
        return;
    const double left =
        scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.bounds().height();
    if (left < kMoreDistance && !m_getMoreBool) {
        m_getMoreBool = true;
        getMoreHotel();
    }
}

void HotelListViewController::setFooterShown(bool shown) {
    m_footerView->setHidden(!shown);
    if (auto more = m_moreButton.lock())
        more->setHidden(shown);
}

// ===================================================================
// Services

void HotelListViewController::serviceStarted(int handle) {
    if (handle == ServiceBase::kHomeServiceHandle) {
        if (m_homeService && m_homeService->homeServiceState() == HomeService::kSearchState && m_page >= 2) {
            setFooterShown(true);
            m_activityView->startAnimating();
        } else {
            loadingAnimation::startLoadingAnimation(*view());
        }
    } else if (handle == ServiceBase::kLactionServiceHandle && m_loactionBool) {
        loadingAnimation::startLoadingAnimation(*view());
    }
}

void HotelListViewController::serviceFinished(int handle) {
    if (handle == ServiceBase::kLactionServiceHandle) {
        if (!m_lactionService || m_lactionService->lactionServiceState() != 2)
            return;
        const core::Value& place = m_lactionService->loction_city_dic();
        m_loactionName = place["name"].isNull() ? std::string() : place["name"].stringValue();
        m_locationPanel->titleLabel()->setText(m_loactionName);
        m_locationPanel->iconView()->setHidden(false);
        m_locationPanel->refreshButton()->setHidden(false);
        if (m_loactionBool) {
            loadingAnimation::stopLoadingAnimation(*view());
            searchHotelByLocation();
            m_loactionBool = false;
        }
        return;
    }
    if (handle != ServiceBase::kHomeServiceHandle || !m_homeService)
        return;
    const HomeService& service = *m_homeService;
    if (service.homeServiceState() == HomeService::kCommendState) {
        loadingAnimation::stopLoadingAnimation(*view());
        const auto& found = *service.commendHotelsArray();
        if (!found.empty()) {
            m_commendTableview->setHidden(false);
            m_commendHotelsArray = found;
            m_commendSel = false;
        }
        m_commendTableview->reloadData();
        return;
    }

    m_pageInFlight = false;
    const auto& found = *service.hotelsArray();
    if (m_page >= 2 && found.empty()) {
        endPaging();
        return;
    }
    m_tableview->setHidden(false);
    if (m_page == 1) {
        loadingAnimation::stopLoadingAnimation(*view());
        removeHotelPins();
        m_hotelListArray.clear();
        m_tableview->setContentOffset({0, 0}, false);
    }
    if (!found.empty()) {
        removeNoHotelLabel();
        m_tableview->setHidden(false);
        m_hotelListArray.insert(m_hotelListArray.end(), found.begin(), found.end());
    } else {
        removeNoHotelLabel();
        noHotelView();
        m_tableview->setHidden(true);
    }
    // A refused search leaves the service's totals of the answer before: none count.
    const bool refused = !service.searchAccepted();
    m_totalPage = refused ? 0 : service.totalPage();
    setFooterShown(m_page < m_totalPage);
    m_mapMoreButton->setHidden(m_page >= m_totalPage);
    m_activityView->stopAnimating();
    m_tableview->reloadData();
    m_getMoreBool = false;
    if (m_addMapView && m_selButton)
        getMoreMap(1);
    m_totalHotels = refused ? 0 : service.totalHotel();
    m_mapTitleLabel->setText("全部（" + number(m_totalHotels) + "）");
    if (m_listType == 1) {
        m_keyName = refused ? std::string() : service.keyName();
        if (!m_keyName.empty())
            showLocationPanelTitle();
        else
            m_locationPanel->setHidden(true);
    }
}

void HotelListViewController::endPaging() {
    m_totalPage = m_page;
    setFooterShown(false);
    m_mapMoreButton->setHidden(true);
    m_activityView->stopAnimating();
    m_tableview->reloadData();
    m_getMoreBool = false;
}

void HotelListViewController::serviceFailed(int handle) {
    if (handle != ServiceBase::kLactionServiceHandle)
        return;
    if (m_loactionBool)
        loadingAnimation::stopLoadingAnimation(*view());
    m_loactionBool = false;
}

void HotelListViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    if (handle != ServiceBase::kHomeServiceHandle || !m_homeService)
        return;
    if (m_homeService->homeServiceState() == HomeService::kCommendState) {
        loadingAnimation::stopLoadingAnimation(*view());
        return;
    }
    m_pageInFlight = false;
    if (m_page >= 2) {
        setFooterShown(false);
        m_activityView->stopAnimating();
        // The page did not arrive: the next request asks for it again.
        m_page -= 1;
    }
    loadingAnimation::stopLoadingAnimation(*view());
    showFailureAlert(error);
}

void HotelListViewController::showFailureAlert(const std::optional<core::Error>& error) {
    std::weak_ptr<ui::AlertViewDelegate> delegate = std::static_pointer_cast<ui::AlertViewDelegate>(self());
    std::shared_ptr<ui::AlertView> alert;
    if (error && error->code == 1) {
        alert =
            ui::AlertView::create(std::nullopt,
                                  std::string(ServiceBase::kConnectionFailedMessageStart) +
                                      Constants::bookingHotline() + ServiceBase::kConnectionFailedMessageEnd,
                                  delegate, std::string("确定"));
        alert->setTag(kConnectionAlertTag);
    } else {
        alert =
            ui::AlertView::create(std::nullopt, kReloadMessage, delegate, std::string("取消"), {"重新加载"});
        alert->setTag(kReloadAlertTag);
    }
    alert->show();
}

void HotelListViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() == kReloadAlertTag) {
        if (buttonIndex != alert.cancelButtonIndex())
            reloadData(); // the answer clears getMoreBool
        else
            m_getMoreBool = false;
    } else if (alert.tag() == kConnectionAlertTag) {
        m_getMoreBool = false;
    }
}

// ===================================================================
// The map page

void HotelListViewController::buildMap(double t) {
    auto me = self();
    const double h = view()->frame().height();
    m_locationArray.clear();
    m_MyMKAnnotationArrs.clear();

    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addTarget(me, &HotelListViewController::pressMapView, "pressMapView:");
    press->setMinimumPressDuration(kPressSeconds);

    m_mapView = map::MapView::create({0, 0, 320, h - 38});
    m_mapView->setMapType(map::MapType::Standard);
    m_mapView->addGestureRecognizer(press);

    m_mapTopImg = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 20});
    m_mapTopImg->setImage(ui::Image::imageNamed("map_topbg.png"));
    auto hint = std::make_shared<ui::Label>(ui::Rect{100, 0, 120, 20});
    hint->setFont(ui::Font::fontWithName("Helvetica", 12));
    hint->setTextColor(ui::Color::whiteColor());
    hint->setBackgroundColor(ui::Color::clearColor());
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setText(kMapHint);
    m_mapTopImg->addSubview(hint);
    m_mapView->addSubview(m_mapTopImg);

    const double y0 = 31 + t;
    auto button = [&](int tag, const char* image) {
        auto made = std::make_shared<ui::Button>(ui::Rect{260, y0 + 59 * (tag - 1), 49, 49});
        made->setTag(tag);
        made->setBackgroundImage(ui::Image::imageNamed(image), ui::controlState::kNormal);
        made->setBackgroundImage(ui::Image::imageNamed(image), ui::controlState::kSelected);
        made->addTarget(me, &HotelListViewController::mapButtons_Sel,
                        "mapButtons_Sel:", ui::controlEvent::kTouchUpInside);
        m_mapView->addSubview(made);
        return made;
    };
    m_pressButton = button(kPressButtonTag, "pionLoation.png");
    m_pressButton->setHidden(true);
    m_locateButton = button(kLocateButtonTag, "userLoation.png");
    m_mapSiftButton = button(kMapSiftButtonTag, "mapSift.png");
    m_mapMoreButton = button(kMapMoreButtonTag, "mapMore.png");
    m_mapMoreButton->setHidden(m_page >= m_totalPage);
}

double HotelListViewController::getZoomLevel() const {
    return m_mapView ? mapZoom::zoomLevel(*m_mapView) : 0;
}

void HotelListViewController::removeHotelPins() {
    if (m_mapView && !m_locationArray.empty())
        m_mapView->removeAnnotations({m_locationArray.begin(), m_locationArray.end()});
    m_locationArray.clear();
}

void HotelListViewController::getMoreMap(std::int32_t /*unused*/) {
    // A hotel already pinned keeps its pin: a later page or another switch
    // to the map adds only the hotels that came since.
    std::vector<std::shared_ptr<map::Annotation>> added;
    for (std::size_t i = m_locationArray.size(); i < m_hotelListArray.size(); ++i) {
        const HotelItem& hotel = *m_hotelListArray[i];
        auto annotation = MyMKAnnotation::create();
        annotation->setTitle(hotel.hotelName.isNull() ? std::string() : hotel.hotelName.description());
        annotation->setSubtitle(hotel.hotelAddress.isNull() ? std::string()
                                                            : hotel.hotelAddress.description());
        annotation->setHandle_mb(1);
        annotation->setCoordinate({hotel.hotelLat.doubleValue(), hotel.hotelLng.doubleValue()});
        annotation->setIndex(static_cast<std::int32_t>(i));
        m_locationArray.push_back(annotation);
        added.push_back(annotation);
    }
    m_selButton = true;
    m_mapViewBool = true;
    if (!added.empty())
        m_mapView->addAnnotations(added);
}

void HotelListViewController::centreMapOn(location::Coordinate coordinate) {
    m_mapView->setRegion({coordinate, {kCentreSpan, kCentreSpan}}, true);
}

void HotelListViewController::centreMapOnFirstHotel() {
    if (m_hotelListArray.empty())
        return;
    const HotelItem& first = *m_hotelListArray.front();
    centreMapOn({first.hotelLat.doubleValue(), first.hotelLng.doubleValue()});
}

core::Value HotelListViewController::coordinateDictionary(location::Coordinate coordinate) const {
    core::Value dic = core::Value::dictionary();
    dic.set("lat", formatDegrees(coordinate.latitude));
    dic.set("lng", formatDegrees(coordinate.longitude));
    if (m_banjing)
        dic.set("juli", *m_banjing);
    dic.set("page", number(m_page));
    dic.set("startTime", m_startTime);
    dic.set("endTime", m_endTime);
    if (!m_minPrice.empty()) {
        dic.set("minPrice", m_minPrice);
        dic.set("maxPrice", m_maxPrice);
    }
    if (m_sequence >= 1)
        dic.set("sequence", number(m_sequence));
    if (m_priceStartType == 2 && !m_startStr.empty()) {
        dic.set("rank", m_startStr);
    } else if (m_priceStartType == 1 && !m_minPrice.empty()) {
        dic.set("minprice", m_minPrice);
        dic.set("maxprice", m_maxPrice);
    }
    if (m_hotelType == 2 && !m_hotelId.empty()) {
        dic.set("hotelid", m_hotelId);
        dic.set("hotelKey", m_hotelKey);
    } else if (m_hotelType == 1 && !m_hotelName.empty()) {
        dic.set("hotelname", m_hotelName);
    }
    if (!m_hotelServices.empty())
        dic.set("services", m_hotelServices);
    if (!m_roomType.empty() && std::atoi(m_roomType.c_str()) >= 1)
        dic.set("roomType", m_roomType);
    return dic;
}

core::Value HotelListViewController::nextPageDictionary() const {
    const bool cityForm = m_listType == 1 && m_searchType == 1;
    const bool pointForm = m_listType == 2 || (m_listType == 1 && m_searchType == 2);
    if (!cityForm && !pointForm)
        return {};
    // The list's own forms, so the next page keeps every filter of the
    // first (the facilities too) and, after a long press, its search point.
    return searchDictionary();
}

void HotelListViewController::pressMapView(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureRecognizerState::Began)
        return;
    m_mapTopImg->setHidden(false);
    const location::Coordinate point = m_mapView->convertPointToCoordinateFromView(
        recognizer.locationInView(m_mapView.get()), m_mapView.get());
    m_pressBool = true;
    m_selButton = true;
    m_mapViewBool = true;
    m_pressButton->setHidden(false);
    m_areaHotelKeyType = m_listType == 2 ? 3 : 1;
    m_searchType = 2;
    m_locationCenter = point;
    m_tableview->setContentOffset({0, 0}, false);
    startLocation();
    if (ui::Device::currentDevice().systemVersionNumber() >= 5.0) {
        if (m_pointAnnotation)
            m_mapView->removeAnnotation(m_pointAnnotation);
        m_pointAnnotation = map::PointAnnotation::create();
        m_pointAnnotation->setCoordinate(point);
        m_mapView->addAnnotation(m_pointAnnotation);
    }
    removeHotelPins();
    makeHomeServiceIfNeeded();
    m_page = 1;
    m_seachHotelDic = coordinateDictionary(m_locationCenter);
    m_homeService->searchHotelList(m_seachHotelDic);
}

void HotelListViewController::searchHotelByLocation() {
    m_searchType = 2;
    makeHomeServiceIfNeeded();
    m_page = 1;
    const location::Coordinate around =
        m_userLocation ? m_userLocation->coordinate() : location::Coordinate{};
    m_seachHotelDic = coordinateDictionary(around);
    m_homeService->searchHotelList(m_seachHotelDic);
}

void HotelListViewController::mapButtons_Sel(ui::Button& button) {
    switch (button.tag()) {
    case kPressButtonTag:
        centreMapOn(m_locationCenter);
        break;
    case kLocateButtonTag:
        startLocation();
        if (m_locationBool) {
            centreMapOn(m_mapView->userLocation()->coordinate());
        } else {
            ui::AlertView::create(std::nullopt, kLocationOffMessage, {}, std::string("确定"))->show();
        }
        break;
    case kMapSiftButtonTag:
        pushSift();
        break;
    case kMapMoreButtonTag: {
        // One further page at a time: a second tap while it travels would
        // cancel it and skip a page.
        if (m_getMoreBool)
            return;
        centreMapOnFirstHotel();
        makeHomeServiceIfNeeded();
        m_page += 1;
        core::Value dic = nextPageDictionary();
        if (dic.isNull()) {
            m_page -= 1;
            return;
        }
        m_getMoreBool = true;
        m_seachHotelDic = std::move(dic);
        m_homeService->searchHotelList(m_seachHotelDic);
        m_pageInFlight = true;
        break;
    }
    default:
        break;
    }
}

void HotelListViewController::pin_button(ui::Control& button) {
    const auto index = static_cast<std::size_t>(button.tag());
    if (index >= m_hotelListArray.size())
        return;
    ScreenValues values;
    values.set("startTime", m_startTime).set("endTime", m_endTime);
    const auto& hotel = m_hotelListArray[index];
    values.setObject("hotelItem", hotel, "<" + hotel->hotelName.description() + ">");
    push(ScreenFactory::shared().create("HotelDetailViewController", values));
}

void HotelListViewController::allMapViewToFitAnnotations(map::MapView& mapView, bool animated) {
    if (mapView.annotations().size() < 3)
        return;
    m_MyMKAnnotationArrs.clear();
    std::vector<map::MapPoint> points;
    for (const auto& annotation : mapView.annotations()) {
        if (auto hotel = std::dynamic_pointer_cast<MyMKAnnotation>(annotation)) {
            m_MyMKAnnotationArrs.push_back(hotel);
            points.push_back(map::mercator::pointForCoordinate(hotel->coordinate()));
        }
    }
    if (points.empty())
        return;
    mapView.setRegion(map::mercator::regionForMapRect(map::mercator::boundingRectForPoints(points)),
                      animated);
}

std::shared_ptr<map::AnnotationView>
HotelListViewController::mapViewViewForAnnotation(map::MapView& mapView,
                                                  const std::shared_ptr<map::Annotation>& annotation) {
    auto hotel = std::dynamic_pointer_cast<MyMKAnnotation>(annotation);
    if (!hotel || hotel->handle_mb() != 1)
        return nullptr;
    const double zoom = getZoomLevel();
    auto pin = std::dynamic_pointer_cast<MyMKAnnotationView>(
        mapView.dequeueReusableAnnotationViewWithIdentifier(kPinIdentifier));
    if (pin) {
        pin->setAnnotation(annotation);
    } else {
        pin = MyMKAnnotationView::initWithAnnotation(annotation, kPinIdentifier);
        pin->setImage(ui::Image::imageNamed(mapZoom::pinImageNameForZoom(zoom)));
    }
    std::weak_ptr<HotelListViewController> weak = self();
    auto open = ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure);
    open->setTag(hotel->index());
    open->addTarget(
        weak, "pin_button:",
        [weak](ui::Control& sender, const ui::Event*) {
            if (auto alive = weak.lock())
                alive->pin_button(sender);
        },
        ui::controlEvent::kTouchUpInside);
    pin->setRightCalloutAccessoryView(open);
    pin->mapViewZoomLave(static_cast<std::int32_t>(zoom));
    const auto index = static_cast<std::size_t>(hotel->index());
    if (index < m_hotelListArray.size()) {
        const HotelItem& item = *m_hotelListArray[index];
        auto text = [](const core::Value& value) {
            return value.isNull() ? std::string() : value.description();
        };
        pin->hotelName()->setText(text(item.hotelShortName));
        pin->jiage()->setText(text(item.hotelPrice));
        pin->hotelComment()->setText(text(item.hotelScores) + "分");
        pin->hotelXingji()->setText(text(item.hotelXingji));
        const std::string city = text(item.hotelEcityId);
        pin->fuhao()->setHidden(city.find("3201") != std::string::npos ||
                                city.find("3301") != std::string::npos);
    }
    pin->setCanShowCallout(true);
    return pin;
}

void HotelListViewController::mapViewDidSelectAnnotationView(map::MapView&, map::AnnotationView& view) {
    if (dynamic_cast<MyMKAnnotationView*>(&view) || dynamic_cast<map::PinAnnotationView*>(&view))
        view.setCanShowCallout(true);
}

void HotelListViewController::mapViewRegionDidChangeAnimated(map::MapView& mapView, bool) {
    for (const auto& annotation : mapView.annotations()) {
        if (!std::dynamic_pointer_cast<MyMKAnnotation>(annotation))
            continue;
        auto pin = std::dynamic_pointer_cast<MyMKAnnotationView>(mapView.viewForAnnotation(annotation.get()));
        if (!pin)
            continue;
        const double zoom = getZoomLevel();
        pin->mapViewZoomLave(static_cast<std::int32_t>(zoom));
        pin->setImage(ui::Image::imageNamed(mapZoom::pinImageNameForZoom(zoom)));
    }
}

void HotelListViewController::mapViewDidAddAnnotationViews(
    map::MapView& mapView, const std::vector<std::shared_ptr<map::AnnotationView>>&) {
    if (!m_selButton || !m_mapViewBool)
        return;
    allMapViewToFitAnnotations(mapView, true);
    m_mapViewBool = false;
}

void HotelListViewController::mapViewDidFailLoadingMap(map::MapView&, const core::Error&) {
    ui::AlertView::create(std::nullopt, kMapFailedMessage, {}, std::string("确定"))->show();
}

// ===================================================================
// Location

void HotelListViewController::startLocation() {
    const bool enabled = location::LocationManager::locationServicesEnabled();
    if (ui::Device::currentDevice().systemVersionNumber() >= 4.2)
        m_locationBool = enabled && location::LocationManager::authorizationStatus() !=
                                        location::AuthorizationStatus::Denied;
    else
        m_locationBool = enabled;
    if (!m_locationManager)
        m_locationManager = location::LocationManager::create();
    m_locationManager->setDelegate(std::static_pointer_cast<location::LocationManagerDelegate>(self()));
    m_locationManager->setDesiredAccuracy(10);
    m_locationManager->setDistanceFilter(1000);
    m_locationManager->startUpdatingLocation();
}

void HotelListViewController::locationManagerDidUpdateToLocation(location::LocationManager& manager,
                                                                 const location::Location& newLocation,
                                                                 const std::optional<location::Location>&) {
    manager.stopUpdatingLocation();
    m_userLocation = newLocation;
    core::Value position = core::Value::dictionary();
    position.set("lat", formatDegrees(newLocation.coordinate().latitude));
    position.set("lng", formatDegrees(newLocation.coordinate().longitude));
    if (m_searchType == 2 && !m_selButton) {
        if (!m_lactionService)
            m_lactionService = std::make_shared<LactionService>();
        m_lactionService->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
        m_lactionService->getAddressByLatLng(position);
    }
}

void HotelListViewController::locationManagerDidFailWithError(location::LocationManager& manager,
                                                              const core::Error&) {
    manager.stopUpdatingLocation();
    m_loactionBool = false;
}

void HotelListViewController::refreshButtonClicked() {
    m_loactionBool = true;
    startLocation();
}

} // namespace lirvo
