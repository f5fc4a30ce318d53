#pragma once

#include <string>

namespace lirvo {

class HotelMessageModel;

// One stored push message as the message centre lists it.
struct NotificationsItem {
    std::string notifications_orderid;
    std::string notifications_title;
    std::string notifications_timer1;

    // From a stored message: its title, order id and timer.
    static NotificationsItem fromMessage(const HotelMessageModel& message);
};

} // namespace lirvo
