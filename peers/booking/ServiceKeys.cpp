#include "booking/ServiceKeys.h"

namespace booking {

ServiceKeys ServiceKeys::fromSettings() {
    // The deployment settings store is not available to the stand-in yet; the
    // documented values stand until it is.
    return ServiceKeys{};
}

} // namespace booking
