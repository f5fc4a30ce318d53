/*
 * Runs the map half of the hotel list on the same rows and query as the table. Hotels become
 * annotations that carry their row index; the map asks for their views, and a callout button
 * brings the index back to open the hotel. A long press, a refresh or the more button builds a
 * query from the shared criteria and sends it through the home service, with the earlier state
 * kept for a new search that fails. Position updates come through the location manager and may go
 * on to a place name lookup. The map must be built before its buttons or pins are used.
 */
#include "core/ValueText.h"
#include "search/HotelListViewController.h"
#include "search/HotelListViewControllerInternals.h"
#include "shell/ControlActions.h"
#include "shell/ReadablePosition.h"

#include "location/LocationManager.h"
#include "map/MapGeometry.h"
#include "map/MapView.h"
#include "map/PinAnnotationView.h"
#include "map/PointAnnotation.h"
#include "search/LocationPanelView.h"
#include "search/MapZoom.h"
#include "search/MyListTabView.h"
#include "search/MyMKAnnotation.h"
#include "search/MyMKAnnotationView.h"
#include "service/HomeService.h"
#include "service/LactionService.h"
#include "service/LirvoVersionManager.h"
#include "shell/ScoreText.h"
#include "storage/CityObject.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/ViewAnimation.h"

// The map mode: turning between list and map, the map page and its
// buttons, the hotels' pins and their zoom, the long press that searches
// around a point, and the phone's position and its place name.

namespace lirvo {

using namespace hotellist_internal;

// ===================================================================
// Between the list and the map

void HotelListViewController::flipPages() {
    // The transition covers what changes between begin and commit, so the exchange of the two
    // pages has to stay inside this pair.
    ui::ViewAnimation::beginAnimations("");
    ui::ViewAnimation::setAnimationDuration(kFlipSeconds);
    ui::ViewAnimation::setAnimationTransition(ui::AnimationTransition::FlipFromLeft, *m_containerView, true);
    ui::ViewAnimation::setAnimationCurve(ui::AnimationCurve::EaseInOut);
    const auto& pages = m_containerView->subviews();
    // The subview count stands for "not found", since no index can reach it. If either page is
    // missing, nothing is exchanged.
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
    // The map joins its page on the first switch only. Its delegate is set here too, before the
    // first pins are added, so that their views are asked of this screen.
    if (!m_addMapView) {
        m_mapViews->addSubview(m_mapView);
        m_mapView->setDelegate(std::static_pointer_cast<map::MapViewDelegate>(self()));
        m_addMapView = true;
        m_mapView->setShowsUserLocation(true);
        m_mapView->userLocation()->setTitle(std::string(kUserLocationTitle));
    }
    // Whichever way the toggle falls, getMoreMap below sets both flags to true, so the map mode is
    // on before the pages turn.
    m_selButton = !m_selButton;
    m_mapViewBool = m_selButton;
    getMoreMap(1);
    m_backButton->setHidden(true);
    // The tab view, the title label and the search button may be absent, so each is tested. The
    // back and map buttons are used untested and must exist.
    if (m_listTabView)
        m_listTabView->setHidden(true);
    if (m_titleLabel)
        m_titleLabel->setHidden(true);
    if (m_searchButton)
        m_searchButton->setHidden(true);
    m_mapButton->setHidden(true);
    m_mapTitleLabel->setHidden(false);
    // The title shows the search's total, not the rows loaded so far: a total of 57 with 20 rows
    // in the table reads 57.
    m_mapTitleLabel->setText("全部（" + number(m_totalHotels) + "）");
    m_catButton->setHidden(false);
    // There is a next page only while the current one is below the total: page 2 of 3 shows the
    // button, page 3 of 3 hides it.
    m_mapMoreButton->setHidden(m_page >= m_totalPage);
    flipPages();
}

void HotelListViewController::catButtonClicked() {
    // With both flags off, pins whose views arrive late no longer move the map, and a new position
    // may again be looked up as a place name.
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

// ===================================================================
// The map page

void HotelListViewController::buildMap(double t) {
    auto me = self();
    const double h = view()->frame().height();
    // A new map holds no pins, so the count of hotels seen starts at 0 as well. With the old
    // count, getMoreMap would skip the hotels loaded earlier.
    m_locationArray.clear();
    m_pinnedHotels = 0;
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

    // Tags 1 to 4 set the buttons' order down the map. With `t` at 0 they stand at 31, 90, 149 and
    // 208, each 49 points high with a gap of 10.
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
    // There is no search point to centre on yet; pressMapView and showSearchPoint bring the button
    // out once there is one.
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
    // The pins and the count must be cleared together. If the count stayed at 20, the first 20
    // hotels of a new list would get no pin.
    m_locationArray.clear();
    m_pinnedHotels = 0;
}

void HotelListViewController::getMoreMap(std::int32_t /*unused*/) {
    // A hotel already pinned keeps its pin: a later page or another switch
    // to the map adds only the hotels that came since.
    // A hotel whose position the reply cannot give gets no pin, rather than
    // a blank one in the sea; the pins keep their hotel's place in the list.
    std::vector<std::shared_ptr<map::Annotation>> added;
    // With 20 hotels seen and 40 in the list, this covers indexes 20 to 39. If 25 has no position
    // it is skipped, and the next pin still carries 26, its true row.
    for (std::size_t i = m_pinnedHotels; i < m_hotelListArray.size(); ++i) {
        const HotelItem& hotel = *m_hotelListArray[i];
        const auto position = readablePosition::of(hotel.hotelLat, hotel.hotelLng);
        if (!position)
            continue;
        auto annotation = MyMKAnnotation::create();
        annotation->setTitle(core::textOrEmpty(hotel.hotelName));
        annotation->setSubtitle(core::textOrEmpty(hotel.hotelAddress));
        // mapViewViewForAnnotation makes a hotel pin only for annotations with this value.
        annotation->setHandle_mb(1);
        annotation->setCoordinate({position->latitude, position->longitude});
        // This index reaches the callout button as its tag, and pin_button uses it to find the
        // hotel, so it must be the row and not the number of the pin.
        annotation->setIndex(static_cast<std::int32_t>(i));
        m_locationArray.push_back(annotation);
        added.push_back(annotation);
    }
    // Counts the hotels looked at and not the pins made, so one without a position is not tried
    // again on each switch.
    m_pinnedHotels = m_hotelListArray.size();
    // Both flags are set before the pins are added, because mapViewDidAddAnnotationViews reads
    // them to decide whether to fit the map around the hotels.
    m_selButton = true;
    m_mapViewBool = true;
    if (!added.empty())
        m_mapView->addAnnotations(added);
}

void HotelListViewController::centreMapOn(location::Coordinate coordinate) {
    m_mapView->setRegion({coordinate, {kCentreSpan, kCentreSpan}}, true);
}

void HotelListViewController::centreMapOnFirstHotel() {
    // The first hotel the map can show.
    for (const auto& hotel : m_hotelListArray) {
        if (const auto position = readablePosition::of(hotel->hotelLat, hotel->hotelLng)) {
            centreMapOn({position->latitude, position->longitude});
            return;
        }
    }
}

// Reads the page from the screen's state, so callers set `m_page` first. A filter that is not set
// leaves its key out instead of sending an empty value.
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
    // Type 2 sends the ranks and type 1 the price range under lower-case keys, never both. The
    // block above has already put in the range under its mixed-case keys whatever the type.
    if (m_priceStartType == 2 && !m_startStr.empty()) {
        dic.set("rank", m_startStr);
    } else if (m_priceStartType == 1 && !m_minPrice.empty()) {
        dic.set("minprice", m_minPrice);
        dic.set("maxprice", m_maxPrice);
    }
    // A hotel with an id (type 2) is asked for by id and key, and a typed name (type 1) by the
    // name alone.
    if (m_hotelType == 2 && !m_hotelId.empty()) {
        dic.set("hotelid", m_hotelId);
        dic.set("hotelKey", m_hotelKey);
    } else if (m_hotelType == 1 && !m_hotelName.empty()) {
        dic.set("hotelname", m_hotelName);
    }
    if (!m_hotelServices.empty())
        dic.set("services", m_hotelServices);
    // atoi gives 0 for text that does not begin with a number, so an empty text, "0" or a word
    // sends no room type, while "2" does.
    if (!m_roomType.empty() && std::atoi(m_roomType.c_str()) >= 1)
        dic.set("roomType", m_roomType);
    return dic;
}

core::Value HotelListViewController::nextPageDictionary() const {
    const bool cityForm = m_listType == 1 && m_searchType == 1;
    const bool pointForm = m_listType == 2 || (m_listType == 1 && m_searchType == 2);
    // The search list pages with search type 1 or 2 and the nearby list with any. For the rest,
    // such as list type 1 with search type 3, the null value tells the caller to take its page
    // count back.
    if (!cityForm && !pointForm)
        return {};
    // The list's own forms, so the next page keeps every filter of the
    // first (the facilities too) and, after a long press, its search point.
    return searchDictionary();
}

void HotelListViewController::pressMapView(ui::GestureRecognizer& recognizer) {
    // A long press goes on reporting states while the finger moves and lifts. Acting on the first
    // alone gives one search for one press.
    if (recognizer.state() != ui::GestureRecognizerState::Began)
        return;
    // A press whose search fails gives the list back its query (and the pins their hotels).
    SearchState before = beginNewSearch();
    m_mapTopImg->setHidden(false);
    const location::Coordinate point = m_mapView->convertPointToCoordinateFromView(
        recognizer.locationInView(m_mapView.get()), m_mapView.get());
    // From here on the criteria change. The copy in `before` was taken earlier and still holds the
    // previous point, search type and page.
    m_pressBool = true;
    m_selButton = true;
    m_mapViewBool = true;
    m_pressButton->setHidden(false);
    m_areaHotelKeyType = m_listType == 2 ? 3 : 1;
    m_searchType = 2;
    m_locationCenter = point;
    m_tableview->setContentOffset({0, 0}, false);
    // `m_selButton` is already true at this point, so the position that arrives is stored without
    // a place name lookup.
    startLocation();
    // Below system 5.0 no mark is drawn at the point, but the search around it still goes out.
    if (ui::SystemLook::isAtLeast(5.0)) {
        if (m_pointAnnotation)
            m_mapView->removeAnnotation(m_pointAnnotation);
        m_pointAnnotation = map::PointAnnotation::create();
        m_pointAnnotation->setCoordinate(point);
        m_mapView->addAnnotation(m_pointAnnotation);
    }
    // The old pins' indexes point into the list that this search is about to replace, so they go
    // before the answer comes.
    removeHotelPins();
    makeHomeServiceIfNeeded();
    // The page is set before the dictionary is built, because coordinateDictionary copies it into
    // the query.
    m_page = 1;
    m_seachHotelDic = coordinateDictionary(m_locationCenter);
    m_homeService->searchHotelList(m_seachHotelDic);
    // Comes after the query is stored, since it ties `before` to the search held in
    // `m_seachHotelDic`.
    keepForFailure(std::move(before));
}

void HotelListViewController::showSearchPoint() {
    if (!m_mapView)
        return;
    if (m_pressButton)
        m_pressButton->setHidden(!m_pressBool);
    if (!ui::SystemLook::isAtLeast(5.0))
        return;
    // A mark is stale when no press is in force or when it stands at another point. Once a failed
    // press has given back an earlier point, the new mark is removed here and the block below sets
    // one at the old point.
    if (m_pointAnnotation &&
        (!m_pressBool || m_pointAnnotation->coordinate().latitude != m_locationCenter.latitude ||
         m_pointAnnotation->coordinate().longitude != m_locationCenter.longitude)) {
        m_mapView->removeAnnotation(m_pointAnnotation);
        m_pointAnnotation.reset();
    }
    if (m_pressBool && !m_pointAnnotation) {
        m_pointAnnotation = map::PointAnnotation::create();
        m_pointAnnotation->setCoordinate(m_locationCenter);
        m_mapView->addAnnotation(m_pointAnnotation);
    }
}

void HotelListViewController::searchHotelByLocation() {
    // A refresh whose search fails leaves the rows their paging and their query.
    SearchState before = beginNewSearch();
    // Type 2 stands for a search around a point, which lets nextPageDictionary ask for further
    // pages on either kind of list.
    m_searchType = 2;
    makeHomeServiceIfNeeded();
    m_page = 1;
    const location::Coordinate around =
        m_userLocation ? m_userLocation->coordinate() : location::Coordinate{};
    m_seachHotelDic = coordinateDictionary(around);
    m_homeService->searchHotelList(m_seachHotelDic);
    keepForFailure(std::move(before));
}

void HotelListViewController::mapButtons_Sel(ui::Button& button) {
    switch (button.tag()) {
    case kPressButtonTag:
        centreMapOn(m_locationCenter);
        break;
    case kLocateButtonTag:
        // startLocation sets `m_locationBool` before it returns, so the test below is current. The
        // position itself comes later through the delegate, which is why the map's own user
        // location is used for centring.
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
        // The page is counted up first because the dictionary is built from it. From page 2 it
        // goes to 3, and back to 2 if there is nothing to send.
        m_page += 1;
        core::Value dic = nextPageDictionary();
        if (dic.isNull()) {
            m_page -= 1;
            return;
        }
        // Set only when there is a query to send. If it were set before the null check, that early
        // return would leave the flag up and later taps would be ignored.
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
    // A negative tag turns into a very large index, so the one comparison below rejects it
    // together with a row the list no longer has.
    const auto index = static_cast<std::size_t>(button.tag());
    if (index >= m_hotelListArray.size())
        return;
    openHotelDetail(m_hotelListArray[index]);
}

// Fits the map around the hotels alone. The first test counts annotations of every kind, so with
// fewer than three the region stays as it is.
void HotelListViewController::allMapViewToFitAnnotations(map::MapView& mapView, bool animated) {
    if (mapView.annotations().size() < 3)
        return;
    m_MyMKAnnotationArrs.clear();
    std::vector<map::MapPoint> points;
    for (const auto& annotation : mapView.annotations()) {
        // Only hotels give points; the search point's mark or the user's position would otherwise
        // stretch the region away from them.
        if (auto hotel = std::dynamic_pointer_cast<MyMKAnnotation>(annotation)) {
            m_MyMKAnnotationArrs.push_back(hotel);
            points.push_back(map::mercator::pointForCoordinate(hotel->coordinate()));
        }
    }
    // Three annotations may include no hotel at all, and without points there is no rectangle to
    // show.
    if (points.empty())
        return;
    mapView.setRegion(map::mercator::regionForMapRect(map::mercator::boundingRectForPoints(points)),
                      animated);
}

std::shared_ptr<map::AnnotationView>
HotelListViewController::mapViewViewForAnnotation(map::MapView& mapView,
                                                  const std::shared_ptr<map::Annotation>& annotation) {
    auto hotel = std::dynamic_pointer_cast<MyMKAnnotation>(annotation);
    // Annotations that are not hotel pins, such as the search point's mark, get null, which leaves
    // their look to the map as in MapKit.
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
    // The action holds the screen weakly, so a pin's button does not keep the list alive after it
    // has been closed.
    open->addTarget(weak, "pin_button:", controlActions::boundTo(weak)(&HotelListViewController::pin_button),
                    ui::controlEvent::kTouchUpInside);
    pin->setRightCalloutAccessoryView(open);
    // Runs before the currency sign is dealt with below: the zoom decides first whether the sign
    // shows, and the cities without one then hide it.
    pin->mapViewZoomLave(static_cast<std::int32_t>(zoom));
    const auto index = static_cast<std::size_t>(hotel->index());
    // A pin can outlast the row it was made for, so the index is checked before the labels are
    // filled from the list.
    if (index < m_hotelListArray.size()) {
        const HotelItem& item = *m_hotelListArray[index];
        pin->hotelName()->setText(core::textOrEmpty(item.hotelShortName));
        pin->jiage()->setText(core::textOrEmpty(item.hotelPrice));
        pin->hotelComment()->setText(scoreText::withUnit(item.hotelScores, "分"));
        pin->hotelXingji()->setText(core::textOrEmpty(item.hotelXingji));
        // The currency sign goes for the cities whose prices carry none; elsewhere it shows
        // with the price, as the zoom decided (a zoomed-out pin would show a lone "¥").
        const std::string city = core::textOrEmpty(item.hotelEcityId);
        // The codes are looked for anywhere in the city id, so a longer id that contains one of
        // them counts too. A missing id becomes empty text and matches neither.
        if (city.find("3201") != std::string::npos || city.find("3301") != std::string::npos)
            pin->fuhao()->setHidden(true);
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
        // The pin gets the whole zoom level and the image name the exact one: at 12.8 the pin is
        // told 12, while the image is chosen for 12.8.
        pin->mapViewZoomLave(static_cast<std::int32_t>(zoom));
        pin->setImage(ui::Image::imageNamed(mapZoom::pinImageNameForZoom(zoom)));
    }
}

void HotelListViewController::mapViewDidAddAnnotationViews(
    map::MapView& mapView, const std::vector<std::shared_ptr<map::AnnotationView>>&) {
    // The first flag says the map mode is on, the second that one fit is still due. Clearing the
    // second after the fit keeps pin views that appear later from pulling the map away from where
    // the user moved it; getMoreMap sets it again.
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
    // The authorization status can be asked from system 4.2 on; before that only the service
    // switch counts. A user who has not been asked yet is not Denied, so the flag is true for
    // them.
    if (ui::SystemLook::isAtLeast(4.2))
        m_locationBool = enabled && location::LocationManager::authorizationStatus() !=
                                        location::AuthorizationStatus::Denied;
    else
        m_locationBool = enabled;
    // The manager is kept in a field because its answer comes after this method returns; a local
    // one would be gone by then.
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
    // Updates stop at the first position, so each startLocation call brings one fix and not a
    // running stream.
    manager.stopUpdatingLocation();
    m_userLocation = newLocation;
    core::Value position = core::Value::dictionary();
    position.set("lat", formatDegrees(newLocation.coordinate().latitude));
    position.set("lng", formatDegrees(newLocation.coordinate().longitude));
    // The place name is wanted only for a search around a point while the list is showing. On the
    // map the position is stored and nothing more is asked.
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
    // Set before the start, since a failure clears it; in the other order a failure reported at
    // once would be overwritten.
    m_loactionBool = true;
    startLocation();
}

void HotelListViewController::myLoaction(const core::Value& dic) {
    core::Value position = core::Value::dictionary();
    position.set("lat", dic["lat"]);
    position.set("lng", dic["lng"]);
    LirvoVersionManager::shared(std::static_pointer_cast<LirvoVersionManagerDelegate>(self()))
        ->getMyLoaction(position);
}

// The result goes into the shared city object even when it has no name; missing fields are stored
// as empty text. The panel changes only for a real name, so an empty one leaves the title as it
// was.
void HotelListViewController::getMyLoactionFinish(const core::Value& result) {
    auto city = CityObject::sharedCityObject();
    city->setLactionDic(result);
    city->setCityId(core::textOrEmpty(result["ecityid"]));
    const std::string name = core::textOrEmpty(result["name"]);
    city->setName(name);
    if (!name.empty()) {
        m_locationPanel->setHidden(false);
        m_locationPanel->titleLabel()->setText(name);
    }
}

} // namespace lirvo
