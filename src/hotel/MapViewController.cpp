/*
 * Shows a hotel on a map with buttons that search for places around it, and offers calls and
 * driving directions. A tap on a category button stores its tag in `m_type`, drops the old pins
 * and sends a request; `serviceFinished` takes the reply and `getMoreMap` turns it into
 * annotations, for which the map asks `mapViewViewForAnnotation` for views. Pins and call buttons
 * refer to a place by its index in `m_hotelAroundArray`, so that list and the pins have to be
 * replaced together.
 */
#include "hotel/MapViewController.h"
#include "shell/ReadableAmount.h"

#include "core/Settings.h"
#include "core/Url.h"
#include "map/MapView.h"
#include "map/MapsApp.h"
#include "map/PinAnnotationView.h"
#include "map/PointAnnotation.h"
#include "search/MyMKAnnotation.h"
#include "search/MyMKAnnotationView.h"
#include "service/Constants.h"
#include "service/HotelDetailService.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ReadablePosition.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/SystemLook.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace lirvo {

namespace {

constexpr double kBarHeight = 44;            // points below the status bar offset
constexpr double kCategoryButtonX = 270;     // points
constexpr double kCategoryButtonWidth = 41;  // points
constexpr double kCategoryButtonHeight = 42; // points
// One entry per row of `categories()`, matched by index; a category added there needs its y here
// as well, or the loop in `viewDidLoad` reads past the end.
constexpr double kCategoryButtonYs[] = {60, 117, 174, 231, 288};
constexpr double kPositionRowFromBottom = 46; // points
constexpr double kPositionRowHeight = 31;     // points

// Six decimals in fixed notation, so 31.2 becomes "31.200000"; the places request and the web
// directions both carry coordinates in this form.
std::string degrees(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

bool hasText(const core::Value& value) {
    return !value.isNull() && !value.stringValue().empty();
}

} // namespace

// The tags have to run from 1 without gaps in the order of the rows, because `mapButtonsSel` and
// `mapViewViewForAnnotation` find a row as tag - 1: tag 3 is row 2, 景点. The table is built on the
// first call and shared after that.
const std::vector<MapViewController::Category>& MapViewController::categories() {
    static const std::vector<Category> table{
        {1, "footButton.png", "footButtonSel.png", "餐饮", "footPin.png"},
        {2, "singButton.png", "singButtonSel.png", "娱乐", "singPin.png"},
        {3, "sceneryButton.png", "sceneryButtonSel.png", "景点", "sceneryPin.png"},
        {4, "shopButton.png", "shopButtonSel.png", "购物", "shopPin.png"},
        {5, "atmButton.png", "atmButtonSel.png", "取款机", "atmPin.png"},
    };
    return table;
}

std::shared_ptr<MapViewController> MapViewController::create() {
    return std::make_shared<MapViewController>();
}

std::shared_ptr<MapViewController> MapViewController::create(const ScreenValues& values) {
    auto screen = create();
    for (const ScreenValues::Entry& entry : values.entries()) {
        if (entry.name == "hotelName") {
            screen->setHotelName(entry.value.stringValue());
        } else if (entry.name == "hotelAddress") {
            screen->setHotelAddress(entry.value.stringValue());
        } else if (entry.name == "map_coor") {
            screen->setMap_coor(
                {entry.value["latitude"].doubleValue(), entry.value["longitude"].doubleValue()});
        }
    }
    return screen;
}

void MapViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        return std::static_pointer_cast<ui::ViewController>(create(values));
    });
}

MapViewController::~MapViewController() {
    // A reply still on its way reaches nobody.
    if (m_hotelDetailService)
        m_hotelDetailService->clearRequest();
    if (m_mapView)
        m_mapView->setShowsUserLocation(false);
}

// Needs the screen to be owned by a shared_ptr; `shared_from_this` throws otherwise, so this
// cannot be used in the constructor or the destructor.
std::shared_ptr<MapViewController> MapViewController::self() {
    return std::static_pointer_cast<MapViewController>(shared_from_this());
}

std::string MapViewController::telephoneAddress(const std::string& number) {
    return "tel:" + core::Url::percentEscape(number, core::Url::kCarriedCharacters);
}

// Takes the host from the settings, or the default one, and adds the points as latitude,longitude.
// With a start of 31.2, 121.4 the query begins "saddr=31.200000,121.400000&"; without one it
// begins at daddr.
std::string MapViewController::webDirectionsAddress(const std::optional<map::Coordinate>& from,
                                                    map::Coordinate to) {
    std::string address = core::Settings::string(kWebMapsHostKey, kDefaultWebMapsHost) + "/maps?";
    // Without a fix the maps page asks the user where to start.
    if (from)
        address += "saddr=" + degrees(from->latitude) + "," + degrees(from->longitude) + "&";
    address += "daddr=" + degrees(to.latitude) + "," + degrees(to.longitude) + "&dirfl=d";
    return address;
}

// Joins telephone and distance with a slash, as in number/350米, or gives whichever of them is
// there. With neither, the result is nullopt rather than an empty text.
std::optional<std::string> MapViewController::placeSubtitle(const AroundItem& place) {
    const bool telephone = hasText(place.infoTelephone);
    // A distance that is negative or no number shows as none, as a missing one does.
    const std::string meters = readableAmount::of(place.infoDistance);
    const bool distance = !meters.empty();
    if (telephone && distance)
        return place.infoTelephone.stringValue() + "/" + meters + "米";
    if (telephone)
        return place.infoTelephone.stringValue();
    if (distance)
        return meters + "米";
    return std::nullopt;
}

// ===================================================================
// Building the screen

void MapViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<MapViewController> weak = me;
    const double y0 = ui::SystemLook::statusBarInset();
    const ui::Rect bounds = view()->bounds();

    // Gives the hotel's pin its full allowance again, which `mapViewViewForAnnotation` counts up.
    m_pinNmb = 0;
    makeServiceIfNeeded();
    m_hotelAroundArray.clear();
    m_locationArray.clear();

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak,
        "navLeftItemClicked:", controlActions::boundTo(weak)(&MapViewController::navLeftItemClicked));
    m_navigationBar->addRightItemWithStyle(
        6, weak,
        "navRightItemClicked:", controlActions::boundTo(weak)(&MapViewController::navRightItemClicked));
    view()->addSubview(m_navigationBar);

    m_mapView = map::MapView::create({0, kBarHeight + y0, bounds.width(), bounds.height() - kBarHeight - y0});
    m_mapView->setMapType(map::MapType::Standard);
    m_mapView->setShowsUserLocation(true);
    // Set before the hotel's annotation is added further down, so that this screen is the one
    // asked for the pin's view.
    m_mapView->setDelegate(std::static_pointer_cast<map::MapViewDelegate>(me));
    view()->addSubview(m_mapView);

    m_poinAnnotation = map::PointAnnotation::create();
    m_poinAnnotation->setCoordinate(m_map_coor);
    m_poinAnnotation->setTitle(m_hotelName);
    m_poinAnnotation->setSubtitle(m_hotelAddress);
    centre(m_map_coor, kHotelSpan);
    m_mapView->addAnnotation(m_poinAnnotation);

    // The buttons are added after the map view and so lie above it. Each is also kept in
    // `m_buttons`, where `buttonWithTag` looks it up; the two position buttons pass null for the
    // selected picture.
    auto addButton = [&](int tag, ui::Rect frame, const char* image, const char* selectedImage) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(frame);
        button->setTag(tag);
        button->setImage(ui::Image::imageNamed(image), ui::controlState::kNormal);
        if (selectedImage != nullptr)
            button->setImage(ui::Image::imageNamed(selectedImage), ui::controlState::kSelected);
        button->addTarget(weak,
                          "mapButtonsSel:", controlActions::boundTo(weak)(&MapViewController::mapButtonsSel),
                          ui::controlEvent::kTouchUpInside);
        view()->addSubview(button);
        m_buttons.push_back(button);
    };
    for (std::size_t i = 0; i < categories().size(); ++i) {
        const Category& c = categories()[i];
        addButton(c.tag,
                  {kCategoryButtonX, kCategoryButtonYs[i] + y0, kCategoryButtonWidth, kCategoryButtonHeight},
                  c.image, c.selectedImage);
    }
    const double rowY = bounds.height() - kPositionRowFromBottom;
    addButton(kMyPositionTag, {20, rowY, 41, kPositionRowHeight}, "map_current_location_btn.png", nullptr);
    auto divider = std::make_shared<ui::ImageView>(ui::Rect{61, rowY, 0.5, kPositionRowHeight});
    divider->setImage(ui::Image::imageNamed("map_location_line.png"));
    view()->addSubview(divider);
    addButton(kHotelPositionTag, {61.5, rowY, 41, kPositionRowHeight}, "map_hotel_location_btn.png", nullptr);
}

// Takes the service's delegate back on each appearance, so replies reach this screen even if the
// delegate was changed while it was covered.
void MapViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (m_hotelDetailService)
        m_hotelDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(
            std::static_pointer_cast<ServiceFailedWithErrorDelegate>(self())));
}

// Keeps one service for the life of the screen and renews only its delegate, so repeated taps talk
// to the same object and its list.
void MapViewController::makeServiceIfNeeded() {
    if (!m_hotelDetailService)
        m_hotelDetailService = std::make_shared<HotelDetailService>();
    m_hotelDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<ServiceFailedWithErrorDelegate>(self())));
}

std::shared_ptr<ui::Button> MapViewController::buttonWithTag(int tag) const {
    for (const auto& button : m_buttons) {
        if (button->tag() == tag)
            return button;
    }
    return nullptr;
}

// Nullopt before the map exists and as long as it has no fix; callers have to handle that, since
// no default position is given.
std::optional<map::Coordinate> MapViewController::map_user() const {
    if (!m_mapView || !m_mapView->userLocation()->location())
        return std::nullopt;
    return m_mapView->userLocation()->coordinate();
}

// Uses one span in degrees for both latitude and longitude, and needs `m_mapView` to exist
// already.
void MapViewController::centre(map::Coordinate coordinate, double span) {
    m_mapView->setRegion({coordinate, {span, span}}, true);
}

// ===================================================================
// Buttons

void MapViewController::navLeftItemClicked() {
    stackMoves::pop(*this);
}

void MapViewController::mapButtonsSel(ui::Control& button) {
    makeServiceIfNeeded();
    // Stored before the request because the reply's pins choose their picture by it. A tap on a
    // position button overwrites it too, which the range check in `mapViewViewForAnnotation`
    // allows for.
    m_type = button.tag();
    if (m_type >= 1 && m_type <= static_cast<std::int32_t>(categories().size())) {
        // The places of the last category go at once, and the service's list
        // with them: a category without places shows none, not the last one's.
        removePlaces();
        m_hotelDetailService->hotelAroundInfoArray()->clear();
        centre(m_map_coor, kCategorySpan);
        m_hotelDetailService->gethotelAroundOtherInfo(core::Value::dictionary({
            {"lat", core::Value(degrees(m_map_coor.latitude))},
            {"lng", core::Value(degrees(m_map_coor.longitude))},
            {"key", core::Value(categories()[static_cast<std::size_t>(m_type - 1)].word)},
        }));
    } else if (m_type == kMyPositionTag) {
        // Without a fix there is nowhere to go (not the middle of the ocean).
        if (auto user = map_user())
            centre(*user, kPositionSpan);
    } else if (m_type == kHotelPositionTag) {
        centre(m_map_coor, kPositionSpan);
    }
}

// The list is copied into a vector of the base annotation type to be handed to the map. The
// hotel's annotation is not in `m_locationArray` and stays on the map.
void MapViewController::removePlaces() {
    std::vector<std::shared_ptr<map::Annotation>> places(m_locationArray.begin(), m_locationArray.end());
    m_mapView->removeAnnotations(places);
    m_locationArray.clear();
}

// ===================================================================
// Places

void MapViewController::serviceStarted(int /*handle*/) {
    loadingAnimation::startLoadingAnimation(*view());
}

void MapViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    // Whatever finished, the animation ends, but only the places request goes further; the state
    // tells it apart from the service's other requests.
    if (handle != kPlacesHandle || !m_hotelDetailService ||
        m_hotelDetailService->detailServiceState() != HotelDetailService::kAroundOtherInfoState)
        return;
    // A category whose places did not arrive is told, never a map without places.
    if (const ReadVerdict& verdict = m_hotelDetailService->readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    const auto& places = *m_hotelDetailService->hotelAroundInfoArray();
    if (places.empty())
        return;
    // The old pins go before the list is replaced, since their indexes would otherwise point at
    // places of the new reply.
    removePlaces();
    m_hotelAroundArray = places;
    getMoreMap(0);
}

void MapViewController::serviceFailed(int /*handle*/, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself; the category's button asks again.
    ReadFailure::tellFailure(error);
}

void MapViewController::getMoreMap(std::int32_t /*unused*/) {
    std::vector<std::shared_ptr<map::Annotation>> added;
    for (std::size_t i = 0; i < m_hotelAroundArray.size(); ++i) {
        const AroundItem& place = *m_hotelAroundArray[i];
        // A place the reply cannot put on the map gets no pin.
        const auto position = readablePosition::of(place.infoLat, place.infoLng);
        if (!position)
            continue;
        auto annotation = MyMKAnnotation::create();
        annotation->setTitle(place.infoName.stringValue());
        // `mapViewViewForAnnotation` gives a view only to places marked with 1 here.
        annotation->setHandle_mb(1);
        // The index is the place's position in the whole reply, not among the pins: if the second
        // of three places has no readable position, the pins carry 0 and 2.
        annotation->setIndex(static_cast<std::int32_t>(i));
        annotation->setCoordinate({position->latitude, position->longitude});
        annotation->setSubtitle(placeSubtitle(place));
        m_locationArray.push_back(annotation);
        added.push_back(annotation);
    }
    // One fit per reply: later views (a position button moving the map) leave the region alone.
    m_fitArmed = true;
    // The flag has to be up before this call, because adding the annotations is what leads to
    // `mapViewDidAddAnnotationViews`, which reads it.
    m_mapView->addAnnotations(added);
}

// The minimum of three counts every annotation the map reports, the hotel's included, but the
// fitted rectangle covers the `MyMKAnnotation` places alone. Their coordinates are turned into
// mercator points, the points into a bounding rectangle, and that back into a region.
void MapViewController::allMapViewToFitAnnotations(map::MapView& mapView, bool animated) {
    if (mapView.annotations().size() < 3)
        return;
    m_MyMKAnnotationArrs.clear();
    std::vector<map::MapPoint> points;
    for (const auto& annotation : mapView.annotations()) {
        if (auto place = std::dynamic_pointer_cast<MyMKAnnotation>(annotation)) {
            m_MyMKAnnotationArrs.push_back(place);
            points.push_back(map::mercator::pointForCoordinate(place->coordinate()));
        }
    }
    if (points.empty())
        return;
    mapView.setRegion(map::mercator::regionForMapRect(map::mercator::boundingRectForPoints(points)),
                      animated);
}

// ===================================================================
// The map

std::shared_ptr<map::AnnotationView>
MapViewController::mapViewViewForAnnotation(map::MapView& mapView,
                                            const std::shared_ptr<map::Annotation>& annotation) {
    if (annotation == mapView.userLocation())
        return nullptr;
    auto me = self();
    std::weak_ptr<MapViewController> weak = me;
    if (auto place = std::dynamic_pointer_cast<MyMKAnnotation>(annotation)) {
        if (place->dq() != 0 || place->handle_mb() != 1)
            return nullptr;
        auto view = std::dynamic_pointer_cast<MyMKAnnotationView>(
            mapView.dequeueReusableAnnotationViewWithIdentifier(kPlaceIdentifier));
        // A reused view still carries what an earlier place gave it, so annotation, picture, name
        // and accessory are dealt with again from here on.
        if (view)
            view->setAnnotation(annotation);
        else
            view = MyMKAnnotationView::initWithAnnotation(annotation, kPlaceIdentifier);
        view->setType(1);
        // After a position button the pin keeps the picture it has.
        if (m_type >= 1 && m_type <= static_cast<std::int32_t>(categories().size()))
            view->setImage(
                ui::Image::imageNamed(categories()[static_cast<std::size_t>(m_type - 1)].pinImage));
        // A negative index becomes a very large size_t and fails the bounds check, as one past the
        // end does; the name is then not set and no call button is made.
        const auto index = static_cast<std::size_t>(place->index());
        const AroundItem* item =
            index < m_hotelAroundArray.size() ? m_hotelAroundArray[index].get() : nullptr;
        if (item)
            view->hotelName()->setText(item->infoName.stringValue());
        if (item && hasText(item->infoTelephone)) {
            auto call = ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure);
            // The tag carries the index to `callPhone`, which has only the button to go by.
            call->setTag(place->index());
            call->addTarget(weak, "callPhone:", controlActions::boundTo(weak)(&MapViewController::callPhone),
                            ui::controlEvent::kTouchUpInside);
            view->setRightCalloutAccessoryView(call);
            view->setCanShowCallout(true);
        } else if (const auto& accessory = view->rightCalloutAccessoryView()) {
            // Hides the call button a reused view may have from its earlier place, which would
            // carry that place's index.
            accessory->setHidden(true);
        }
        return view;
    }
    if (std::dynamic_pointer_cast<map::PointAnnotation>(annotation) && m_pinNmb < kHotelPinViews) {
        // Counted per request, so the hotel never has more than two pins made.
        ++m_pinNmb;
        auto pin = std::dynamic_pointer_cast<map::PinAnnotationView>(
            mapView.dequeueReusableAnnotationViewWithIdentifier(kHotelPinIdentifier));
        if (pin)
            pin->setAnnotation(annotation);
        else
            pin = std::make_shared<map::PinAnnotationView>(annotation, kHotelPinIdentifier);
        pin->setPinColor(map::PinColor::Red);
        pin->setAnimatesDrop(true);
        auto directions = ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure);
        directions->addTarget(
            weak, "pinMap_button:", controlActions::boundTo(weak)(&MapViewController::pinMap_button),
            ui::controlEvent::kTouchUpInside);
        pin->setRightCalloutAccessoryView(directions);
        pin->setCanShowCallout(true);
        pin->setSelected(true, true);
        return pin;
    }
    return nullptr;
}

// The branch for a place without a telephone does not allow the callout when the view is set up;
// it is allowed here, on selection, so the title and subtitle can still be shown.
void MapViewController::mapViewDidSelectAnnotationView(map::MapView&, map::AnnotationView& view) {
    if (dynamic_cast<MyMKAnnotationView*>(&view) || dynamic_cast<map::PinAnnotationView*>(&view))
        view.setCanShowCallout(true);
}

void MapViewController::mapViewDidAddAnnotationViews(
    map::MapView& mapView, const std::vector<std::shared_ptr<map::AnnotationView>>&) {
    if (!m_fitArmed)
        return;
    // Lowered before the fit, so views added because the region moves do not start another one.
    m_fitArmed = false;
    allMapViewToFitAnnotations(mapView, true);
}

void MapViewController::mapViewDidFailLoadingMap(map::MapView&, const core::Error&) {
    ui::AlertView::create(std::nullopt, kMapFailedMessage, {}, std::string("确定"))->show();
}

// ===================================================================
// Calls and directions

void MapViewController::callPhone(ui::Control& button) {
    const auto index = static_cast<std::size_t>(button.tag());
    if (index >= m_hotelAroundArray.size())
        return;
    const AroundItem& place = *m_hotelAroundArray[index];
    if (!hasText(place.infoTelephone))
        return;
    // Kept in a member because the sheet is answered later, in `actionSheetClickedButtonAtIndex`,
    // where the place's button is no longer known.
    m_telPhone = place.infoTelephone.stringValue();
    showSheet(kCallSheetTitle, m_telPhone);
}

void MapViewController::navRightItemClicked() {
    showSheet(kHotlineSheetTitle, Constants::bookingHotline());
}

// The number itself is the title of the destructive button, next to 取消. The sheet goes on the
// window if there is one, otherwise on the screen's own view.
void MapViewController::showSheet(const char* title, const std::string& number) {
    auto sheet =
        ui::ActionSheet::create(std::string(title), std::static_pointer_cast<ui::ActionSheetDelegate>(self()),
                                std::string("取消"), number);
    if (view()->window() != nullptr)
        sheet->showInView(*view()->window());
    else
        sheet->showInView(*view());
}

// Cancelling does nothing; only the destructive button dials. Which number is dialled depends on
// the sheet's title, so the two titles have to stay different.
void MapViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    if (buttonIndex != sheet.destructiveButtonIndex())
        return;
    // Each sheet dials the number it shows.
    const std::string number = sheet.title() == kCallSheetTitle ? m_telPhone : Constants::bookingHotline();
    ui::Application::shared().openURL(telephoneAddress(number));
}

// From system version 6.0 the maps app gets the route from the current location to the hotel, by
// car and with traffic shown. Older systems open the web address instead, with the user's fix as
// the start if there is one.
void MapViewController::pinMap_button() {
    if (ui::SystemLook::isAtLeast(6.0)) {
        map::MapsLaunchOptions options;
        options.directionsMode = map::MapsLaunchOptions::kDirectionsModeDriving;
        options.showsTraffic = true;
        map::MapsApp::shared().openMapsWithItems(
            {map::MapItem::mapItemForCurrentLocation(), map::MapItem::forPlacemark(m_map_coor, m_hotelName)},
            options);
        return;
    }
    ui::Application::shared().openURL(webDirectionsAddress(map_user(), m_map_coor));
}

} // namespace lirvo
