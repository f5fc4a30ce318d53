#include "foundation/sql/SqlBusyRetry.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace lirvo {

bool SqlBusyRetry::isBusy(int resultCode) {
    return resultCode == SQLITE_BUSY || resultCode == SQLITE_LOCKED;
}

bool SqlBusyRetry::shouldRetry() {
    // The count is measured before this retry, so the limit allows T + 1 retries.
    if (m_limit != 0 && m_retries++ > m_limit)
        return false;
    // The pause is short enough that a real sleep is what is wanted, whatever
    // clock the rest of the program runs on: it only yields to the lock holder.
    std::this_thread::sleep_for(std::chrono::microseconds(kPauseMicroseconds));
    return true;
}

} // namespace lirvo
