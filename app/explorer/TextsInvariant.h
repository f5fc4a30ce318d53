#pragma once

#include "explorer/BrokenInvariant.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

class PriceInvariant;

// What the screen and its alerts read is for a person: no "(null)" or "nil", no raw JSON, no
// currency mark without its amount, and no count or amount below nothing (a price a user cannot
// pay, a count that cannot be; the app shows such a reply's number as left out). A web page shows
// what its server sends, whatever it is: its texts are not read.
class TextsInvariant final {
public:
    // After a step: the first text that breaks the rule, if any. The price check gives the plan's
    // currency code, a mark on the forms that book it.
    std::optional<BrokenInvariant> afterStep(const PriceInvariant& price) const;

private:
    std::optional<BrokenInvariant> checkNumbers(const std::vector<std::string>& texts,
                                                const PriceInvariant& price) const;
};

} // namespace lirvo::explorer
