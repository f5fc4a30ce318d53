#pragma once

#include "core/Error.h"

#include <memory>
#include <vector>

namespace map {

class Annotation;
class AnnotationView;
class MapView;
class UserLocation;

// What a map view asks of and tells its owner, on the main thread. Every
// operation is optional; the map holds its delegate weakly.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;

    // The view for an annotation coming into the visible region; nullptr: the
    // map's own marker (a red pin, or the position dot for the user).
    virtual std::shared_ptr<AnnotationView>
    mapViewViewForAnnotation(MapView& /*map*/, const std::shared_ptr<Annotation>& /*a*/) {
        return nullptr;
    }
    // The views just placed, in the order their annotations were added.
    virtual void mapViewDidAddAnnotationViews(MapView& /*map*/,
                                              const std::vector<std::shared_ptr<AnnotationView>>& /*views*/) {
    }
    virtual void mapViewDidSelectAnnotationView(MapView& /*map*/, AnnotationView& /*view*/) {}
    virtual void mapViewDidDeselectAnnotationView(MapView& /*map*/, AnnotationView& /*view*/) {}
    virtual void mapViewRegionWillChangeAnimated(MapView& /*map*/, bool /*animated*/) {}
    virtual void mapViewRegionDidChangeAnimated(MapView& /*map*/, bool /*animated*/) {}
    virtual void mapViewDidFailLoadingMap(MapView& /*map*/, const core::Error& /*error*/) {}
    virtual void mapViewDidUpdateUserLocation(MapView& /*map*/, UserLocation& /*userLocation*/) {}
    virtual void mapViewDidFailToLocateUserWithError(MapView& /*map*/, const core::Error& /*error*/) {}
};

} // namespace map
