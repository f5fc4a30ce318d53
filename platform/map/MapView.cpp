/*
 * Shows annotations over a region, with one selection, one callout and optionally the user's
 * position. Changes to the region, size, annotations or user position mostly just record state and
 * schedule a single pass on the main loop. That pass, runUpdate, makes views for annotations
 * inside the visible rectangle, moves those already there and retires the rest into queues by
 * identifier. Selection acts at once instead of waiting for the pass. Delegate calls can re-enter
 * the map, so much of the order below exists to keep the state consistent around them.
 */
#include "map/MapView.h"

#include "core/BoundTo.h"
#include "core/RunLoop.h"
#include "location/LocationManager.h"
#include "location/LocationManagerDelegate.h"
#include "map/PinAnnotationView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <algorithm>
#include <cstdio>

namespace map {

// Hears the map's own location manager; owned by the map, so it never
// outlives it.
class MapView::Tracker final : public location::LocationManagerDelegate {
public:
    explicit Tracker(MapView* map)
        : m_map(map) {}

    void locationManagerDidUpdateToLocation(location::LocationManager&, const location::Location& fix,
                                            const std::optional<location::Location>&) override {
        m_map->userMoved(fix);
    }
    void locationManagerDidFailWithError(location::LocationManager&, const core::Error& error) override {
        m_map->userNotFound(error);
    }

private:
    MapView* m_map; // owns this tracker
};

namespace {

constexpr double kAccessoryWidth = 29;  // points, a disclosure button without a size
constexpr double kAccessoryHeight = 31; // points

// Fixed to six decimals, so equal regions dump as equal text.
std::string degrees(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

} // namespace

// The map needs a shared owner: without one, scheduleUpdate returns and no pass is queued.
std::shared_ptr<MapView> MapView::create(const ui::Rect& frame) {
    return std::make_shared<MapView>(frame);
}

MapView::MapView(const ui::Rect& frame)
    : ui::View(frame) {
    // Annotation views near the border would otherwise be drawn outside the map.
    setClipsToBounds(true);
    // The map's land colour: a map is opaque before and under its tiles.
    setBackgroundColor(ui::Color::colorWithRGB255(242, 239, 233));
}

MapView::~MapView() {
    // A report still queued for the manager then finds it no longer updating and is dropped.
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
}

std::shared_ptr<MapView> MapView::self() {
    return std::static_pointer_cast<MapView>(sharedView());
}

// ===================================================================
// Region

void MapView::setFrame(const ui::Rect& frame) {
    // Annotation views are placed in screen points, which depend on the map's size, so they must
    // be placed again.
    ui::View::setFrame(frame);
    scheduleUpdate();
}

void MapView::setBounds(const ui::Rect& bounds) {
    ui::View::setBounds(bounds);
    scheduleUpdate();
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    // Told before m_region is assigned, so the delegate still reads the old region here.
    if (auto d = delegate())
        d->mapViewRegionWillChangeAnimated(*this, animated);
    m_region = region;
    m_regionChanges.push_back({region, animated});
    // Several calls before the next pass each announce a coming change, but the pass reports one
    // finished change, with the animated flag of the last call.
    m_regionChanged = true;
    m_regionChangeAnimated = animated;
    scheduleUpdate();
}

void MapView::setCenterCoordinate(Coordinate center, bool animated) {
    setRegion({center, m_region.span}, animated);
}

Coordinate MapView::convertPointToCoordinateFromView(ui::Point point, const ui::View* view) const {
    // No view means the point is already in the map's own coordinates.
    const ui::Point own = view ? view->convertPointToView(point, this) : point;
    const ui::Rect b = bounds();
    const MapRect rect = visibleMapRect();
    // The fraction of the way across the map: 80 points into a map 320 wide gives 0.25 of the
    // visible rectangle. A map without width uses the middle instead of dividing by zero.
    const double fx = b.width() > 0 ? (own.x - b.x()) / b.width() : 0.5;
    const double fy = b.height() > 0 ? (own.y - b.y()) / b.height() : 0.5;
    return mercator::coordinateForPoint(
        {rect.minX() + fx * rect.size.width, rect.minY() + fy * rect.size.height});
}

ui::Point MapView::convertCoordinateToPointToView(Coordinate coordinate, const ui::View* view) const {
    const ui::Rect b = bounds();
    const MapRect rect = visibleMapRect();
    const MapPoint p = mercator::pointForCoordinate(coordinate);
    // The reverse of the conversion above. Nothing is clamped, so a coordinate outside the region
    // gives a point outside the bounds.
    const double fx = rect.size.width > 0 ? (p.x - rect.minX()) / rect.size.width : 0.5;
    const double fy = rect.size.height > 0 ? (p.y - rect.minY()) / rect.size.height : 0.5;
    const ui::Point own{b.x() + fx * b.width(), b.y() + fy * b.height()};
    return view ? convertPointToView(own, view) : own;
}

bool MapView::inRegion(const Annotation& annotation) const {
    // A region made from a rectangle (a fit) gives back that rectangle only
    // nearly: its centre is the rectangle's middle in map points, its span
    // counts degrees, and Mercator is not linear. The points on the edges (a
    // fit's outermost pins) stay inside by a slack of a thousandth of the
    // rectangle, a third of a screen point on a phone.
    constexpr double kEdgeSlack = 1e-3;
    const MapRect rect = visibleMapRect();
    // A rectangle 1,000,000 map points across gets a slack of 1000. The floor of 0.001 leaves a
    // little room even when the rectangle is empty.
    const double kEdgeTolerance = std::max(1e-3, kEdgeSlack * std::max(rect.size.width, rect.size.height));
    const MapPoint p = mercator::pointForCoordinate(annotation.coordinate());
    return p.x >= rect.minX() - kEdgeTolerance && p.x <= rect.maxX() + kEdgeTolerance &&
           p.y >= rect.minY() - kEdgeTolerance && p.y <= rect.maxY() + kEdgeTolerance;
}

// ===================================================================
// Annotations

void MapView::addAnnotation(std::shared_ptr<Annotation> annotation) {
    if (!annotation)
        return;
    // Compared by identity: adding the same object twice does nothing, while two objects at one
    // coordinate are both kept.
    for (const auto& placed : m_annotations) {
        if (placed.annotation == annotation)
            return;
    }
    // It has no view yet; the next pass makes one if the annotation is inside the visible region.
    m_annotations.push_back({std::move(annotation), nullptr});
    scheduleUpdate();
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    for (const auto& a : annotations)
        addAnnotation(a);
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) {
    auto it = std::find_if(m_annotations.begin(), m_annotations.end(),
                           [&](const Placed& p) { return p.annotation == annotation; });
    if (it == m_annotations.end())
        return;
    // Done while the annotation is still listed, so its view can be found and the delegate hears
    // of the deselection. The copied pointer stays valid when deselecting resets m_selected.
    if (m_selected == annotation)
        deselectAnnotation(std::shared_ptr<Annotation>(annotation), false);
    // Moved out before the erase, so the view survives to be retired.
    Placed placed = std::move(*it);
    m_annotations.erase(it);
    retire(placed);
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    for (const auto& a : annotations)
        removeAnnotation(a);
}

std::vector<std::shared_ptr<Annotation>> MapView::annotations() const {
    std::vector<std::shared_ptr<Annotation>> all;
    all.reserve(m_annotations.size() + 1);
    for (const auto& placed : m_annotations)
        all.push_back(placed.annotation);
    // The user's position counts as an annotation only while it is shown and a fix is known.
    if (m_showsUserLocation && m_userLocation->location())
        all.push_back(m_userLocation);
    return all;
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const Annotation* annotation) const {
    if (annotation == nullptr)
        return nullptr;
    // m_user.annotation is set only by a pass that shows the user, so before that the user's
    // annotation has no view here.
    if (annotation == m_user.annotation.get())
        return m_user.view;
    for (const auto& placed : m_annotations) {
        if (placed.annotation.get() == annotation)
            return placed.view;
    }
    return nullptr;
}

std::vector<std::shared_ptr<AnnotationView>> MapView::annotationViews() const {
    std::vector<std::shared_ptr<AnnotationView>> views;
    for (const auto& placed : m_annotations) {
        // Annotations outside the visible region, or not yet reached by a pass, have no view.
        if (placed.view)
            views.push_back(placed.view);
    }
    if (m_user.view)
        views.push_back(m_user.view);
    return views;
}

std::shared_ptr<AnnotationView>
MapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) {
    auto it = m_reusable.find(identifier);
    if (it == m_reusable.end() || it->second.empty())
        return nullptr;
    // The view that has waited longest goes first. It still carries its former annotation, so the
    // caller must set the new one.
    auto view = it->second.front();
    it->second.erase(it->second.begin());
    view->prepareForReuse();
    return view;
}

// Takes a view off the map and queues it for reuse; one with an empty identifier is simply let go.
// The flag is cleared with markSelected, so the delegate hears nothing, and callers close the
// callout or deselect beforehand.
void MapView::retire(Placed& placed) {
    if (!placed.view)
        return;
    auto view = std::move(placed.view);
    view->markSelected(false);
    view->removeFromSuperview();
    if (!view->reuseIdentifier().empty())
        m_reusable[view->reuseIdentifier()].push_back(view);
}

std::shared_ptr<AnnotationView> MapView::makeView(const std::shared_ptr<Annotation>& annotation) {
    std::shared_ptr<AnnotationView> view;
    // The delegate has the first say. If it gives no view, the user's position gets a plain
    // annotation view and anything else gets a pin, reused where possible.
    if (auto d = delegate())
        view = d->mapViewViewForAnnotation(*this, annotation);
    if (!view) {
        if (annotation == m_userLocation) {
            view = std::make_shared<AnnotationView>(annotation, kUserLocationIdentifier);
        } else {
            view = dequeueReusableAnnotationViewWithIdentifier(kDefaultPinIdentifier);
            // A dequeued pin still points at the annotation it showed before.
            if (view)
                view->setAnnotation(annotation);
            else
                view = std::make_shared<PinAnnotationView>(annotation, kDefaultPinIdentifier);
        }
        // Applies only to the default views; a view from the delegate keeps its own setting.
        view->setCanShowCallout(true);
    }
    // A reused view handed out by the delegate leaves the queue too.
    if (auto it = m_reusable.find(view->reuseIdentifier()); it != m_reusable.end())
        std::erase(it->second, view);
    return view;
}

void MapView::place(AnnotationView& view) const {
    if (!view.annotation())
        return;
    const ui::Point at = convertCoordinateToPointToView(view.annotation()->coordinate(), nullptr);
    // The offset is in screen points, so it stays the same at every zoom.
    view.setCenter(at + view.centerOffset());
}

// ===================================================================
// The pass after a change

void MapView::scheduleUpdate() {
    // One queued pass covers every change made before it runs.
    if (m_updateScheduled)
        return;
    // Not yet owned (still being made): the owner's first change schedules the pass.
    if (weak_from_this().expired())
        return;
    m_updateScheduled = true;
    // Only a weak pointer goes into the queue, so a waiting pass does not keep the map alive.
    std::weak_ptr<MapView> weak = self();
    core::RunLoop::main().perform(core::boundTo(weak)(&MapView::layoutAnnotationsIfNeeded));
}

void MapView::layoutAnnotationsIfNeeded() {
    if (!m_updateScheduled || m_updating)
        return;
    // Cleared before the pass, so that a change the delegate makes during it can schedule another.
    m_updateScheduled = false;
    runUpdate();
}

// Brings the views in line with the annotations and the region, then tells the delegate. The
// m_updating flag stops layoutAnnotationsIfNeeded from starting a second pass inside this one. The
// calls about added views and the changed region wait until the views are settled and the flag is
// down.
void MapView::runUpdate() {
    m_updating = true;
    std::vector<std::shared_ptr<AnnotationView>> added;
    // Annotations may come and go while the delegate makes views: work on a copy.
    auto consider = [&](const std::shared_ptr<Annotation>& annotation, bool wanted) {
        // Looked up afresh for each annotation: the delegate may have removed it since the copy
        // was taken, and then there is nothing to do.
        Placed* placed = nullptr;
        if (annotation == m_userLocation) {
            placed = &m_user;
        } else {
            for (auto& p : m_annotations) {
                if (p.annotation == annotation)
                    placed = &p;
            }
        }
        if (placed == nullptr)
            return;
        if (!wanted) {
            // Leaving the region closes the callout but is no deselection: m_selected stays and
            // the delegate is not told.
            if (m_selected == annotation)
                closeCallout();
            retire(*placed);
            return;
        }
        // An existing view is only moved; the delegate is not asked for another.
        if (placed->view) {
            place(*placed->view);
            return;
        }
        auto view = makeView(annotation);
        // The delegate may have removed the annotation meanwhile.
        if (annotation != m_userLocation &&
            std::none_of(m_annotations.begin(), m_annotations.end(),
                         [&](const Placed& p) { return p.annotation == annotation; }))
            return;
        // Searched again because makeView calls the delegate, and an annotation added or removed
        // there can move the vector's entries and leave the earlier pointer dangling.
        for (auto& p : m_annotations) {
            if (p.annotation == annotation)
                placed = &p;
        }
        if (annotation == m_userLocation)
            placed = &m_user;
        placed->view = view;
        addSubview(view);
        place(*view);
        added.push_back(view);
    };
    std::vector<std::shared_ptr<Annotation>> current;
    for (const auto& p : m_annotations)
        current.push_back(p.annotation);
    for (const auto& a : current)
        consider(a, inRegion(*a));
    // Without a fix there is no place to show the user, even when showing is switched on.
    const bool userShown = m_showsUserLocation && m_userLocation->location().has_value();
    if (userShown)
        m_user.annotation = m_userLocation;
    // Also runs when the user has just stopped being shown, so that the old view is retired. The
    // annotation is reset only after that.
    if (m_user.annotation)
        consider(m_userLocation, userShown && inRegion(*m_userLocation));
    if (!userShown)
        m_user.annotation.reset();

    // Views added in this pass would otherwise cover the open callout.
    if (m_callout)
        bringSubviewToFront(m_callout.get());
    m_updating = false;

    // Copied and cleared before the delegate is called, so a setRegion made from there counts as a
    // new change and is not wiped out.
    const bool regionChanged = m_regionChanged;
    const bool animated = m_regionChangeAnimated;
    m_regionChanged = false;
    // The delegate may release the map during the calls below; the loop checks this before
    // touching any member.
    std::weak_ptr<MapView> weak = self();
    if (!added.empty()) {
        if (auto d = delegate())
            d->mapViewDidAddAnnotationViews(*this, added);
        // A view the delegate selected before it was shown opens now.
        for (const auto& view : added) {
            if (weak.expired())
                return;
            // Skips a view the delegate has meanwhile taken off this map, and one whose annotation
            // is already selected.
            if (view->isSelected() && view->superview() == this && view->annotation() != m_selected)
                selectAnnotation(view->annotation(), false);
        }
    }
    if (regionChanged) {
        if (auto d = delegate())
            d->mapViewRegionDidChangeAnimated(*this, animated);
    }
}

// ===================================================================
// Selection and callout

void MapView::selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool /*animated*/) {
    // Selecting the selected annotation again neither reopens the callout nor tells the delegate.
    if (!annotation || annotation == m_selected)
        return;
    const bool known = annotation == m_userLocation ||
                       std::any_of(m_annotations.begin(), m_annotations.end(),
                                   [&](const Placed& p) { return p.annotation == annotation; });
    if (!known)
        return;
    // Held in a copy because deselecting resets m_selected. The delegate hears of the old
    // selection's end before the new one begins.
    if (auto previous = m_selected)
        deselectAnnotation(previous, false);
    m_selected = annotation;
    // An annotation without a view still becomes the selection, but there is no callout and the
    // delegate is not told.
    auto view = viewForAnnotation(annotation.get());
    if (!view)
        return;
    // Not setSelected, which would lead straight back to this method.
    view->markSelected(true);
    if (auto d = delegate())
        d->mapViewDidSelectAnnotationView(*this, *view);
    // The selection is checked again because the delegate may have changed it in the call above.
    // Without a title there is no callout.
    if (m_selected == annotation && view->canShowCallout() && annotation->title() &&
        !annotation->title()->empty())
        openCallout(*view);
}

void MapView::deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool /*animated*/) {
    if (!annotation || annotation != m_selected)
        return;
    // Reset before the delegate is told, so a nested call for the same annotation stops at the
    // check above.
    m_selected.reset();
    closeCallout();
    if (auto view = viewForAnnotation(annotation.get())) {
        view->markSelected(false);
        if (auto d = delegate())
            d->mapViewDidDeselectAnnotationView(*this, *view);
    }
}

std::vector<std::shared_ptr<Annotation>> MapView::selectedAnnotations() const {
    if (!m_selected)
        return {};
    return {m_selected};
}

void MapView::openCallout(AnnotationView& view) {
    // There is one callout at a time; a new one replaces the old.
    closeCallout();
    const auto& annotation = *view.annotation();
    const ui::Rect b = bounds();
    const ui::Rect pin = view.frame();
    // Centred over the view with its bottom on the view's top edge, then pushed inside the map
    // where it would stick out.
    double x = pin.midX() - kCalloutWidth / 2;
    double y = pin.minY() - kCalloutHeight;
    // The inner max keeps the upper limit from falling below 0 on a map smaller than the callout,
    // since std::clamp is undefined when its limits are reversed.
    x = std::clamp(x, 0.0, std::max(0.0, b.width() - kCalloutWidth));
    y = std::clamp(y, 0.0, std::max(0.0, b.height() - kCalloutHeight));
    m_callout = ui::View::create({x, y, kCalloutWidth, kCalloutHeight});
    m_callout->setBackgroundColor(ui::Color::colorWithWhite(0.1, 0.85));
    // The text runs between margins of 10 points unless an accessory on that side pushes it
    // inwards.
    double textLeft = 10;
    double textRight = kCalloutWidth - 10;
    auto fit = [](const std::shared_ptr<ui::View>& accessory) {
        // Only an accessory with no size gets the default one; any other keeps its own.
        if (accessory->frame().size.isZero())
            accessory->setFrame({0, 0, kAccessoryWidth, kAccessoryHeight});
    };
    if (const auto& left = view.leftCalloutAccessoryView(); left && !left->isHidden()) {
        fit(left);
        // Centred vertically, 6 points from the edge. An accessory 29 points wide covers 6 to 35,
        // so the text starts at 41.
        left->setFrame({6, (kCalloutHeight - left->frame().height()) / 2, left->frame().width(),
                        left->frame().height()});
        m_callout->addSubview(left);
        textLeft = left->frame().maxX() + 6;
    }
    if (const auto& right = view.rightCalloutAccessoryView(); right && !right->isHidden()) {
        fit(right);
        // Mirrors the left side: with a width of 29 the text ends 41 points before the right edge.
        const double w = right->frame().width();
        right->setFrame({kCalloutWidth - w - 6, (kCalloutHeight - right->frame().height()) / 2, w,
                         right->frame().height()});
        m_callout->addSubview(right);
        textRight = right->frame().minX() - 6;
    }
    // With a subtitle the title takes 4 to 24 and the subtitle 24 to 42; alone, the title sits
    // lower, at 13 to 33.
    const bool twoLines = annotation.subtitle() && !annotation.subtitle()->empty();
    auto title =
        std::make_shared<ui::Label>(ui::Rect{textLeft, twoLines ? 4.0 : 13.0, textRight - textLeft, 20});
    title->setFont(ui::Font::boldSystemFontOfSize(15));
    title->setTextColor(ui::Color::whiteColor());
    title->setBackgroundColor(ui::Color::clearColor());
    // Requires a title; selectAnnotation checks for one before opening the callout.
    title->setText(*annotation.title());
    m_callout->addSubview(title);
    if (twoLines) {
        auto subtitle = std::make_shared<ui::Label>(ui::Rect{textLeft, 24, textRight - textLeft, 18});
        subtitle->setFont(ui::Font::systemFontOfSize(12));
        subtitle->setTextColor(ui::Color::whiteColor());
        subtitle->setBackgroundColor(ui::Color::clearColor());
        subtitle->setText(*annotation.subtitle());
        m_callout->addSubview(subtitle);
    }
    addSubview(m_callout);
}

void MapView::closeCallout() {
    if (!m_callout)
        return;
    // The accessories belong to their annotation view; they only visit.
    auto callout = std::move(m_callout);
    // m_callout is already empty here, so the map no longer counts the callout as open while it is
    // being removed.
    callout->removeFromSuperview();
}

// ===================================================================
// The user's position

void MapView::setShowsUserLocation(bool shows) {
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    if (shows) {
        // Made once and kept for later managers. The manager holds its delegate weakly, so this
        // member is what keeps the tracker alive.
        if (!m_tracker)
            m_tracker = std::make_shared<Tracker>(this);
        m_locationManager = location::LocationManager::create();
        // Set before updating starts, so the first report has a receiver.
        m_locationManager->setDelegate(m_tracker);
        m_userLocation->setUpdating(true);
        m_locationManager->startUpdatingLocation();
    } else {
        if (m_locationManager)
            m_locationManager->stopUpdatingLocation();
        m_locationManager.reset();
        m_userLocation->setUpdating(false);
        // Without a location, the next pass retires the user's view and annotations() leaves the
        // user out.
        m_userLocation->setLocation(std::nullopt);
    }
    scheduleUpdate();
}

bool MapView::isUserLocationVisible() const {
    // Answers from the current fix and region, whether or not a pass has placed the view yet.
    return m_showsUserLocation && m_userLocation->location() && inRegion(*m_userLocation);
}

void MapView::userMoved(const location::Location& fix) {
    // The fix is stored first, so the delegate reads the new position at once, while the view
    // moves only in the scheduled pass.
    m_userLocation->setLocation(fix);
    scheduleUpdate();
    if (auto d = delegate())
        d->mapViewDidUpdateUserLocation(*this, *m_userLocation);
}

void MapView::userNotFound(const core::Error& error) {
    // The last fix is kept, so a user already on the map stays there after a failure.
    if (auto d = delegate())
        d->mapViewDidFailToLocateUserWithError(*this, error);
}

// ===================================================================
// Events and dump

core::Error MapView::loadingError() {
    // Only builds the error; failLoadingMap passes one to the delegate and leaves the map's state
    // as it is.
    core::Error error;
    error.domain = kErrorDomain;
    error.code = kErrorLoadingThrottled;
    error.message = "The map could not be loaded.";
    return error;
}

void MapView::failLoadingMap(const core::Error& error) {
    if (auto d = delegate())
        d->mapViewDidFailLoadingMap(*this, error);
}

std::vector<std::string> MapView::dumpFields() const {
    static const char* const kTypes[] = {"standard", "satellite", "hybrid"};
    std::vector<std::string> fields;
    // The type's numeric value indexes kTypes, so the names must follow the order of the map
    // types, and a new type needs a name here.
    fields.push_back(std::string("type=") + kTypes[static_cast<int>(m_mapType)]);
    fields.push_back("center=" + degrees(m_region.center.latitude) + "," +
                     degrees(m_region.center.longitude));
    fields.push_back("span=" + degrees(m_region.span.latitudeDelta) + "x" +
                     degrees(m_region.span.longitudeDelta));
    // The field is absent when the user is not shown, and reads "user=none" when shown without a
    // fix.
    if (m_showsUserLocation) {
        if (const auto& fix = m_userLocation->location())
            fields.push_back("user=" + degrees(fix->coordinate().latitude) + "," +
                             degrees(fix->coordinate().longitude));
        else
            fields.push_back("user=none");
    }
    return fields;
}

} // namespace map
