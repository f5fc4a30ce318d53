#pragma once

#include "location/Coordinate.h"

#include <functional>
#include <string>
#include <vector>

namespace lirvo {

// The hand-off of driving directions to the phone's maps application: from
// the current location to a named place, in a travel mode, with traffic
// shown or not. Until the platform's maps hand-off is wired in through
// `setOpener`, a hand-off is recorded and logged and counts as opened.
// Main thread only.
struct DirectionsHandOff {
    location::Coordinate destination;
    std::string destinationName;
    bool fromCurrentLocation{true};
    std::string directionsMode{"driving"};
    bool showsTraffic{true};

    // "current location -> NAME (LAT, LNG), driving, traffic".
    std::string description() const;

    using Opener = std::function<bool(const DirectionsHandOff&)>;
    static void setOpener(Opener opener);
    // Hands it over; false when the opener refused.
    static bool open(const DirectionsHandOff& handOff);
    static const std::vector<DirectionsHandOff>& recorded();
    static void resetForTesting();
};

} // namespace lirvo
