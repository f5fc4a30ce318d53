#pragma once

#include "core/Value.h"
#include "location/Location.h"
#include "location/LocationManagerDelegate.h"
#include "map/MapViewDelegate.h"
#include "search/PricePanelViewDelegate.h"
#include "search/SearchWordDelegate.h"
#include "search/SiftViewControllerDelegate.h"
#include "service/HotelItem.h"
#include "service/ItemList.h"
#include "service/LirvoVersionManagerDelegate.h"
#include "service/ServiceDelegate.h"
#include "shell/ReadFailure.h"
#include "ui/AlertView.h"
#include "ui/Image.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActivityIndicatorView;
class Button;
class Control;
class GestureRecognizer;
class ImageView;
class Label;
} // namespace ui

namespace location {
class LocationManager;
} // namespace location

namespace map {
class MapView;
class PointAnnotation;
} // namespace map

namespace lirvo {

class HomeService;
class LactionService;
class LocationPanelView;
class MyListTabView;
class MyMKAnnotation;
class MySearchView;
class MySelectView;
class MyTabBarView;
class PricePanelView;
class ScreenValues;

// The hotels a search of the home screen found, a page at a time: the
// search list (`listType` 1: a city, with the all and recommended tabs) or
// the nearby list (`listType` 2: around the phone). The home screen hands
// over the criteria, the dates and the first page; the screen asks for the
// next page 160 points before the end of the table, shows the recommended
// hotels of the city, flips to the map page and opens a hotel's detail.
//
// A failed further page puts `page` back to the last page that arrived, so
// the next near-end scroll (or "重新加载") asks for the missing page again.
// Made with `create` (services, tables and alerts reach it weakly).
class HotelListViewController final : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::AlertViewDelegate,
                                      public ServiceFailedDelegate,
                                      public ServiceFailedWithErrorDelegate,
                                      public PricePanelViewDelegate,
                                      public SearchWordDelegate,
                                      public SiftViewControllerDelegate,
                                      public LirvoVersionManagerDelegate,
                                      public map::MapViewDelegate,
                                      public location::LocationManagerDelegate {
public:
    static constexpr const char* kClassName = "HotelListViewController";
    static constexpr const char* kDeallocLine = "<<<<<HotelListViewController dealloc<<<<<";
    static constexpr const char* kNoHotelText = "抱歉 没有找到符合您要求的酒店！";
    static constexpr const char* kNoMoreText = "没有更多酒店了!";
    static constexpr const char* kLoadingText = "正在加载...";
    static constexpr const char* kReloadMessage = ReadFailure::kReloadMessage;
    static constexpr int kAllTableTag = 1;
    static constexpr int kRecommendTableTag = 2;
    static constexpr int kReloadAlertTag = 77;
    static constexpr int kConnectionAlertTag = 773;
    static constexpr double kRowHeight = 74;     // points
    static constexpr double kMoreDistance = 160; // points before the end that ask for the next page
    static constexpr double kFlipSeconds = 1.0;
    static constexpr double kPanelSeconds = 0.5;
    static constexpr int kPriceUpTag = 31;   // the last price sort was 1
    static constexpr int kPriceDownTag = 32; // the last price sort was 2
    static constexpr const char* kMapHint = "长按地图设定搜索地点";
    static constexpr const char* kLocationOffMessage = "请确认已经打开手机定位功能,当前不可用";
    static constexpr const char* kMapFailedMessage = "地图加载失败";
    static constexpr const char* kUserLocationTitle = "当前位置";
    static constexpr const char* kPinIdentifier = "MyAnnotation";
    static constexpr double kCentreSpan = 0.05;  // degrees, the map buttons' region
    static constexpr double kPressSeconds = 1.0; // the long press that sets the search point
    static constexpr int kPressButtonTag = 1;    // centre on the search point
    static constexpr int kLocateButtonTag = 2;   // centre on the user
    static constexpr int kMapSiftButtonTag = 3;  // the filter screen
    static constexpr int kMapMoreButtonTag = 4;  // the next page

    static std::shared_ptr<HotelListViewController> create();
    // Registers the screen with the screen factory; the maker applies the
    // values the home screen sets, in its order.
    static void registerScreen();

    HotelListViewController();
    ~HotelListViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- what the creator sets ----
    void applyValues(const ScreenValues& values);
    void setListType(std::int32_t type) { m_listType = type; }
    void setSearchType(std::int32_t type) { m_searchType = type; }
    void setCityId(std::string id) { m_cityId = std::move(id); }
    void setCityName(std::string name) { m_cityName = std::move(name); }
    void setStartTime(std::string day) { m_startTime = std::move(day); }
    void setEndTime(std::string day) { m_endTime = std::move(day); }
    void setPriceStartType(std::int32_t type) { m_priceStartType = type; }
    void setMinPrice(std::string price) { m_minPrice = std::move(price); }
    void setMaxPrice(std::string price) { m_maxPrice = std::move(price); }
    void setStartStr(std::string ranks) { m_startStr = std::move(ranks); }
    void setAreaHotelType(std::int32_t type) { m_areaHotelType = type; }
    void setAreaHotelKeyType(std::int32_t type) { m_areaHotelKeyType = type; }
    void setAreaType(std::int32_t type) { m_areaType = type; }
    void setAreaId(std::string id) { m_areaId = std::move(id); }
    void setAreaKey(std::string key) { m_areaKey = std::move(key); }
    void setAreaName(std::string name) { m_areaName = std::move(name); }
    void setHotelType(std::int32_t type) { m_hotelType = type; }
    void setHotelId(std::string id) { m_hotelId = std::move(id); }
    void setHotelKey(std::string key) { m_hotelKey = std::move(key); }
    void setHotelName(std::string name) { m_hotelName = std::move(name); }
    void setTotalHotels(std::int32_t total) { m_totalHotels = total; }
    void setPage(std::int32_t page) { m_page = page; }
    void setTotalPage(std::int32_t pages) { m_totalPage = pages; }
    // The first page; the screen keeps its own list of the items.
    void setHotelListArray(const ItemList<HotelItem>& hotels) { m_hotelListArray = hotels; }
    void setKeyName(std::string name) { m_keyName = std::move(name); }
    void setUserLocation(std::optional<location::Location> position) { m_userLocation = std::move(position); }
    void setLoactionName(std::string name) { m_loactionName = std::move(name); }
    void setRoomType(std::string type) { m_roomType = std::move(type); }
    void setHotelServices(std::string codes) { m_hotelServices = std::move(codes); }
    void setBanjing(std::optional<std::string> metres) { m_banjing = std::move(metres); }

    // ---- actions ----
    void backButtonClicked();
    void searchButtonClicked();
    void tabAllButtonClicked();
    void tabRecommendButton1Clicked();
    void mapButtonClicked();
    void catButtonClicked();
    // The sort bar: default order (distance on the nearby list, where it
    // opens and closes the radius panel), rating, filter, price (1 and 2 in
    // turn, the direction kept in `button3`'s tag: 30 neutral, 31, 32).
    void tabBarViewNormalButtonClicked();
    void tabBarViewGradeButtonClicked();
    void tabBarViewSiftButtonClicked();
    void tabBarViewPriceButtonClicked();
    // The filter screen's result: the shared filter state's request
    // dictionary, turned into the list's criteria and searched again.
    void selsectSure(const core::Value& dic) override;
    // The keyword screen's choice: 0 a location, 1 a hotel.
    void SearchClick(const core::Value& dic, std::int32_t kind) override;
    // The radius panel's choice, in metres.
    void priceSelectResult(const std::string& value) override;
    // ---- the map page ----
    // Pins for the loaded hotels not yet on the map (each hotel once).
    void getMoreMap(std::int32_t unused = 0);
    // Checks the location service and asks for one position.
    void startLocation();
    // Page 1 around the user's last position.
    void searchHotelByLocation();
    void refreshButtonClicked();
    // The four map buttons, by tag (1 to 4).
    void mapButtons_Sel(ui::Button& button);
    // Sets the search point and searches around it (as the press begins).
    void pressMapView(ui::GestureRecognizer& recognizer);
    double getZoomLevel() const;
    void allMapViewToFitAnnotations(map::MapView& mapView, bool animated);
    // A pin's callout button: the detail of the hotel at the button's tag.
    void pin_button(ui::Control& button);

    // ---- map and location delegates ----
    std::shared_ptr<map::AnnotationView>
    mapViewViewForAnnotation(map::MapView& mapView,
                             const std::shared_ptr<map::Annotation>& annotation) override;
    void
    mapViewDidAddAnnotationViews(map::MapView& mapView,
                                 const std::vector<std::shared_ptr<map::AnnotationView>>& views) override;
    void mapViewDidSelectAnnotationView(map::MapView& mapView, map::AnnotationView& view) override;
    void mapViewRegionDidChangeAnimated(map::MapView& mapView, bool animated) override;
    void mapViewDidFailLoadingMap(map::MapView& mapView, const core::Error& error) override;
    void locationManagerDidUpdateToLocation(location::LocationManager& manager,
                                            const location::Location& newLocation,
                                            const std::optional<location::Location>& oldLocation) override;
    void locationManagerDidFailWithError(location::LocationManager& manager,
                                         const core::Error& error) override;

    void getMoreHotel();
    // Sends the last search dictionary again (and takes its page as `page`).
    void reloadData();
    void noHotelView();
    void noNetWork();
    void searchViewlistButtonClicked();
    void selectViewLocationButtonClicked();
    void selectViewNameButtonClicked();
    void sifiObject();
    void initSearchWord();
    void myLoaction(const core::Value& dic);
    void getMyLoactionFinish(const core::Value& result) override;

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- services and alerts ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // ---- state, for tests ----
    std::int32_t listType() const { return m_listType; }
    std::int32_t sequence() const { return m_sequence; }
    std::int32_t priceStartType() const { return m_priceStartType; }
    const std::string& roomType() const { return m_roomType; }
    const std::string& hotelServices() const { return m_hotelServices; }
    const std::optional<std::string>& banjing() const { return m_banjing; }
    const std::shared_ptr<PricePanelView>& pricePanel() const { return m_pricePanel; }
    std::int32_t searchType() const { return m_searchType; }
    std::int32_t page() const { return m_page; }
    std::int32_t totalPage() const { return m_totalPage; }
    std::int32_t totalHotels() const { return m_totalHotels; }
    bool getMoreBool() const { return m_getMoreBool; }
    bool commendSel() const { return m_commendSel; }
    bool selButton() const { return m_selButton; }
    bool addMapView() const { return m_addMapView; }
    const std::string& startTime() const { return m_startTime; }
    const std::string& endTime() const { return m_endTime; }
    const std::string& keyName() const { return m_keyName; }
    const core::Value& seachHotelDic() const { return m_seachHotelDic; }
    const ItemList<HotelItem>& hotelListArray() const { return m_hotelListArray; }
    const ItemList<HotelItem>& commendHotelsArray() const { return m_commendHotelsArray; }
    const std::shared_ptr<ui::TableView>& tableview_() const { return m_tableview; }
    const std::shared_ptr<ui::TableView>& commendTableview_() const { return m_commendTableview; }
    const std::shared_ptr<ui::View>& footerView() const { return m_footerView; }
    const std::shared_ptr<ui::Label>& noHotelLabel() const { return m_noHotelLabel; }
    const std::shared_ptr<ui::View>& noNetView() const { return m_noNetView; }
    const std::shared_ptr<ui::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<ui::View>& listView() const { return m_listView; }
    const std::shared_ptr<ui::View>& mapViews() const { return m_mapViews; }
    const std::shared_ptr<ui::View>& hotelListView() const { return m_hotelListView; }
    const std::shared_ptr<ui::View>& commendListView() const { return m_commendListView; }
    const std::shared_ptr<ui::Button>& mapMoreButton() const { return m_mapMoreButton; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return m_activityView; }
    const std::shared_ptr<HomeService>& homeService() const { return m_homeService; }
    const std::shared_ptr<LocationPanelView>& locationPanel() const { return m_locationPanel; }
    const std::shared_ptr<MyListTabView>& listTabView() const { return m_listTabView; }
    const std::shared_ptr<MyTabBarView>& tabBarView() const { return m_tabBarView; }
    const std::shared_ptr<ui::Label>& mapTitleLabel() const { return m_mapTitleLabel; }
    const std::shared_ptr<map::MapView>& mapView() const { return m_mapView; }
    const std::shared_ptr<ui::ImageView>& mapTopImg() const { return m_mapTopImg; }
    const std::shared_ptr<ui::Button>& pressButton() const { return m_pressButton; }
    const std::shared_ptr<ui::Button>& locateButton() const { return m_locateButton; }
    const std::shared_ptr<ui::Button>& mapSiftButton() const { return m_mapSiftButton; }
    const std::vector<std::shared_ptr<MyMKAnnotation>>& locationArray() const { return m_locationArray; }
    const std::shared_ptr<map::PointAnnotation>& pointAnnotation() const { return m_pointAnnotation; }
    const std::optional<location::Location>& userLocation() const { return m_userLocation; }
    location::Coordinate location_center() const { return m_locationCenter; }
    bool pressBool() const { return m_pressBool; }
    bool locationBool() const { return m_locationBool; }
    bool loactionBool() const { return m_loactionBool; }
    std::int32_t areaHotelKeyType() const { return m_areaHotelKeyType; }

private:
    std::shared_ptr<HotelListViewController> self();
    void buildTopBar(double t);
    void makeHomeServiceIfNeeded();
    // Builds the search dictionary of the screen's kind, keeps it in
    // `seachHotelDic` and sends it; false when the list's kind sends nothing.
    bool sendSearch();

    // What a sort, a filter, a keyword or a radius changes before its search
    // goes out: the criteria, the page and the sort bar's look.
    struct SearchState {
        std::int32_t searchType{1};
        std::int32_t page{1};
        std::int32_t sequence{0};
        std::int32_t priceStartType{0};
        std::string minPrice, maxPrice, startStr;
        std::int32_t areaHotelType{0};
        std::int32_t areaType{0};
        std::string areaId, areaKey, areaName;
        bool areaBool{false};
        std::int32_t hotelType{0};
        std::string hotelId, hotelKey, hotelName;
        bool hotelBool{false};
        std::string areaHotelStr, hotelServices, roomType;
        std::optional<std::string> banjing;
        // A long press's search point.
        bool pressBool{false};
        location::Coordinate locationCenter{};
        std::int32_t areaHotelKeyType{0};
        core::Value seachHotelDic;
        bool selected[4]{};
        std::int32_t priceTag{0};
        ui::ImagePtr icon2, icon3;
    };
    SearchState searchState() const;
    void applySearchState(const SearchState& state);
    // The map's mark of the search point and its button follow the point the list is searched
    // around (none without a long press).
    void showSearchPoint();
    // Called first by every handler that starts the list again at page 1:
    // the page in flight goes back and the list's state is kept, so that a
    // search that fails leaves the list, its order and its paging as they were.
    SearchState beginNewSearch();
    // Sends the new search; its failure returns the list to `before`.
    void sendNewSearch(SearchState before);
    // The search just sent (m_seachHotelDic) returns the list to `before` if it fails.
    void keepForFailure(SearchState before);
    core::Value searchDictionary() const;
    void setFooterShown(bool shown);
    void showLocationPanelTitle();
    void removeNoHotelLabel();
    void flipPages();
    void push(const std::shared_ptr<ui::ViewController>& screen);
    // A row's or a pin's hotel: its detail for the list's dates.
    void openHotelDetail(const std::shared_ptr<HotelItem>& hotel);
    // What every tab but the filter tab does to the bar first.
    void resetTabIcons();
    // The default or distance tab's effects: the other tabs deselected, their icons reset, the
    // default order.
    void takeDefaultOrder();
    void openPricePanel();
    void closePricePanel();
    // The map mode moves the map to the first hotel of a filtered list.
    void centreMapOnFirstHotel();
    void centreMapOn(location::Coordinate coordinate);
    void buildMap(double t);
    // The filter screen, laid out for the list's kind.
    void pushSift();
    // The map's search around a point: page 1 and the list's filters.
    core::Value coordinateDictionary(location::Coordinate coordinate) const;
    // The map's next page (`page` already counted up); null: nothing to send.
    core::Value nextPageDictionary() const;
    void removeHotelPins();
    // A hotel search that failed, or whose answer was refused or unreadable
    // (no error then): a sort or filter gives the list back, a further page
    // is asked again, and the alert says so.
    // `reason`: the service's own words for refusing the search, told with
    // 确定 alone (there is nothing to try again), the list kept as after any failure.
    void searchFailed(const std::optional<core::Error>& error, const std::string& reason = {});
    void showFailureAlert(const std::optional<core::Error>& error, const std::string& reason);
    // A newer call on homeService cancels a further page in flight without a
    // callback: the page goes back as if it had failed quietly (page counted
    // down, flag cleared, footer hidden), so the next scroll asks it again.
    void takeBackRunningPage();
    // A further page came back without hotels: paging ends, the rows stay.
    void endPaging();
    // Rows kept from a page (its junk left out) that do not fill the table
    // leave nothing to scroll, so no scroll would ever ask for the next page:
    // while pages remain, it is asked for at once.
    void askNextPageIfRowsDoNotFill();

    // ---- criteria ----
    std::int32_t m_listType{1};
    std::int32_t m_searchType{1};
    std::string m_startTime;
    std::string m_endTime;
    std::string m_cityId;
    std::string m_cityName;
    std::int32_t m_page{1};
    std::int32_t m_totalPage{0};
    bool m_getMoreBool{false};
    bool m_pageInFlight{false}; // a further page was sent and has not answered
    // The search type in force when the recommended tab was shown; "全部" puts it back.
    std::int32_t m_searchTypeBeforeCommend{1};
    std::int32_t m_sequence{0};
    std::int32_t m_priceStartType{0};
    std::string m_minPrice;
    std::string m_maxPrice;
    std::string m_startStr;
    std::int32_t m_areaHotelType{0};
    std::int32_t m_areaHotelKeyType{0};
    std::int32_t m_areaType{0};
    std::string m_areaId;
    std::string m_areaKey;
    std::string m_areaName;
    bool m_areaBool{false};
    std::int32_t m_hotelType{0};
    std::string m_hotelId;
    std::string m_hotelKey;
    std::string m_hotelName;
    bool m_hotelBool{false};
    std::string m_areaHotelStr;
    std::string m_hotelServices;
    std::string m_roomType;
    std::optional<location::Location> m_userLocation;
    std::optional<std::string> m_banjing;
    location::Coordinate m_locationCenter{};
    bool m_pressBool{false};
    bool m_selButton{false};
    bool m_mapViewBool{false};
    bool m_locationBool{false};
    bool m_commendSel{true};
    std::string m_loactionName;
    std::int32_t m_totalHotels{0};
    std::string m_keyName;
    core::Value m_seachHotelDic;
    bool m_addMapView{false};
    bool m_loactionBool{false};

    // ---- rows ----
    ItemList<HotelItem> m_hotelListArray;
    ItemList<HotelItem> m_commendHotelsArray;

    // ---- services ----
    std::shared_ptr<HomeService> m_homeService;
    std::shared_ptr<LactionService> m_lactionService;

    // ---- views ----
    std::shared_ptr<ui::View> m_containerView;
    std::shared_ptr<ui::View> m_listView;
    std::shared_ptr<ui::View> m_mapViews;
    std::shared_ptr<ui::View> m_hotelListView;
    std::shared_ptr<ui::View> m_commendListView;
    std::shared_ptr<ui::TableView> m_tableview;
    std::shared_ptr<ui::TableView> m_commendTableview;
    std::shared_ptr<ui::View> m_footerView;
    std::shared_ptr<ui::ActivityIndicatorView> m_activityView;
    std::weak_ptr<ui::Button> m_moreButton; // the closing row's, while it is in the table
    std::shared_ptr<ui::View> m_noNetView;
    std::shared_ptr<ui::Label> m_noHotelLabel;
    std::shared_ptr<ui::Button> m_pressButton;
    std::shared_ptr<ui::Button> m_locateButton;
    std::shared_ptr<ui::Button> m_mapSiftButton;
    std::shared_ptr<ui::Button> m_mapMoreButton;
    std::shared_ptr<map::MapView> m_mapView;
    std::shared_ptr<ui::ImageView> m_mapTopImg;
    std::vector<std::shared_ptr<MyMKAnnotation>> m_locationArray;
    // How many hotels of the list the map has seen (pinned, or left out without a position).
    std::size_t m_pinnedHotels{0};
    std::vector<std::shared_ptr<MyMKAnnotation>> m_MyMKAnnotationArrs;
    std::shared_ptr<map::PointAnnotation> m_pointAnnotation;
    std::shared_ptr<location::LocationManager> m_locationManager;
    std::shared_ptr<MyListTabView> m_listTabView;
    std::shared_ptr<MyTabBarView> m_tabBarView;
    std::shared_ptr<MySearchView> m_searchView;
    std::shared_ptr<MySelectView> m_selectView;
    std::shared_ptr<ui::Button> m_backButton;
    std::shared_ptr<ui::Button> m_searchButton;
    std::shared_ptr<ui::Button> m_mapButton;
    std::shared_ptr<ui::Button> m_catButton;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_mapTitleLabel;
    std::shared_ptr<PricePanelView> m_pricePanel;
    std::shared_ptr<LocationPanelView> m_locationPanel;

    // The list's state before the page-1 search in flight (`m_sentSearch`),
    // restored when that search fails; the failed one is kept for the
    // reload alert's "重新加载".
    std::optional<SearchState> m_stateBeforeSearch;
    core::Value m_sentSearch;
    std::optional<SearchState> m_failedSearch;
};

} // namespace lirvo
