#include "hotel/UncertainBookings.h"

#include "hotel/BookingOutcomes.h"
#include "shell/UncertainChange.h"

#include <iterator>
#include <map>

namespace lirvo {

namespace {

// On the main thread only, like the forms.
std::map<std::string, std::shared_ptr<UncertainChange>>& records() {
    static std::map<std::string, std::shared_ptr<UncertainChange>> kept;
    return kept;
}

} // namespace

std::shared_ptr<UncertainChange>
UncertainBookings::recordFor(const std::string& hotelId, const std::string& roomId, const std::string& planId,
                             const std::string& checkIn, const std::string& checkOut) {
    auto& kept = records();
    // A record no form holds and nothing uncertain is in is as good as a new one: not kept.
    for (auto it = kept.begin(); it != kept.end();)
        it = it->second.use_count() == 1 && !it->second->mayHaveHappened() ? kept.erase(it) : std::next(it);
    const std::string key =
        hotelId + '\x1f' + roomId + '\x1f' + planId + '\x1f' + checkIn + '\x1f' + checkOut;
    std::shared_ptr<UncertainChange>& record = kept[key];
    if (!record)
        record = std::make_shared<UncertainChange>(BookingOutcomes::kTable);
    return record;
}

void UncertainBookings::resetForTesting() {
    records().clear();
}

} // namespace lirvo
