/*
 * Turns the main loop until the list of opened URLs has no record marked Pending; an empty list
 * passes at once, without a turn.
 */
#include "support/OpenedURLs.h"

#include "device/InstalledApps.h"
#include "support/MainLoop.h"

#include <algorithm>

namespace support {

bool spinMainUntilURLsHandedOver(double timeoutSeconds) {
    return spinMainUntil(
        [] {
            // Fetched anew on each check, so URLs queued during an earlier turn are seen.
            auto opened = device::InstalledApps::openedURLs();
            return std::none_of(opened.begin(), opened.end(), [](const device::OpenedURLRecord& record) {
                return record.delivery == device::OpenedURLRecord::Delivery::Pending;
            });
        },
        timeoutSeconds);
}

} // namespace support
