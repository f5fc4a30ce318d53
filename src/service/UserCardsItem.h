#pragma once

#include "core/Value.h"

namespace lirvo {

// A card the signed-in user saved with an earlier guarantee.
struct UserCardsItem {
    core::Value bankId;   // "bank": the bank code the bank list matches
    core::Value bankName; // declared for the screens; the service does not fill it
};

} // namespace lirvo
