#pragma once

#include <memory>
#include <string>

namespace lirvo {

class UncertainChange;

// The app's records of its bookings, one for each stay the booking forms book (hotel, room, plan
// and dates), shared by every form of that stay for as long as the app runs. A form the user
// leaves while its booking waits for the service's answer, or after it said the order may exist,
// leaves its record here: the service may have made that order, so the next form of the stay asks
// before booking it again (the booking form hands the record on to its card forms).
class UncertainBookings final {
public:
    UncertainBookings() = delete;

    // The record of the stay; a new one when none may have happened.
    static std::shared_ptr<UncertainChange> recordFor(const std::string& hotelId, const std::string& roomId,
                                                      const std::string& planId, const std::string& checkIn,
                                                      const std::string& checkOut);
    // Forgets every record (a test's fresh start of the app).
    static void resetForTesting();
};

} // namespace lirvo
