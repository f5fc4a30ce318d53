/*
 * Runs the home search form: pickers report back through delegate callbacks, which store the
 * choices on the form's buttons, and the search button turns those into one request dictionary.
 * HomeService answers through serviceFinished, which pushes the hotel list. A second path starts
 * with a shake or the banner's shake button: it asks for a position fix, and the fix itself
 * launches a search around the phone for tonight. m_searchType tells pushHotelList which path a
 * reply belongs to, m_lactionBool marks a fix that should search, and m_motionBool marks a search
 * that runs without the loading overlay. The city, filter and keyword choices are also written to
 * shared storage objects.
 */
#include "search/RootViewController.h"

#include "core/Clock.h"
#include "core/Text.h"
#include "core/ValueText.h"
#include "location/LocationManager.h"
#include "search/CityListViewController.h"
#include "search/PriceViewController.h"
#include "service/ActivityService.h"
#include "service/Constants.h"
#include "service/HomeService.h"
#include "service/LactionService.h"
#include "service/LirvoVersionManager.h"
#include "shell/AppTabBarController.h"
#include "shell/ControlActions.h"
#include "shell/FisrtMengZhao.h"
#include "shell/HomeTabBarController.h"
#include "shell/HotlineSheet.h"
#include "shell/LoadingAnimation.h"
#include "shell/MotionRecognizer.h"
#include "shell/MyCalendar.h"
#include "shell/MyHomeButton.h"
#include "shell/MyNavigationBar.h"
#include "shell/PercentEscapes.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/UrlImageButton.h"
#include "storage/CityObject.h"
#include "storage/LocalFileStorage.h"
#include "storage/LocalFileTool.h"
#include "storage/MengZhaoObject.h"
#include "storage/SearchWord.h"
#include "storage/SiftObject.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

#include <cstdio>
#include <numbers>

namespace lirvo {

namespace {

constexpr const char* kHomeDayFormat = "yyyy-MM-dd";
constexpr const char* kNameTitle = "位置/酒店关键字";
// The order here is the order of the rows under the hot heading of the city picker.
constexpr const char* kHotCities[] = {"0101", "0201", "2001", "2003"};

// Gives six decimals, so 39.9 becomes "39.900000". Coordinates go into requests as text in this
// form.
std::string degreesText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Pads month and day to two digits, so month 3 and day 5 become "03" and "05". This matches
// kHomeDayFormat, and picked dates look like the default ones on the date button.
std::string dayText(const core::dates::Components& day) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// An id that names nothing: missing, empty, or the text a nil id printed as.
bool isNoId(const core::Value& id) {
    if (id.isNull())
        return true;
    // Comparing the text form lets ids stored as numbers and ids stored as strings pass through
    // the same test.
    const std::string text = id.stringValue();
    return text.empty() || text == "(null)";
}

} // namespace

std::shared_ptr<RootViewController> RootViewController::create() {
    return std::make_shared<RootViewController>();
}

void RootViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

RootViewController::RootViewController() = default;

RootViewController::~RootViewController() {
    // The manager is null if the view was never loaded. Otherwise it may still be seeking a fix,
    // which nobody would receive after this point.
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
    if (m_seachHotelDic.isDictionary())
        m_seachHotelDic.clear();
}

std::shared_ptr<RootViewController> RootViewController::self() {
    // Works only while a shared_ptr owns the screen, as after create. It must not be called from
    // the constructor or the destructor.
    return std::static_pointer_cast<RootViewController>(shared_from_this());
}

std::string RootViewController::hotlineAddress() {
    return percentEscapes::escapeAscii("tel: " + Constants::bookingHotline());
}

void RootViewController::post(const char* name) {
    core::NotificationCenter::defaultCenter().post(name);
}

// ===================================================================
// Building the screen

void RootViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Must be false before prepareLocationUpdates below: the first fix is meant to name the place,
    // and a true flag would make it start a hotel search.
    m_lactionBool = false;
    m_searchType = 1;
    // Stands in until the price picker reports a choice, because selSearchButton copies
    // m_arrayStar into the shared filter state whether or not the picker was opened.
    m_arrayStar = core::Value::array({core::Value("￥0"), core::Value(PriceViewController::kAnyLabel)});
    view()->setBackgroundColor(ui::Color::colorWithRGB255(229, 229, 229));

    std::shared_ptr<RootViewController> me = self();
    // One delegate object serves the home, place and activity services. The service callbacks tell
    // them apart by the handle they are given.
    std::weak_ptr<ServiceDelegate> asDelegate = std::static_pointer_cast<ServiceDelegate>(me);
    m_homeService = std::make_shared<HomeService>();
    m_homeService->setDelegate(asDelegate);
    m_lactionService = std::make_shared<LactionService>();
    m_lactionService->setDelegate(asDelegate);
    // Set before the position is sought, since getMyLoactionFinish writes the located place
    // through m_CO without a null check.
    m_CO = CityObject::sharedCityObject();

    // The first fix is sought as soon as the screen exists.
    prepareLocationUpdates();

    m_activityService = std::make_shared<ActivityService>();
    m_activityService->setDelegate(asDelegate);
    // The reply ends in serviceFinished, which changes m_adView without a null check. That button
    // is created further down, so the reply has to arrive after this method has built it.
    m_activityService->getActivity();

    const double top = ui::SystemLook::statusBarInset();
    std::weak_ptr<RootViewController> weak = me;
    // The actions are bound to a weak reference. The screen owns its buttons, and a strong
    // reference in their actions would keep the screen alive in a cycle.
    auto action = controlActions::boundTo(weak);

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle("酒店搜索");
    m_navigationBar->addLeftItemWithStyle(1, weak,
                                          "menuItemClicked:", action(&RootViewController::menuItemClicked));
    m_navigationBar->addRightItemWithStyle(
        6, weak, "navRightItemClicked:", action(&RootViewController::navRightItemClicked));
    view()->addSubview(m_navigationBar);

    m_adView = std::make_shared<UrlImageButton>(ui::Rect{0, 44 + top, 320, 95});
    m_adView->setBackgroundImage(ui::Image::imageNamed("home_ad_img"), ui::controlState::kNormal);
    m_adView->addTarget(weak, "adViewClicked:", action(&RootViewController::adViewClicked),
                        ui::controlEvent::kTouchUpInside);
    // This button is a child of the banner, so its frame counts from the banner's corner: it
    // covers y 44 to 87 of the banner's 95 points.
    auto shake = ui::Button::buttonWithType(ui::ButtonType::Custom);
    shake->setFrame({32, 44, 254, 43});
    shake->setBackgroundImage(ui::Image::imageNamed("home_shake_img"), ui::controlState::kNormal);
    shake->addTarget(weak, "shakeViewClicked:", action(&RootViewController::shakeViewClicked),
                     ui::controlEvent::kTouchUpInside);
    m_adView->addSubview(shake);
    view()->addSubview(m_adView);

    const bool tall = ui::Screen::mainScreen().isTall();
    // Builds one form row for either screen height. Short screens lose 10 points per row, and the
    // y values passed in follow from that: the city row ends at 138.5 + 64 = 202.5 on a tall
    // screen and at 138.5 + 54 = 192.5 on a short one, which is where the date row starts.
    // Changing a height means moving the rows below it in both columns.
    auto row = [&](double tallY, double shortY, double tallH, std::int32_t style, const char* background,
                   const char* icon, const char* title, const char* actionName,
                   void (RootViewController::*method)()) {
        auto button = std::make_shared<MyHomeButton>(
            ui::Rect{0, top + (tall ? tallY : shortY), 320, tall ? tallH : tallH - 10}, style);
        button->setBackgroundImage(ui::Image::imageNamed(background), ui::controlState::kNormal);
        button->setIcon(icon);
        button->setTitle(std::string(title));
        button->addTarget(weak, actionName, action(method), ui::controlEvent::kTouchUpInside);
        view()->addSubview(button);
        return button;
    };
    m_cityButton =
        row(138.5, 138.5, 64, MyHomeButton::kTextStyle, "home_button_bg_1.png", "home_city_icon", "入住城市",
            "loadCityListViewControllerHandler:", &RootViewController::loadCityListViewControllerHandler);
    m_cityButton->setValue("北京");
    m_cityButton->setCityId(CityObject::kDefaultCityId);
    m_dateButton =
        row(202.5, 192.5, 63, MyHomeButton::kDateStyle, "home_button_bg.png", "home_date_icon", "住1晚",
            "loadDateViewControllerHandler:", &RootViewController::loadDateViewControllerHandler);
    // Today and tomorrow agree with the one-night title given to the row above.
    m_dateButton->setCheckinDate(MyCalendar::getTodayDate(kHomeDayFormat));
    m_dateButton->setCheckoutDate(MyCalendar::getTomorrowDate(kHomeDayFormat));
    // The value is check-in, a space, then check-out. The calendar screen receives it as its
    // default, and the callback with the picked dates rebuilds it in the same shape.
    m_dateButton->setValue(m_dateButton->checkinDate() + " " + m_dateButton->checkoutDate());
    m_nameButton =
        row(265.5, 245.5, 63, MyHomeButton::kTextStyle, "home_button_bg.png", "home_name_icon", kNameTitle,
            "loadHotelViewControllerHandler:", &RootViewController::loadHotelViewControllerHandler);
    m_priceButton =
        row(328.5, 298.5, 63, MyHomeButton::kTextStyle, "home_button_bg.png", "home_price_icon", "价格/星级",
            "loadPriceViewControllerHandler:", &RootViewController::loadPriceViewControllerHandler);
    // Starting lists for the pop-up, which is loaded from the button whenever it opens. Price and
    // star choices are kept apart, so picking one kind does not lose the other.
    m_priceButton->setPriceResultArray(
        core::Value::array({core::Value("￥0"), core::Value(PriceViewController::kAnyLabel)}));
    m_priceButton->setStarResultArray(core::Value::array({core::Value(PriceViewController::kAnyLabel)}));

    auto search = ui::Button::buttonWithType(ui::ButtonType::Custom);
    search->setFrame({10, top + (tall ? 416.5 : 356.5), 300, 48});
    search->setBackgroundImage(ui::Image::imageNamed("home_search_btn"), ui::controlState::kNormal);
    search->addTarget(weak, "selSearchButton:", action(&RootViewController::selSearchButton),
                      ui::controlEvent::kTouchUpInside);
    view()->addSubview(search);

    const double h = view()->frame().height();
    // Centred vertically on the view and left invisible with alpha 0. motionWasRecognized makes it
    // appear and fade out again.
    m_shakeLabel = std::make_shared<ui::Label>(ui::Rect{116, (h - 64) / 2, 87, 64});
    m_shakeLabel->setText("摇一摇");
    m_shakeLabel->setFont(ui::Font::systemFontOfSize(14));
    m_shakeLabel->setTextColor(ui::Color::whiteColor());
    m_shakeLabel->setTextAlignment(ui::TextAlignment::Center);
    m_shakeLabel->setBackgroundColor(ui::Color::blackColor());
    m_shakeLabel->layer().setCornerRadius(5);
    m_shakeLabel->setAlpha(0);
    view()->addSubview(m_shakeLabel);

    // Added after the form, so the overlay lies above the buttons built so far.
    if (!MengZhaoObject::sharedMengZhaoObject()->MengZhao0())
        view()->addSubview(FisrtMengZhao::initWith(4));
}

void RootViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Back on top with the price picker still open (a notification led away from it): the tab bar
    // stays away from the picker's buttons until it closes.
    const bool pickerOpen = m_maskView && m_maskView->superview() != nullptr;
    // The same open-picker test decides both the tab bar and m_isRoot, so shakes stay ignored
    // while the price picker covers the form.
    post(pickerOpen ? AppTabBarController::kHiddenTabBarNotification
                    : AppTabBarController::kShowTabBarNotification);
    m_isRoot = !pickerOpen;
    std::weak_ptr<RootViewController> weak = self();
    // A new registration replaces the earlier one: one vibration per shake.
    motionRecognizer::addMotionRecognizerWithAction(
        *this, controlActions::boundTo(weak)(&RootViewController::motionWasRecognized));
    makeHomeServiceIfNeeded();
}

void RootViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Another screen is about to cover this one. From here motionWasRecognized drops shakes, which
    // would otherwise start a search behind that screen.
    m_isRoot = false;
}

void RootViewController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    // The pop-up is made again on the next opening. The choices survive, because they are stored
    // on the price button and loaded into the pop-up from there.
    m_priceViewController.reset();
}

void RootViewController::makeHomeServiceIfNeeded() {
    // An existing service is kept, but the delegate is set again on each call, so replies come to
    // this screen.
    if (!m_homeService)
        m_homeService = std::make_shared<HomeService>();
    m_homeService->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
}

void RootViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

void RootViewController::stopOverlay() {
    loadingAnimation::stopLoadingAnimation(*view());
}

// ===================================================================
// Searches

void RootViewController::selSearchButton() {
    makeHomeServiceIfNeeded();
    // A search from the button shows the loading overlay. A flag left over from a shake would
    // suppress it in serviceStarted and leave it standing in serviceFinished.
    m_motionBool = false;
    auto sift = SiftObject::sharedSiftObject();
    // The shared filter state and the keyword record are brought up to date before the request
    // goes out, so they describe the search whose reply opens the list.
    sift->setStringStar(m_stringStar);
    sift->setArrayStar(m_arrayStar);
    sift->setStringTaype(m_stringTaype);
    auto words = SearchWord::sharedSearchWord();
    words->setSearchOperation1(m_operationLevel0);
    words->setSearchDic(m_searchDicRecord);
    // Read by pushHotelList when the reply arrives, so it has to be set before the request is
    // sent.
    m_searchType = 1;
    // The keyword picker's suggestions and the filter lists belong to the
    // city the form searches.
    m_CO->setCityId(m_cityButton->cityId());

    core::Value dic = core::Value::dictionary();
    dic.set("cityId", m_cityButton->cityId());
    dic.set("startTime", m_dateButton->checkinDate());
    dic.set("endTime", m_dateButton->checkoutDate());
    dic.set("page", "1");
    // Holds values for the request rather than labels: a lower and an upper price for type 1, a
    // list of ranks for type 2.
    const core::Value& valArr = m_priceButton->valArr();
    if (m_priceButton->type() == 1 && valArr.size() >= 2) {
        const long long lower = core::text::intValue(valArr.at(0).stringValue());
        // Both limits are sent or neither. With {"200","400"} the lower value 200 lies in 0 to
        // 5000, so minprice is "200" and maxprice is "400"; a lower value of -1 would send no
        // price at all.
        if (lower >= 0 && lower <= 5000) {
            dic.set("minprice", valArr.at(0).stringValue());
            dic.set("maxprice", valArr.at(1).stringValue());
        }
    } else if (m_priceButton->type() == 2 && !valArr.empty()) {
        // Ranks are joined with commas, so {"3","4"} becomes "3,4". The text is also kept in
        // m_startStr, from which pushHotelList passes it to the list screen.
        std::string rank;
        for (std::size_t i = 0; i < valArr.size(); ++i)
            rank += (i == 0 ? "" : ",") + valArr.at(i).stringValue();
        dic.set("rank", rank);
        m_startStr = rank;
    }
    // An id means an entry picked from a list; no id means typed words. areaId holds the id for
    // places and for hotels alike, and the button's type says which of them it is.
    const bool hasId = !m_nameButton->areaId().empty();
    if (m_nameButton->type() == 1) {
        if (hasId) {
            dic.set("areaId", m_nameButton->areaId());
            // A place id without a key of its own is sent under "mapbarid", the same default that
            // SearchBack uses.
            dic.set("areaKey", m_nameButton->key().empty() ? std::string("mapbarid") : m_nameButton->key());
        } else {
            // Typed words travel as text instead of an id. m_areaType becomes 1 for the list
            // screen, where a picked place is marked with 2.
            dic.set("key", m_nameButton->value());
            m_areaType = 1;
        }
    } else if (m_nameButton->type() == 2) {
        if (hasId) {
            dic.set("hotelid", m_nameButton->areaId());
            dic.set("hotelKey", m_nameButton->key());
        } else {
            // The same split for hotels: without an id the typed name is sent, and m_hotelType
            // becomes 1 where a picked hotel is marked with 2.
            dic.set("hotelname", m_nameButton->value());
            m_hotelType = 1;
        }
    }
    m_seachHotelDic = dic;
    m_homeService->searchHotelList(dic);
}

void RootViewController::locationSearchHotel() {
    makeHomeServiceIfNeeded();
    m_searchType = 2;
    core::Value dic = core::Value::dictionary();
    // The fix callback stores m_location before calling this method. Without a stored fix, both
    // coordinates would be sent as zero.
    dic.set("lat", degreesText(m_location ? m_location->coordinate().latitude : 0));
    dic.set("lng", degreesText(m_location ? m_location->coordinate().longitude : 0));
    // The stay is tonight, one night, whatever the date button shows.
    dic.set("startTime", MyCalendar::getTodayDate(kHomeDayFormat));
    dic.set("endTime", MyCalendar::getTomorrowDate(kHomeDayFormat));
    m_homeService->searchHotelList(dic);
    // pushHotelList takes the nights of a position search from this dictionary, so the list goes
    // on with the dates that were asked for.
    m_seachHotelDic = dic;
}

// ===================================================================
// City

void RootViewController::loadCityListViewControllerHandler() {
    // Builds the city picker's sections. keyDic maps a heading to its rows and listarray gives the
    // order of the headings, so a heading has to be entered in both: current, history, hot, then
    // the letters that have cities.
    const core::Value cities = LocalFileStorage::sharedLocalFileStorage()->cityList();
    core::Value all = core::Value::array();
    for (const core::Value& city : cities.items()) {
        // Copies the stored fields to the names the picker reads, as text, so ids can be compared
        // as strings below.
        core::Value item = core::Value::dictionary();
        item.set("city_cName", city["cname"].stringValue());
        item.set("city_cid", city["ecityid"].stringValue());
        item.set("city_abcd", city["abcd"].stringValue());
        item.set("city_pinyin", city["pinyin"].stringValue());
        item.set("city_suoxie", city["suoxie"].stringValue());
        all.append(item);
    }
    // Scans the whole list and returns the matching rows as an array, empty if the id is unknown.
    // A repeated id gives several rows.
    auto withId = [&](const std::string& id) {
        core::Value found = core::Value::array();
        for (const core::Value& item : all.items())
            if (item["city_cid"].stringValue() == id)
                found.append(item);
        return found;
    };
    core::Value keyDic = core::Value::dictionary();
    core::Value listarray = core::Value::array();

    core::Value current = core::Value::array();
    if (!m_CO->lactionDic().isNull())
        current = withId(m_CO->lactionDic()["ecityid"].stringValue());
    // A place the city list does not hold is no located city: the section
    // keeps its one row, which offers to locate again.
    const bool locatedCityListed = m_CO->lactionDic().isNull() || !current.empty();
    if (current.empty())
        current.append(core::Value::dictionary());
    keyDic.set("当前", current);
    listarray.append(core::Value("当前"));

    core::Value history = LocalFileTool::loadMutableArrayFromFile("historyCity", "sav");
    // No history has been saved yet, so an empty list is written for later visits and the picker
    // gets no history heading this time.
    if (history.isNull()) {
        LocalFileTool::saveMutableArrayToFile(core::Value::array(), "historyCity", "sav");
    } else {
        core::Value items = core::Value::array();
        for (const core::Value& entry : history.items()) {
            // History entries are looked up again by id, so a city that has left the list drops
            // out of the history section too.
            const core::Value found = withId(entry["ecityid"].stringValue()); // kept alive for the loop
            for (const core::Value& item : found.items())
                items.append(item);
        }
        // A heading without rows is left out, so a history of unknown cities shows no section.
        if (!items.empty()) {
            keyDic.set("历史", items);
            listarray.append(core::Value("历史"));
        }
    }

    // A hot city missing from the list is left out.
    core::Value hot = core::Value::array();
    for (const char* id : kHotCities) {
        core::Value found = withId(id);
        // Takes the last match if an id occurs more than once, so a hot city has one row.
        if (!found.empty())
            hot.append(found.at(found.size() - 1));
    }
    keyDic.set("热门", hot);
    listarray.append(core::Value("热门"));

    // Compares the stored initial with a capital letter exactly; a city with a lowercase or empty
    // initial appears in no letter section, though it is still in totleArray. Letters without
    // cities get no heading.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name(1, letter);
        core::Value group = core::Value::array();
        for (const core::Value& item : all.items())
            if (item["city_abcd"].stringValue() == name)
                group.append(item);
        if (!group.empty()) {
            keyDic.set(name, group);
            listarray.append(core::Value(name));
        }
    }

    ScreenValues values;
    values.set("keyDic", keyDic)
        .set("totleArray", all)
        .set("listarray", listarray)
        .set("state", core::Value(1))
        .setObject("delegate", std::weak_ptr<CityListViewControllerDelegate>(self()), "<RootViewController>")
        .set("refresh_int", core::Value(locatedCityListed ? 0 : 2));
    auto picker = ScreenFactory::shared().create("CityListViewController", values);
    post(AppTabBarController::kHiddenTabBarNotification);
    push(picker);
    // The picker hands a located place to this screen's city service.
    if (auto* cities = dynamic_cast<CityListViewController*>(picker.get()))
        cities->setRoot(self());
}

void RootViewController::comeBackHomeView(const std::string& name, const std::string& cityId) {
    // A chosen place or hotel belongs to the old city, so a change of city clears it along with
    // the picker's remembered position. Picking the same city again keeps it. The comparison must
    // come before the button takes the new id.
    if (cityId != m_cityButton->cityId()) {
        m_operationLevel0 = 0;
        m_operationLevel1 = 0;
        m_operationLevel2.clear();
        m_searchDicRecord = core::Value();
        resetNameButton();
    }
    m_cityButton->setCityId(cityId);
    m_cityButton->setValue(name);
    m_CO->setCityId(cityId);
}

// ===================================================================
// Dates

void RootViewController::loadDateViewControllerHandler() {
    post(AppTabBarController::kHiddenTabBarNotification);
    // The calendar opens on the dates now on the button and answers through the callback that
    // takes two dates.
    push(ScreenFactory::shared().create("CalendarViewController",
                                        ScreenValues()
                                            .set("defaultValue", m_dateButton->value())
                                            .setObject("delegate",
                                                       std::weak_ptr<CalendarViewControllerDelegate>(self()),
                                                       "<RootViewController>")));
}

// Called with the stay picked in the calendar. The title, the two dates and the combined value are
// updated together, because the request reads the dates while the calendar reads the combined
// value. A count of 3 nights gives the title 住3晚.
void RootViewController::controller(ui::ViewController&, const core::dates::Components& checkin,
                                    const core::dates::Components& checkout) {
    const std::string in = dayText(checkin);
    const std::string out = dayText(checkout);
    m_dateButton->setCheckinDate(in);
    m_dateButton->setCheckoutDate(out);
    m_dateButton->setTitle("住" + std::to_string(MyCalendar::calculateDays(in, out)) + "晚");
    m_dateButton->setValue(in + " " + out);
}

// ===================================================================
// Price and stars

void RootViewController::loadPriceViewControllerHandler() {
    post(AppTabBarController::kHiddenTabBarNotification);
    std::weak_ptr<RootViewController> weak = self();
    const ui::Rect bounds = view()->bounds();
    // A fresh mask is made for each opening, while the pop-up is reused and moved onto the new
    // mask.
    m_maskView = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_maskView->setFrame(bounds);
    m_maskView->setBackgroundColor(ui::Color::blackColor().colorWithAlphaComponent(0.5));
    m_maskView->setAlpha(0);
    m_maskView->setUserInteractionEnabled(true);
    m_maskView->addTarget(weak,
                          "closeMaskView:", controlActions::boundTo(weak)(&RootViewController::closeMaskView),
                          ui::controlEvent::kTouchUpInside);
    // A downward swipe closes the picker just as a tap on the mask does.
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(ui::swipeDirection::kDown);
    swipe->addTarget(weak, "swipeHandler:", controlActions::boundTo(weak)(&RootViewController::swipeHandler));
    m_maskView->addGestureRecognizer(swipe);
    view()->addSubview(m_maskView);

    const double h = bounds.height();
    const double w = bounds.width();
    if (!m_priceViewController) {
        // The pop-up starts at y = h, just below the visible area, so the animation can slide it
        // up. closeMaskView returns it to the same place for the next opening.
        m_priceViewController = PriceViewController::create({0, h, w, PriceViewController::kHeight});
        m_priceViewController->setDelegate(std::static_pointer_cast<PriceViewControllerDelegate>(self()));
        m_priceViewController->setUserInteractionEnabled(true);
    }
    m_maskView->addSubview(m_priceViewController);

    PriceViewController& popup = *m_priceViewController;
    // Both lists are loaded into the pop-up, and the kind now in force comes last so that the
    // pop-up ends on it. With type 2 the price list goes in first, then the star list.
    switch (m_priceButton->type()) {
    case 1:
        if (!m_priceButton->starResultArray().empty()) {
            popup.setType(2);
            popup.setResultArray(m_priceButton->starResultArray());
        }
        popup.setType(1);
        popup.setResultArray(m_priceButton->priceResultArray());
        break;
    case 2:
        if (!m_priceButton->priceResultArray().empty()) {
            popup.setType(1);
            popup.setResultArray(m_priceButton->priceResultArray());
        }
        popup.setType(2);
        popup.setResultArray(m_priceButton->starResultArray());
        break;
    // Nothing has been chosen yet, so the pop-up opens with type 0 and the starting price list.
    default:
        popup.setType(0);
        popup.setResultArray(m_priceButton->priceResultArray());
        break;
    }
    // The animation holds the two views themselves rather than the screen, so they last until it
    // ends without keeping the screen alive.
    std::shared_ptr<ui::Button> mask = m_maskView;
    std::shared_ptr<PriceViewController> shown = m_priceViewController;
    ui::ViewAnimation::animate(kPopupSeconds, [mask, shown, h] {
        mask->setAlpha(1);
        ui::Rect frame = shown->frame();
        // Leaves the pop-up's top edge 214 points above the bottom: in a view 480 points high it
        // stops at y = 266.
        frame.origin.y = h - 214;
        shown->setFrame(frame);
    });
    // Shakes are ignored while the picker is open; closeMaskView allows them again after the fade.
    m_isRoot = false;
}

void RootViewController::closeMaskView() {
    // Nothing is open, for example when a second close arrives after the first has finished.
    if (!m_maskView)
        return;
    std::shared_ptr<ui::Button> mask = m_maskView;
    std::shared_ptr<PriceViewController> shown = m_priceViewController;
    const double h = view()->bounds().height();
    std::weak_ptr<RootViewController> weak = self();
    // Reverses the opening: the mask fades while the pop-up slides back below the edge. Clean-up
    // waits for the completion block, since removing the mask now would cut the animation short.
    ui::ViewAnimation::animate(
        kPopupSeconds,
        [mask, shown, h] {
            mask->setAlpha(0);
            if (shown) {
                ui::Rect frame = shown->frame();
                frame.origin.y = h;
                shown->setFrame(frame);
            }
        },
        [weak, mask](bool) {
            mask->removeFromSuperview();
            // The screen may be gone by the time the fade ends; the mask is removed either way.
            if (auto alive = weak.lock()) {
                // If another mask has been put up during the fade, m_maskView already points to
                // that one and must not be cleared.
                if (alive->m_maskView == mask)
                    alive->m_maskView.reset();
                alive->m_isRoot = true;
                alive->post(AppTabBarController::kShowTabBarNotification);
            }
        });
}

void RootViewController::swipeHandler() {
    closeMaskView();
}

// Cancelling leaves the price button's lists and type as they were, and the next opening loads the
// pop-up from them, so changes made in it before the cancel are dropped.
void RootViewController::cancelHandler() {
    closeMaskView();
}

// Called when a choice in the pop-up is confirmed. It records the choice for the shared filter
// state and on the price button, then closes the picker.
void RootViewController::controller(PriceViewController& popup, std::int32_t type,
                                    const core::Value& result) {
    const std::string title = PriceViewController::getTitleValue(type, result);
    // Titles of 12 or more UTF-16 units are cut to 8 plus three dots, which makes 11; a title of
    // 11 units stays whole. The cut text goes to the shared filter state, while the button below
    // gets the full title.
    m_stringStar =
        core::text::utf16Length(title) >= 12 ? core::text::utf16Substring(title, 0, 8) + "..." : title;
    // The labels as chosen now: the pop-up goes on changing its own list.
    const core::Value labels = result.mutableCopy();
    m_arrayStar = labels;
    m_stringTaype = std::to_string(type);
    m_priceButton->setType(type);
    // Replaces the list of the chosen kind alone. The other kind's list stays on the button and is
    // shown again when the picker reopens.
    if (type == 1)
        m_priceButton->setPriceResultArray(labels);
    else if (type == 2)
        m_priceButton->setStarResultArray(labels);
    m_priceButton->setTitle(type == 1 ? "酒店价格" : type == 2 ? "酒店星级" : "酒店/星级");
    // Stores what the request needs, beside the labels meant for display. selSearchButton reads
    // these values according to the type set above.
    m_priceButton->setValArr(popup.getResultValue(type, result));
    m_priceButton->setValue(title);
    closeMaskView();
}

// ===================================================================
// Location or hotel keyword

void RootViewController::loadHotelViewControllerHandler() {
    // The keyword picker does not open here. The list of the form's city is requested first, and
    // serviceFinished opens the picker once that reply is in.
    if (!m_lactionService)
        m_lactionService = std::make_shared<LactionService>();
    // openKeywordPicker hands this same service to the picker, so the screen names itself as
    // delegate again before asking.
    m_lactionService->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
    core::Value dic = core::Value::dictionary();
    dic.set("ecityid", m_cityButton->cityId());
    m_lactionService->getJianChe(dic);
}

void RootViewController::openKeywordPicker() {
    // The overlay was started for the request that led here and has to go before the picker covers
    // the form.
    stopOverlay();
    post(AppTabBarController::kHiddenTabBarNotification);
    // The last position in the picker and the last record go along, so it can reopen where the
    // user left it.
    auto picker = ScreenFactory::shared().create(
        "LactionAndHotelNameViewController",
        ScreenValues()
            .setObject("delegate", std::weak_ptr<LactionAndHotelNameDelegate>(self()), "<RootViewController>")
            .set("operationLevel0", core::Value(m_operationLevel0))
            .set("operationLevel1", core::Value(m_operationLevel1))
            .set("operationLevel2", m_operationLevel2)
            .set("searchDicRecord", m_searchDicRecord)
            .setObject("lactionService", m_lactionService, "<LactionService>"));
    push(picker);
}

// Type 0 matches neither keyword branch of selSearchButton, so after this a request carries no
// place and no hotel.
void RootViewController::resetNameButton() {
    m_nameButton->setTitle(std::string(kNameTitle));
    m_nameButton->setValue("");
    m_nameButton->setType(0);
    m_nameButton->setKey("");
    m_nameButton->setAreaId("");
}

// Level 0 stands for a place and gives type 1; a non-zero level stands for a hotel and gives type
// 2. The type decides which request fields the search fills.
void RootViewController::setNameButtonKind(std::int32_t level0) {
    m_nameButton->setTitle(std::string(level0 != 0 ? "酒店名称" : "酒店位置"));
    m_nameButton->setType(level0 != 0 ? 2 : 1);
}

// An entry was picked from the keyword lists. The position is remembered for reopening, and the
// button takes the id, key and name that the search will send.
void RootViewController::cellSelect(const core::Value& dic, std::int32_t level0, std::int32_t level1,
                                    const std::string& level2) {
    m_operationLevel0 = level0;
    m_operationLevel1 = level1;
    m_operationLevel2 = level2;
    m_searchDicRecord = dic;
    setNameButtonKind(level0);
    // An entry without an id gets an empty areaId, which makes the search send its name as typed
    // words.
    m_nameButton->setAreaId(isNoId(dic["id"]) ? std::string() : dic["id"].stringValue());
    m_nameButton->setKey(core::textOrEmpty(dic["key"]));
    m_nameButton->setValue(dic["name"].stringValue());
}

void RootViewController::SearchBack(const core::Value& dic, std::int32_t level0) {
    m_operationLevel0 = level0;
    // A result found by searching has no place in the nested lists, so the deeper levels are
    // reset.
    m_operationLevel1 = 0;
    m_operationLevel2.clear();
    // A separate record is filled, because dic is const and its id has to be turned into text.
    core::Value record = dic;
    // The id travels on as text; an entry without one is typed words.
    const bool hasId = !isNoId(dic["id"]);
    if (dic.contains("id") && !dic["id"].isNull())
        record.set("id", dic["id"].stringValue());
    m_searchDicRecord = record;
    setNameButtonKind(level0);
    const std::string key = core::textOrEmpty(dic["key"]);
    // A hotel's key follows from whether there is an id. With level0 1 and id 77 the button gets
    // type 2, areaId "77" and key "hotelid", and the search sends hotelid "77" with hotelKey
    // "hotelid".
    if (level0 != 0) {
        m_nameButton->setAreaId(hasId ? dic["id"].stringValue() : std::string());
        m_nameButton->setKey(hasId ? "hotelid" : "hotelname");
    } else {
        m_nameButton->setAreaId(hasId ? dic["id"].stringValue() : std::string());
        // A place keeps its own key. The default applies when there is an id but no key; typed
        // words without a key keep it empty.
        m_nameButton->setKey(hasId && key.empty() ? std::string("mapbarid") : key);
    }
    m_nameButton->setValue(dic["name"].stringValue());
}

// The user searched for the typed words themselves. Clearing areaId matters here: an id left from
// an earlier pick would be sent in place of the new words.
void RootViewController::SearchButtonClicked(const core::Value& dic, std::int32_t level0) {
    m_searchDicRecord = dic;
    m_operationLevel0 = level0;
    m_nameButton->setAreaId("");
    setNameButtonKind(level0);
    m_nameButton->setKey(dic[level0 != 0 ? "hotelname" : "key"].stringValue());
    m_nameButton->setValue(dic["name"].stringValue());
}

// Leaving the picker by back still stores its position for the next opening.
void RootViewController::BackAction(std::int32_t level0, std::int32_t level1, const std::string& level2,
                                    const core::Value& searchDicRecord) {
    m_operationLevel0 = level0;
    m_operationLevel1 = level1;
    m_operationLevel2 = level2;
    m_searchDicRecord = searchDicRecord;
    // A null record means that nothing is chosen, so a keyword still on the form is cleared as
    // well.
    if (searchDicRecord.isNull())
        resetNameButton();
}

// ===================================================================
// Service replies

void RootViewController::serviceStarted(int handle) {
    if (handle == ServiceBase::kHomeServiceHandle) {
        // A search started by shaking runs without the overlay; serviceFinished and serviceFailed
        // rely on the same flag to know whether there is one to stop.
        if (!m_motionBool)
            loadingAnimation::startLoadingAnimation(*view());
    } else if (handle == ServiceBase::kLactionServiceHandle) {
        // State 1 is the request for the keyword lists, the one the user is waiting for. Other
        // requests of this service run without the overlay.
        if (m_lactionService && m_lactionService->lactionServiceState() == 1)
            loadingAnimation::startLoadingAnimation(*view());
    }
}

void RootViewController::serviceFinished(int handle) {
    // Activity replies fill the banner. With no activities it shows the bundled picture, otherwise
    // the picture of the first one, which is also the one adViewClicked opens.
    if (handle == ServiceBase::kActivityServiceHandle && m_activityService) {
        const auto& items = *m_activityService->activityArray();
        if (items.empty()) {
            m_adView->setBackgroundImage(ui::Image::imageNamed("home_ad_img"), ui::controlState::kNormal);
        } else {
            m_adView->setImageFromUrl(false, items.front()->activityPic.stringValue());
        }
        // No overlay was started for activities, and one now visible belongs to another request,
        // so it is left alone.
        return;
    }
    if (handle == ServiceBase::kLactionServiceHandle && m_lactionService) {
        // The state tells which request was answered: 2 brings a located place, 1 the keyword
        // lists.
        const unsigned state = m_lactionService->lactionServiceState();
        if (state == 2 && !m_lactionService->loction_city_dic().isNull()) {
            // A located place names the place; the city button keeps its city.
            m_loactionName = m_lactionService->loction_city_dic()["name"].stringValue();
        } else if (state == 1) {
            if (!m_lactionService->JianChe().isNull())
                openKeywordPicker();
            else
                stopOverlay(); // nothing to pick from: the overlay must not stay up
        }
        return;
    }
    if (handle != ServiceBase::kHomeServiceHandle || !m_homeService)
        return;
    // The flag serves one reply. Clearing it here lets the next search use the overlay again,
    // whatever the verdict below says.
    if (m_motionBool)
        m_motionBool = false;
    else
        stopOverlay();
    const ReadVerdict& verdict = m_homeService->readVerdict();
    if (!verdict.isAnswered()) {
        // A refusal or an unreadable reply found nothing out: the form
        // stays, and no list says that no hotel matches. A refusal with a
        // reason says it.
        ReadFailure::tell(verdict);
        return;
    }
    // Reached once the search has been answered, so the tab bar is hidden just before the list is
    // pushed and stays visible after a refusal.
    post(AppTabBarController::kHiddenTabBarNotification);
    pushHotelList();
}

void RootViewController::pushHotelList() {
    ScreenValues values;
    const HomeService& service = *m_homeService;
    // A readable description that goes along with the hotel array, which is passed as an object
    // rather than as a plain value.
    const std::string listDescription = "<" + std::to_string(service.hotelsArray()->size()) + " hotels>";
    // A form search passes its criteria on in the same split as the request: price or stars, then
    // place or hotel, by id or by typed words.
    if (m_searchType == 1) {
        values.set("listType", core::Value(1)).set("searchType", core::Value(1));
        values.set("cityId", m_cityButton->cityId());
        values.set("startTime", m_dateButton->checkinDate()).set("endTime", m_dateButton->checkoutDate());
        const std::int32_t priceType = m_priceButton->type();
        if (priceType == 1 || priceType == 2) {
            values.set("priceStartType", core::Value(priceType));
            // The size check comes before reading the two limits, so a price choice without both
            // values passes on its type alone.
            if (priceType == 1 && m_priceButton->valArr().size() >= 2) {
                values.set("minPrice", m_priceButton->valArr().at(0).stringValue());
                values.set("maxPrice", m_priceButton->valArr().at(1).stringValue());
            } else if (priceType == 2 && !m_startStr.empty()) {
                values.set("startStr", m_startStr);
            }
        }
        const std::int32_t nameType = m_nameButton->type();
        const bool hasId = !m_nameButton->areaId().empty();
        if (nameType >= 1)
            values.set("areaHotelType", core::Value(nameType));
        if (nameType == 1) {
            // A picked place with key "mapbarid" and id "12" passes both on with areaType 2. Typed
            // words pass on their text with the areaType set during the search, which is 1.
            if (hasId) {
                values.set("areaKey", m_nameButton->key()).set("areaId", m_nameButton->areaId());
                values.set("areaType", core::Value(2));
            } else {
                values.set("areaName", m_nameButton->value()).set("areaType", core::Value(m_areaType));
            }
            values.set("areaHotelKeyType", core::Value(3));
        } else if (nameType == 2) {
            if (hasId) {
                values.set("hotelKey", m_nameButton->key()).set("hotelId", m_nameButton->areaId());
                values.set("hotelType", core::Value(2));
            } else {
                values.set("hotelName", m_nameButton->value()).set("hotelType", core::Value(m_hotelType));
            }
            values.set("areaHotelKeyType", core::Value(2));
        } else {
            // No keyword was given, so no place or hotel values are passed on.
            values.set("areaHotelKeyType", core::Value(1));
        }
        values.set("totalHotels", core::Value(service.totalHotel()));
        values.set("page", core::Value(1));
        values.set("totalPage", core::Value(service.totalPage()));
        values.setObject("hotelListArray", service.hotelsArray(), listDescription);
        values.set("keyName", service.keyName());
    } else if (m_searchType == 2) {
        // A position search ignores the form's city, price and keyword; it passes on the fix and
        // tonight's dates instead.
        values.set("listType", core::Value(2)).set("searchType", core::Value(2));
        // The stay its first page was searched for (tonight, whatever the date button shows): its
        // further pages, its map and the hotels opened from it go on with the same nights.
        values.set("startTime", m_seachHotelDic["startTime"].stringValue())
            .set("endTime", m_seachHotelDic["endTime"].stringValue());
        values.set("totalPage", core::Value(service.totalPage()));
        values.setObject("hotelListArray", service.hotelsArray(), listDescription);
        // The fix itself, for the list's map and its searches around the phone.
        if (m_location)
            values.setObject("userLocation", *m_location,
                             "<" + degreesText(m_location->coordinate().latitude) + "," +
                                 degreesText(m_location->coordinate().longitude) + ">");
        values.set("areaHotelKeyType", core::Value(5));
        values.set("page", core::Value(1));
        values.set("totalHotels", core::Value(service.totalHotel()));
        // The place name arrives from a separate lookup and may not be known yet, in which case
        // the entry is left out.
        if (!m_loactionName.empty())
            values.set("loactionName", m_loactionName);
        values.set("areaHotelType", core::Value(1));
    } else {
        // For another search type there is nothing to describe, so no list is pushed.
        return;
    }
    push(ScreenFactory::shared().create("HotelListViewController", values));
}

void RootViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    if (handle != ServiceBase::kHomeServiceHandle) {
        // A failed place or activity request gets no message; the overlay is taken down so that
        // the form can be used again.
        stopOverlay();
        return;
    }
    // Mirrors serviceFinished: a shake search has no overlay to stop, and the flag must not reach
    // the next search.
    if (m_motionBool)
        m_motionBool = false;
    else
        stopOverlay();
    // A search the user stopped needs no word.
    if (!error)
        return;
    std::string message = kSearchFailedMessage; // a reply without a body or that is no text: no answer either
    // Codes 1 and 2 get their own wording, and the first also offers the booking hotline. Other
    // errors keep the general message set above.
    if (error->code == 1)
        message = "网络连接失败，您可以通过拨打" + Constants::bookingHotline() + "进行预订，同样有奖金哦";
    else if (error->code == 2)
        message = "网络连接超时";
    ui::AlertView::create(std::nullopt, message, {}, std::string("确定"))->show();
}

// ===================================================================
// Position and shake

void RootViewController::prepareLocationUpdates() {
    // The manager is made once and then reused; accuracy and distance filter are set at that time.
    // Later calls renew the delegate and start the updates again.
    if (!m_locationManager) {
        m_locationManager = location::LocationManager::create();
        m_locationManager->setDesiredAccuracy(kDesiredAccuracy);
        m_locationManager->setDistanceFilter(kDistanceFilter);
    }
    m_locationManager->setDelegate(std::static_pointer_cast<location::LocationManagerDelegate>(self()));
    m_locationManager->startUpdatingLocation();
}

void RootViewController::locationManagerDidUpdateToLocation(location::LocationManager& manager,
                                                            const location::Location& newLocation,
                                                            const std::optional<location::Location>&) {
    // One fix per start is enough. Updates stop at once, and a new fix needs another call to
    // prepareLocationUpdates.
    manager.stopUpdatingLocation();
    // Stored before the branch below, because locationSearchHotel reads the coordinates from
    // m_location.
    m_location = newLocation;
    // The flag is used up by this fix. A fix that was not asked for by a shake goes on to look up
    // the name of the place instead of searching.
    if (m_lactionBool) {
        m_lactionBool = false;
        locationSearchHotel();
        return;
    }
    core::Value dic = core::Value::dictionary();
    dic.set("lat", degreesText(newLocation.coordinate().latitude));
    dic.set("lng", degreesText(newLocation.coordinate().longitude));
    myLoaction(dic);
}

void RootViewController::myLoaction(const core::Value& dic) {
    // The answer comes back through getMyLoactionFinish, for which this screen passes itself as
    // delegate.
    LirvoVersionManager::shared(std::static_pointer_cast<LirvoVersionManagerDelegate>(self()))
        ->getMyLoaction(dic);
}

void RootViewController::getMyLoactionFinish(const core::Value& result) {
    // The located place fills the picker's current section; the form keeps
    // the city on its button (searches and suggestions follow the button).
    m_CO->setLactionDic(result);
    // Kept here for the hotel list of a position search; the shared city object gets the same name
    // for other users.
    m_loactionName = result["name"].stringValue();
    m_CO->setName(result["name"].stringValue());
    // Records when the place was located, as seconds since 1970 in text form with six decimals.
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%f", core::Clock::now().timeIntervalSince1970());
    m_CO->setResponesTime(seconds);
}

void RootViewController::locationManagerDidFailWithError(location::LocationManager& manager,
                                                         const core::Error& error) {
    manager.stopUpdatingLocation();
    const std::int64_t code = error.code;
    // Code 1 means access was denied and code 0 that no position could be found; other codes share
    // the last message.
    const char* message = code == 1   ? "访问被拒绝"
                          : code == 0 ? "获取位置信息失败"
                                      : "定位失败 当前位置不可用";
    ui::AlertView::create(std::string("提示"), message,
                          std::static_pointer_cast<ui::AlertViewDelegate>(self()), std::string("确定"))
        ->show();
    // Gives up the search that was waiting for this fix. If the flags stayed set, a later fix
    // would start a search nobody asked for, and the next request would run without its overlay.
    m_lactionBool = false;
    m_motionBool = false;
}

void RootViewController::motionWasRecognized() {
    // Ignores shakes while another screen or the price picker covers the form.
    if (!m_isRoot)
        return;
    ui::Application::shared().playSystemSound(kVibrationSound);
    prepareLocationUpdates();
    // Marks the coming fix as one that starts a search, and that search as one without the
    // overlay. The moving label below is the sign the user gets instead.
    m_lactionBool = true;
    m_motionBool = true;
    // Rocks the label between -π/32 and π/32, about 5.6 degrees to each side. There and back takes
    // 0.2 seconds, so four rounds last 0.8 seconds.
    ui::LayerAnimation rock;
    rock.keyPath = "transform.rotation.z";
    rock.fromValue = core::Value(-std::numbers::pi / 32);
    rock.toValue = core::Value(std::numbers::pi / 32);
    rock.duration = 0.1;
    rock.autoreverses = true;
    rock.repeatCount = 4;
    m_shakeLabel->layer().addAnimation(rock, kShakeAnimationKey);
    // Set outside the animation, so the label appears at once and then fades over two seconds,
    // outlasting the rocking.
    m_shakeLabel->setAlpha(0.8);
    // The block holds the label itself, not the screen, so a running fade does not keep the screen
    // alive.
    std::shared_ptr<ui::Label> label = m_shakeLabel;
    ui::ViewAnimation::animate(
        2.0, 0, ui::animationOptions::kCurveEaseIn | ui::animationOptions::kAllowUserInteraction,
        [label] { label->setAlpha(0); });
}

void RootViewController::shakeViewClicked() {
    // The button does the same as a shake but first resets the shared filter state, and with
    // m_motionBool false its search shows the loading overlay.
    SiftObject::sharedSiftObject()->initializationAll();
    prepareLocationUpdates();
    m_lactionBool = true;
    m_motionBool = false;
}

// ===================================================================
// Menu, telephone and banner

void RootViewController::menuItemClicked() {
    post(HomeTabBarController::kHandlePanFromEndNotification);
}

void RootViewController::navRightItemClicked() {
    // The sheet reports back to this screen, and actionSheetDidDismissWithButtonIndex passes the
    // answer on together with the number to dial.
    HotlineSheet::show(*this, std::static_pointer_cast<ui::ActionSheetDelegate>(self()));
}

void RootViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    HotlineSheet::answered(sheet, buttonIndex, hotlineAddress());
}

void RootViewController::adViewClicked() {
    // Without activities the banner shows the bundled picture and leads nowhere.
    if (!m_activityService || m_activityService->activityArray()->empty())
        return;
    // The first activity is the one whose picture serviceFinished put on the banner, so picture
    // and page belong together.
    const auto& item = *m_activityService->activityArray()->front();
    post(AppTabBarController::kHiddenTabBarNotification);
    push(ScreenFactory::shared().create("AppListActivityViewController",
                                        ScreenValues()
                                            .set("title", item.activityName.stringValue())
                                            .set("url", item.activityUrl.stringValue())));
}

} // namespace lirvo
