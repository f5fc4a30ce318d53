/*
 * Copies the title, order id and timer of a stored message unchanged, so the timer remains the
 * stored text.
 */
#include "user/NotificationsItem.h"

#include "storage/HotelMessageModel.h"

namespace lirvo {

NotificationsItem NotificationsItem::fromMessage(const HotelMessageModel& message) {
    NotificationsItem item;
    item.notifications_title = message.title;
    item.notifications_orderid = message.orderid;
    item.notifications_timer1 = message.timer;
    return item;
}

} // namespace lirvo
