/*
 * Reads the account from MHAConfig at encoding time; with none set, adds nothing.
 */
#include "connect/MHAAdditionEvent.h"

#include "connect/MHAConfig.h"

namespace lirvo {

void MHAAdditionEvent::encode(core::Value& dictionary) const {
    if (auto kite = MHAConfig::getInstance().kite())
        dictionary.set("kite", core::Value(*kite));
}

} // namespace lirvo
