/*
 * Turns the map on the visible screen into transcript lines and puts touches on its pins. Printing
 * and tapping both start from visibleMap and take the annotations through numbered, so a number
 * that lines prints is the one tapPin accepts as long as the map's annotations stay as they are.
 * Nothing is kept between calls: lines and tapPin each look the map up again. handOffs stands
 * apart and reads the maps application's record whether or not a map shows.
 */
#include "launcher/MapPage.h"

#include "map/MapView.h"
#include "map/MapsApp.h"
#include "map/PinAnnotationView.h"
#include "map/PointAnnotation.h"
#include "search/MapZoom.h"
#include "search/MyMKAnnotation.h"
#include "search/MyMKAnnotationView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "uitest/Reach.h"
#include "uitest/Screens.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <cstdio>

namespace lirvo::launcher::mapPage {

namespace {

// Always six decimals, so 35.5 reads "35.500000". snprintf cuts a longer number at 47 characters
// instead of writing past the buffer.
std::string degrees(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The user's location is told by identity, not by class, and is tested first, so it stays "user"
// whatever type the object has.
std::string kindOf(const map::MapView& mapView, const std::shared_ptr<map::Annotation>& annotation) {
    if (annotation == mapView.userLocation())
        return "user";
    if (std::dynamic_pointer_cast<MyMKAnnotation>(annotation))
        return "place";
    return "point";
}

// The texts a pin shows over its picture.
std::vector<std::string> shownLabels(const ui::View& view) {
    std::vector<std::string> texts;
    for (const auto& sub : view.subviews()) {
        // Skipping a hidden view skips its whole subtree too, as the recursion below is not
        // reached.
        if (sub->isHidden())
            continue;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && !label->text().empty())
            texts.push_back(label->text());
        // Depth first: a label's own text comes before those of its subviews.
        for (auto& text : shownLabels(*sub))
            texts.push_back(text);
    }
    return texts;
}

// The one source of order for lines and tapPin. A filter or sort put into only one of them would
// make a printed number tap another pin.
std::vector<std::shared_ptr<map::Annotation>> numbered(const map::MapView& mapView) {
    return mapView.annotations();
}

} // namespace

std::shared_ptr<map::MapView> visibleMap() {
    auto screen = ui::test::visibleScreen();
    if (!screen || !screen->isViewLoaded())
        return nullptr;
    for (const auto& found : ui::test::findViews<map::MapView>(*screen->view())) {
        // With several maps on the screen, the first visible one in the order of findViews is both
        // printed and tapped.
        if (found->isEffectivelyVisible())
            return found;
    }
    return nullptr;
}

std::vector<std::string> lines() {
    auto mapView = visibleMap();
    if (!mapView)
        return {};
    std::vector<std::string> out;
    const auto& region = mapView->region();
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%.0f", mapZoom::zoomLevel(*mapView));
    out.push_back("map: center " + degrees(region.center.latitude) + "," + degrees(region.center.longitude) +
                  " span " + degrees(region.span.latitudeDelta) + "x" + degrees(region.span.longitudeDelta) +
                  " zoom " + zoom);
    const auto annotations = numbered(*mapView);
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const auto& annotation = annotations[i];
        // A missing title and an empty one both print as "", while a missing or empty subtitle
        // drops its part along with the slash.
        std::string line = "pin " + std::to_string(i + 1) + ": " + kindOf(*mapView, annotation) + " \"" +
                           annotation->title().value_or("") + "\"";
        if (auto subtitle = annotation->subtitle(); subtitle && !subtitle->empty())
            line += " / \"" + *subtitle + "\"";
        auto view = mapView->viewForAnnotation(annotation.get());
        // The first case that fits wins, so a pin view that also holds an image prints as a pin
        // and not as "image=".
        if (!view) {
            line += " (off the map)";
        } else if (auto pin = std::dynamic_pointer_cast<map::PinAnnotationView>(view)) {
            line += pin->pinColor() == map::PinColor::Red ? " red pin" : " pin";
        } else if (view->image()) {
            line += " image=" + view->image()->name();
        } else {
            line += " marker";
        }
        if (view) {
            const auto labels = shownLabels(*view);
            for (std::size_t n = 0; n < labels.size(); ++n)
                line += (n == 0 ? " labels: " : " | ") + labels[n];
        }
        if (view && view->isSelected())
            line += " (selected)";
        out.push_back(line);
    }
    if (const auto& callout = mapView->calloutView()) {
        std::string line = "callout:";
        for (const auto& text : shownLabels(*callout))
            line += " " + text;
        // Texts come from any depth of the callout, but actions only from controls directly in it.
        for (const auto& sub : callout->subviews()) {
            if (auto control = std::dynamic_pointer_cast<ui::Control>(sub); control && !control->isHidden()) {
                for (const auto& action : control->actionsForControlEvent(ui::controlEvent::kTouchUpInside))
                    line += " [" + action + "]";
            }
        }
        out.push_back(line);
    }
    return out;
}

// `reason` must point at a string: each failure writes to it unchecked, and success leaves it
// untouched.
bool tapPin(std::size_t number, std::string* reason) {
    auto mapView = visibleMap();
    if (!mapView) {
        *reason = "no map on the screen";
        return false;
    }
    const auto annotations = numbered(*mapView);
    // Zero has to go here, since number - 1 below would wrap round to the largest size_t.
    if (number == 0 || number > annotations.size()) {
        *reason = "the map has " + std::to_string(annotations.size()) + " pins";
        return false;
    }
    auto view = mapView->viewForAnnotation(annotations[number - 1].get());
    if (!view) {
        *reason = "pin " + std::to_string(number) + " lies off the map";
        return false;
    }
    if (!ui::test::tap(*view)) {
        *reason = ui::test::lastRefusal();
        return false;
    }
    return true;
}

bool longPressAt(ui::Point point) {
    return ui::test::longPressAt(point);
}

// Gives the whole list on each call. The transcript prints only from the count it saw last, so
// entries must be added at the end: dropping or reordering earlier ones would hide or repeat
// calls.
std::vector<std::string> handOffs() {
    std::vector<std::string> out;
    for (const auto& handOff : map::MapsApp::shared().handOffs())
        out.push_back(map::MapsApp::describe(handOff));
    return out;
}

} // namespace lirvo::launcher::mapPage
