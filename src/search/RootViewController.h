/*
 * Holds the state of a hotel search form together with the callbacks that fill it. Choices made on
 * other screens come back through the delegate overrides, network results through the service
 * callbacks and positions through the location manager callbacks, so one object receives all these
 * answers and keeps what they say in its private fields. The accessors let other code read that
 * state, but there are no setters: changes from outside go through the public actions and delegate
 * calls. Widgets, services and the price popup are held by shared pointer and may be empty,
 * whereas the plain values can be read from the moment of construction.
 */
#pragma once

#include "core/NotificationCenter.h"
#include "core/Value.h"
#include "location/Location.h"
#include "location/LocationManagerDelegate.h"
#include "search/CityListViewControllerDelegate.h"
#include "search/LactionAndHotelNameDelegate.h"
#include "search/PriceViewControllerDelegate.h"
#include "service/LirvoVersionManagerDelegate.h"
#include "service/ServiceDelegate.h"
#include "shell/CalendarViewControllerDelegate.h"
#include "shell/ReadFailure.h"
#include "shell/TabIconSource.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace location {
// A forward declaration is enough because the manager appears here only behind a reference or a
// shared_ptr. location::Location needs its full header, since std::optional stores the value
// inside the object.
class LocationManager;
} // namespace location

namespace ui {
class Button;
class Label;
} // namespace ui

namespace lirvo {

// These types are used here only through pointers and references, and the inline accessors merely
// bind a reference without calling a member. An inline function that called into one of them would
// need that type's header included above.
class ActivityService;
class CityObject;
class HomeService;
class LactionService;
class MyHomeButton;
class MyNavigationBar;
class PriceViewController;
class ScreenValues;
class UrlImageButton;

// The home search screen, root of the first tab: city, dates, a location or
// hotel keyword and a price band or star classes make the search dictionary;
// the first page of hotels opens the hotel list. A shake (or the picture in
// the banner) searches around the phone's position instead. Made with
// `create` (services, buttons and pickers reach it weakly).
class RootViewController final : public ui::ViewController,
                                 public TabIconSource,
                                 public ServiceFailedWithErrorDelegate,
                                 public CityListViewControllerDelegate,
                                 public CalendarViewControllerDelegate,
                                 public LactionAndHotelNameDelegate,
                                 public PriceViewControllerDelegate,
                                 public LirvoVersionManagerDelegate,
                                 public ui::ActionSheetDelegate,
                                 public ui::AlertViewDelegate,
                                 public location::LocationManagerDelegate {
public:
    // className() returns this same constant, so the name the screen reports and the constant
    // other code refers to cannot drift apart.
    static constexpr const char* kClassName = "RootViewController";
    static constexpr double kPopupSeconds = 0.2;
    static constexpr unsigned kVibrationSound = 4095;
    static constexpr double kDesiredAccuracy = 10;  // metres
    static constexpr double kDistanceFilter = 1000; // metres
    static constexpr const char* kShakeAnimationKey = "摇摇定位中";
    // A search the service refused or answered unreadably: nothing was found out.
    static constexpr const char* kSearchFailedMessage = ReadFailure::kLoadFailedMessage;

    // Returns a shared owner from the start. The constructor is public too, but an object built
    // directly, for example on the stack, has no shared owner, and then neither self() nor a weak
    // delegate reference can be obtained from it.
    static std::shared_ptr<RootViewController> create();
    // Registers the screen with the screen factory under its class name.
    static void registerScreen();

    RootViewController();
    ~RootViewController() override;

    std::string className() const override { return kClassName; }
    std::string iconImageName() const override { return "menu_search.png"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    // ---- actions ----
    void selSearchButton();
    void loadCityListViewControllerHandler();
    void loadDateViewControllerHandler();
    void loadHotelViewControllerHandler();
    void loadPriceViewControllerHandler();
    void adViewClicked();
    void shakeViewClicked();
    void closeMaskView();
    void swipeHandler();
    void menuItemClicked();
    void navRightItemClicked();
    void motionWasRecognized();
    void locationSearchHotel();
    void myLoaction(const core::Value& dic);

    // ---- position (the screen's location manager reports) ----
    void locationManagerDidUpdateToLocation(location::LocationManager& manager,
                                            const location::Location& newLocation,
                                            const std::optional<location::Location>& oldLocation) override;
    // 1 access denied, 0 no position, others unavailable.
    void locationManagerDidFailWithError(location::LocationManager& manager,
                                         const core::Error& error) override;

    // ---- delegates ----
    void serviceStarted(int handle) override;
    // The handle is the only argument, so where several services report to this screen it is what
    // tells them apart. Code that reads a result has to check the handle first, or it may look
    // into a service that has not finished.
    void serviceFinished(int handle) override;
    // The error is optional: a failure may arrive without one, so test it before reading a code or
    // message.
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void comeBackHomeView(const std::string& name, const std::string& cityId) override;
    // Two callbacks share the name `controller` and both take three arguments; the argument types
    // decide which one runs. Two date components select this one, an integer followed by a Value
    // selects the one for the price popup. Changing a parameter type in either delegate interface
    // makes the `override` here fail to compile.
    void controller(ui::ViewController& calendar, const core::dates::Components& checkin,
                    const core::dates::Components& checkout) override;
    void controller(PriceViewController& popup, std::int32_t type, const core::Value& result) override;
    void cancelHandler() override;
    // The two integers and the string have the same types and order as m_operationLevel0,
    // m_operationLevel1 and m_operationLevel2.
    void cellSelect(const core::Value& dic, std::int32_t level0, std::int32_t level1,
                    const std::string& level2) override;
    void SearchBack(const core::Value& dic, std::int32_t level0) override;
    void SearchButtonClicked(const core::Value& dic, std::int32_t level0) override;
    // Unlike cellSelect, this passes the levels first and the dictionary last, so arguments cannot
    // be copied over from one call to the other in the same order.
    void BackAction(std::int32_t level0, std::int32_t level1, const std::string& level2,
                    const core::Value& searchDicRecord) override;
    void getMyLoactionFinish(const core::Value& result) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    // ---- state, for the hotel list and tests ----
    std::int32_t searchType() const { return m_searchType; }
    bool lactionBool() const { return m_lactionBool; }
    bool motionBool() const { return m_motionBool; }
    bool isRoot() const { return m_isRoot; }
    // Like the other accessors that return a reference, this gives a view of the live field and no
    // snapshot. A caller that must keep the dictionary across a later search should copy it, and
    // must not hold the reference longer than the screen lives.
    const core::Value& seachHotelDic() const { return m_seachHotelDic; }
    const std::string& startStr() const { return m_startStr; }
    const std::string& stringStar() const { return m_stringStar; }
    const core::Value& arrayStar() const { return m_arrayStar; }
    const std::string& stringTaype() const { return m_stringTaype; }
    const std::string& loactionName() const { return m_loactionName; }
    std::int32_t operationLevel0() const { return m_operationLevel0; }
    const core::Value& searchDicRecord() const { return m_searchDicRecord; }
    // This accessor, its three neighbours and shakeLabel() dereference their pointer without a
    // check. The pointers have no initialiser in the class, so calling one of these before the
    // widget has been made is undefined behaviour.
    MyHomeButton& cityButton() { return *m_cityButton; }
    MyHomeButton& dateButton() { return *m_dateButton; }
    MyHomeButton& nameButton() { return *m_nameButton; }
    MyHomeButton& priceButton() { return *m_priceButton; }
    ui::Label& shakeLabel() { return *m_shakeLabel; }
    // From here on the pointer itself is returned, so a caller can test for null, which is how to
    // tell that the object does not exist at the moment.
    const std::shared_ptr<ui::Button>& maskView() const { return m_maskView; }
    const std::shared_ptr<PriceViewController>& priceViewController() const { return m_priceViewController; }
    const std::shared_ptr<HomeService>& homeService() const { return m_homeService; }
    const std::shared_ptr<LactionService>& lactionService() const { return m_lactionService; }
    const std::shared_ptr<location::LocationManager>& locationManager() const { return m_locationManager; }
    // The last position fix; none before the first.
    const std::optional<location::Location>& location() const { return m_location; }

    // The "tel:" address of the booking hotline, as the telephone sheet opens it.
    static std::string hotlineAddress();

private:
    std::shared_ptr<RootViewController> self();
    void makeHomeServiceIfNeeded();
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void resetNameButton();
    void setNameButtonKind(std::int32_t level0);
    void openKeywordPicker();
    void pushHotelList();
    void prepareLocationUpdates();
    void post(const char* name);
    void stopOverlay();

    std::shared_ptr<LactionService> m_lactionService;
    std::shared_ptr<ActivityService> m_activityService;
    std::int32_t m_operationLevel0{0};
    std::int32_t m_operationLevel1{0};
    std::string m_operationLevel2;
    core::Value m_searchDicRecord;
    // Starts at 1 while the level fields start at 0, and m_stringTaype likewise starts as the text
    // "1". A reader that asks before anything was chosen gets these values.
    std::int32_t m_searchType{1};
    std::shared_ptr<HomeService> m_homeService;
    std::shared_ptr<ui::Button> m_maskView;
    std::string m_startStr;
    bool m_lactionBool{false};
    core::Value m_seachHotelDic;
    // Being optional, it keeps "no fix yet" distinct from a real position whose coordinates happen
    // to be zero. Check it before dereferencing.
    std::optional<location::Location> m_location;
    std::string m_loactionName;
    std::int32_t m_areaType{0};
    std::int32_t m_hotelType{0};
    core::Value m_arrayStar;
    std::string m_stringStar;
    std::string m_stringTaype{"1"};
    bool m_motionBool{false};

    // The weak link back matters: if the manager held the screen strongly, each would keep the
    // other alive and neither would be destroyed.
    std::shared_ptr<location::LocationManager>
        m_locationManager; // owned; its delegate is this screen, weakly

    std::shared_ptr<ui::Label> m_shakeLabel;
    std::shared_ptr<MyHomeButton> m_cityButton;
    std::shared_ptr<MyHomeButton> m_dateButton;
    std::shared_ptr<MyHomeButton> m_nameButton;
    std::shared_ptr<MyHomeButton> m_priceButton;
    std::shared_ptr<PriceViewController> m_priceViewController;
    std::shared_ptr<UrlImageButton> m_adView;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<CityObject> m_CO;
    bool m_isRoot{false};
};

} // namespace lirvo
