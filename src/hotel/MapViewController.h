#pragma once

#include "map/MapGeometry.h"
#include "map/MapViewDelegate.h"
#include "service/AroundItem.h"
#include "service/ItemList.h"
#include "service/ServiceDelegate.h"
#include "ui/ActionSheet.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace map {
class Annotation;
class MapView;
class PointAnnotation;
} // namespace map

namespace ui {
class Button;
class Control;
} // namespace ui

namespace lirvo {

class HotelDetailService;
class MyMKAnnotation;
class MyNavigationBar;
class ScreenValues;

// The map of one hotel ("酒店周边"): the hotel's red pin with its callout,
// the user's position and, on demand, the places of one of five categories
// around the hotel, fetched from the service. A place with a telephone can be
// called from its callout; the bar's telephone calls the booking line; the
// hotel's callout button asks the maps application (from system 6.0; the web
// maps page before) for driving directions from where the user is.
//
// The caller sets "hotelName", "hotelAddress" (texts) and "map_coor" (a
// dictionary with "latitude" and "longitude" in degrees) through the screen
// factory. Made with `create`; the service, the map, the buttons and the
// sheets reach it weakly.
class MapViewController final : public ui::ViewController,
                                public ServiceFailedWithErrorDelegate,
                                public map::MapViewDelegate,
                                public ui::ActionSheetDelegate {
public:
    static constexpr const char* kClassName = "MapViewController";
    static constexpr const char* kTitle = "酒店周边";
    static constexpr const char* kWebMapsHostKey = "WebMapsHost";
    static constexpr const char* kDefaultWebMapsHost = "http://maps.lirvo.example";
    static constexpr const char* kCallSheetTitle = "拨打电话";
    static constexpr const char* kHotlineSheetTitle = "电话预订";
    static constexpr const char* kMapFailedMessage = "地图加载失败";
    static constexpr const char* kPlaceIdentifier = "MyAnnotation";
    static constexpr const char* kHotelPinIdentifier = "Annotationpin";
    static constexpr double kHotelSpan = 0.002;   // degrees, the first view of the hotel
    static constexpr double kCategorySpan = 0.05; // degrees, while a category is asked for
    static constexpr double kPositionSpan = 0.05; // degrees, the two position buttons
    static constexpr std::int32_t kHotelPinViews = 2;
    static constexpr int kPlacesHandle = 2; // the hotel detail service
    static constexpr int kMyPositionTag = 6;
    static constexpr int kHotelPositionTag = 7;

    // One category: button tag, its pictures, the word sent as "key", the pin picture.
    struct Category {
        int tag;
        const char* image;
        const char* selectedImage;
        const char* word;
        const char* pinImage;
    };
    static const std::vector<Category>& categories();

    static std::shared_ptr<MapViewController> create();
    static std::shared_ptr<MapViewController> create(const ScreenValues& values);
    static void registerScreen();

    MapViewController() = default;
    ~MapViewController() override;

    std::string className() const override { return kClassName; }

    // ---- set by the caller before the view loads ----
    const map::Coordinate& map_coor() const { return m_map_coor; }
    void setMap_coor(map::Coordinate coordinate) { m_map_coor = coordinate; }
    const std::string& hotelName() const { return m_hotelName; }
    void setHotelName(std::string name) { m_hotelName = std::move(name); }
    const std::string& hotelAddress() const { return m_hotelAddress; }
    void setHotelAddress(std::string address) { m_hotelAddress = std::move(address); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- actions ----
    void navLeftItemClicked();
    void navRightItemClicked();
    // The seven buttons, told apart by tag: 1-5 categories, 6 my position, 7 the hotel.
    void mapButtonsSel(ui::Control& button);
    // A place's call accessory (its tag is the place's position in the list).
    void callPhone(ui::Control& button);
    // The hotel callout's button: driving directions to the hotel.
    void pinMap_button();
    // Pins for the places of the current list.
    void getMoreMap(std::int32_t unused);
    void allMapViewToFitAnnotations(map::MapView& mapView, bool animated);

    // ---- service ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- map ----
    std::shared_ptr<map::AnnotationView>
    mapViewViewForAnnotation(map::MapView& mapView,
                             const std::shared_ptr<map::Annotation>& annotation) override;
    void mapViewDidSelectAnnotationView(map::MapView& mapView, map::AnnotationView& view) override;
    void
    mapViewDidAddAnnotationViews(map::MapView& mapView,
                                 const std::vector<std::shared_ptr<map::AnnotationView>>& views) override;
    void mapViewDidFailLoadingMap(map::MapView& mapView, const core::Error& error) override;

    // ---- sheets ----
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    // ---- state, for tests ----
    std::int32_t type() const { return m_type; }
    std::int32_t pinNmb() const { return m_pinNmb; }
    const std::shared_ptr<map::MapView>& mapView() const { return m_mapView; }
    const std::shared_ptr<HotelDetailService>& hotelDetailService() const { return m_hotelDetailService; }
    const ItemList<AroundItem>& hotelAroundArray() const { return m_hotelAroundArray; }
    const std::vector<std::shared_ptr<MyMKAnnotation>>& locationArray() const { return m_locationArray; }
    const std::shared_ptr<map::PointAnnotation>& poinAnnotation() const { return m_poinAnnotation; }
    const std::string& telPhone() const { return m_telPhone; }
    // The user's coordinate as the map last knew it; none before a fix.
    std::optional<map::Coordinate> map_user() const;
    std::shared_ptr<ui::Button> buttonWithTag(int tag) const;

    // "tel:" and the percent-escaped number.
    static std::string telephoneAddress(const std::string& number);
    // The web directions: the fix as "saddr" when there is one.
    static std::string webDirectionsAddress(const std::optional<map::Coordinate>& from, map::Coordinate to);
    // The subtitle of a place: "tel/350米", "tel", "350米" or none.
    static std::optional<std::string> placeSubtitle(const AroundItem& place);

private:
    std::shared_ptr<MapViewController> self();
    void makeServiceIfNeeded();
    void removePlaces();
    void showSheet(const char* title, const std::string& number);
    void centre(map::Coordinate coordinate, double span);

    map::Coordinate m_map_coor;
    std::string m_hotelName;
    std::string m_hotelAddress;
    std::int32_t m_type{0};
    std::int32_t m_pinNmb{0};
    bool m_fitArmed{false}; // the places of a reply are still to be fitted
    std::string m_telPhone;
    std::shared_ptr<HotelDetailService> m_hotelDetailService; // owned; its delegate is this screen, weakly
    ItemList<AroundItem> m_hotelAroundArray;
    std::vector<std::shared_ptr<MyMKAnnotation>> m_locationArray;
    std::vector<std::shared_ptr<MyMKAnnotation>> m_MyMKAnnotationArrs;
    std::shared_ptr<map::PointAnnotation> m_poinAnnotation;
    std::shared_ptr<map::MapView> m_mapView;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
};

} // namespace lirvo
