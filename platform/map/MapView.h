#pragma once

#include "core/Error.h"
#include "map/Annotation.h"
#include "map/AnnotationView.h"
#include "map/MapGeometry.h"
#include "map/MapViewDelegate.h"
#include "map/UserLocation.h"
#include "ui/View.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace location {
class LocationManager;
} // namespace location

namespace map {

enum class MapType { Standard = 0, Satellite = 1, Hybrid = 2 };

// A map of the world over a rectangle of the screen. No tiles: the region it
// shows is kept exactly as set (no fitting to the view's aspect), points of
// the view stand for Web-Mercator points of that region, and annotations
// inside it get views, asked of the delegate, placed where their coordinates
// fall. Everything that follows a change (views coming and going, did-add,
// region-did-change) happens on the next turn of the main run loop, in one
// pass, so tests pump the loop and launcher runs print the same each time.
//
// With showsUserLocation on, the map runs its own location manager (fed by
// the location simulator) and shows the user's position as an annotation
// once there is a fix.
//
// Main thread only. Made with `create` (the passes reach it weakly); the
// delegate is held weakly and is never called once it is gone.
class MapView final : public ui::View {
public:
    static constexpr const char* kErrorDomain = "MKErrorDomain";
    static constexpr std::int64_t kErrorLoadingThrottled = 3;
    static constexpr const char* kDefaultPinIdentifier = "pin";
    static constexpr const char* kUserLocationIdentifier = "userLocation";
    static constexpr double kCalloutWidth = 220; // points
    static constexpr double kCalloutHeight = 46; // points

    static std::shared_ptr<MapView> create(const ui::Rect& frame = {});
    explicit MapView(const ui::Rect& frame);
    ~MapView() override;

    std::string className() const override { return "MKMapView"; }
    // A new size shows another part of the world: the pins follow on the next pass.
    void setFrame(const ui::Rect& frame) override;
    void setBounds(const ui::Rect& bounds) override;

    std::shared_ptr<MapViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { m_delegate = std::move(delegate); }
    MapType mapType() const { return m_mapType; }
    void setMapType(MapType type) { m_mapType = type; }
    bool isZoomEnabled() const { return m_zoomEnabled; }
    void setZoomEnabled(bool enabled) { m_zoomEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }

    // ---- the region ----
    const CoordinateRegion& region() const { return m_region; }
    // Kept exactly; region-will-change now, region-did-change on the next pass.
    void setRegion(const CoordinateRegion& region, bool animated = false);
    Coordinate centerCoordinate() const { return m_region.center; }
    void setCenterCoordinate(Coordinate center, bool animated = false);
    MapRect visibleMapRect() const { return mercator::mapRectForRegion(m_region); }
    // Every region set, in order, with its animation flag: what tests check
    // a fit against.
    struct RegionChange {
        CoordinateRegion region;
        bool animated{false};
    };
    const std::vector<RegionChange>& regionChanges() const { return m_regionChanges; }

    // A point of `view` (this map when nullptr) and the coordinate under it.
    Coordinate convertPointToCoordinateFromView(ui::Point point, const ui::View* view) const;
    ui::Point convertCoordinateToPointToView(Coordinate coordinate, const ui::View* view) const;

    // ---- annotations ----
    void addAnnotation(std::shared_ptr<Annotation> annotation);
    void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
    void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    // In the order added; the user's position last, once it has a fix.
    std::vector<std::shared_ptr<Annotation>> annotations() const;
    // The view shown for the annotation; nullptr while it lies outside the
    // region (or before the pass that places it).
    std::shared_ptr<AnnotationView> viewForAnnotation(const Annotation* annotation) const;
    // The views shown, in the order of their annotations.
    std::vector<std::shared_ptr<AnnotationView>> annotationViews() const;
    // A view that left the map with this identifier, ready for another
    // annotation; nullptr when none waits.
    std::shared_ptr<AnnotationView>
    dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

    // ---- selection and callout ----
    // Tells the delegate, then opens the callout when the view may show one
    // and the annotation has a title. One annotation is selected at a time.
    void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    void deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    std::vector<std::shared_ptr<Annotation>> selectedAnnotations() const;
    // The open callout (title, subtitle, the view's accessories); nullptr.
    const std::shared_ptr<ui::View>& calloutView() const { return m_callout; }

    // ---- the user's position ----
    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool shows);
    const std::shared_ptr<UserLocation>& userLocation() const { return m_userLocation; }
    // The position is known and inside the region.
    bool isUserLocationVisible() const;

    // ---- events a test (or the launcher) brings about ----
    // The map's tiles could not be loaded: the delegate hears it now.
    void failLoadingMap(const core::Error& error);
    static core::Error loadingError();

    // Runs the pending pass now (the run loop would run it next).
    void layoutAnnotationsIfNeeded();

    std::vector<std::string> dumpFields() const override;

private:
    class Tracker;
    struct Placed {
        std::shared_ptr<Annotation> annotation;
        std::shared_ptr<AnnotationView> view;
    };

    std::shared_ptr<MapView> self();
    void scheduleUpdate();
    void runUpdate();
    bool inRegion(const Annotation& annotation) const;
    std::shared_ptr<AnnotationView> makeView(const std::shared_ptr<Annotation>& annotation);
    void retire(Placed& placed);
    void place(AnnotationView& view) const;
    void openCallout(AnnotationView& view);
    void closeCallout();
    void userMoved(const location::Location& fix);
    void userNotFound(const core::Error& error);

    std::weak_ptr<MapViewDelegate> m_delegate; // not owned
    MapType m_mapType{MapType::Standard};
    bool m_zoomEnabled{true};
    bool m_scrollEnabled{true};
    CoordinateRegion m_region{{0, 0}, {180, 360}};
    std::vector<RegionChange> m_regionChanges;
    bool m_regionChanged{false};
    bool m_regionChangeAnimated{false};
    bool m_updateScheduled{false};
    bool m_updating{false};

    std::vector<Placed> m_annotations; // in the order added; view null while off the region
    Placed m_user;                     // the user's position, while shown
    std::map<std::string, std::vector<std::shared_ptr<AnnotationView>>> m_reusable;
    std::shared_ptr<Annotation> m_selected;
    std::shared_ptr<ui::View> m_callout;

    bool m_showsUserLocation{false};
    std::shared_ptr<UserLocation> m_userLocation{std::make_shared<UserLocation>()};
    std::shared_ptr<Tracker> m_tracker;                           // owned; the manager holds it weakly
    std::shared_ptr<location::LocationManager> m_locationManager; // owned
};

} // namespace map
