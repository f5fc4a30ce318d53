/*
 * Checks that the pins on a visible surroundings map show what the service's replies gave. After a
 * step, the logged requests for the map's path go to `m_replies` with `replyOf` as their reader,
 * and the resulting place lists go to `pinsDiffer`. A pin's index picks the place at the same
 * position in each list, and `pinDiffers` compares title and subtitle. One agreeing list is enough
 * for a pin, so two pins may be borne out by different replies.
 */
#include "explorer/MapPlacesInvariant.h"

#include "explorer/ListStateInvariant.h"
#include "explorer/ScreenTextScan.h"
#include "explorer/WirePaths.h"
#include "hotel/MapViewController.h"
#include "launcher/KitDriver.h"
#include "map/MapView.h"
#include "search/MyMKAnnotation.h"

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

std::string quotedOrNone(const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : std::string("none");
}

// Why a pin differs from a place, if it does.
std::optional<std::string> pinDiffers(const MyMKAnnotation& pin, const nlohmann::json& place) {
    // A name that is missing or not a text leaves the title unchecked; a pin with no title differs
    // even from an empty name.
    if (place.contains("name") && place["name"].is_string() &&
        pin.title() != place["name"].get<std::string>())
        return "the title " + quotedOrNone(pin.title()) + " where the reply gives " +
               quotedOrNone(place["name"].get<std::string>());
    // The subtitle, when the reply gives its telephone as a text (or none) and its distance as a plain
    // amount (or none).
    const bool telephoneRead =
        !place.contains("telephone") || place["telephone"].is_null() || place["telephone"].is_string();
    const std::string telephone = place.contains("telephone") && place["telephone"].is_string()
                                      ? place["telephone"].get<std::string>()
                                      : std::string();
    const bool distanceGiven = place.contains("distance") && !place["distance"].is_null();
    const std::string distance =
        distanceGiven && place["distance"].is_string() ? place["distance"].get<std::string>() : std::string();
    const bool distanceRead = !distanceGiven || (ScreenTextScan::isAmount(distance) && distance.size() <= 12);
    // Only the subtitle goes unjudged here, as the title was compared above.
    if (!telephoneRead || !distanceRead)
        return std::nullopt;
    // Telephone "123" and distance "500" give "123/500米", the distance alone "500米"; with neither,
    // the pin must have no subtitle at all, not an empty one.
    std::optional<std::string> expected;
    if (!telephone.empty() && !distance.empty())
        expected = telephone + "/" + distance + "米";
    else if (!telephone.empty())
        expected = telephone;
    else if (!distance.empty())
        expected = distance + "米";
    if (pin.subtitle() != expected)
        return "the subtitle " + quotedOrNone(pin.subtitle()) + " where the reply gives " +
               quotedOrNone(expected);
    return std::nullopt;
}

} // namespace

std::optional<std::vector<nlohmann::json>>
MapPlacesInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    // An empty array still counts as a reply and gives an empty list; none means no usable answer.
    if (!accepted || !accepted->is_array())
        return std::nullopt;
    std::vector<nlohmann::json> places;
    // Entries that are not objects are dropped, so positions count objects only: in [null, A, B],
    // A is at 0.
    for (const nlohmann::json& place : *accepted)
        if (place.is_object())
            places.push_back(place);
    return places;
}

std::optional<std::string>
MapPlacesInvariant::pinsDiffer(MapViewController& map,
                               const std::vector<std::vector<nlohmann::json>>& replies) {
    if (!map.isViewLoaded() || !map.mapView())
        return std::nullopt;
    for (const auto& annotation : map.mapView()->annotations()) {
        const auto pin = std::dynamic_pointer_cast<MyMKAnnotation>(annotation);
        // Negative indexes must go before the cast below, which would wrap them to huge positions.
        if (!pin || pin->handle_mb() != 1 || pin->index() < 0)
            continue;
        const auto at = static_cast<std::size_t>(pin->index());
        std::optional<std::string> difference;
        bool matched = false;
        for (const std::vector<nlohmann::json>& places : replies) {
            if (at >= places.size())
                continue;
            const std::optional<std::string> differs = pinDiffers(*pin, places[at]);
            matched = !differs;
            if (matched)
                break;
            // The first list that differs supplies the reason told if no later one agrees.
            if (!difference)
                difference = differs;
        }
        // A pin whose index lies past the end of every list has no difference and is passed over.
        if (!matched && difference)
            return "the surroundings map's pin " + std::to_string(at + 1) + " (" + pin->title().value_or("") +
                   ") shows " + *difference;
    }
    return std::nullopt;
}

std::optional<std::string> MapPlacesInvariant::afterStep() {
    const auto map = std::dynamic_pointer_cast<MapViewController>(kit::visibleScreen());
    // Calling an empty `m_requests` would throw, so the check waits until it is set.
    if (!map || !m_requests)
        return std::nullopt;
    const std::vector<std::vector<nlohmann::json>>& replies =
        m_replies.take(m_requests(WirePaths::kAround), replyOf);
    return pinsDiffer(*map, replies);
}

} // namespace lirvo::explorer
