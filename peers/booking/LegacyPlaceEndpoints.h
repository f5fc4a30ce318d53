#pragma once

#include "booking/Endpoint.h"

namespace booking {

// The older interface's places (districts by letter, stations, labels, subway
// lines, chains by letter, areas, suggestions) and the railway timetable of the
// union host.
class LegacyPlaceEndpoints final {
public:
    static void addTo(EndpointTable& table);
    static constexpr int kTrainPageSize = 50;
};

} // namespace booking
